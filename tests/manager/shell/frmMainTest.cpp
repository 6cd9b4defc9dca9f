/*
 * Starts the main window inside a test fixture, drives it through its menus, buttons, timer
 * handler and close events, and checks what reaches the outside. MainFixture, from the shared
 * shell fixture, supplies the window through start(). It also supplies recording doubles:
 * explorer->calls for pane commands, box for messages, dialogs for file choosers, opener for
 * opened files, and the modal and opened lists for other windows. Settings go in with put() and
 * are read back with get(), so a test that needs a setting at load writes it before start(). The
 * recorded lists grow until a test clears them, so the expected values often depend on the order
 * of the steps. SaveFixture adds a fresh units manager with a file path for the tests that save
 * the units list.
 */
#include "tests/manager/shell/ShellFixture.h"

#include "manager/explorer/frmThumbnailWarning.h"
#include "manager/shell/AppInfo.h"
#include "manager/units/clsStatus.h"
#include "platform/forms/Twips.h"
#include "platform/fs/AtomicFile.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

using shelltest::MainFixture;

namespace {

// Clicks a status panel without a real pointer, by handing it a press and a release directly. The
// panel pointer is used unchecked, so the key must name a panel the bar has.
void clickPanel(manager::StatusPanelBar& bar, const QString& key)
{
    QWidget* panel = bar.panelWidget(key);
    // The event needs the point twice, in panel and in screen coordinates. The last but one
    // argument is the set of buttons held after the event: left for the press, none for the
    // release.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), panel->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), panel->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // sendEvent() delivers at once, so the effects of the click can be checked as soon as this
    // function returns; no event loop has to run.
    QApplication::sendEvent(panel, &press);
    QApplication::sendEvent(panel, &release);
}

} // namespace

// Covers a load with no settings stored beforehand: the data folders, the defaults in the shared
// state, the window's size and place, the status bar and the two open panes.
TEST_F(MainFixture, FirstRunMakesTheFoldersAndFillsTheScreenAboveTheStatusBar)
{
    auto w = start();
    // The caption has a dash between the two parts and the settings' application name has none.
    // Message boxes use the second form as their title, so the two strings are not
    // interchangeable.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Orvane - TALUN Vova"));
    EXPECT_EQ(state.SettingsRegistry->AppName(), QStringLiteral("Orvane TALUN Vova"));
    for (const char* folder : {"Temp", "Logs", "DailyLogs", "Crawl", "Playlists"})
        EXPECT_TRUE(QFileInfo(state.AppDataFolder + QLatin1Char('/') + QLatin1String(folder)).isDir()) << folder;
    EXPECT_EQ(state.TempFilesFolder, state.AppDataFolder + QStringLiteral("/Temp"));
    EXPECT_EQ(state.LogFilesFolder, state.AppDataFolder + QStringLiteral("/Logs"));
    EXPECT_TRUE(state.StripExtensionOn);
    EXPECT_TRUE(box.calls().empty());

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(w->pos(), QPoint(0, 0));
    // The frame, not only the inside, is as wide as the screen.
    ASSERT_NE(w->windowHandle(), nullptr);
    // Width and height are measured differently. Across, the borders count: with 4 pixels on each
    // side of an 800 pixel screen the inside must be 792. Down, the inside height alone is
    // compared with the screen height less the status bar's preferred height.
    const QMargins frame = w->windowHandle()->frameMargins();
    EXPECT_EQ(frame.left() + w->width() + frame.right(), screen.width());
    EXPECT_EQ(w->height(), screen.height() - w->FTPStatusBar->sizeHint().height());

    // The bar starts ready; the panes are open and marked.
    EXPECT_EQ(w->FTPStatusBar->keys(), (QStringList{QStringLiteral("sbStatus"), QStringLiteral("sbError"),
                                                    QStringLiteral("sbDate"), QStringLiteral("sbTime")}));
    EXPECT_EQ(w->FTPStatusBar->panelText(QStringLiteral("sbStatus")), QStringLiteral("Ready"));
    EXPECT_FALSE(w->FTPStatusBar->panelText(QStringLiteral("sbDate")).isEmpty());
    // The order counts as well: the explorer is asked for before the local pane. Other tests that
    // do not clear the list after start() have these two entries in front of their own.
    EXPECT_EQ(explorer->calls, (QStringList{QStringLiteral("ShowExplorer"), QStringLiteral("ShowLocalPane")}));
    EXPECT_TRUE(w->mnuFTPList->isChecked());
    EXPECT_TRUE(w->mnuLocalList->isChecked());
    EXPECT_EQ(w->mdiArea->subWindowList().size(), 2);
    EXPECT_EQ(w->debugWindow(), nullptr);
}

TEST_F(MainFixture, AFolderTwoLevelsDeepIsReportedAndTheLoadGoesOn)
{
    // Neither "missing" nor "Temp" below it exists. The load makes one level at most, so it fails
    // here instead of creating the parent as well, which the check on "missing" confirms.
    const QString deep = data_.path() + QStringLiteral("/missing/Temp");
    put(QStringLiteral("Data"), QStringLiteral("TempFilesPath"), deep);
    auto w = start();
    // Comparing the whole list of texts proves there was exactly one message. The Playlists folder
    // and the "Ready" text then show that the steps after the failed folder still ran.
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Unable to create the temporary folder.")});
    EXPECT_EQ(box.last().request.icon, forms::vbCritical);
    EXPECT_EQ(box.last().request.title, QStringLiteral("Orvane TALUN Vova"));
    EXPECT_FALSE(QFileInfo::exists(data_.path() + QStringLiteral("/missing")));
    EXPECT_TRUE(QFileInfo(state.AppDataFolder + QStringLiteral("/Playlists")).isDir());
    EXPECT_EQ(w->StatusBar->DisplayText(), QStringLiteral("Ready"));
}

TEST_F(MainFixture, StripExtensionSetting)
{
    // Any byte other than 0 and 1 leaves the option as it was; a text that is no
    // byte reads as the default "1".
    const struct {
        // The starting value is the opposite of the expected one wherever the setting must decide,
        // so a load that ignored the setting would fail. "7" appears with both starting values
        // because one row alone could not tell "unchanged" from "set to that value".
        const char* text;
        bool before;
        // "300" and "-1" lie outside 0 to 255 and so fall back to the default, which turns the
        // option on. "0.6" ends as true whether it is rounded to 1 or replaced by the default, so
        // that row does not tell the two apart.
        bool after;
    } cases[] = {{"0", true, false},   {"1", false, true},   {"7", false, false},  {"7", true, true},
                 {"0.6", false, true}, {"abc", false, true}, {"300", false, true}, {"-1", false, true}};
    for (const auto& c : cases) {
        put(QStringLiteral("Data"), QStringLiteral("StripExtension"), QLatin1String(c.text));
        state.StripExtensionOn = c.before;
        auto w = start(false);
        EXPECT_EQ(state.StripExtensionOn, c.after) << c.text;
    }
}

// The placement is stored in twips, 15 to the pixel in these numbers, and the window works in
// pixels. The first half checks both directions of the conversion, the second that a minimised
// window leaves the stored size alone.
TEST_F(MainFixture, UnloadKeepsThePlacementUnlessMinimised)
{
    put(QStringLiteral("Settings"), QStringLiteral("MainLeft"), QStringLiteral("150"));
    put(QStringLiteral("Settings"), QStringLiteral("MainWidth"), QStringLiteral("9000"));
    put(QStringLiteral("Settings"), QStringLiteral("MainHeight"), QStringLiteral("6000"));
    {
        auto w = start(false);
        // 150 / 15 = 10 pixels from the left; no top was stored, and it comes out as 0. The size
        // is 9000 / 15 = 600 by 6000 / 15 = 400.
        EXPECT_EQ(w->pos(), QPoint(10, 0));
        EXPECT_EQ(w->size(), QSize(600, 400));
        w->resize(630, 420);
        // The unload lets go of state.SettingsRegistry. This copy keeps the settings object alive,
        // and putting it back lets the checks below and the second start() go on with the same
        // store.
        auto settings = state.SettingsRegistry;
        w->Form_Unload();
        state.SettingsRegistry = settings;
    }
    // 630 * 15 = 9450 and 420 * 15 = 6300, so the new size was saved and not the one the window
    // was loaded with.
    EXPECT_EQ(get(QStringLiteral("Settings"), QStringLiteral("MainWidth")), QStringLiteral("9450"));
    EXPECT_EQ(get(QStringLiteral("Settings"), QStringLiteral("MainHeight")), QStringLiteral("6300"));
    EXPECT_EQ(get(QStringLiteral("Data"), QStringLiteral("TempFilesPath")),
              state.AppDataFolder + QStringLiteral("/Temp"));
    EXPECT_EQ(get(QStringLiteral("Data"), QStringLiteral("VersionInfo")), QStringLiteral("1.0.0"));
    EXPECT_FALSE(get(QStringLiteral("Data"), QStringLiteral("InstallDirectory")).isEmpty());

    auto w = start(false);
    w->show();
    w->showMinimized();
    // A size that would be stored as 300 * 15 = 4500 if the minimised state were ignored. The
    // check for 9450 at the end therefore proves that nothing was written, not merely that the
    // same value was written again.
    w->resize(300, 200);
    auto settings = state.SettingsRegistry;
    // Here the unload is reached through close(), while the first half called Form_Unload()
    // directly. The settings pointer must again be saved before and restored after.
    w->close();
    EXPECT_FALSE(state.SettingsRegistry); // released by the unload
    state.SettingsRegistry = settings;
    EXPECT_EQ(get(QStringLiteral("Settings"), QStringLiteral("MainWidth")), QStringLiteral("9450"));
}

// The tests' screen (800x600) is smaller than the layout: the window fills the work area
// from its top left and the two frames share the area in the layout's proportions.
TEST_F(MainFixture, DefaultLayoutPlacesTheExplorerAndThePane)
{
    auto w = start();
    w->show();
    w->ArrangeDefaultLayout();
    using forms::pixelsToTwips;
    using forms::twipsToPixels;
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // Guards the premise of the test. 13325 twips are about 888 pixels; on a taller work area the
    // window would not have to shrink and the proportions checked below would not apply.
    ASSERT_LT(work.height(), twipsToPixels(13325));
    EXPECT_EQ(w->frameGeometry().topLeft(), work.topLeft());
    EXPECT_TRUE(work.contains(w->frameGeometry()));
    // The width is the layout's 14310 twips, 954 pixels, or what the work area leaves after the
    // frame's borders, whichever is smaller. On a work area 800 pixels wide the second one wins.
    EXPECT_EQ(w->width(), std::min(twipsToPixels(14310), work.width() - (w->frameGeometry().width() - w->width())));
    EXPECT_EQ(w->frameGeometry().bottom(), work.bottom());

    QWidget* e = explorer->Explorer();
    QWidget* l = explorer->LocalPane();
    const QRect area = w->mdiArea->viewport()->rect();
    // The parent of each pane is its MDI sub-window, so these rectangles include the sub-window's
    // frame and are relative to the area's viewport, like the rectangle they are compared with.
    const QRect explorerFrame = e->parentWidget()->geometry();
    const QRect paneFrame = l->parentWidget()->geometry();
    EXPECT_TRUE(area.contains(explorerFrame));
    EXPECT_TRUE(area.contains(paneFrame));
    EXPECT_LT(explorerFrame.bottom(), paneFrame.top());
    // The pane starts 6095 of the layout's 11705 twips down, the explorer 5; each is 14040 of
    // its 14085 wide.
    const double down = double(area.height()) / twipsToPixels(11705);
    // The layout is 780 pixels high (11705 / 15) and the pane starts at 406 (6095 / 15). An area
    // 390 pixels high gives a factor of 0.5, so the pane starts near 203 and ends at 390. The
    // tolerance of one pixel absorbs the rounding.
    EXPECT_NEAR(paneFrame.top(), twipsToPixels(6095) * down, 1.0);
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the + 1 before comparing it with an edge.
    EXPECT_NEAR(paneFrame.bottom() + 1, twipsToPixels(11705) * down, 1.0);
    EXPECT_NEAR(explorerFrame.height(), twipsToPixels(6075) * down, 1.0);
    for (const QRect& frame : {explorerFrame, paneFrame})
        EXPECT_NEAR(frame.width(), twipsToPixels(14040) * double(area.width()) / twipsToPixels(14085), 1.0);

    // The expected positions are worked out in twips with the same integer divisions and converted
    // last. Dividing pixels instead could differ by one from the real layout. For an explorer 600
    // pixels wide W is 9000, so the tree takes 3000 twips, or 200 pixels.
    const int W = pixelsToTwips(e->width());
    const int H = pixelsToTwips(e->height());
    auto at = [](QWidget* parent, const char* name) {
        return parent->findChild<QWidget*>(QLatin1String(name))->geometry();
    };
    EXPECT_EQ(at(e, "treevFTP"), twipsToPixels(QRect(0, 0, W / 3, H)));
    const QRect label = twipsToPixels(QRect(W / 3 + 50, 0, W - (W / 3 + 50), H / 16));
    EXPECT_EQ(at(e, "lblFTPList"), label);
    // The logo is 60 pixels wide, which is the 900 twips subtracted here, and the other 30 twips
    // are a margin of 2 pixels on the right. With W = 9000 it starts at 8070 twips, pixel 538, and
    // ends at 598 of 600.
    EXPECT_EQ(at(e, "imgLogo"), QRect(twipsToPixels(W - 900 - 30), twipsToPixels(30), 60, label.height()));
    // The list reaches the explorer's bottom, no further.
    EXPECT_EQ(at(e, "listvFTP"), QRect(label.x(), label.height(), label.width(), e->height() - label.height()));

    const int LW = pixelsToTwips(l->width());
    const QRect combo = at(l, "cmboLocal");
    EXPECT_EQ(combo.width(), twipsToPixels(LW / 3));
    EXPECT_EQ(at(l, "foldervLocal"), QRect(0, combo.height(), combo.width(), l->height() - combo.height()));
    const QRect files = at(l, "filevLocal");
    // The offset starts from the combo's real width in pixels, not from LW / 3. For a pane of 6000
    // twips the combo is 133 pixels, so the files start at 133 * 15 + 50 = 2045 twips, where LW /
    // 3 + 50 would give 2050.
    EXPECT_EQ(files.x(), twipsToPixels(pixelsToTwips(combo.width()) + 50));
    EXPECT_EQ(files.right() + 1, l->width());
}

// Follows the error state from the start of the flashing to its clearing, once by a click on the
// panel and once by the button. The first part calls the timer's handler by hand, so it need not
// wait 900 milliseconds for each step.
TEST_F(MainFixture, ErrorPanelFlashesUntilTheUserClearsIt)
{
    auto w = start();
    manager::StatusPanelBar& bar = *w->FTPStatusBar;
    EXPECT_FALSE(w->ErrTimer->isActive());
    EXPECT_FALSE(w->cmdClearError->isEnabled());
    EXPECT_EQ(w->ErrTimer->interval(), 900);

    w->StartErrorFlashing();
    EXPECT_TRUE(w->ErrTimer->isActive());
    EXPECT_TRUE(w->cmdClearError->isEnabled());
    // Each call switches the panel over: the first shows the text and picture, the second empties
    // it, the third shows it again. Stopping after the third leaves the error visible, so the
    // clearing further down has something to remove.
    w->ErrTimer_Timer();
    EXPECT_EQ(bar.panelText(QStringLiteral("sbError")), QStringLiteral("FTP Error, Check Log Files..."));
    EXPECT_FALSE(bar.panelPicture(QStringLiteral("sbError")).isNull());
    w->ErrTimer_Timer();
    EXPECT_EQ(bar.panelText(QStringLiteral("sbError")), QString());
    w->ErrTimer_Timer();
    EXPECT_TRUE(w->StatusBar->CurrentErrorState());

    // Clicks on the other panels change nothing.
    for (const char* key : {"sbStatus", "sbDate", "sbTime"})
        clickPanel(bar, QLatin1String(key));
    EXPECT_TRUE(w->ErrTimer->isActive());
    clickPanel(bar, QStringLiteral("sbError"));
    EXPECT_FALSE(w->ErrTimer->isActive());
    EXPECT_FALSE(w->cmdClearError->isEnabled());
    EXPECT_FALSE(w->StatusBar->CurrentErrorState());
    EXPECT_EQ(bar.panelText(QStringLiteral("sbError")), QString());
    EXPECT_TRUE(explorer->calls.contains(QStringLiteral("ClearErrorLogos")));

    // The button does the same, and the real timer drives the flashing.
    w->StartErrorFlashing();
    // The interval is cut to 5 milliseconds so that the running timer reaches the visible state
    // quickly. It is changed after StartErrorFlashing(), when the timer is already active.
    w->ErrTimer->setInterval(5);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return w->StatusBar->CurrentErrorState(); }));
    w->cmdClearError->click();
    EXPECT_FALSE(w->ErrTimer->isActive());
    EXPECT_FALSE(w->cmdClearError->isEnabled());
    EXPECT_EQ(bar.panelText(QStringLiteral("sbError")), QString());
}

// Each click moves on to the next view and wraps round at the end: from Details, which is view 3,
// to LargeIcons, view 0. Four clicks therefore end where they began.
TEST_F(MainFixture, ViewsButtonStepsThroughTheViewsOneAtATime)
{
    auto w = start();
    explorer->calls.clear();
    EXPECT_EQ(w->buttonTag(QStringLiteral("Views")), QStringLiteral("Details"));
    QStringList tags;
    for (int i = 0; i < 4; ++i) {
        w->button(QStringLiteral("Views"))->click();
        tags << w->buttonTag(QStringLiteral("Views"));
    }
    EXPECT_EQ(tags, (QStringList{QStringLiteral("LargeIcons"), QStringLiteral("SmallIcons"), QStringLiteral("List"),
                                 QStringLiteral("Details")}));
    EXPECT_EQ(explorer->calls, (QStringList{QStringLiteral("View 0"), QStringLiteral("View 1"),
                                            QStringLiteral("View 2"), QStringLiteral("View 3")}));

    // From the thumbnail view: the normal items first, then details.
    explorer->calls.clear();
    explorer->listType = 3;
    // With the stored value at "1" the thumbnail view opens without its question, so no dialog
    // comes between the steps of this test.
    put(QStringLiteral("Settings"), QStringLiteral("SwichToThumbnailView"), QStringLiteral("1"));
    w->button(QStringLiteral("Views"))->menu()->findChild<QAction*>(QStringLiteral("Thumbnails"))->trigger();
    EXPECT_EQ(w->buttonTag(QStringLiteral("Views")), QStringLiteral("Thumbnails"));
    w->button(QStringLiteral("Views"))->click();
    EXPECT_EQ(w->buttonTag(QStringLiteral("Views")), QStringLiteral("Details"));
    // The list was cleared before the menu choice, so it covers both actions: the first two
    // entries come from choosing Thumbnails, the last two from the click that leaves it.
    EXPECT_EQ(explorer->calls,
              (QStringList{QStringLiteral("SetListForThumbnailView"), QStringLiteral("OpenSelectedFiles 1"),
                           QStringLiteral("RestoreItems"), QStringLiteral("View 3")}));

    // A view chosen from the drop-down.
    explorer->calls.clear();
    w->button(QStringLiteral("Views"))->menu()->findChild<QAction*>(QStringLiteral("SmallIcons"))->trigger();
    EXPECT_EQ(w->buttonTag(QStringLiteral("Views")), QStringLiteral("SmallIcons"));
    EXPECT_EQ(explorer->calls, QStringList{QStringLiteral("View 1")});
}

// The button repeats whatever was last chosen from its drop-down, starting with a unit. Seven
// actions give seven dialogs in order: click, NewGroup, click, NewUnit, click, then the two main
// menu items, which open their own dialog whatever the button remembers.
TEST_F(MainFixture, AddNewRemembersItsLastChoice)
{
    auto w = start();
    QToolButton* addNew = w->button(QStringLiteral("AddNew"));
    addNew->click();
    addNew->menu()->findChild<QAction*>(QStringLiteral("NewGroup"))->trigger();
    EXPECT_EQ(addNew->toolTip(), QStringLiteral("Add New Group"));
    addNew->click();
    addNew->menu()->findChild<QAction*>(QStringLiteral("NewUnit"))->trigger();
    EXPECT_EQ(addNew->toolTip(), QStringLiteral("Add New Unit"));
    addNew->click();
    w->mnuAddNewGroup->trigger();
    w->mnuAddNewUnit->trigger();
    EXPECT_EQ(modal, (QStringList{QStringLiteral("manager::frmAddHardware"), QStringLiteral("manager::frmAddGroup"),
                                  QStringLiteral("manager::frmAddGroup"), QStringLiteral("manager::frmAddHardware"),
                                  QStringLiteral("manager::frmAddHardware"), QStringLiteral("manager::frmAddGroup"),
                                  QStringLiteral("manager::frmAddHardware")}));
}

// The question appears only when the list shows files and the setting is missing or zero. One
// window is used throughout, so each step builds on the setting and the call counts left by the
// one before.
TEST_F(MainFixture, ThumbnailWarningShowsOnlyWhileTheSettingIsZero)
{
    auto w = start();
    QAction* thumbnails = w->button(QStringLiteral("Views"))->menu()->findChild<QAction*>(QStringLiteral("Thumbnails"));
    explorer->calls.clear();

    // Units in the list: nothing at all.
    thumbnails->trigger();
    EXPECT_TRUE(modal.isEmpty());
    EXPECT_TRUE(explorer->calls.isEmpty());

    // Files, setting missing: the question; Cancel stops.
    explorer->listType = 3;
    // The cast is unchecked, so the only dialog that may open while this answer is installed is
    // the thumbnail warning. The check on the modal list afterwards confirms it was that one.
    answerModal = [](QDialog& d) { static_cast<frmThumbnailWarning&>(d).cmdCancel->click(); };
    thumbnails->trigger();
    EXPECT_EQ(modal, QStringList{QStringLiteral("frmThumbnailWarning")});
    EXPECT_TRUE(explorer->calls.isEmpty());
    // Cancelling must leave the button's remembered view alone too; otherwise the next click on it
    // would behave as if the thumbnails were showing.
    EXPECT_EQ(w->buttonTag(QStringLiteral("Views")), QStringLiteral("Details"));

    // OK with "do not ask again": the switch, and no question the next time.
    answerModal = [](QDialog& d) {
        auto& warning = static_cast<frmThumbnailWarning&>(d);
        warning.chkThumbView->setChecked(true);
        warning.cmdOK->click();
    };
    thumbnails->trigger();
    EXPECT_EQ(explorer->calls,
              (QStringList{QStringLiteral("SetListForThumbnailView"), QStringLiteral("OpenSelectedFiles 1")}));
    EXPECT_EQ(get(QStringLiteral("Settings"), QStringLiteral("SwichToThumbnailView")), QStringLiteral("1"));
    thumbnails->trigger();
    // Two questions in total, the cancelled one and the accepted one; the last trigger added none.
    // It still switched the view, which is why the calls are now 2 * 2 = 4.
    EXPECT_EQ(modal.size(), 2);
    EXPECT_EQ(explorer->calls.size(), 4);

    // Restore, hidden, leaves the thumbnail view.
    EXPECT_FALSE(w->mnuRestore->isVisible());
    EXPECT_FALSE(w->mnuTest->isVisible());
    w->mnuRestore->trigger();
    EXPECT_EQ(explorer->calls.last(), QStringLiteral("RestoreItems"));
}

// Thumbnails View acts on a unit's folder, also one whose listing begins with a folder, and
// otherwise says why it does not.
TEST_F(MainFixture, ThumbnailsViewActsOrSaysWhyNot)
{
    auto w = start();
    put(QStringLiteral("Settings"), QStringLiteral("SwichToThumbnailView"), QStringLiteral("1"));
    QAction* thumbnails = w->button(QStringLiteral("Views"))->menu()->findChild<QAction*>(QStringLiteral("Thumbnails"));
    struct Case {
        const char* name;
        // The kind of list the explorer reports. In this table kinds 2 and 3 can switch when they
        // hold at least one file, while 1 and 4 get a message.
        qint32 listType;
        qint32 files;
        bool switches;
    };
    const Case cases[] = {
        {"units", 1, 0, false},
        {"groups", 4, 0, false},
        {"a unit's root", 2, 3, true},
        {"a folder of files", 3, 3, true},
        {"a folder of folders", 2, 0, false},
        {"an empty folder", 3, 0, false},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since the checks below are the same lines for each
        // row.
        SCOPED_TRACE(c.name);
        explorer->calls.clear();
        // The window and its doubles serve all the rows, so each row resets the mode and the
        // records. Otherwise the second switching row would begin in the state left by the first,
        // and the message counts would add up.
        explorer->thumbnailMode = false;
        box.clear();
        explorer->listType = c.listType;
        explorer->fileCount = c.files;
        thumbnails->trigger();
        if (c.switches) {
            EXPECT_TRUE(box.calls().empty());
            EXPECT_EQ(explorer->calls,
                      (QStringList{QStringLiteral("SetListForThumbnailView"), QStringLiteral("OpenSelectedFiles 1")}));
        } else {
            EXPECT_EQ(box.calls().size(), 1u);
            EXPECT_TRUE(explorer->calls.isEmpty());
        }
    }
}

TEST_F(MainFixture, CommandsReachTheirWindows)
{
    auto w = start();
    explorer->calls.clear();
    w->mnuDailyLog->trigger();
    ASSERT_EQ(opener.opened().size(), 1);
    // The first opened path is checked against the log folder and file name that the device
    // manager reports, so the menu and the writer of the log must agree on the name.
    EXPECT_EQ(opener.opened().front(),
              state.DailyLogsFolder + QLatin1Char('/') + explorer->deviceManager->DailyLogFileName());
    EXPECT_TRUE(opener.opened().front().endsWith(QStringLiteral(".log")));
    // Without a program for it, or before the first line of the day: one message says why.
    opener.setAnswer(false);
    const QString daily = opener.opened().front();
    {
        QFile log(daily);
        // Opening for append creates the file when it is missing, and the block closes it before
        // the menu item is used. The opener keeps refusing from here on, so whether the file
        // exists is what selects the message.
        ASSERT_TRUE(log.open(QIODevice::Append));
    }
    w->mnuDailyLog->trigger();
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_TRUE(box.last().request.text.contains(QStringLiteral("could not be opened")))
        << box.last().request.text.toStdString();
    ASSERT_TRUE(QFile::remove(daily));
    w->mnuDailyLog->trigger();
    ASSERT_EQ(box.calls().size(), 2u);
    EXPECT_TRUE(box.last().request.text.contains(QStringLiteral("does not exist yet")))
        << box.last().request.text.toStdString();
    box.clear();

    w->mnuAbout->trigger();
    w->mnuOptions->trigger();
    w->mnuSendCrawl->trigger();
    w->mnuUpgradeFirmware->trigger();
    for (const char* key : {"CrawlEditor", "FirmwareUpgrade", "AnimText", "DownLoad", "Delete", "LogoutAll", "Help"})
        w->button(QLatin1String(key))->click();
    // mnuAbout and the Help button together leave one modal dialog.
    EXPECT_EQ(modal, QStringList{QStringLiteral("frmAbout")});
    // The first three entries come from the menu items, the other three from the buttons, in the
    // order they were used. The crawl editor and the firmware upgrade appear twice because each
    // can be reached both ways.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("options"), QStringLiteral("crawlEditor"),
                                   QStringLiteral("firmwareUpgrade"), QStringLiteral("crawlEditor"),
                                   QStringLiteral("firmwareUpgrade"), QStringLiteral("animText")}));
    EXPECT_EQ(explorer->calls, (QStringList{QStringLiteral("DownloadSelectedFiles"),
                                            QStringLiteral("DeleteSelectedFiles"), QStringLiteral("LogoutAllUnits")}));

    // The menu items close an open pane and open a closed one.
    w->mnuFTPList->trigger();
    EXPECT_EQ(explorer->calls.last(), QStringLiteral("CloseExplorer"));
    EXPECT_FALSE(w->mnuFTPList->isChecked());
    w->mnuFTPList->trigger();
    EXPECT_EQ(explorer->calls.last(), QStringLiteral("ShowExplorer"));
    EXPECT_TRUE(w->mnuFTPList->isChecked());
    w->mnuLocalList->trigger();
    EXPECT_EQ(explorer->calls.last(), QStringLiteral("CloseLocalPane"));
}

// A logout is queued on a connection only if the selected node is of a suitable kind and its
// address has a connection. The connection and the unit are both registered under the same
// address, which is also the key the selected node is matched by.
TEST_F(MainFixture, LogoutGoesOnlyToAUnitWithAConnection)
{
    auto w = start();
    manager::clsDeviceManager& dm = *explorer->deviceManager;
    auto connection = manager::clsFTPConnection::create(dm.LogFilesFolder());
    connection->setIPAddress(QStringLiteral("127.0.0.7"));
    dm.FTPConnections().Add(connection, QStringLiteral("127.0.0.7"));
    connectionStates[QStringLiteral("127.0.0.7")] = manager::ConnectionConnected;
    manager::UnitsManager = std::make_shared<manager::clsVirudeUnitsManager>();
    auto unit = manager::makeUnitEntry(QStringLiteral("127.0.0.7"), QStringLiteral("Unit"), QStringLiteral("Orvane"),
                                       QStringLiteral("pw"));
    manager::UnitsManager->HardwareList()->Add(unit, QStringLiteral("127.0.0.7"));
    // Reads the length of the connection's action queue, so a logout is observed as a queued
    // action and not as network traffic.
    auto logouts = [&] { return dm.FTPConnections().Item(QStringLiteral("127.0.0.7"))->Actions().Count(); };

    const struct {
        qint32 kind;
        const char* address;
        // A running total, not a count per row: nothing takes actions off the queue between rows,
        // so the two accepted nodes give 1 and then 2. Reordering the rows means recalculating
        // this column.
        int queued;
    } cases[] = {{0, "", 0}, {4, "127.0.0.7", 0}, {1, "127.0.0.8", 0}, {2, "127.0.0.7", 1}, {1, "127.0.0.7", 2}};
    for (const auto& c : cases) {
        explorer->node = {c.kind, QLatin1String(c.address)};
        w->button(QStringLiteral("Logout"))->click();
        EXPECT_EQ(logouts(), c.queued) << c.kind << c.address;
    }
    w->mnuTest->trigger(); // no connection for the test unit: nothing
}

// Three attempts in one window: a file is chosen, the dialog is cancelled, and a connected unit
// blocks the command.
TEST_F(MainFixture, LoadSettingsIsRefusedWhileUnitsAreConnected)
{
    auto w = start();
    manager::UnitsManager = std::make_shared<manager::clsVirudeUnitsManager>();
    // With "*" as the file name the dialog starts in the application's data folder; a real path,
    // set further down, makes it start in that file's own folder.
    manager::UnitsManager->setFileName(QStringLiteral("*"));
    dialogs.answerFile(state.AppDataFolder + QStringLiteral("/Other.xml"));
    w->mnuLoadSettings->trigger();
    ASSERT_EQ(dialogs.fileRequests().size(), 1u);
    EXPECT_EQ(dialogs.fileRequests()[0].title, QStringLiteral("Get Settings"));
    EXPECT_EQ(dialogs.fileRequests()[0].initDir, state.AppDataFolder);
    EXPECT_EQ(dialogs.fileRequests()[0].filter, QStringLiteral("TALUN Units Settings (XML)|*.xml"));
    EXPECT_EQ(explorer->calls.last(),
              QStringLiteral("LoadUnitsList ") + state.AppDataFolder + QStringLiteral("/Other.xml"));

    // A stored file: its folder. Cancel: nothing.
    manager::UnitsManager->setFileName(data_.path() + QStringLiteral("/lists/Units.xml"));
    w->mnuLoadSettings->trigger();
    ASSERT_EQ(dialogs.fileRequests().size(), 2u);
    EXPECT_EQ(QDir::cleanPath(dialogs.fileRequests()[1].initDir), data_.path() + QStringLiteral("/lists"));
    // Two calls from opening the panes at start plus one LoadUnitsList. The count is still 3 after
    // the second dialog, which had no answer prepared and so counts as cancelled.
    EXPECT_EQ(explorer->calls.count(), 3);

    // One connection up: refused before any dialog.
    manager::clsDeviceManager& dm = *explorer->deviceManager;
    auto connection = manager::clsFTPConnection::create(dm.LogFilesFolder());
    connection->setIPAddress(QStringLiteral("127.0.0.9"));
    dm.FTPConnections().Add(connection, QStringLiteral("127.0.0.9"));
    connectionStates[QStringLiteral("127.0.0.9")] = manager::ConnectionConnected;
    w->mnuLoadSettings->trigger();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Close active connections before loading new settings.")});
    EXPECT_EQ(box.last().request.icon, forms::vbCritical);
    // The number of dialogs has not moved from 2, so the connection check comes before the file is
    // asked for.
    EXPECT_EQ(dialogs.fileRequests().size(), 2u);
}

// Gives each saving test its own units manager with a known file path. Nothing is written to that
// path here, so a test can take the file's existence as proof of a save.
class SaveFixture : public MainFixture {
protected:
    void SetUp() override
    {
        // The base must run first, because the path below is built from the state it prepares.
        MainFixture::SetUp();
        // The manager is a global pointer. Replacing the whole object keeps the units, file name
        // and changed flag of an earlier test out of this one.
        manager::UnitsManager = std::make_shared<manager::clsVirudeUnitsManager>();
        manager::UnitsManager->setPasswordCipher(manager::UnitPasswordCipher(QByteArray(32, 'k')));
        manager::UnitsManager->HardwareList();
        path = state.AppDataFolder + QStringLiteral("/Units.xml");
        manager::UnitsManager->setFileName(path);
    }
    QString path;
};

// Save acts only when the changed flag is set. Without it neither the file nor the stored path
// appears; with it both are written, the flag is cleared and no dialog is shown.
TEST_F(SaveFixture, SaveWritesOnlyChanges)
{
    auto w = start();
    w->mnuSave->trigger();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(get(QStringLiteral("Data"), QStringLiteral("UnitsListPath")).isEmpty());

    auto unit = manager::makeUnitEntry(QStringLiteral("127.0.0.5"), QStringLiteral("Studio A"),
                                       QStringLiteral("Orvane"), QStringLiteral("secret"));
    manager::UnitsManager->HardwareList()->Add(unit, QStringLiteral("127.0.0.5"));
    manager::UnitsManager->setDirtyUnitsFlag(true);
    w->button(QStringLiteral("Save"))->click();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(get(QStringLiteral("Data"), QStringLiteral("UnitsListPath")), path);
    EXPECT_FALSE(manager::UnitsManager->DirtyUnitsFlag());
    EXPECT_TRUE(dialogs.fileRequests().empty());
}

// A failed save reports the reason, then asks for another name, and repeats the save with the
// answer.
TEST_F(SaveFixture, AFailedSaveAsksForAnotherName)
{
    auto w = start();
    manager::UnitsManager->setDirtyUnitsFlag(true);
    // The parent folders do not exist, so writing there fails without the test having to change
    // any permissions.
    const QString unwritable = data_.path() + QStringLiteral("/no/such/folder/Units.xml");
    w->SaveListSettings(unwritable);
    // why, before the new name is asked for
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_TRUE(box.last().request.text.startsWith(QStringLiteral("The units list could not be saved to ")
                                                   + QDir::toNativeSeparators(unwritable) + QStringLiteral(": ")))
        << box.last().request.text.toStdString();
    EXPECT_EQ(box.last().request.icon, forms::vbCritical);
    ASSERT_EQ(dialogs.fileRequests().size(), 1u); // the double cancels
    EXPECT_EQ(dialogs.fileRequests()[0].title, QStringLiteral("Save Settings AS"));
    EXPECT_EQ(dialogs.fileRequests()[0].kind, forms::FileDialogRequest::Kind::Save);
    EXPECT_TRUE(get(QStringLiteral("Data"), QStringLiteral("UnitsListPath")).isEmpty());
    // After a cancelled dialog the list still counts as changed and no path has been stored, so
    // the changes are not forgotten. The next save in this test relies on the flag still being
    // set.
    EXPECT_TRUE(manager::UnitsManager->DirtyUnitsFlag());

    // Answered with a good name, the list is written there.
    const QString other = data_.path() + QStringLiteral("/Other.xml");
    dialogs.answerFile(other);
    w->SaveListSettings(unwritable);
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_EQ(get(QStringLiteral("Data"), QStringLiteral("UnitsListPath")), other);

    // A name typed without its extension is saved as the filter's .xml file.
    manager::UnitsManager->setDirtyUnitsFlag(true);
    dialogs.answerFile(data_.path() + QStringLiteral("/Typed"));
    w->SaveListSettings(unwritable);
    EXPECT_TRUE(QFileInfo::exists(data_.path() + QStringLiteral("/Typed.xml")));
    EXPECT_FALSE(QFileInfo::exists(data_.path() + QStringLiteral("/Typed")));
}

// A file that differs from what the manager last dealt with is replaced only after a Yes. No keeps
// the other program's content and leads to the dialog for another name.
TEST_F(SaveFixture, AListReplacedOnDiskIsOnlyOverwrittenWhenTheUserSaysSo)
{
    auto w = start();
    manager::UnitsManager->HardwareList()->Add(manager::makeUnitEntry(QStringLiteral("127.0.0.5"), QStringLiteral("A"),
                                                                      QStringLiteral("Orvane"), QStringLiteral("pw")),
                                               QStringLiteral("127.0.0.5"));
    // The order is needed: the manager first writes the file and runs GetHardwareList(), and only
    // then is the content replaced without its knowledge. Replacing it earlier would leave no
    // change behind the manager's back to detect.
    ASSERT_TRUE(manager::UnitsManager->SaveUnitsListToFile(path, manager::UnitsFileCurrent));
    manager::UnitsManager->GetHardwareList();
    const QByteArray replaced = "<?xml version=\"1.0\"?>\n<TalunData><Units/><Groups/></TalunData>";
    ASSERT_TRUE(fs::writeFileAtomically(path, replaced)); // another program's copy
    manager::UnitsManager->setDirtyUnitsFlag(true);

    box.script({forms::vbNo});
    w->SaveListSettings(path);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_TRUE(box.last().request.text.contains(QLatin1String("was changed on disk")));
    EXPECT_EQ(box.last().request.buttons, forms::vbYesNo);
    // The bytes are compared, not just the file's existence, because the refused save must not
    // have touched the content.
    EXPECT_EQ(testsupport::readFile(path), replaced);
    EXPECT_EQ(dialogs.fileRequests().size(), 1u); // offered another name instead

    box.script({forms::vbYes});
    // The refused attempt left the changed flag set, so this second call still has something to
    // save and meets the same question, now answered with Yes.
    w->SaveListSettings(path);
    EXPECT_NE(testsupport::readFile(path), replaced);
    EXPECT_FALSE(manager::UnitsManager->DirtyUnitsFlag());
}

// Unlike Save, this command does not look at the changed flag, which is never set here. The chosen
// file also becomes the stored units list path.
TEST_F(SaveFixture, SaveAsWritesEvenWithNothingChanged)
{
    auto w = start();
    const QString copy = data_.path() + QStringLiteral("/Copy.xml");
    dialogs.answerFile(copy);
    w->mnuSaveAs->trigger();
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(get(QStringLiteral("Data"), QStringLiteral("UnitsListPath")), copy);
    w->mnuSaveAs->trigger(); // cancelled
    EXPECT_EQ(dialogs.fileRequests().size(), 2u);
}

// The window for text teasers exists at most once: a second click keeps the number of sub-windows
// at before + 1. After it is closed and destroyed, a further click creates a new one.
TEST_F(MainFixture, TextTeasersOpenOnceWithTheStoredUnits)
{
    // Set before start(), so that the button opens the real window. In the commands test, where
    // this is not set, the same button only adds "animText" to the opened list.
    ownAnimText = true;
    manager::UnitsManager = std::make_shared<manager::clsVirudeUnitsManager>();
    auto unit = manager::makeUnitEntry(QStringLiteral("127.0.0.3"), QStringLiteral("Lobby"), QStringLiteral("Orvane"),
                                       QStringLiteral("pw"));
    manager::UnitsManager->HardwareList()->Add(unit, QStringLiteral("127.0.0.3"));
    auto w = start();
    const int before = int(w->mdiArea->subWindowList().size());
    w->button(QStringLiteral("AnimText"))->click();
    // A QPointer becomes null when its widget is destroyed. The wait below depends on that; a
    // plain pointer would go on pointing at freed memory.
    QPointer<QWidget> window = w->animTextWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(w->mdiArea->subWindowList().size(), before + 1);
    bool listed = false; // in the unit picker tree, one of the window's trees
    for (QTreeWidget* tree : window->findChildren<QTreeWidget*>())
        listed = listed || !tree->findItems(QStringLiteral("Lobby"), Qt::MatchRecursive).isEmpty();
    EXPECT_TRUE(listed);
    w->button(QStringLiteral("AnimText"))->click();
    EXPECT_EQ(w->mdiArea->subWindowList().size(), before + 1);

    // Closed, it lets its tree go; the next click opens a new one.
    qobject_cast<QMdiSubWindow*>(window->parentWidget())->close();
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        // Qt holds back deletions requested with deleteLater() until control returns to the right
        // event loop level, which may not happen while the test pumps events itself. Sending them
        // explicitly lets the closed window really go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }));
    w->button(QStringLiteral("AnimText"))->click();
    EXPECT_TRUE(w->animTextWindow());
}

namespace {

// A child window that refuses to close, as the explorer does when the user
// cancels saving the units list.
class Stubborn : public QWidget {
protected:
    // Ignoring the event makes close() return false and leaves the widget open, whereas the
    // default handler would accept it.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

} // namespace

// One child refusing to close stops the whole shutdown before the unload: the window stays
// visible, the settings stay held and no placement is stored. In the placement test the same
// close() releases the settings.
TEST_F(MainFixture, AChildThatRefusesKeepsTheProgramOpen)
{
    auto w = start(false);
    w->show();
    w->addChildWindow(new Stubborn);
    w->close();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(state.SettingsRegistry); // not unloaded
    EXPECT_TRUE(get(QStringLiteral("Settings"), QStringLiteral("MainWidth")).isEmpty());
}

// The menu is filled each time it is about to show: two commands, a separator, then one entry for
// each open child window.
TEST_F(MainFixture, WindowsMenuListsTheOpenChildWindows)
{
    auto w = start();
    w->show();
    auto captions = [&] {
        // Emitting the signal fills the menu without popping it up, which would need a user to
        // close it again.
        emit w->mnuWindows->aboutToShow();
        QStringList out;
        for (QAction* a : w->mnuWindows->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("Cascade"), QStringLiteral("&Default position"),
                                       QStringLiteral("-"), QStringLiteral("FTP List"), QStringLiteral("Local List")}));
    // Asked twice, the list is not doubled; choosing an entry activates its window.
    const QStringList again = captions();
    EXPECT_EQ(again.size(), 5);
    // Index 3 is the first entry after Cascade, Default position and the separator, so it is the
    // explorer's window. The actions are fetched again here because each refill may have replaced
    // the earlier ones.
    w->mnuWindows->actions().at(3)->trigger();
    EXPECT_EQ(w->mdiArea->activeSubWindow()->widget(), explorer->Explorer());
}
