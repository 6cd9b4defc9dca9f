#include "tests/studio/shell/ShellFixture.h"

#include "common/frmAbout.h"
#include "studio/shell/BandContainer.h"
#include "studio/shell/ToolStrip.h"
#include "tests/support/platform/shell/ShellTestDoubles.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

namespace {

constexpr int kGrid = 2, kSelect = 3, kGrats = 4, kZoom = 6, kKey = 8, kFill = 9, kCombo = 10;

void click(ToolStrip* strip, int position)
{
    strip->button(position)->click();
}

} // namespace

TEST_F(ShellTest, OverlayMenusAndButtonsStayInStep)
{
    auto w = start();
    ToolStrip* bar = w->Toolbar1[1];
    struct Overlay {
        int button;
        QAction* menu;
        std::function<bool()> shown;
    };
    const Overlay overlays[] = {
        {kGrid, w->mnuGrid, [&] { return !w->vPic[2]->isHidden() && !w->hPic[2]->isHidden(); }},
        {kSelect, w->mnuSel, [&] { return !w->sGrabHand[5]->isHidden(); }},
        {kGrats, w->mnuGrat, [&] { return !w->Grat1->isHidden() && !w->Grat2->isHidden(); }},
    };
    for (const Overlay& o : overlays) {
        SCOPED_TRACE(o.button);
        ASSERT_TRUE(bar->value(o.button));
        ASSERT_TRUE(o.menu->isChecked());
        ASSERT_TRUE(o.shown());
        // The button hides the overlay and clears the tick, and shows it again.
        click(bar, o.button);
        EXPECT_FALSE(bar->value(o.button));
        EXPECT_FALSE(o.menu->isChecked());
        EXPECT_FALSE(o.shown());
        click(bar, o.button);
        EXPECT_TRUE(o.menu->isChecked());
        EXPECT_TRUE(o.shown());
        // The menu item does the same and moves the button.
        o.menu->trigger();
        EXPECT_FALSE(o.menu->isChecked());
        EXPECT_FALSE(bar->value(o.button));
        EXPECT_FALSE(o.shown());
        o.menu->trigger();
        EXPECT_TRUE(o.menu->isChecked());
        EXPECT_TRUE(bar->value(o.button));
        EXPECT_TRUE(o.shown());
    }
    // The tags are compared exactly.
    w->Gratof(QStringLiteral("Toolbar1(1)"));
    w->gridof(QStringLiteral("ToolBar1(1)"));
    EXPECT_TRUE(w->mnuGrat->isChecked());
    EXPECT_TRUE(w->mnuGrid->isChecked());
    // Hiding the select boxes keeps their ticks.
    w->sGrabHand[6]->setChecked(true);
    w->mnuSel->trigger();
    w->mnuSel->trigger();
    EXPECT_TRUE(w->sGrabHand[6]->isChecked());
    w->mnuClearAll->trigger();
    EXPECT_FALSE(w->sGrabHand[6]->isChecked());
}

TEST_F(ShellTest, ViewButtonsAndViewMenuStayInStep)
{
    auto w = start();
    StudioState& s = w->state();
    ToolStrip* bar = w->Toolbar1[1];
    // Without a picture "Fill" and "Combo" change nothing.
    click(bar, kCombo);
    EXPECT_TRUE(w->mnuFillOnly->isChecked());
    EXPECT_FALSE(w->mnuKeyFill->isChecked());
    // Without a key: the message, and the fill view stays.
    click(bar, kKey);
    ASSERT_EQ(box_.texts().size(), 1);
    EXPECT_EQ(box_.texts().front(),
              QStringLiteral("Please select an Associated Key File or choose FORMAT LOGO to create one"));
    EXPECT_TRUE(w->mnuFillOnly->isChecked());
    EXPECT_FALSE(w->mnuKeyOnly->isChecked());
    EXPECT_TRUE(bar->value(kFill));
    EXPECT_FALSE(bar->value(kKey));

    // With a picture and a key the three views follow button and menu alike.
    s.PictureLoaded = true;
    s.KeyLoaded = true;
    const size_t e = static_cast<size_t>(s.CurrentLogo);
    w->Picture5[e]->surface().move(12, 8);
    w->Picture5[e]->surface().setVisible(true);
    w->mnuKeyOnly->trigger();
    EXPECT_TRUE(w->mnuKeyOnly->isChecked());
    EXPECT_FALSE(w->mnuFillOnly->isChecked());
    EXPECT_TRUE(bar->value(kKey));
    EXPECT_TRUE(w->PictKey[e]->surface().visible());
    EXPECT_FALSE(w->Picture5[e]->surface().visible());
    EXPECT_EQ(w->PictKey[e]->surface().left(), 12);
    click(bar, kCombo);
    EXPECT_TRUE(w->mnuKeyFill->isChecked());
    EXPECT_FALSE(w->mnuKeyOnly->isChecked());
    EXPECT_TRUE(w->PictCombo[e]->surface().visible());
    EXPECT_EQ(w->PictCombo[e]->surface().top(), 8);
    w->mnuFillOnly->trigger();
    EXPECT_TRUE(bar->value(kFill));
    EXPECT_TRUE(w->Picture5[e]->surface().visible());
    EXPECT_FALSE(w->PictCombo[e]->surface().visible());
    // The other element keeps its state.
    EXPECT_FALSE(w->PictKey[1 - e]->surface().visible());
}

TEST_F(ShellTest, ZoomFromMenuAndButton)
{
    auto w = start();
    ToolStrip* bar = w->Toolbar1[1];
    ASSERT_TRUE(bar->value(kZoom));
    // The menu item: the button goes up, the setting follows, the full 1080i view returns.
    w->mnuZoom->trigger();
    EXPECT_FALSE(bar->value(kZoom));
    EXPECT_EQ(get("File", "Zoom"), QStringLiteral("0"));
    EXPECT_EQ(w->state().CurrentLogo, 0);
    EXPECT_EQ(w->Picture1->size(), QSize(1920, 1080));
    // The button: down zooms again.
    click(bar, kZoom);
    EXPECT_TRUE(bar->value(kZoom));
    EXPECT_EQ(get("File", "Zoom"), QStringLiteral("1"));
    EXPECT_EQ(w->state().CurrentLogo, 1);
    EXPECT_EQ(w->Picture1->size(), QSize(480, 270));
    // Under 525 the button springs back and the setting reads "0".
    w->selectStandard(0);
    click(bar, kZoom);
    EXPECT_FALSE(bar->value(kZoom));
    EXPECT_EQ(get("File", "Zoom"), QStringLiteral("0"));
    EXPECT_EQ(w->Picture1->size(), QSize(720, 480));
    EXPECT_FALSE(w->mnuZoom->isVisible());
}

TEST_F(ShellTest, AlignmentButtonsFollowTheCurrentTextObject)
{
    auto w = start();
    StudioState& s = w->state();
    ToolStrip* align = w->Toolbar1[0];
    ASSERT_TRUE(align->value(3)); // "Center" from the default
    // No current object: nothing changes.
    click(align, 2);
    EXPECT_FALSE(align->value(2));
    EXPECT_TRUE(align->value(3));
    EXPECT_EQ(get("Slate", "Align"), QStringLiteral("<none>"));
    // A picture object: nothing changes.
    SlateObject picture;
    picture.Kind = 1;
    s.SlateObjects.push_back(picture);
    s.CurSlateObject = 1;
    click(align, 4);
    EXPECT_TRUE(align->value(3));
    EXPECT_EQ(get("Slate", "Align"), QStringLiteral("<none>"));
    // The placeholder element: buttons, setting and alignment change, no object does.
    s.CurSlateObject = 0;
    click(align, 2);
    EXPECT_TRUE(align->value(2));
    EXPECT_FALSE(align->value(3));
    EXPECT_EQ(get("Slate", "Align"), QStringLiteral("Left"));
    EXPECT_EQ(s.SlateAlign, QStringLiteral("Left"));
    EXPECT_TRUE(s.SlateObjects[0].Align.isEmpty());
    // A text object whose contents are locked keeps its alignment and its text; the
    // editor's alignment for new objects still follows the button.
    SlateObject text;
    text.Kind = 0;
    text.ContentsLocked = true;
    s.SlateObjects.push_back(text);
    s.CurSlateObject = 2;
    w->rtEnter[0]->setPlainText(QStringLiteral("On air"));
    click(align, 4);
    EXPECT_TRUE(s.SlateObjects[2].Align.isEmpty());
    EXPECT_EQ(s.SlateAlign, QStringLiteral("Right"));
    EXPECT_NE(w->rtEnter[0]->document()->firstBlock().blockFormat().alignment() & Qt::AlignRight, Qt::AlignRight);
    // Unlocked, the entry box's text is aligned.
    s.SlateObjects[2].ContentsLocked = false;
    click(align, 4);
    EXPECT_EQ(s.SlateObjects[2].Align, QStringLiteral("Right"));
    EXPECT_TRUE(w->rtEnter[0]->document()->firstBlock().blockFormat().alignment() & Qt::AlignRight);
}

TEST_F(ShellTest, LockButtonsNeedACurrentObject)
{
    auto w = start();
    StudioState& s = w->state();
    ToolStrip* locks = w->Toolbar1[2];
    click(locks, 1);
    EXPECT_FALSE(locks->value(1));
    EXPECT_EQ(locks->picture(1), 1);
    s.SlateObjects.push_back(SlateObject{});
    s.CurSlateObject = 1;
    click(locks, 1);
    EXPECT_TRUE(s.SlateObjects[1].PositionLocked);
    EXPECT_EQ(locks->picture(1), 2);
    EXPECT_TRUE(w->prtMove[0]->isHidden());
    click(locks, 2);
    EXPECT_TRUE(s.SlateObjects[1].ContentsLocked);
    click(locks, 1);
    EXPECT_FALSE(s.SlateObjects[1].PositionLocked);
    EXPECT_EQ(locks->picture(1), 1);
}

TEST_F(ShellTest, KeyButtonWithoutAPictureOnlyChangesItsState)
{
    auto w = start();
    click(w->Toolbar1[3], 1);
    EXPECT_TRUE(w->Toolbar1[3]->value(1));
    EXPECT_FALSE(w->mnuKeyFill->isChecked());
}

TEST_F(ShellTest, EnhancedFontsAndThumbnailOptions)
{
    auto w = start(); // enhanced fonts loaded
    w->mnuEnhancedFontsSupport->trigger();
    EXPECT_FALSE(w->mnuEnhancedFontsSupport->isChecked());
    EXPECT_EQ(get("ACLK", "UseEnhancedFont"), QStringLiteral("0"));
    ASSERT_EQ(box_.texts().size(), 1);
    EXPECT_EQ(box_.texts().front(), QStringLiteral("Font changes will take effect next time you run Tessaline"));
    w->mnuEnhancedFontsSupport->trigger();
    EXPECT_EQ(get("ACLK", "UseEnhancedFont"), QStringLiteral("1"));
    EXPECT_EQ(box_.texts().size(), 1);

    w->mnuSaveThumbnails->trigger();
    EXPECT_FALSE(w->state().ThumbnailsOn);
    EXPECT_EQ(get("Settings", "ThumbnailFlag"), QStringLiteral("0"));
    w->mnuSaveThumbnails->trigger();
    EXPECT_TRUE(w->state().ThumbnailsOn);
    EXPECT_EQ(get("Settings", "ThumbnailFlag"), QStringLiteral("1"));
}

TEST_F(ShellTest, SelectBoxCommandsFollowTheStandard)
{
    auto w = start();
    w->mnuAll->trigger(); // 1080i refuses "All"
    EXPECT_EQ(box_.texts().value(0),
              QStringLiteral("Not a valid option for 1080HD, Please select Left, Middle or Right"));
    w->mnuRight->trigger();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(w->sGrabHand[i]->isChecked(), i % 4 == 2 || i % 4 == 3) << i;
    w->selectStandard(1);
    w->mnuAll->trigger();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(w->sGrabHand[i]->isChecked(), i < 12 && i % 4 < 3) << i;
}

TEST_F(ShellTest, HelpOpensTheInstalledFileAndSaysWhenItIsMissing)
{
    auto w = start();
    shell::RecordingDocumentOpener opener;
    forms::ServiceGuard openerGuard(opener);
    const QStringList& opened = opener.opened();
    // A help file in the current folder is not the program's.
    QTemporaryDir elsewhere;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    QFile stray(elsewhere.filePath(QStringLiteral("TessalineHelp.HLP")));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    w->mnuContents->trigger();
    QDir::setCurrent(previous);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(box_.texts().size(), 1);
    EXPECT_TRUE(box_.texts().front().contains(QStringLiteral("TessalineHelp.HLP")));
    // No help file ships: the message sends nobody to reinstall for one.
    EXPECT_FALSE(box_.texts().front().contains(QStringLiteral("reinstall")));
    EXPECT_TRUE(box_.texts().front().contains(QStringLiteral("comes without a help file")));

    const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Tessaline");
    QDir().mkpath(folder);
    QFile help(folder + QStringLiteral("/TessalineHelp.HLP"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    w->mnuContents->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened.front()).canonicalFilePath(), QFileInfo(help.fileName()).canonicalFilePath());
    EXPECT_EQ(box_.texts().size(), 1);
    help.remove();
}

TEST_F(ShellTest, AboutOpensOnce)
{
    auto w = start();
    w->mnuAbout->trigger();
    ASSERT_TRUE(w->aboutWindow);
    frmAbout* first = w->aboutWindow;
    w->mnuAbout->trigger();
    EXPECT_EQ(w->aboutWindow, first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("About Tessaline"));
    EXPECT_EQ(first->lblVersion->text(), QStringLiteral(" Release 1.0.0"));
    // No system information program configured: the button is off.
    EXPECT_FALSE(first->cmdSysInfo->isEnabled());
    w->close();
    EXPECT_FALSE(w->aboutWindow && w->aboutWindow->isVisible());
}
