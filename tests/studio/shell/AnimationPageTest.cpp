// The animation page of the main window, offscreen: its fields, lists, frame
// mask read-out, preview picture, insert and delete buttons and the menus the
// playlist stores.
#include "tests/studio/shell/ShellFixture.h"

#include "studio/animation/frmInsDel.h"
#include "studio/imaging/ImportHost.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

// Drives the page through its fill list: a row change must reach the current frame's FillIndex,
// the three colour labels, the swatch and the preview together. Going back to row 0 must reset the
// colour.
TEST_F(ShellTest, ChoosingAFillShowsItsMaskColourAndPicture)
{
    auto w = start();
    QTemporaryDir dir;
    QImage picture(8, 6, QImage::Format_RGB888);
    picture.fill(QColor(200, 200, 200));
    // One pixel differs from the grey ground and equals the entry's mask colour, so the pixel
    // checks below can tell this picture from a blank or plain one. BMP keeps the value exact.
    picture.setPixelColor(0, 0, QColor(12, 34, 56));
    const QString path = dir.filePath(QStringLiteral("f001.bmp"));
    ASSERT_TRUE(picture.save(path, "BMP"));

    StudioState& s = w->state();
    s.ImagePreviewOn = true;
    s.AnimFillFiles.push_back(AnimFileEntry{QStringLiteral("f001.bmp"), dir.path() + QLatin1Char('/'), 12, 34, 56});
    // The state's file vector and the combo box are filled side by side here, and their order must
    // agree: row 1 of the list becomes FillIndex 1, while row 0 stands for no picture.
    w->cLogoList->addItem(QStringLiteral("f001.bmp"));
    w->cLogoList->setCurrentIndex(1);

    EXPECT_EQ(s.AnimSegments[0][0].FillIndex, 1);
    EXPECT_EQ(w->lKeyR->text(), QStringLiteral("Red =  12"));
    EXPECT_EQ(w->lKeyG->text(), QStringLiteral("Green =  34"));
    EXPECT_EQ(w->lKeyB->text(), QStringLiteral("Blue =  56"));
    EXPECT_EQ(w->sAnniKey->palette().color(QPalette::Window), QColor(12, 34, 56));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lKeyR")), w->lKeyR);
    // The picture the importers draw is the one the page shows.
    EXPECT_EQ(&w->importHost().pAnniLogo(0), &w->pAnniLogo[0]->surface());
    EXPECT_EQ(w->pAnniLogo[0]->surface().image().pixelColor(0, 0), QColor(12, 34, 56));
    ASSERT_FALSE(w->pAnniLogo[0]->pixmap().isNull());
    EXPECT_EQ(w->pAnniLogo[0]->pixmap().toImage().pixelColor(0, 0), QColor(12, 34, 56));

    w->cLogoList->setCurrentIndex(0);
    EXPECT_EQ(w->lKeyR->text(), QStringLiteral("Red =  0"));
    EXPECT_EQ(s.MaskColor.blue, 0);
}

TEST_F(ShellTest, FieldsAndButtonsReachTheAnimationController)
{
    auto w = start();
    StudioState& s = w->state();
    // Raising the segment count to 3 also moves the current segment, held in udtNumFr[2], to 3.
    w->udtNumFr[0]->setValue(3);
    EXPECT_EQ(s.AnimSegments.size(), 3u);
    EXPECT_EQ(w->udtNumFr[2]->value(), 3);
    EXPECT_EQ(w->tNumFr[0]->text(), QStringLiteral("3"));

    // The four buttons share one dialog, told apart by its title. The order matters: Insert
    // Segment(s) comes last, so the OK click below acts as an insert and takes the 3 segments to
    // 4.
    const std::vector<std::pair<QPushButton*, QString>> buttons{
        {w->bInsFra, QStringLiteral("Insert Frame(s)")},
        {w->bDelFra, QStringLiteral("Delete Frame(s)")},
        {w->bDelSeg, QStringLiteral("Delete Segment(s)")},
        {w->dInsSeg, QStringLiteral("Insert Segment(s)")},
    };
    for (const auto& [button, title] : buttons) {
        button->click();
        ASSERT_TRUE(w->insDel);
        EXPECT_TRUE(w->insDel->isVisible());
        EXPECT_EQ(w->insDel->windowTitle(), title);
    }
    // OK of the dialog changes the model and hides it.
    w->insDel->btnOK->click();
    EXPECT_EQ(s.AnimSegments.size(), 4u);
    EXPECT_FALSE(w->insDel->isVisible());

    // A full segment is refused before the dialog opens.
    s.AnimSegments[std::size_t(w->udtNumFr[2]->value() - 1)][0].RepeatCount = 65535;
    w->bInsFra->click();
    EXPECT_FALSE(w->insDel->isVisible());
    ASSERT_FALSE(box_.calls().empty());
    EXPECT_TRUE(box_.texts().last().startsWith(QStringLiteral("Segment Full, 65535")));
}

TEST_F(ShellTest, GpiAndQuickSelectKeepOneTickAndThePlaylistStoresIt)
{
    auto w = start();
    w->mnuGPIA[1]->trigger();
    w->mnuGPIA[2]->trigger();
    w->mnuQS[2]->trigger();
    w->mnuQS[9]->trigger();
    // Summing the ticks over the whole menu catches an earlier choice left ticked, which checking
    // the last entry alone would miss.
    int gpiTicks = 0, quickTicks = 0;
    for (QAction* a : w->mnuGPIA)
        gpiTicks += a->isChecked();
    for (QAction* a : w->mnuQS)
        quickTicks += a->isChecked();
    EXPECT_EQ(gpiTicks, 1);
    EXPECT_EQ(quickTicks, 1);
    EXPECT_TRUE(w->mnuGPIA[2]->isChecked());
    EXPECT_TRUE(w->mnuQS[9]->isChecked());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ticks.ova"));
    ASSERT_TRUE(w->animation().savePlaylist(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The playlist stores each choice as its menu index plus one: GPI entry 2 is written as 3,
    // quick select entry 9 as 10.
    EXPECT_EQ(int(bytes[7]), 3);
    EXPECT_EQ(int(bytes[8]), 10);

    w->mnuGPIA[2]->trigger(); // the ticked entry again: no choice
    EXPECT_FALSE(w->mnuGPIA[2]->isChecked());
    // The GPI tick was just cleared, so its return can only come from the file.
    ASSERT_TRUE(w->animation().loadPlaylist(path));
    EXPECT_TRUE(w->mnuGPIA[2]->isChecked());
    EXPECT_TRUE(w->mnuQS[9]->isChecked());
}
