// The slate wizard window: its pages, lists, colours and grid presses, and
// the slate it draws into the main window's fill panes.
#include "tests/studio/slatewizard/FakeSlateWizardHost.h"

#include "studio/slate/SlateRender.h"
#include "studio/slatewizard/frmSlate.h"

#include "library/clsOrvansRegistry.h"
#include "platform/gdi/Text.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

using namespace slatewizard;

namespace {

class Wizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int n = 0;
        settings->setAppName(QStringLiteral("TessalineWizard%1").arg(++n));
        s.SettingsRegistry = settings;
        s.ScreenTwipsPerPixelX = 15;
        s.ScreenTwipsPerPixelY = 15;
    }
    void TearDown() override { settings->DeleteSetting(QStringLiteral("Slate")); }
    QString setting(const char* key) const
    {
        return settings->GetSetting(QStringLiteral("Slate"), QLatin1String(key), QStringLiteral("<none>"));
    }
    frmSlate& open()
    {
        frmSlate& w = frmSlate::instance(s, host);
        w.LoadFonts();
        w.showWizard();
        return w;
    }
    // The box's centre in twips.
    void press(frmSlate& w, double x, double y, int keys = 0) { w.pPreview_MouseDown(1, keys, x, y); }

    std::shared_ptr<orvanetalun::clsOrvansRegistry> settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    StudioState s;
    FakeSlateWizardHost host{s};
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> boxGuard{box};
    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard{dialogs};
};

} // namespace

TEST_F(Wizard, FirstOpeningAndItsPages)
{
    frmSlate& w = open();
    EXPECT_EQ(&frmSlate::instance(s, host), &w); // one window, under its name
    EXPECT_EQ(host.windows.at(QStringLiteral("frmSlate")).data(), &w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tessaline - Slate Wizard"));
    // No settings: black background, text 4227327, centred and stored as such.
    EXPECT_EQ(w.entryBackColor(), 0);
    EXPECT_EQ(s.SlateTextColor, 4227327);
    EXPECT_EQ(setting("Align"), QStringLiteral("Center"));
    EXPECT_EQ(w.cPointSize->currentText(), QStringLiteral("8"));
    EXPECT_EQ(w.cFontList->currentIndex(), 0);
    // Page 1.
    EXPECT_EQ(w.bBack->text(), QStringLiteral("Reset"));
    EXPECT_EQ(w.bNext->text(), QStringLiteral("Next"));
    EXPECT_EQ(w.bCancel->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(w.Toolbar1->isHidden());
    EXPECT_FALSE(w.oStandard[0]->isEnabled());
    EXPECT_TRUE(w.oStandard[0]->isChecked());

    w.bNext_Click();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Set Slate size first!")});
    EXPECT_EQ(w.bNext->text(), QStringLiteral("Next"));

    press(w, 100, 100); // box 1
    EXPECT_FALSE(w.pLogo->isHidden());
    EXPECT_EQ(w.pLogo->geometry(), QRect(-3, 0, 34, 21)); // -48, 0, 512, 320 twips
    w.bNext_Click();
    EXPECT_EQ(w.bNext->text(), QStringLiteral("Preview"));
    EXPECT_EQ(w.bCancel->text(), QStringLiteral("Done"));
    EXPECT_FALSE(w.Toolbar1->isHidden());
    w.rtEnter->setPlainText(QStringLiteral("typed"));
    w.bBack_Click(); // back: the selection stays, the text starts again
    EXPECT_TRUE(w.rtEnter->toPlainText().isEmpty());
    EXPECT_EQ(w.rtEnter->placeholderText(), QStringLiteral("Enter Text Here"));
    w.bNext_Click();
    EXPECT_EQ(w.bNext->text(), QStringLiteral("Preview"));
    w.bBack_Click();
    w.bBack_Click(); // Reset clears the selection
    EXPECT_TRUE(w.pLogo->isHidden());
    box.clear();
    w.bNext_Click();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Set Slate size first!")});
}

TEST_F(Wizard, GridPressesThroughTheWindow)
{
    s.VideoStandard = 2;
    frmSlate& w = open();
    press(w, 100, 100);             // box 1
    press(w, 2000, 100, GridShift); // box 3: too wide for HD
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("HD Slates can only be 2 boxes wide!")});
    EXPECT_EQ(w.selection().width, 1024);
    press(w, 1100, 100, GridShift); // box 2
    EXPECT_EQ(w.selection().width, 2048);
    press(w, 3000, 100, GridCtrl); // box 4 with Ctrl clears
    EXPECT_FALSE(w.selection().visible);
    EXPECT_TRUE(w.pLogo->isHidden());
}

TEST_F(Wizard, ListsAndColours)
{
    frmSlate& w = open();
    // A typed size is not kept: the first entry, stored as "0".
    w.cPointSize->setEditText(QStringLiteral("15"));
    w.cPointSize_LostFocus();
    EXPECT_EQ(w.cPointSize->currentText(), QStringLiteral("8"));
    EXPECT_EQ(setting("Point"), QStringLiteral("0"));
    w.cPointSize->setCurrentIndex(13);
    w.cPointSize_LostFocus();
    EXPECT_EQ(setting("Point"), QStringLiteral("13"));
    ASSERT_GT(w.cFontList->count(), 2);
    w.cFontList->setCurrentIndex(2);
    w.cFontList_LostFocus();
    EXPECT_EQ(setting("Font"), QStringLiteral("2"));

    // Swatches set the colours and write no setting.
    w.SAColor_Click(12); // cyan
    EXPECT_EQ(s.SlateBackColor, 16776960);
    EXPECT_EQ(w.entryBackColor(), 16776960);
    w.STColor_Click(4); // red
    EXPECT_EQ(s.SlateTextColor, 255);
    EXPECT_EQ(setting("Back"), QStringLiteral("<none>"));
    // "More": Cancel keeps the colour, a choice takes it.
    dialogs.answerColor(std::nullopt);
    w.bMoreB_Click();
    EXPECT_EQ(s.SlateBackColor, 16776960);
    ASSERT_EQ(dialogs.colorRequests().size(), 1u);
    EXPECT_EQ(dialogs.colorRequests()[0].color, 16776960);
    EXPECT_EQ(dialogs.colorRequests()[0].flags, 1);
    dialogs.answerColor(0x123456);
    w.bMoreT_Click();
    EXPECT_EQ(s.SlateTextColor, 0x123456);

    // The next opening keeps the list and shows the stored entries.
    w.hide();
    frmSlate& again = open();
    EXPECT_EQ(&again, &w);
    EXPECT_EQ(again.cPointSize->currentIndex(), 13);
    EXPECT_EQ(again.cFontList->currentIndex(), 2);
}

TEST_F(Wizard, DoSlateDrawsTheTextAsTypedIntoTheFillPane)
{
    frmSlate& w = open();
    press(w, 100, 100);
    press(w, 1200, 100, GridShift); // boxes 1 to 3: 768 samples
    w.bNext_Click();
    const int dejavu = w.cFontList->findText(QStringLiteral("DejaVu Sans"));
    ASSERT_GE(dejavu, 0);
    w.cFontList->setCurrentIndex(dejavu);
    w.cPointSize->setCurrentIndex(w.cPointSize->findText(QStringLiteral("36")));
    w.Toolbar1_ButtonClick(QStringLiteral("Center"));
    EXPECT_EQ(s.SlateAlign, QStringLiteral("Center"));
    w.rtEnter->setPlainText(QStringLiteral("Q&A"));
    w.STColor_Click(0); // white

    w.bNext_Click(); // Preview
    EXPECT_TRUE(host.calls.contains(QStringLiteral("scroll 0")));
    gdi::PictureSurface& fill = host.picture5[0];
    EXPECT_EQ(fill.width(), 768);
    // The reference: the same text drawn with the ampersand as a letter.
    gdi::PictureSurface ref;
    ref.setWidth(768);
    ref.setHeight(384);
    ref.setBackColor(0);
    ref.setForeColor(gdi::White);
    gdi::FontPtr font = slaterender::objectFont(QStringLiteral("DejaVu Sans"), 36, 0);
    gdi::FontPtr kept = gdi::selectObject(&ref.hdc(), font);
    gdi::Rect r{0, 0, 768, 160};
    const int height =
        gdi::drawText(&ref.hdc(), QStringLiteral("Q&A"), &r, gdi::DtWordBreak | gdi::DtCenter | gdi::DtNoPrefix);
    gdi::selectObject(&ref.hdc(), kept);
    ASSERT_GT(height, 20);
    EXPECT_EQ(fill.height(), height + 1);
    EXPECT_EQ(s.DibWidth, 768);
    EXPECT_EQ(s.DibHeight, height + 1);
    const QImage drawn = fill.image();
    const QImage expected = ref.image().copy(0, 0, 768, height + 1);
    EXPECT_EQ(drawn.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(setting("Text"), QStringLiteral("16777215"));
    EXPECT_EQ(setting("Back"), QStringLiteral("0"));

    // Done: the work picture, a full key and the status, through the window's commands.
    w.bCancel_Click();
    EXPECT_EQ(host.calls.filter(QStringLiteral("Copy24BitDib 0")).size(), 1);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("MakeMaskBitmaps Full")));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("ImportScreenPicture")));
    EXPECT_EQ(host.statuses.back(), std::make_pair(QStringLiteral("Slate Created"), 2));
    EXPECT_FALSE(w.isVisible());
}

TEST_F(Wizard, CancelClearsAPreviewAndGoesBackToPageOne)
{
    frmSlate& w = open();
    press(w, 100, 100);
    w.bNext_Click();
    w.bNext_Click();                              // Preview
    w.bCancel->setText(QStringLiteral("cancel")); // any other caption is Done
    w.bCancel_Click();
    EXPECT_TRUE(host.calls.contains(QStringLiteral("ImportScreenPicture")));
    host.calls.clear();
    w.showWizard();
    w.bCancel->setText(QStringLiteral("Cancel"));
    w.bCancel_Click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(host.calls.contains(QStringLiteral("ImportScreenPicture")));
    EXPECT_EQ(host.picture5[0].width(), 0);
    EXPECT_FALSE(host.picture5[0].visible());
    EXPECT_EQ(w.bNext->text(), QStringLiteral("Next"));
}

TEST_F(Wizard, FontLoadingMovesTheProgressBarToItsEnd)
{
    frmSlate& w = frmSlate::instance(s, host);
    std::vector<std::pair<int, int>> steps;
    w.LoadFonts([&](int value, int maximum) { steps.emplace_back(value, maximum); });
    ASSERT_GT(w.cFontList->count(), 0);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front().first, 0);
    EXPECT_EQ(steps.back().first, steps.back().second); // at its end
    EXPECT_GE(steps.back().second, w.cFontList->count());
    for (std::size_t i = 1; i < steps.size(); ++i)
        EXPECT_GE(steps[i].first, steps[i - 1].first);
    // A list already filled is not loaded again.
    steps.clear();
    w.LoadFonts([&](int value, int maximum) { steps.emplace_back(value, maximum); });
    EXPECT_TRUE(steps.empty());
}

// Preview draws into the main window's fill pane, which the user may not see
// (the Slate page shows its own canvas): the wizard shows the same picture.
TEST_F(Wizard, PreviewShowsTheSlateInTheWizard)
{
    frmSlate& w = open();
    press(w, 100, 100);
    w.bNext_Click();
    ASSERT_NE(w.lPreview, nullptr);
    EXPECT_FALSE(w.lPreview->isVisible()); // nothing previewed yet
    w.rtEnter->setPlainText(QStringLiteral("Preview me"));
    w.STColor_Click(0); // white on the black background
    w.bNext_Click();    // Preview
    ASSERT_TRUE(w.lPreview->isVisible());
    const QImage shown = w.lPreview->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_LE(shown.width(), w.width());
    // The drawn text shows: more than one colour.
    const QRgb first = shown.pixel(0, 0);
    bool text = false;
    for (int y = 0; y < shown.height() && !text; ++y)
        for (int x = 0; x < shown.width() && !text; ++x)
            text = shown.pixel(x, y) != first;
    EXPECT_TRUE(text);
    // Back on page one the preview goes with page two.
    w.bBack_Click();
    EXPECT_FALSE(w.lPreview->isVisible());
}
