// The format button, the drop-shadow switch and the output preview on a real main window.
#include "tests/studio/shell/PictureShellFixture.h"

#include "common/logofile/LogoFile.h"
#include "studio/shell/Map.h"
#include "studio/shell/StatusPanels.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>

namespace {

class FormatWiringTest : public PictureShellTest {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

QRgb at(const gdi::PictureSurface& pane, int x, int y)
{
    return pane.image().pixel(x, y) & 0xFFFFFF;
}

} // namespace

TEST_F(FormatWiringTest, FormatButtonCutsTheLoadedPictureIntoTheFormattedPanes)
{
    put("File", "Standard", "0");
    auto w = start();
    ASSERT_EQ(w->state().VideoStandard, 0);
    // A 64 x 48 picture at the work view's corner; its left half has an opaque key.
    ASSERT_NO_FATAL_FAILURE(loadHalfKeyedPicture(*w));
    const StudioState& s = w->state();
    ASSERT_TRUE(s.PictureLoaded);
    ASSERT_FALSE(s.LogoFormatted);

    // Nothing ticked: the command asks for a section.
    box_.clear();
    w->cbTrim->click();
    EXPECT_EQ(box_.texts(), QStringList{QStringLiteral("Please select a section of the Logo to Format")});

    // Segment 0 of 525: 256 x 160 from grid position 0, 24 samples left of the picture.
    // A selection the standard refuses: the flag stays down, the fill is shown.
    box_.clear();
    w->sGrabHand[3]->setChecked(true);
    w->cbTrim->click();
    EXPECT_EQ(box_.texts(),
              QStringList{QStringLiteral("Selection error, Restart Tessaline, if problem persists contact Orvan.")});
    EXPECT_FALSE(s.LogoFormatted);
    EXPECT_TRUE(w->Picture5[0]->surface().visible());
    EXPECT_EQ(w->sbStatus->panelText(3), QStringLiteral("Selection Not Correct"));
    w->sGrabHand[3]->setChecked(false);

    box_.clear();
    w->sGrabHand[0]->setChecked(true);
    w->cbTrim->click();
    EXPECT_TRUE(box_.texts().isEmpty()) << box_.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(s.LogoFormatted);
    ASSERT_TRUE(s.FormattedFillDib && s.FormattedKeyDib);
    EXPECT_EQ(s.FormattedFillDib->width(), 256);
    EXPECT_EQ(s.FormattedFillDib->absHeight(), 160);
    const gdi::PictureSurface& fill = w->PictPixnew[0]->surface();
    const gdi::PictureSurface& key = w->PictPixnewKey[0]->surface();
    const gdi::PictureSurface& combo = w->PictPixnewCombo[0]->surface();
    EXPECT_DOUBLE_EQ(fill.left(), -24);
    EXPECT_DOUBLE_EQ(fill.width(), 256);
    EXPECT_DOUBLE_EQ(fill.height(), 160);
    // The fill lands 24 samples in; outside the picture the window is black.
    EXPECT_EQ(at(fill, 24, 0), 0xC8280Au);
    EXPECT_EQ(at(fill, 24 + 31, 47), 0xC8280Au);
    EXPECT_EQ(at(fill, 23, 0), 0u);
    EXPECT_EQ(at(fill, 30, 48), 0u);
    EXPECT_EQ(at(key, 24, 10), 0xFFFFFFu);
    EXPECT_EQ(at(key, 24 + 40, 10), 0u);
    // The combined picture is the fill where the key is white and black elsewhere.
    EXPECT_EQ(at(combo, 24, 10), 0xC8280Au);
    EXPECT_EQ(at(combo, 24 + 40, 10), 0u);
    // The view shows the formatted combined picture; the unformatted panes are hidden.
    EXPECT_TRUE(combo.visible());
    EXPECT_FALSE(w->Picture5[0]->surface().visible());
    EXPECT_FALSE(fill.visible());
    EXPECT_TRUE(w->mnuKeyFill->isChecked());
    EXPECT_FALSE(w->mnuFillOnly->isChecked());
    EXPECT_TRUE(w->mnuUndoForm->isEnabled());
    EXPECT_TRUE(w->mnuInvKey->isEnabled());
    EXPECT_EQ(w->sbStatus->panelText(3), QStringLiteral("Logo Reformatted"));
    EXPECT_EQ(w->sbStatus->panelPicture(2), 2);
    // The marker on the output preview: the formatted pane at 2 twips per sample.
    EXPECT_EQ(w->SABitmap->geometry(), QRect(-3, 0, 34, 21));
}

TEST_F(FormatWiringTest, DropShadowBoxSwitchesItsGroup)
{
    auto w = start();
    const std::array<QLabel*, 3> labels{w->lDSR, w->lDSG, w->lDSB};
    // As designed: hidden and disabled, the swatch grey, the colour menu off.
    for (QWidget* c : {static_cast<QWidget*>(w->cDropShad), static_cast<QWidget*>(w->cGrad),
                       static_cast<QWidget*>(w->lDSR), static_cast<QWidget*>(w->Shape2)})
        EXPECT_TRUE(c->isHidden()) << c->objectName().toStdString();
    EXPECT_EQ(w->lDSG->text(), QStringLiteral("Green = 0"));
    EXPECT_FALSE(w->lDSB->isEnabled());
    EXPECT_FALSE(w->mnuSetDrop->isEnabled());
    EXPECT_EQ(w->Shape2->palette().color(QPalette::Window), QColor(191, 191, 191));

    w->cDropShad->setChecked(true);
    const char* on[] = {"Red = 255", "Green = 255", "Blue = 255"};
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_TRUE(labels[i]->isEnabled());
        EXPECT_EQ(labels[i]->text(), QLatin1String(on[i]));
        EXPECT_EQ(labels[i]->palette().color(QPalette::WindowText), colours[i]);
    }
    EXPECT_TRUE(w->cGrad->isEnabled());
    EXPECT_TRUE(w->mnuSetDrop->isEnabled());
    EXPECT_EQ(w->Shape2->palette().color(QPalette::Window), QColor(255, 255, 255));

    // Off again: all disabled, the captions as they were, the swatch grey.
    w->cDropShad->setChecked(false);
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_FALSE(labels[i]->isEnabled());
        EXPECT_EQ(labels[i]->text(), QLatin1String(on[i]));
    }
    EXPECT_FALSE(w->cGrad->isEnabled());
    EXPECT_FALSE(w->mnuSetDrop->isEnabled());
    EXPECT_EQ(w->Shape2->palette().color(QPalette::Window), QColor(191, 191, 191));
}

TEST_F(FormatWiringTest, ReadingALogoFilePlacesItOnTheOutputPreview)
{
    auto w = start();
    // The map window's strips have the same names as the preview's lines.
    Map* map = &Map::load(*w);
    const QRect mapStrip = map->vpLine[0]->geometry();

    // A 525 still (160 lines) at top line 100, position 0, 720 samples wide, no thumbnail.
    logofile::LogoFileContents c;
    c.placement->Logo_Top = 100;
    c.placement->Logo_Height = 160;
    c.placement->Logo_Width = 720;
    c.pixelData = QByteArray(64, '\x5A');
    w->CD1.setFileName(write(QStringLiteral("logo.ovl"), logofile::serializeLogoFile(c)));
    w->LoadLogoFile();
    ASSERT_TRUE(w->state().LogoFileLoaded) << w->logoFileReader().errorString().toStdString();
    EXPECT_EQ(w->lPrevInfo[1]->text(), QStringLiteral(" 100"));

    // The 525 frame: 1440 + 2 pixels by 960 + 2 pixels of twips; lines at 482 and 330 twips.
    EXPECT_EQ(w->pPreview->size(), QSize(98, 66));
    EXPECT_EQ(w->vpLine[0]->x(), 32);
    EXPECT_EQ(w->vpLine[1]->x(), 66);
    EXPECT_EQ(w->vpLine[3]->y(), 22);
    EXPECT_EQ(w->vpLine[4]->y(), 44);
    for (QFrame* line : w->vpLine)
        EXPECT_FALSE(line->isHidden());
    // The rectangle: top (100 - 22) x 4 = 312 twips, left 0, 1440 x 320 twips.
    EXPECT_EQ(w->pLogo->parentWidget(), w->pPreview);
    EXPECT_EQ(w->pLogo->geometry(), QRect(0, 21, 96, 21));
    EXPECT_FALSE(w->pLogo->isHidden());
    EXPECT_EQ(map->vpLine[0]->geometry(), mapStrip);

    // After a send (or a failed read) the preview is empty again.
    w->SetLogoPreview();
    EXPECT_TRUE(w->pLogo->isHidden());
    EXPECT_EQ(w->lPrevInfo[1]->text(), QStringLiteral("Logo Not Selected"));
    EXPECT_EQ(w->pPreview->size(), QSize(98, 66));
}
