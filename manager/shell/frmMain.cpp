/*
 * Runs the manager's main window: it builds the menus, tool bar and status bar, hosts the
 * explorer, the local pane and other children in one MDI area, and passes commands on to explorer_
 * or to the functions in links_. The constructor only builds controls; Form_LoadWindow then sets
 * place, folders and status object, and Form_LoadPanes fills the area. explorer_, UnitsManager and
 * StatusBar can be empty before loading and after unloading, so handlers test them. Closing asks
 * the explorer first, then the other children, and only then does Form_Unload save and release the
 * shared objects.
 */
#include "manager/shell/frmMain.h"

#include "common/HandlerGuard.h"
#include "common/frmAbout.h"
#include "library/SettingsAccess.h"
#include "manager/crawls/frmAnimText.h"
#include "manager/engine/clsDeviceManager.h"
#include "manager/engine/modActions.h"
#include "manager/explorer/frmThumbnailWarning.h"
#include "manager/model/FileNames.h"
#include "manager/model/ManagerLogging.h"
#include "manager/model/ManagerState.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "manager/shell/AnimTextAdapters.h"
#include "manager/shell/AppInfo.h"
#include "manager/shell/WindowSettings.h"
#include "manager/shell/frmDebug.h"
#include "manager/shell/modFolderBrowse.h"
#include "manager/units/clsCheckedTree.h"
#include "manager/units/clsStatus.h"
#include "manager/units/frmAddGroup.h"
#include "manager/units/frmAddHardware.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/StandardIcons.h"
#include "platform/forms/Twips.h"
#include "platform/forms/WindowPlacement.h"
#include "platform/shell/DocumentOpener.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

using manager::clsDeviceManager;
using manager::UnitsManager;

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kData = QStringLiteral("Data");
const QString kUnitsFilter = QStringLiteral("TALUN Units Settings (XML)|*.xml");

// The Data/StripExtension byte; a text that is no number from 0 to 255 reads as "1".
int stripExtensionByte(const QString& text)
{
    bool ok = false;
    // Halves are rounded to even before the range is tested: "0.5" becomes 0 and is accepted,
    // while "255.5" becomes 256 and is refused.
    const double value = vb::RoundHalfEven(text.trimmed().toDouble(&ok));
    // The negated form also sends a NaN to 1, since both comparisons are false for it.
    if (!ok || !(value >= 0 && value <= 255))
        return 1;
    return int(value);
}

// Lays the window out now, so that its children have the sizes it gives them.
void settleLayout(QWidget& window)
{
    // activate does nothing on a layout that counts as up to date, so invalidate comes first. The
    // children have their new geometry when this returns, without waiting for a layout event.
    if (QLayout* l = window.layout()) {
        l->invalidate();
        l->activate();
    }
}

} // namespace

frmMain::frmMain(manager::ManagerState& state, manager::ShellLinks links, QWidget* parent)
    : QMainWindow(parent), state_(state), links_(std::move(links))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(manager::kMainCaption);
    // The add dialogs and the about box run through this function, and the thumbnail question is
    // handed it as well, so replacing it changes how these are shown.
    showModal = [](QDialog& dialog) { return dialog.exec(); };

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);

    ErrTimer = new QTimer(this);
    ErrTimer->setObjectName(QStringLiteral("ErrTimer"));
    // Each tick turns the error indicator over once, so a full cycle of shown and hidden takes
    // 1800 ms. The timer is not started here; StartErrorFlashing does that.
    ErrTimer->setInterval(900);
    connect(ErrTimer, &QTimer::timeout, this,
            [this] { guardedHandler(manager::kAppTitle, [this] { ErrTimer_Timer(); }); });

    buildMenus();
    buildToolBar();
    buildStatusBar();
}

// After a completed close Form_Unload has already emptied explorer_; the reset here serves a
// window that is destroyed without having been closed.
frmMain::~frmMain()
{
    // The explorer's windows are children of the area; its link goes first.
    explorer_.reset();
}

// ---------------------------------------------------------------------------
// Controls.

QAction* frmMain::menuItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut,
                           void (frmMain::*handler)())
{
    auto* action = menu->addAction(caption);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // With a null handler the action stays unconnected. The caller then connects it itself, as for
    // mnuSave and mnuExit, or leaves it without effect, as mnuUsingTALUN.
    if (handler)
        connect(action, &QAction::triggered, this,
                [this, handler] { guardedHandler(manager::kAppTitle, [this, handler] { (this->*handler)(); }); });
    return action;
}

void frmMain::buildMenus()
{
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuLoadSettings = menuItem(mnuFile, QStringLiteral("mnuLoadSettings"), QStringLiteral("&Load Settings"),
                               QKeySequence(Qt::CTRL | Qt::Key_L), &frmMain::mnuLoadSettings_Click);
    mnuSave = menuItem(mnuFile, QStringLiteral("mnuSave"), QStringLiteral("&Save Settings"),
                       QKeySequence(Qt::CTRL | Qt::Key_S), nullptr);
    // Connected by hand because SaveListSettings needs a file name, and menuItem takes only
    // handlers without arguments. The name is read at the click, so it is that of the list loaded
    // then.
    connect(mnuSave, &QAction::triggered, this, [this] {
        guardedHandler(manager::kAppTitle, [this] {
            if (UnitsManager)
                SaveListSettings(UnitsManager->FileName());
        });
    });
    mnuSaveAs = menuItem(mnuFile, QStringLiteral("mnuSaveAs"), QStringLiteral("Save Settings &As"),
                         QKeySequence(Qt::CTRL | Qt::Key_A), &frmMain::SaveListSettingsToNewFile);
    mnuFile->addSeparator()->setObjectName(QStringLiteral("mnuFileLine1"));
    mnuExit = menuItem(mnuFile, QStringLiteral("mnuExit"), QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_X),
                       nullptr);
    // Goes through close(), so that closeEvent can still refuse when a child window does not want
    // to go.
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);

    mnuview = menuBar()->addMenu(QStringLiteral("&View"));
    mnuview->setObjectName(QStringLiteral("mnuview"));
    mnuFTPList = menuItem(mnuview, QStringLiteral("mnuFTPList"), QStringLiteral("FTP List"), {}, nullptr);
    mnuLocalList = menuItem(mnuview, QStringLiteral("mnuLocalList"), QStringLiteral("Local List"), {}, nullptr);
    // The marks belong to the panes, which set them as they open and close; a
    // click reads the mark before it and leaves it to them.
    for (QAction* item : {mnuFTPList, mnuLocalList}) {
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] {
            // Qt has already flipped the mark of a checkable action when triggered arrives.
            // Flipping it back restores the state before the click, which the two handlers test: a
            // set mark means the pane is open and is to be closed.
            item->setChecked(!item->isChecked());
            guardedHandler(manager::kAppTitle, [this, item] {
                if (item == mnuFTPList)
                    mnuFTPList_Click();
                else
                    mnuLocalList_Click();
            });
        });
    }
    mnuview->addSeparator()->setObjectName(QStringLiteral("mnuLine5"));
    mnuDailyLog =
        menuItem(mnuview, QStringLiteral("mnuDailyLog"), QStringLiteral("Daily Log"), {}, &frmMain::mnuDailyLog_Click);

    mnuTools = menuBar()->addMenu(QStringLiteral("&Tools"));
    mnuTools->setObjectName(QStringLiteral("mnuTools"));
    mnuAddNewUnit = menuItem(mnuTools, QStringLiteral("mnuAddNewUnit"), QStringLiteral("Add New &Unit"),
                             QKeySequence(Qt::CTRL | Qt::Key_U), &frmMain::mnuAddNewUnit_Click);
    mnuAddNewGroup = menuItem(mnuTools, QStringLiteral("mnuAddNewGroup"), QStringLiteral("Add New &Group"),
                              QKeySequence(Qt::CTRL | Qt::Key_G), &frmMain::mnuAddNewGroup_Click);
    mnuTools->addSeparator()->setObjectName(QStringLiteral("mnuToolsLine1"));
    mnuSendCrawl = menuItem(mnuTools, QStringLiteral("mnuSendCrawl"), QStringLiteral("&Send Crawl"), {},
                            &frmMain::mnuSendCrawl_Click);
    mnuUpgradeFirmware = menuItem(mnuTools, QStringLiteral("mnuUpgradeFirmware"), QStringLiteral("Upgrade &Firmwre"),
                                  {}, &frmMain::mnuUpgradeFirmware_Click);
    mnuTools->addSeparator()->setObjectName(QStringLiteral("mnuToolsLine2"));
    mnuOptions = menuItem(mnuTools, QStringLiteral("mnuOptions"), QStringLiteral("&Options"),
                          QKeySequence(Qt::CTRL | Qt::Key_O), &frmMain::mnuOptions_Click);

    mnuWindows = menuBar()->addMenu(QStringLiteral("&Windows"));
    mnuWindows->setObjectName(QStringLiteral("mnuWindows"));
    mnuCascade =
        menuItem(mnuWindows, QStringLiteral("mnuCascade"), QStringLiteral("Cascade"), {}, &frmMain::mnuCascade_Click);
    mnuDefaultPostions = menuItem(mnuWindows, QStringLiteral("mnuDefaultPostions"), QStringLiteral("&Default position"),
                                  {}, &frmMain::ArrangeDefaultLayout);
    // The window entries are rebuilt at each opening of the menu, so titles and the active mark
    // are current without following the child windows as they come and go.
    connect(mnuWindows, &QMenu::aboutToShow, this, &frmMain::listOpenWindows);

    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuUsingTALUN = menuItem(mnuHelp, QStringLiteral("mnuUsingTALUN"), QStringLiteral("&Using TALUN Vova"),
                             QKeySequence(Qt::Key_F1), nullptr);
    // A disabled action does not answer its shortcut either, so F1 has no effect through it.
    mnuUsingTALUN->setEnabled(false);
    mnuHelp->addSeparator()->setObjectName(QStringLiteral("mnnuLine1"));
    mnuAbout = menuItem(mnuHelp, QStringLiteral("mnuAbout"), QStringLiteral("&About"), {}, &frmMain::mnuAbout_Click);
    mnuTest = menuItem(mnuHelp, QStringLiteral("mnuTest"), QStringLiteral("Test"), {}, &frmMain::mnuTest_Click);
    mnuTest->setVisible(false);
    mnuRestore =
        menuItem(mnuHelp, QStringLiteral("mnuRestore"), QStringLiteral("Restore"), {}, &frmMain::mnuRestore_Click);
    mnuRestore->setVisible(false);
}

void frmMain::mnuCascade_Click()
{
    // Each child keeps its size (cut to what the area has room for at its step) and moves one
    // title bar's height down and right of the one before; the last one comes to the front.
    const QRect area = mdiArea->viewport()->rect();
    // The lower bound of 1 keeps the windows from all landing on one spot should a style report no
    // title bar height.
    const int step = std::max(1, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, nullptr) + 4);
    int n = 0;
    // StackingOrder lists the windows from the bottom up. As each is raised in turn, their order
    // among themselves survives and the front window stays in front.
    for (QMdiSubWindow* sub : mdiArea->subWindowList(QMdiArea::StackingOrder)) {
        if (!sub->isVisible() || sub->isMinimized())
            continue;
        // Restored before its size is read, so that the cut below starts from the normal size and
        // not from the maximised one.
        if (sub->isMaximized())
            sub->showNormal();
        QPoint at(n * step, n * step);
        // The run starts again at the corner when less than the window's width, or less than half
        // the area where the window is wider than that, would be left; the height is treated
        // alike. With an area 1000 wide, a step of 30 and windows 800 wide, n = 16 still fits (480
        // + 500 = 980), while n = 17 (510 + 500 = 1010) starts over.
        if (at.x() + std::min(sub->width(), area.width() / 2) > area.width()
            || at.y() + std::min(sub->height(), area.height() / 2) > area.height()) {
            n = 0;
            at = QPoint(0, 0);
        }
        // Cuts the window at the area's right and bottom edge. At x = 480 in an area 1000 wide, a
        // window 800 wide becomes 520 wide.
        const QSize size(std::min(sub->width(), area.width() - at.x()),
                         std::min(sub->height(), area.height() - at.y()));
        sub->setGeometry(QRect(at, size));
        sub->raise();
        ++n;
    }
}

void frmMain::listOpenWindows()
{
    // Cascade and Default position, then one entry per open child window.
    const QList<QAction*> items = mnuWindows->actions();
    for (QAction* a : items) {
        // removeAction only detaches an action, which stays a child of the menu. Without
        // deleteLater the old separators and window entries would pile up with every opening.
        if (a != mnuCascade && a != mnuDefaultPostions)
            mnuWindows->removeAction(a), a->deleteLater();
    }
    const QList<QMdiSubWindow*> windows = mdiArea->subWindowList();
    if (windows.isEmpty())
        return;
    mnuWindows->addSeparator();
    for (QMdiSubWindow* sub : windows) {
        QAction* a = mnuWindows->addAction(sub->windowTitle());
        a->setCheckable(true);
        a->setChecked(sub == mdiArea->activeSubWindow());
        // The entry stays in the menu until the next opening and can outlive its window, so it
        // holds a QPointer, which turns null when the sub-window is deleted.
        connect(a, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
            if (sub)
                mdiArea->setActiveSubWindow(sub);
        });
    }
}

void frmMain::buildToolBar()
{
    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setIconSize(QSize(24, 24));

    struct Button {
        const char* key;
        const char* tip;
        QStyle::StandardPixmap image;
        // The starting value in tags_. For "AddNew" it tells what a plain click adds, "1" a unit
        // and "2" a group; for "Views" it is the key of the present list view. The other buttons
        // do not use theirs.
        const char* tag;
    };
    const Button table[] = {
        {"AddNew", "Add New Unit", QStyle::SP_FileDialogNewFolder, "1"},
        {"Save", "Save Settings", QStyle::SP_DialogSaveButton, ""},
        {"DownLoad", "Download Files", QStyle::SP_ArrowDown, ""},
        {"Delete", "Delete Files", QStyle::SP_TrashIcon, ""},
        {"Logout", "Logout", QStyle::SP_DialogCloseButton, ""},
        {"LogoutAll", "LogoutAll", QStyle::SP_BrowserStop, ""},
        {"Views", "View", QStyle::SP_FileDialogDetailedView, "Details"},
        {"CrawlEditor", "Crawl Editor", QStyle::SP_MediaSeekForward, ""},
        {"FirmwareUpgrade", "Upgrade Firmware", QStyle::SP_DriveHDIcon, ""},
        {"AnimText", "Text Teasers", QStyle::SP_FileDialogContentsView, ""},
        {"Help", "Help", QStyle::SP_DialogHelpButton, ""},
    };
    for (const Button& b : table) {
        const QString key = QLatin1String(b.key);
        auto* button = new QToolButton(Toolbar1);
        button->setObjectName(key);
        button->setToolTip(QLatin1String(b.tip));
        button->setIcon(forms::standardIcon(b.image));
        button->setAutoRaise(true);
        // The key is captured by value, as it is a local of the loop and the click comes long
        // after. Toolbar1_ButtonClick chooses the command by this text, so a key changed in the
        // table must be changed there too.
        connect(button, &QToolButton::clicked, this,
                [this, key] { guardedHandler(manager::kAppTitle, [this, key] { Toolbar1_ButtonClick(key); }); });
        Toolbar1->addWidget(button);
        buttons_.insert(key, button);
        tags_.insert(key, QLatin1String(b.tag));
    }

    // Hangs a menu on a button that is already in buttons_, so it can be used only after the loop
    // above. A caption of "-" gives a separator, and the entry's key goes to
    // Toolbar1_ButtonMenuClick.
    auto dropDown = [this](const QString& key, const std::vector<std::pair<QString, QString>>& entries) {
        auto* menu = new QMenu(buttons_.value(key));
        for (const auto& [caption, entryKey] : entries) {
            if (caption == QLatin1String("-")) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(caption);
            a->setObjectName(entryKey);
            // The key is copied into the lambda by name, because the loop's binding refers into
            // entries, which no longer exists when an entry is clicked.
            connect(a, &QAction::triggered, this, [this, entryKey = entryKey] {
                guardedHandler(manager::kAppTitle, [this, entryKey] { Toolbar1_ButtonMenuClick(entryKey); });
            });
        }
        buttons_.value(key)->setMenu(menu);
        // In this mode only the arrow opens the menu and the button keeps its own click. That
        // click repeats the last choice for "AddNew" and steps to the next view for "Views".
        buttons_.value(key)->setPopupMode(QToolButton::MenuButtonPopup);
    };
    dropDown(QStringLiteral("AddNew"), {{QStringLiteral("New Unit"), QStringLiteral("NewUnit")},
                                        {QStringLiteral("New Group"), QStringLiteral("NewGroup")}});
    dropDown(QStringLiteral("Views"), {{QStringLiteral("Large Icons"), QStringLiteral("LargeIcons")},
                                       {QStringLiteral("Small Icons"), QStringLiteral("SmallIcons")},
                                       {QStringLiteral("List"), QStringLiteral("List")},
                                       {QStringLiteral("Details"), QStringLiteral("Details")},
                                       {QStringLiteral("-"), QString()},
                                       {QStringLiteral("Thumbnails View"), QStringLiteral("Thumbnails")}});

    Toolbar1->addSeparator();
    cmdClearError = new QPushButton(QStringLiteral("Clear Warnings"), Toolbar1);
    cmdClearError->setObjectName(QStringLiteral("cmdClearError"));
    cmdClearError->setToolTip(QStringLiteral("Clear warning indicators"));
    // StartErrorFlashing enables the button, and both functions that end the flashing disable it
    // again.
    cmdClearError->setEnabled(false);
    connect(cmdClearError, &QPushButton::clicked, this,
            [this] { guardedHandler(manager::kAppTitle, [this] { StatusBar_StopErrorFlashing(); }); });
    Toolbar1->addWidget(cmdClearError);
}

void frmMain::buildStatusBar()
{
    FTPStatusBar = new manager::StatusPanelBar(this);
    FTPStatusBar->addPanel(QStringLiteral("sbStatus"), 11880);
    FTPStatusBar->addPanel(QStringLiteral("sbError"), 4419);
    FTPStatusBar->addPanel(QStringLiteral("sbDate"), 2540, manager::StatusPanelBar::PanelKind::Date);
    FTPStatusBar->addPanel(QStringLiteral("sbTime"), 2540, manager::StatusPanelBar::PanelKind::Time);
    setStatusBar(FTPStatusBar);
}

frmDebug* frmMain::debugWindow() const
{
    return debugWindow_;
}

QWidget* frmMain::animTextWindow() const
{
    return animText_;
}

QToolButton* frmMain::button(const QString& key) const
{
    return buttons_.value(key);
}

QString frmMain::buttonTag(const QString& key) const
{
    return tags_.value(key);
}

QMdiSubWindow* frmMain::addChildWindow(QWidget* window)
{
    // The area wraps the window in a sub-window and takes it over.
    QMdiSubWindow* sub = mdiArea->addSubWindow(window);
    // Closing the sub-window deletes it together with the window inside, so a pointer kept to that
    // window does not stay valid past its close.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return sub;
}

QSize frmMain::clientSizeTwips() const
{
    // Before the window shows, the area's viewport has no size of its own: the layout places
    // the area at the window's present size, and the area's inside less its frame stands in.
    QSize pixels = mdiArea->viewport()->size();
    if (!mdiArea->isVisible()) {
        // Applies style and fonts first, since the size hints the layout works with depend on
        // them.
        ensurePolished();
        if (QLayout* l = layout()) {
            l->invalidate();
            l->activate();
        }
        pixels = mdiArea->contentsRect().size();
    }
    return QSize(forms::pixelsToTwips(pixels.width()), forms::pixelsToTwips(pixels.height()));
}

void frmMain::requestClose()
{
    // The flag is set at once, but the close itself is queued, so the caller's handler returns
    // before the window begins to go. closeEvent takes the flag back when a child refuses.
    closeRequested_ = true;
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

QString frmMain::setting(const QString& section, const QString& key, const QString& fallback) const
{
    return orvanetalun::readSetting(state_.SettingsRegistry.get(), section, key, fallback);
}

void frmMain::saveSetting(const QString& section, const QString& key, const QString& value) const
{
    orvanetalun::writeSetting(state_.SettingsRegistry.get(), section, key, value);
}

clsDeviceManager* frmMain::deviceManager()
{
    // Asked anew for each command instead of being kept, since it is reached through explorer_,
    // which comes with the panes and goes in Form_Unload. Callers have to expect null.
    return explorer_ ? explorer_->DeviceManager() : nullptr;
}

// ---------------------------------------------------------------------------
// Load and unload.

void frmMain::Form_Load()
{
    // The two halves can also run apart, with the window shown in between. Form_LoadPanes tests
    // isVisible() and shownOnce_ and then does at once what would otherwise wait for showEvent.
    Form_LoadWindow();
    Form_LoadPanes();
}

void frmMain::Form_LoadWindow()
{
    // 1-3. Position and size, in twips; by default the whole screen above the status bar.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Where no screen is known, 1024 x 768 pixels stand in, so the defaults for width and height
    // remain usable.
    const QRect screenTwips = forms::pixelsToTwips(screen ? screen->geometry() : QRect(0, 0, 1024, 768));
    const int statusTwips = forms::pixelsToTwips(FTPStatusBar->sizeHint().height());
    const orvanetalun::clsOrvansRegistry* settings = state_.SettingsRegistry.get();
    const int left = manager::wholeNumberSetting(settings, kSettings, QStringLiteral("MainLeft"), 0);
    const int top = manager::wholeNumberSetting(settings, kSettings, QStringLiteral("MainTop"), 0);
    const int width =
        manager::wholeNumberSetting(settings, kSettings, QStringLiteral("MainWidth"), screenTwips.width());
    const int height = manager::wholeNumberSetting(settings, kSettings, QStringLiteral("MainHeight"),
                                                   screenTwips.height() - statusTwips);
    move(forms::twipsToPixels(left), forms::twipsToPixels(top));
    // A stored width or height of 0 or below still gives a window of one pixel, which a later
    // resize can enlarge.
    resize(std::max(1, forms::twipsToPixels(width)), std::max(1, forms::twipsToPixels(height)));
    // The size is the inside's: with its frame's margins (known once the native window
    // exists) the window is kept inside the work area.
    winId();
    forms::fitInsideWorkArea(*this);

    // 4. Folders and options.
    const QString data = state_.AppDataFolder;
    // These three folders can be moved by a setting and default to places under the data folder.
    state_.TempFilesFolder = setting(kData, QStringLiteral("TempFilesPath"), data + QStringLiteral("/Temp"));
    state_.CrawlFilesFolder = setting(kData, QStringLiteral("CrawlFilePath"), data + QStringLiteral("/Crawl"));
    state_.PlaylistFilesFolder =
        setting(kData, QStringLiteral("PlaylistFilePath"), data + QStringLiteral("/Playlists"));
    // A stored "7" passes as a byte and changes nothing, whereas "abc" and "300" read as 1 and
    // switch the option on.
    switch (stripExtensionByte(setting(kData, QStringLiteral("StripExtension"), QStringLiteral("1")))) {
    case 0: state_.StripExtensionOn = false; break;
    case 1: state_.StripExtensionOn = true; break;
    default: break; // any other byte leaves the option as it was
    }
    // The two log folders have no setting of their own and follow AppDataFolder.
    state_.LogFilesFolder = data + QStringLiteral("/Logs");
    state_.DailyLogsFolder = data + QStringLiteral("/DailyLogs");

    // 5. The data folders, one level each.
    for (const QString& folder : {state_.TempFilesFolder, state_.LogFilesFolder, state_.DailyLogsFolder,
                                  state_.CrawlFilesFolder, state_.PlaylistFilesFolder})
        manager::CreateFolderIfMissing(folder);

    // 6. The status object: the bar starts green with "Ready".
    StatusBar = new manager::clsStatus(this);
    connect(StatusBar, &manager::clsStatus::StopErrorFlashing, this,
            [this] { guardedHandler(manager::kAppTitle, [this] { StatusBar_StopErrorFlashing(); }); });
    StatusBar->setStatusBarControl(FTPStatusBar);
}

void frmMain::Form_LoadPanes()
{
    // 7. The explorer and the local pane; the explorer takes the focus.
    if (links_.explorer)
        explorer_ = links_.explorer(*this);
    // Without an explorer function in links_ the window runs with an empty area, and commands that
    // need the explorer return early or show a message.
    if (explorer_) {
        explorer_->ShowExplorer();
        explorer_->ShowLocalPane();
        if (QWidget* e = explorer_->Explorer())
            e->setFocus();
    }

    // 8. The debug window.
    if (state_.DebugMode) {
        // The receiver for trace lines is installed by frmDebug's constructor, so lines written
        // earlier in the start-up are not in its list.
        debugWindow_ = new frmDebug(state_);
        addChildWindow(debugWindow_);
        // Its default place depends on the area's size, known once the window shows.
        if (isVisible())
            placeDebugWindow();
        else
            debugPlacementPending_ = true;
    }
    // Loaded after the window showed, the children are fitted into its area now.
    if (shownOnce_)
        fitChildWindows();
    // Set before a waiting command is taken up, because showAddUnit and showAddGroup test this
    // flag and would otherwise put themselves off again.
    panesLoaded_ = true;
    // Reading the slot also empties it, so the command runs once. There is a single slot: if both
    // add commands were asked for before the panes loaded, the later one is run.
    if (void(frmMain::*open)() = std::exchange(afterPanes_, nullptr)) {
        // From the event loop: the start-up's own step ends first.
        QTimer::singleShot(0, this, [this, open] { guardedHandler(manager::kAppTitle, [&] { (this->*open)(); }); });
    }
}

void frmMain::placeDebugWindow()
{
    // Cleared even when the debug window has gone meanwhile, so that a later showEvent does not
    // queue the placement again.
    debugPlacementPending_ = false;
    if (debugWindow_)
        manager::frameOf(debugWindow_)
            ->setGeometry(forms::twipsToPixels(debugWindow_->placementTwips(mdiArea->viewport()->size())));
}

void frmMain::fitChildWindows()
{
    // The children placed themselves by the area's size as it was measured before the window
    // showed; the bars as shown may leave it a little smaller. Their layout settles first.
    settleLayout(*this);
    // A child whose corner lies in the area keeps it and is cut to what remains, so that it
    // comes no nearer the others; one outside it is moved in.
    const QRect room(QPoint(0, 0), mdiArea->contentsRect().size());
    // Maximised and minimised children are passed over, since their geometry at the moment is not
    // the normal place that is being corrected.
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
        if (sub->isMaximized() || sub->isMinimized())
            continue;
        QRect place = sub->geometry();
        if (room.contains(place.topLeft())) {
            // In a room 1000 wide, a child at x = 600 with a width of 500 is cut to 400. The
            // corner lies inside, so at least one pixel is left.
            place.setWidth(std::min(place.width(), room.width() - place.x()));
            place.setHeight(std::min(place.height(), room.height() - place.y()));
        } else {
            // Cut to the room first, as a child larger than the room would have no place inside it
            // to be moved to.
            place.setSize(place.size().boundedTo(room.size()));
            place = forms::clampedInto(place, room);
        }
        if (place != sub->geometry())
            sub->setGeometry(place);
    }
}

void frmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Some window systems tell the frame's margins only now.
    forms::fitInsideWorkArea(*this);
    // showEvent also comes when the window is shown again later; the children are fitted only
    // after the first time, so places the user chose afterwards stay. The call is queued, so it
    // runs after this event has been handled.
    if (!shownOnce_) {
        shownOnce_ = true;
        QMetaObject::invokeMethod(this, &frmMain::fitChildWindows, Qt::QueuedConnection);
    }
    // Queued behind fitChildWindows at the first show, so the debug window gets its own place
    // last, computed from the area as it is then.
    if (debugPlacementPending_)
        QMetaObject::invokeMethod(this, &frmMain::placeDebugWindow, Qt::QueuedConnection);
}

void frmMain::Form_Unload()
{
    // A second run would find the settings store and the units already released, so unloading
    // happens once however often the window is closed.
    if (unloaded_)
        return;
    unloaded_ = true;
    // Stopped before StatusBar is deleted below, since each tick works on it.
    ErrTimer->stop();
    // The whole block is passed over for a minimised window, so the folder and version texts keep
    // their stored values as well as the place.
    if (!isMinimized()) {
        // The corner is the frame's and the size is the inside's, to match move() and resize() in
        // Form_LoadWindow. With the frame's size stored instead, the window would grow by its
        // margins at each start.
        const QRect twips = forms::pixelsToTwips(QRect(forms::frameNow(*this).topLeft(), size()));
        saveSetting(kSettings, QStringLiteral("MainLeft"), QString::number(twips.x()));
        saveSetting(kSettings, QStringLiteral("MainTop"), QString::number(twips.y()));
        saveSetting(kSettings, QStringLiteral("MainWidth"), QString::number(twips.width()));
        saveSetting(kSettings, QStringLiteral("MainHeight"), QString::number(twips.height()));
        saveSetting(kData, QStringLiteral("TempFilesPath"), state_.TempFilesFolder);
        saveSetting(kData, QStringLiteral("InstallDirectory"),
                    QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
        saveSetting(kData, QStringLiteral("VersionInfo"), manager::versionText());
    }
    // Every unit connection goes now, before the application object does.
    if (manager::clsDeviceManager* dm = deviceManager())
        dm->Shutdown();
    // Comes after Shutdown, because deviceManager() reaches the connections through explorer_ and
    // would return null from here on.
    explorer_.reset();
    UnitsManager.reset();
    delete StatusBar;
    StatusBar = nullptr;
    // Given up last, as the saves above write through it.
    state_.SettingsRegistry.reset();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // The child windows close first; one that refuses (unsaved units) keeps the program open.
    // The explorer asks about its units before any other child goes, so that Cancel leaves
    // every window as it was.
    closing_ = true;
    // Only an explorer that sits in a sub-window is asked here. close() returns false when it was
    // refused, and both flags are then taken back, since the program goes on running.
    if (QWidget* ftp = explorer_ ? explorer_->Explorer() : nullptr) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(ftp->parentWidget()); sub && !sub->close()) {
            closeRequested_ = closing_ = false;
            event->ignore();
            return;
        }
    }
    mdiArea->closeAllSubWindows();
    // closeAllSubWindows returns nothing, so the list is looked at instead: a window that is still
    // in it has refused to close.
    if (!mdiArea->subWindowList().isEmpty()) {
        closeRequested_ = closing_ = false;
        manager::releaseWhatWasLeft(); // the explorer has closed, but the program goes on
        event->ignore();
        return;
    }
    // Then the tool windows over it (firmware upgrade, unit playlist).
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() && child->isVisible())
            child->close();
    }
    // Reached only when no child has refused, because the unloading cannot be taken back. From
    // here the event is accepted.
    guardedHandler(manager::kAppTitle, [this] { Form_Unload(); });
    event->accept();
}

// ---------------------------------------------------------------------------
// Default layout.

void frmMain::ArrangeDefaultLayout()
{
    using forms::pixelsToTwips;
    using forms::twipsToPixels;
    // Places a control in twips; one that is missing is passed over.
    auto place = [](QWidget* parent, const char* name, auto&& geometry) {
        QWidget* control = parent ? parent->findChild<QWidget*>(QLatin1String(name)) : nullptr;
        if (!control)
            return;
        // The function gets the control's present rectangle in twips and returns the new one. A
        // rule can thus keep a measure: imgLogo keeps its width and cmboLocal its height.
        const QRect twips = geometry(pixelsToTwips(control->geometry()));
        control->setGeometry(twipsToPixels(twips));
    };
    auto inner = [](QWidget* w) { return QSize(pixelsToTwips(w->width()), pixelsToTwips(w->height())); };
    auto rectOf = [](QWidget* parent, const char* name) {
        QWidget* control = parent ? parent->findChild<QWidget*>(QLatin1String(name)) : nullptr;
        return control ? pixelsToTwips(control->geometry()) : QRect();
    };

    // 1. The main window, as far as the work area has room for it.
    if (isMaximized() || isMinimized())
        showNormal();
    move(0, 0);
    resize(twipsToPixels(14310), twipsToPixels(13325));
    forms::fitInsideWorkArea(*this);
    // The area's size is read next, and without this it could still be the one from before the
    // resize.
    settleLayout(*this);
    // The two frames' places; in a smaller area they keep their proportions and stay apart.
    const QSize extent(twipsToPixels(14085), twipsToPixels(11705));
    const QSize room = mdiArea->viewport()->size();
    auto framePlace = [&](const QRect& twips) {
        const QRect px = twipsToPixels(twips);
        // With room for both frames they get their exact places; otherwise each axis that is too
        // short is scaled by itself.
        if (room.width() >= extent.width() && room.height() >= extent.height())
            return px;
        // Maps a coordinate from the full extent into the room there is: with 900 wanted and 600
        // at hand, 300 becomes 200. An axis with enough room keeps its value.
        auto along = [](int at, int full, int have) { return full > have ? at * have / full : at; };
        const QPoint topLeft(along(px.x(), extent.width(), room.width()),
                             along(px.y(), extent.height(), room.height()));
        // The far corner is scaled instead of the width and height. As the mapping keeps the order
        // of coordinates, the explorer's bottom cannot pass the local pane's top through rounding.
        const QPoint end(along(px.x() + px.width(), extent.width(), room.width()),
                         along(px.y() + px.height(), extent.height(), room.height()));
        return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
    };

    // 2. The explorer.
    if (QWidget* e = explorer_ ? explorer_->Explorer() : nullptr) {
        manager::frameOf(e)->setGeometry(framePlace(QRect(45, 5, 14040, 6075)));
        // Measured only after the frame was set, because the explorer inside gets its size from
        // the frame.
        const QSize wh = inner(e);
        const int W = wh.width();
        const int H = wh.height();
        // With W = 13500 the tree takes 4500, and the label and the list begin at 4550, which
        // leaves a gap of 50 twips beside the tree.
        const int treeWidth = W / 3;
        place(e, "treevFTP", [&](QRect) { return QRect(0, 0, treeWidth, H); });
        const int labelLeft = treeWidth + 50;
        const int labelHeight = H / 16;
        place(e, "lblFTPList", [&](QRect) { return QRect(labelLeft, 0, W - labelLeft, labelHeight); });
        // Read back instead of reusing the numbers above: rounding to pixels and the label's own
        // size limits may have changed them, and the logo and the list are lined up with the label
        // as it stands.
        const QRect label = rectOf(e, "lblFTPList");
        place(e, "imgLogo",
              [&](QRect r) { return QRect(W - r.width() - 30, label.y() + 30, r.width(), label.height()); });
        // The list runs from under the label to the explorer's bottom.
        place(e, "listvFTP",
              [&](QRect) { return QRect(label.x(), label.height(), label.width(), H - label.height()); });
        explorer_->ExplorerArranged();
    }

    // 3. The local pane.
    if (QWidget* l = explorer_ ? explorer_->LocalPane() : nullptr) {
        // Begins 15 twips below the explorer's frame, which ends at 5 + 6075 = 6080.
        manager::frameOf(l)->setGeometry(framePlace(QRect(45, 6095, 14040, 5610)));
        const QSize wh = inner(l);
        const int W = wh.width();
        const int H = wh.height();
        place(l, "cmboLocal", [&](QRect r) { return QRect(0, 0, W / 3, r.height()); });
        // Read back because the combo box keeps its own height, and the folder view has to begin
        // below whatever that is.
        const QRect combo = rectOf(l, "cmboLocal");
        // The folder view runs from under the combo box to the pane's bottom.
        const int foldersTop = combo.height() + 5;
        place(l, "foldervLocal", [&](QRect) { return QRect(0, foldersTop, combo.width(), H - foldersTop); });
        const QRect folders = rectOf(l, "foldervLocal");
        // The file view stands 50 twips to the right of the folder view and takes the full height
        // of the pane, beside the combo box as well.
        place(l, "filevLocal", [&](QRect) { return QRect(folders.width() + 50, 0, W - (folders.width() + 50), H); });
        explorer_->LocalPaneArranged();
    }

    // 4. The focus to the explorer.
    if (QWidget* e = explorer_ ? explorer_->Explorer() : nullptr)
        e->setFocus();
}

// ---------------------------------------------------------------------------
// Error indicator.

void frmMain::StartErrorFlashing()
{
    // A further error while flashing leaves the rhythm as it is.
    if (!ErrTimer->isActive())
        ErrTimer->start();
    // Stays enabled in the hidden half of the rhythm too, so the user can clear the warning at any
    // moment while it flashes.
    cmdClearError->setEnabled(true);
}

void frmMain::ErrTimer_Timer()
{
    if (!StatusBar)
        return;
    // The present state is asked of StatusBar and not counted here, so the rhythm goes on
    // correctly after HideError was called from elsewhere.
    if (StatusBar->CurrentErrorState())
        StatusBar->HideError();
    else
        StatusBar->DisplayError();
}

// Ends only the indicator in the status bar. The error marks in the explorer stay, unlike in
// StatusBar_StopErrorFlashing.
void frmMain::EndErrorFlashing()
{
    ErrTimer->stop();
    if (StatusBar)
        StatusBar->HideError();
    cmdClearError->setEnabled(false);
}

// Serves both the Clear Warnings button and the status object's signal. The timer stops before the
// indicator is hidden, so no further tick brings it back.
void frmMain::StatusBar_StopErrorFlashing()
{
    ErrTimer->stop();
    if (StatusBar)
        StatusBar->HideError();
    if (explorer_)
        explorer_->ClearErrorLogos();
    cmdClearError->setEnabled(false);
}

// ---------------------------------------------------------------------------
// The units list file.

void frmMain::SaveListSettings(const QString& FileName)
{
    // Passes false, so a list without changes is not written again. Whether anything was written
    // is not reported to the caller.
    saveUnitsList(FileName, false);
}

void frmMain::SaveListSettingsToNewFile()
{
    // Passes true: a copy under a new name is wanted even if no unit has changed.
    saveUnitsListAs(true);
}

// Returns true only when this very call wrote the file. It and saveUnitsListAs call each other: a
// refused replacement or a failed write opens the file dialog, and the name chosen there comes
// back here with the same evenUnchanged. The chain ends with a successful write, with nothing to
// save, or with a dialog left without a name. The outer call still returns false when the dialog
// has saved the list elsewhere.
bool frmMain::saveUnitsList(const QString& fileName, bool evenUnchanged)
{
    if (!UnitsManager)
        return false;
    if (!UnitsManager->DirtyUnitsFlag() && !evenUnchanged)
        return false;
    // The question is put only when the file did change on disk. Any answer but Yes leaves that
    // file as it is and offers another name.
    if (UnitsManager->FileChangedOnDisk(fileName)
        && forms::MsgBox(QStringLiteral("The units list %1 was changed on disk since it was loaded. Replace it with "
                                        "the units shown here?")
                             .arg(QDir::toNativeSeparators(fileName)),
                         forms::vbYesNo | forms::vbExclamation, manager::kAppTitle)
               != forms::vbYes) {
        saveUnitsListAs(evenUnchanged);
        return false;
    }
    if (UnitsManager->SaveUnitsListToFile(fileName, manager::UnitsFileCurrent)) {
        // Recorded after the write has succeeded, so a failed save leaves the stored path as it
        // was.
        saveSetting(kData, QStringLiteral("UnitsListPath"), fileName);
        return true;
    }
    state_.WriteDebug(QStringLiteral("Units list not saved: ") + UnitsManager->lastError());
    forms::MsgBox(QStringLiteral("The units list could not be saved to %1: %2")
                      .arg(QDir::toNativeSeparators(fileName), UnitsManager->lastError()),
                  forms::vbCritical, manager::kAppTitle);
    saveUnitsListAs(evenUnchanged);
    return false;
}

void frmMain::saveUnitsListAs(bool evenUnchanged)
{
    try {
        // A cancelled dialog then raises a vb::VbError, which leaves the block before the name is
        // read. Otherwise a name from an earlier use of CD1 could pass for a choice.
        CD1.setCancelError(true);
        CD1.setFlags(forms::cdlOFNHideReadOnly);
        CD1.setFilter(kUnitsFilter);
        CD1.setDialogTitle(QStringLiteral("Save Settings AS"));
        // CD1 is shared with mnuLoadSettings_Click, so the start folder set there is replaced
        // here.
        CD1.setInitDir(QString());
        CD1.showSave();
        const QString chosen = CD1.fileName();
        if (!chosen.isEmpty())
            saveUnitsList(chosen, evenUnchanged);
    } catch (const vb::VbError& e) {
        qCDebug(lcManagerShell) << "frmMain::saveUnitsListAs failed:" << e.what();
        // Cancelled: nothing is written.
    }
}

void frmMain::mnuLoadSettings_Click()
{
    clsDeviceManager* dm = deviceManager();
    // Without a device manager there are no connections to count and the test is passed over.
    if (dm && dm->ActiveConnections() >= 1) {
        forms::MsgBox(QStringLiteral("Close active connections before loading new settings."), forms::vbCritical,
                      manager::kAppTitle);
        return;
    }
    try {
        CD1.setCancelError(true);
        CD1.setFlags(forms::cdlOFNHideReadOnly);
        CD1.setFilter(kUnitsFilter);
        CD1.setDialogTitle(QStringLiteral("Get Settings"));
        const QString current = UnitsManager ? UnitsManager->FileName() : QString();
        // A name of "*" or a blank one gives no folder to start from, so the dialog opens in the
        // data folder instead.
        if (current != QLatin1String("*") && !current.trimmed().isEmpty())
            CD1.setInitDir(manager::clsFileSystemObject::GetFolder(current));
        else
            CD1.setInitDir(state_.AppDataFolder);
        CD1.showOpen();
        const QString chosen = CD1.fileName();
        if (!chosen.isEmpty() && explorer_)
            explorer_->LoadUnitsList(chosen);
    } catch (const vb::VbError& e) {
        qCDebug(lcManagerShell) << "frmMain::mnuLoadSettings_Click failed:" << e.what();
        // Cancelled, or the file could not be read: the command ends silently.
    }
}

// ---------------------------------------------------------------------------
// Menu commands.

void frmMain::mnuFTPList_Click()
{
    if (!explorer_)
        return;
    // Reads the mark as it stood before the click, which the connection in buildMenus has
    // restored.
    if (mnuFTPList->isChecked())
        explorer_->CloseExplorer();
    else
        explorer_->ShowExplorer();
}

void frmMain::mnuLocalList_Click()
{
    if (!explorer_)
        return;
    if (mnuLocalList->isChecked())
        explorer_->CloseLocalPane();
    else
        explorer_->ShowLocalPane();
}

void frmMain::mnuDailyLog_Click()
{
    clsDeviceManager* dm = deviceManager();
    if (!dm) {
        forms::MsgBox(QStringLiteral("The units explorer is not open, so there is no daily log to show."),
                      forms::vbInformation, manager::kAppTitle);
        return;
    }
    const QString path = state_.DailyLogsFolder + QLatin1Char('/') + dm->DailyLogFileName();
    // Opening is tried first, and the file's existence is looked up only after a failure, to
    // choose between the two messages.
    if (shell::openDocument(path))
        return;
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo::exists(path))
        forms::MsgBox(QStringLiteral("Nothing has been logged today: the daily log ") + shown
                          + QStringLiteral(" does not exist yet."),
                      forms::vbInformation, manager::kAppTitle);
    else
        forms::MsgBox(QStringLiteral("The daily log ") + shown
                          + QStringLiteral(" could not be opened: no program is set up to open text files."),
                      forms::vbExclamation, manager::kAppTitle);
}

void frmMain::showAddUnit()
{
    // Before the panes are loaded the dialog would get no units views from the explorer. The
    // command is remembered instead, and Form_LoadPanes starts it from the event loop.
    if (!panesLoaded_) {
        afterPanes_ = &frmMain::showAddUnit;
        return;
    }
    manager::frmAddHardware dialog(explorer_ ? explorer_->UnitsViews() : nullptr, this);
    showModal(dialog);
}

void frmMain::showAddGroup()
{
    // Put off in the same way as showAddUnit, and it takes the place of a waiting unit command.
    if (!panesLoaded_) {
        afterPanes_ = &frmMain::showAddGroup;
        return;
    }
    manager::frmAddGroup dialog(explorer_ ? explorer_->UnitsViews() : nullptr, this);
    showModal(dialog);
}

void frmMain::mnuAddNewUnit_Click()
{
    showAddUnit();
}

void frmMain::mnuAddNewGroup_Click()
{
    showAddGroup();
}

void frmMain::mnuSendCrawl_Click()
{
    // A link that is not set makes the command do nothing; the firmware and options commands
    // behave alike.
    if (links_.crawlEditor)
        links_.crawlEditor(*this);
}

void frmMain::mnuUpgradeFirmware_Click()
{
    if (links_.firmwareUpgrade)
        links_.firmwareUpgrade(*this);
}

void frmMain::mnuOptions_Click()
{
    if (links_.options)
        links_.options(*this);
}

void frmMain::mnuAbout_Click()
{
    frmAbout about(manager::aboutTexts(), setting(kSettings, QStringLiteral("SystemInfoProgram"), QString()), this);
    showModal(about);
}

void frmMain::mnuTest_Click()
{
    clsDeviceManager* dm = deviceManager();
    // Existence is tested first, because the result of Item is used without a null check.
    if (!dm || !dm->FTPConnections().ItemExists(manager::kTestUnitAddress))
        return;
    (void)dm->FTPConnections().Item(manager::kTestUnitAddress)->Status();
}

void frmMain::mnuRestore_Click()
{
    if (explorer_ && explorer_->InThumbnailMode())
        explorer_->RestoreItems();
}

namespace {

// What the animated text window borrows for its life: its unit picker tree and
// its sender. The window hands the tree back when it goes.
struct AnimTextBorrowed {
    // Declared first and so destroyed last: tree is attached to this widget, and units is built on
    // tree. Keep the three in this order.
    std::unique_ptr<QTreeWidget> treeView = std::make_unique<QTreeWidget>();
    manager::clsCheckedTree tree;
    manager::CheckedTreeUnits units{tree};
    manager::DeviceManagerSender sender;
    explicit AnimTextBorrowed(std::function<clsDeviceManager*()> dm) : sender(std::move(dm)) {}
};

} // namespace

void frmMain::openAnimText()
{
    // A function set in links_ replaces the window below entirely.
    if (links_.animText) {
        links_.animText(*this);
        return;
    }
    // One such window is open at a time; a further command brings it to the front.
    if (animText_) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(animText_->parentWidget()))
            mdiArea->setActiveSubWindow(sub);
        return;
    }
    // The device manager is passed as a function and not as a pointer, since a pointer could
    // outlast explorer_, through which the manager is reached.
    auto borrowed = std::make_shared<AnimTextBorrowed>([this] { return deviceManager(); });
    borrowed->tree.setImageList(manager::imgCheckedTree());
    borrowed->tree.setTreeView(borrowed->treeView.get());
    if (UnitsManager)
        borrowed->tree.AddNodes(*UnitsManager->HardwareList());
    frmAnimText::Setup setup;
    setup.settings = state_.SettingsRegistry;
    setup.appDataFolder = state_.AppDataFolder;
    // These are plain pointers into borrowed, which must therefore outlive the window. The shared
    // pointer captured by the connection to destroyed below keeps it until then.
    setup.units = &borrowed->units;
    setup.sender = &borrowed->sender;
    setup.stripExtensionOn = [this] { return state_.StripExtensionOn; };
    auto* window = new frmAnimText(std::move(setup));
    // Released after the window, which has given the tree back by then.
    QObject::connect(window, &QObject::destroyed, [borrowed] {});
    animText_ = window;
    addChildWindow(window);
}

// ---------------------------------------------------------------------------
// Tool bar.

void frmMain::Toolbar1_ButtonClick(const QString& key)
{
    if (key == QLatin1String("AddNew")) {
        // The tag holds the last choice from the button's menu, so a plain click repeats it.
        if (tags_.value(key) == QLatin1String("1"))
            showAddUnit();
        else if (tags_.value(key) == QLatin1String("2"))
            showAddGroup();
    } else if (key == QLatin1String("Save")) {
        if (UnitsManager)
            SaveListSettings(UnitsManager->FileName());
    } else if (key == QLatin1String("DownLoad")) {
        if (explorer_)
            explorer_->DownloadSelectedFiles();
    } else if (key == QLatin1String("Delete")) {
        if (explorer_)
            explorer_->DeleteSelectedFiles();
    } else if (key == QLatin1String("Logout")) {
        clsDeviceManager* dm = deviceManager();
        if (!explorer_ || !dm)
            return;
        const manager::ExplorerPanes::Node node = explorer_->CurrentNode();
        // A node of another type, or one whose address has no connection, is passed over without a
        // message.
        if ((node.NodeType == 1 || node.NodeType == 2) && dm->FTPConnections().ItemExists(node.IPAddress))
            manager::QueueLogout(*dm, node.IPAddress);
    } else if (key == QLatin1String("LogoutAll")) {
        if (explorer_)
            explorer_->LogoutAllUnits();
    } else if (key == QLatin1String("CrawlEditor")) {
        mnuSendCrawl_Click();
    } else if (key == QLatin1String("Views")) {
        // Maps the present view to the next one and the number setListView takes for it. From
        // "Details" the clicks lead to "LargeIcons" (0), "SmallIcons" (1), "List" (2) and back to
        // "Details" (3); "Thumbnails" also leads to "Details".
        static const QMap<QString, std::pair<QString, qint16>> next{
            {QStringLiteral("LargeIcons"), {QStringLiteral("SmallIcons"), 1}},
            {QStringLiteral("SmallIcons"), {QStringLiteral("List"), 2}},
            {QStringLiteral("List"), {QStringLiteral("Details"), 3}},
            {QStringLiteral("Details"), {QStringLiteral("LargeIcons"), 0}},
            {QStringLiteral("Thumbnails"), {QStringLiteral("Details"), 3}},
        };
        const auto step = next.find(tags_.value(key));
        if (step == next.end())
            return;
        tags_[key] = step->first;
        if (explorer_) {
            // Thumbnail mode is left before the new view is set, the same order as in showViews.
            if (explorer_->InThumbnailMode())
                explorer_->RestoreItems();
            explorer_->setListView(step->second);
        }
    } else if (key == QLatin1String("FirmwareUpgrade")) {
        mnuUpgradeFirmware_Click();
    } else if (key == QLatin1String("AnimText")) {
        openAnimText();
    }
    // "Help" and any other key: nothing.
}

void frmMain::showViews(const QString& key)
{
    // The same numbers as in the button's cycle; keep the two tables alike. An unknown key would
    // give 0, but Toolbar1_ButtonMenuClick passes only the four keys listed.
    static const QMap<QString, qint16> views{{QStringLiteral("LargeIcons"), 0},
                                             {QStringLiteral("SmallIcons"), 1},
                                             {QStringLiteral("List"), 2},
                                             {QStringLiteral("Details"), 3}};
    tags_[QStringLiteral("Views")] = key;
    if (!explorer_)
        return;
    if (explorer_->InThumbnailMode())
        explorer_->RestoreItems();
    explorer_->setListView(views.value(key));
}

void frmMain::Toolbar1_ButtonMenuClick(const QString& key)
{
    if (key == QLatin1String("NewUnit")) {
        showAddUnit();
        // Also reached when the dialog was cancelled: the button remembers the choice and not its
        // success. The tool tip is changed with the tag, so that it names what the next plain
        // click does.
        tags_[QStringLiteral("AddNew")] = QStringLiteral("1");
        buttons_.value(QStringLiteral("AddNew"))->setToolTip(QStringLiteral("Add New Unit"));
    } else if (key == QLatin1String("NewGroup")) {
        showAddGroup();
        tags_[QStringLiteral("AddNew")] = QStringLiteral("2");
        buttons_.value(QStringLiteral("AddNew"))->setToolTip(QStringLiteral("Add New Group"));
    } else if (key == QLatin1String("LargeIcons") || key == QLatin1String("SmallIcons") || key == QLatin1String("List")
               || key == QLatin1String("Details")) {
        showViews(key);
    } else if (key == QLatin1String("Thumbnails")) {
        ThumbnailSwitch();
    }
}

namespace {

// The list shows a unit's folder: its folders and files (a listing that begins with a folder
// has the folders' kind).
bool showsUnitFolder(manager::ExplorerPanes& explorer)
{
    const qint32 kind = explorer.ListType();
    return kind == qint32(orvanetalun::eEntryType::tFolder) || kind == qint32(orvanetalun::eEntryType::tFile);
}

} // namespace

void frmMain::ThumbnailSwitch()
{
    // The two refusals come before the question, so the user is not asked about a view that cannot
    // be shown.
    if (!explorer_ || !showsUnitFolder(*explorer_)) {
        forms::MsgBox(QStringLiteral("Thumbnails View shows the files of a unit's folder. Open a unit's folder first."),
                      forms::vbInformation, manager::kAppTitle);
        return;
    }
    if (explorer_->ListFileCount() == 0) {
        forms::MsgBox(QStringLiteral("This folder holds no files to show as thumbnails."), forms::vbInformation,
                      manager::kAppTitle);
        return;
    }
    // Without a settings store the question is left out and the switch goes ahead.
    if (state_.SettingsRegistry && !confirmThumbnailView(*state_.SettingsRegistry, this, showModal))
        return;
    // The next plain click on the "Views" button then finds "Thumbnails" in the cycle and goes to
    // "Details".
    tags_[QStringLiteral("Views")] = QStringLiteral("Thumbnails");
    // The question may have taken a while: the list is asked again.
    if (explorer_ && showsUnitFolder(*explorer_)) {
        explorer_->SetListForThumbnailView();
        explorer_->OpenSelectedFiles(1);
    }
}
