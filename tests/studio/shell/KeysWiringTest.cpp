// The key commands reached through the main window's button and menus.
#include "ShellFixture.h"

#include "studio/formatting/KeyCommands.h"
#include "studio/shell/StatusPanels.h"
#include "tests/support/TestSupport.h"

#include "platform/vb/Vb.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Triggers the buttons and menu items of a real frmStart that load, filter, format and delete a
// logo picture, then checks the status panel, the state and the menu items they leave behind. A
// test calls open() before it uses w, and queues answers for the file dialog and any expected
// prompt ahead of the command that needs them. Later steps work on the picture that earlier ones
// loaded, so their order matters.
class KeysWiringTest : public ShellTest {
protected:
    // Kept out of SetUp so that a test can store settings before the window is built, as the undo
    // test does.
    void open()
    {
        w = start();
        ASSERT_FALSE(w->unloaded());
    }
    QString status() const { return w->sbStatus->panelText(3); }

    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard{dialogs};
    // Declared last and therefore destroyed first, while the fake dialogs are still in place.
    std::unique_ptr<frmStart> w;
};

} // namespace

TEST_F(KeysWiringTest, GetLogoFilterSoftKeyAndDelete)
{
    open();
    // A cancelled dialog: nothing shown, no message.
    dialogs.cancelFile();
    w->mnuGetLogo->trigger();
    EXPECT_EQ(status(), QStringLiteral("Getting Logo"));
    EXPECT_FALSE(w->state().PictureLoaded);
    EXPECT_TRUE(box_.calls().empty());

    // A 24-bit fill, and No to the key prompt.
    box_.script({forms::vbNo});
    dialogs.answerFile(testsupport::dataPath(QStringLiteral("imaging/rgb.png")));
    w->Command1->click();
    ASSERT_TRUE(w->state().PictureLoaded);
    ASSERT_EQ(box_.calls().size(), 1u);
    EXPECT_EQ(box_.last().request.title, QStringLiteral("Key Prompt"));
    // After No to the prompt a key is still present, but it is marked as not coming from a file.
    EXPECT_TRUE(w->state().KeyLoaded);
    EXPECT_FALSE(w->state().KeyFromFile);
    EXPECT_EQ(status(), QStringLiteral("Logo Retrieved"));
    // The element in view: the quarter-size panes under the 1080i quarter view.
    const size_t e = size_t(w->state().CurrentLogo);
    EXPECT_TRUE(w->Picture5[e]->surface().visible());
    EXPECT_TRUE(w->mnuFillOnly->isChecked());
    EXPECT_EQ(w->lIH->text(), QStringLiteral("Height: Lines  5")); // the picture's lines in either view
    // trigger() does nothing on a disabled action, so the soft key command below depends on this.
    EXPECT_TRUE(w->mnuSoftKey->isEnabled());

    w->mnuLPC->trigger();
    EXPECT_EQ(status(), QStringLiteral("Filter done"));
    // The key buffer must stay as large as the fill's image data after filtering.
    EXPECT_EQ(w->state().KeyBytes.size(), w->state().FillBitmap->imageSize());
    w->mnuSoftKey->trigger();
    EXPECT_EQ(status(), QStringLiteral("Filter done"));
    // The status text was the same before this command, so the changed menu items are what show
    // that it ran.
    EXPECT_FALSE(w->mnuSoftKey->isEnabled());
    EXPECT_FALSE(w->mnuKeyAndColor->isEnabled());
    EXPECT_TRUE(w->mnuKeyFill->isChecked());

    w->mnuDeleteLogo->trigger();
    EXPECT_FALSE(w->state().PictureLoaded);
    EXPECT_EQ(w->lIH->text(), QStringLiteral("Height: Line 0"));
    EXPECT_EQ(w->lIW->text(), QStringLiteral("Width: Pixel 0"));
}

TEST_F(KeysWiringTest, AlphaFillAndOptionItems)
{
    open();
    EXPECT_EQ(w->lRedMask->text(), QStringLiteral("Red = 255"));
    EXPECT_EQ(w->lBlueMask->text(), QStringLiteral("Blue = 0"));
    box_.clear();
    dialogs.answerFile(testsupport::dataPath(QStringLiteral("imaging/rgba.png")));
    w->mnuGetLogo->trigger();
    ASSERT_TRUE(w->state().PictureLoaded);
    // Unlike the 24-bit picture above, this one brings its own key, so no prompt may appear.
    EXPECT_TRUE(box_.calls().empty());
    EXPECT_EQ(status(), QStringLiteral("Key Retrieved"));
    EXPECT_TRUE(w->state().KeyFromFile);
    EXPECT_FALSE(w->cDropShad->isEnabled());

    EXPECT_TRUE(w->mnuKeyP->isChecked());
    w->mnuKeyP->trigger();
    EXPECT_FALSE(w->mnuKeyP->isChecked());
    // The second trigger restores the tick, which shows that the item toggles both ways.
    w->mnuKeyP->trigger();
    EXPECT_TRUE(w->mnuKeyP->isChecked());

    // The starting state is read, not assumed: if the item was ticked, the stored setting must
    // become "0", otherwise "1".
    const bool filter = w->mnuAutoFilter->isChecked();
    w->mnuAutoFilter->trigger();
    EXPECT_NE(w->mnuAutoFilter->isChecked(), filter);
    EXPECT_EQ(get("File", "AutoFilter"), filter ? QStringLiteral("0") : QStringLiteral("1"));
    w->mnuAutoFC->trigger();
    EXPECT_EQ(get("File", "AutoFC"), w->mnuAutoFC->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));

    // The importer's mask pick reads the fill at the recorded point.
    w->state().MouseStartX = 0;
    w->state().MouseStartY = 0;
    w->mnuSetKey->trigger();
    // The expected colour is taken from the fill itself, so the checks do not depend on what the
    // picture contains.
    const gdi::ColorRef c = w->state().FillBitmap->pixel(0, 0);
    EXPECT_EQ(w->state().MaskColor.red, gdi::redOf(c));
    EXPECT_EQ(w->state().MaskColor.blue, gdi::blueOf(c));
    EXPECT_EQ(w->lRedMask->text(), QStringLiteral("Red = ") + vb::Str(gdi::redOf(c)));
    EXPECT_EQ(w->Shape1->palette().color(QPalette::Window), QColor(gdi::redOf(c), gdi::greenOf(c), gdi::blueOf(c)));
}

TEST_F(KeysWiringTest, UndoFormatBringsBackTheUnformattedLogo)
{
    // Must come before open(), which builds the window. The checks below index element 0, hence
    // the assertion on CurrentLogo.
    put("File", "Standard", "0");
    open();
    ASSERT_EQ(w->state().CurrentLogo, 0);
    dialogs.answerFile(testsupport::dataPath(QStringLiteral("imaging/rgba.png")));
    w->Command1->click();
    ASSERT_TRUE(w->state().PictureLoaded);
    // Formatting needs a ticked section; with none the command only asks for one.
    w->sGrabHand[0]->setChecked(true);
    w->mnuFormat->trigger(); // presses cbTrim
    ASSERT_TRUE(w->state().LogoFormatted);
    ASSERT_TRUE(w->mnuUndoForm->isEnabled());
    // Establishes that formatting hid this pane, so its return below is the effect of the undo.
    ASSERT_FALSE(w->Picture5[0]->surface().visible());

    w->mnuUndoForm->trigger();
    EXPECT_FALSE(w->state().LogoFormatted);
    EXPECT_TRUE(w->Picture5[0]->surface().visible());
    // Both elements are checked, not just the formatted one, so no formatted pane may stay in
    // view.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_FALSE(w->PictPixnew[i]->surface().visible());
        EXPECT_FALSE(w->PictPixnewKey[i]->surface().visible());
        EXPECT_FALSE(w->PictPixnewCombo[i]->surface().visible());
    }
    EXPECT_FALSE(w->mnuUndoForm->isEnabled());
    EXPECT_TRUE(w->mnuFillOnly->isEnabled());
    // The view falls back to the fill alone, although the key is still loaded.
    EXPECT_TRUE(w->mnuFillOnly->isChecked());
    EXPECT_FALSE(w->mnuKeyFill->isChecked());
    // The key came with the picture: the key views come back.
    EXPECT_TRUE(w->state().KeyLoaded);
    EXPECT_TRUE(w->mnuKeyOnly->isEnabled());
    EXPECT_TRUE(w->mnuInvKey->isEnabled());
    // The undo also clears the section tick, so formatting again needs a new selection.
    EXPECT_FALSE(w->sGrabHand[0]->isChecked());
    // Reset Logo works again on the unformatted logo.
    box_.clear();
    w->mnuResetLogo->trigger();
    EXPECT_TRUE(box_.calls().empty());
}
