/*
 * Runs the explorer window: it builds the tree, the list and the managers behind them, loads the
 * units list file into them, and takes them down again on closing. The constructor makes only the
 * widgets and pictures; Form_Load must follow, and it creates the working parts, connects their
 * events and then finds and reads the file. A file that cannot be read leads into a question and
 * recovery loop around loadOnce. Form_QueryUnload asks about unsaved changes, stores the window's
 * settings and releases the parts in order, with loaded_ and closed_ telling the destructor what
 * is left. Layout is kept in twips and turned into pixels only when it is applied.
 */
#include "manager/explorer/frmFTP.h"

#include "manager/explorer/ExplorerCommands.h"
#include "manager/explorer/ExplorerDrops.h"
#include "manager/explorer/ExplorerListView.h"
#include "manager/explorer/ExplorerPictures.h"
#include "manager/explorer/ExplorerSettings.h"
#include "manager/explorer/ExplorerUnitsViews.h"
#include "manager/explorer/ThumbManager.h"
#include "manager/explorer/clsFTPList.h"
#include "manager/explorer/clsFTPTree.h"
#include "manager/model/FileNames.h"
#include "manager/model/clsLog.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "manager/units/clsHardwareProperties.h"
#include "manager/units/clsPopUpMenu.h"
#include "manager/units/clsProgress.h"
#include "manager/units/frmHardwareProperties.h"

#include "common/HandlerGuard.h"
#include "library/SettingsAccess.h"
#include "library/clsFileSys.h"
#include "manager/model/ManagerLogging.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Twips.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTreeView>
#include <QTreeWidget>

#include <cmath>

using orvanetalun::clsEntries;
using orvanetalun::clsEntriesPtr;
using orvanetalun::clsEntryInfo;
using orvanetalun::clsEntryInfoPtr;
using orvanetalun::eEntryType;

namespace manager {

namespace {

using explorerkeys::kData;
using explorerkeys::kProgram;
using explorerkeys::kSettings;
const QString kUnitsListPathKey = QStringLiteral("UnitsListPath");
const QString kFatalText = QStringLiteral("Fatal Error: Units List could not be found or created.");
const QString kRecoveryText =
    QStringLiteral("Unrecognized units file structure. Should Talun load the default settings?");
const QString kSaveQuestion = QStringLiteral("Do you want to save the setting?");
// How many unit addresses a message lists before it counts the rest.
constexpr int kListedAddresses = 10;

// The window's size before it has any: the main window's default layout.
constexpr int kFallbackClientWidth = 14040;
// Both sizes are in twips, like the stored window settings they stand in for when there is no
// host.
constexpr int kFallbackClientHeight = 12150;

QRect toPixels(const TwipsRect& r)
{
    return QRect(forms::twipsToPixels(r.left), forms::twipsToPixels(r.top), forms::twipsToPixels(r.width),
                 forms::twipsToPixels(r.height));
}

bool samePath(const QString& a, const QString& b)
{
    // Relative and absolute spellings of one path compare equal. The file need not exist, and
    // links are not resolved.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

// ---- ExplorerLayout ----

void ExplorerLayout::resize(int clientWidth, int clientHeight, int treeWidth)
{
    // All values are twips. A first layout 14040 wide with no given tree width makes the tree 4680
    // wide, starts the label and list at 4720 and leaves them 9320. Later calls keep the tree's
    // width and the left edges, so that growing the window widens the list and not the tree.
    tree.left = 0;
    tree.top = 0;
    // A negative treeWidth means that none is given, and the tree then takes a third of the
    // window.
    if (!firstLayoutDone)
        tree.width = treeWidth >= 0 ? treeWidth : clientWidth / 3;
    tree.height = qMax(0, clientHeight);
    if (!firstLayoutDone)
        label.left = tree.width + 40;
    label.top = 0;
    // A window narrower than the tree would give a negative width, so it stops at zero.
    label.width = qMax(0, clientWidth - label.left);
    logo.top = label.top + 30;
    logo.height = label.height;
    logo.left = clientWidth - logo.width - 30;
    if (!firstLayoutDone)
        list.left = label.left;
    list.top = label.height;
    list.width = label.width;
    list.height = qMax(0, clientHeight - list.top);
    firstLayoutDone = true;
}

void ExplorerLayout::dragSplitter(int x, int clientWidth)
{
    // A width the controls cannot take (a drag past the left edge) is skipped.
    if (x < 0)
        return;
    // The label starts 50 twips after the tree: x = 3000 in a window of 14040 puts it at 3050 with
    // a width of 10990. Heights and tops are not touched.
    tree.left = 0;
    tree.width = x;
    label.left = tree.width + 50;
    // Near the right edge nothing would be left, so the label and the list keep their last width.
    if (clientWidth - label.left >= 0)
        label.width = clientWidth - label.left;
    list.left = label.left;
    list.width = label.width;
}

// ---- frmFTP ----

frmFTP::frmFTP(Setup setup, QWidget* parent) : QWidget(parent), setup_(std::move(setup))
{
    // With this default the rest of the class can dereference setup_.settings without a check.
    if (!setup_.settings)
        setup_.settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    if (setup_.programFolder.isEmpty())
        setup_.programFolder = QCoreApplication::applicationDirPath();
    setWindowTitle(kCaption);
    // Without tracking, Qt reports moves only while a button is down, and the splitter's pointer
    // could not appear on hovering.
    setMouseTracking(true);

    treevFTP = new QTreeWidget(this);
    listvFTP = new ExplorerListView(this);
    lblFTPList = new QLabel(QStringLiteral("Units"), this);
    lblFTPList->setFrameShape(QFrame::Panel);
    lblFTPList->setFrameShadow(QFrame::Sunken);
    imgLogo = new QLabel(this);
    QPixmap logo(forms::twipsToPixels(ExplorerLayout::kLogoWidth), forms::twipsToPixels(ExplorerLayout::kLabelHeight));
    logo.fill(QColor(40, 120, 160));
    imgLogo->setPixmap(logo);
    imgLogo->setScaledContents(true);
    // The main window's default layout finds the controls by name.
    setObjectName(QStringLiteral("frmFTP"));
    treevFTP->setObjectName(QStringLiteral("treevFTP"));
    listvFTP->setObjectName(QStringLiteral("listvFTP"));
    lblFTPList->setObjectName(QStringLiteral("lblFTPList"));
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    // Filled before Form_Load hands the addresses of these lists to the tree and the list view.
    AddExplorerPictures(imgBig, 32);
    AddExplorerPictures(imgSmall, 16);
    AddMenuPictures(imgPopupMenu);
}

frmFTP::~frmFTP()
{
    // A window destroyed without its close still releases what it made, at once: no event
    // of these objects is on the stack when their window goes.
    if (loaded_ && !closed_)
        UnitsManager.reset();
    // release() with delete destroys the object here, whatever deleter its pointer carries. After
    // a regular close these pointers are already null and nothing happens.
    delete propertiesManager_.release();
    delete deviceManager_.release();
    // The views hold plain pointers to the list and the tree, so they go before both.
    unitsViews_.reset();
    delete ftpList_.release();
    delete ftpTree_.release();
}

UnitsViewsHost* frmFTP::UnitsViews() const
{
    return unitsViews_.get();
}

QString frmFTP::DebugSuffix() const
{
    // Debug mode keeps its own window position: FTPLeft becomes FTPLeftDebug, and the normal
    // setting is left alone.
    return setup_.debugMode ? QStringLiteral("Debug") : QString();
}

QString frmFTP::LogFilesFolder() const
{
    return QDir(setup_.appDataFolder).filePath(QStringLiteral("Logs"));
}

QString frmFTP::DefaultUnitsListFile() const
{
    // LoadUnitsList falls back to this file, and treats a failure of this very file differently
    // from that of any other.
    return QDir(setup_.appDataFolder).filePath(kUnitsListFileName);
}

void frmFTP::WriteDebug(const QString& text) const
{
    if (setup_.host)
        setup_.host->WriteDebug(text);
}

void frmFTP::showModal(QDialog& dialog) const
{
    // A hook in the setup takes the place of exec, so dialogs can be run without blocking here.
    if (setup_.showModal)
        setup_.showModal(dialog);
    else
        dialog.exec();
}

QWidget* frmFTP::frame() const
{
    // Inside an MDI area the position and size belong to the sub-window around this widget, so
    // geometry is read from and set on that one.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return const_cast<frmFTP*>(this);
}

void frmFTP::setCaption(const QString& text)
{
    // A plain caption belongs to no listing, so the remembered unit and folder are dropped.
    captionUnit_.clear();
    captionFolder_.clear();
    lblFTPList->setText(text);
}

void frmFTP::setListingCaption(const QString& ip, const QString& folderPart)
{
    // An address without a node gives a caption with an empty unit name.
    const clsTreeNodePtr unitNode = ftpTree_ ? ftpTree_->TreeNodes().Item(ip) : nullptr;
    setCaption(QStringLiteral(" Listing of: ") + (unitNode ? unitNode->NodeText() : QString()) + folderPart);
    // Stored after setCaption, which clears both.
    captionUnit_ = ip;
    captionFolder_ = folderPart;
}

// ---- start-up ----

void frmFTP::LoadSettings()
{
    const QString suffix = DebugSuffix();
    const QSize main =
        setup_.host ? setup_.host->mainClientSizeTwips() : QSize(kFallbackClientWidth, kFallbackClientHeight);
    const auto& s = *setup_.settings;
    const int left = TwipsSetting(s, QStringLiteral("FTPLeft") + suffix, 0);
    const int top = TwipsSetting(s, QStringLiteral("FTPTop") + suffix, 0);
    const int width = TwipsSetting(s, QStringLiteral("FTPWidth") + suffix, main.width());
    // The default height is a share of the main window: of 12150 twips, half is 6075, and a third,
    // in debug mode, is 4050.
    const int parts = setup_.debugMode ? 3 : 2;
    const int height = TwipsSetting(s, QStringLiteral("FTPHeight") + suffix, main.height() / parts);
    QWidget* f = frame();
    f->move(forms::twipsToPixels(left), forms::twipsToPixels(top));
    // A stored size of zero or less still gives a window of at least one pixel.
    f->resize(qMax(1, forms::twipsToPixels(width)), qMax(1, forms::twipsToPixels(height)));
    // The asterisk stands for no known path and makes LocateUnitsList look for the file.
    unitsListPath_ = orvanetalun::readSetting(&s, kData, kUnitsListPathKey, QStringLiteral("*"));
}

void frmFTP::SaveWindowSettings()
{
    const QWidget* f = frame();
    // A minimized window's geometry is not the one to restore, so the former settings stay.
    if (f->isMinimized())
        return;
    const QString suffix = DebugSuffix();
    const auto& s = *setup_.settings;
    const QRect g = f->geometry();
    orvanetalun::writeSetting(&s, kSettings, QStringLiteral("FTPLeft") + suffix,
                              QString::number(forms::pixelsToTwips(g.x())));
    orvanetalun::writeSetting(&s, kSettings, QStringLiteral("FTPTop") + suffix,
                              QString::number(forms::pixelsToTwips(g.y())));
    orvanetalun::writeSetting(&s, kSettings, QStringLiteral("FTPWidth") + suffix,
                              QString::number(forms::pixelsToTwips(g.width())));
    orvanetalun::writeSetting(&s, kSettings, QStringLiteral("FTPHeight") + suffix,
                              QString::number(forms::pixelsToTwips(g.height())));
    // Already in twips, and without the debug suffix, so both modes share it. Form_Resize reads it
    // back for the first layout.
    orvanetalun::writeSetting(&s, kSettings, QStringLiteral("TreeWidth"), QString::number(layout_.tree.width));
}

bool frmFTP::Form_Load()
{
    // A repeated call builds nothing again and just tells whether the window is still open.
    if (loaded_)
        return !closed_;
    try {
        LoadSettings();
        resizing_ = false;
        deviceManager_.reset(setup_.connectionHooks
                                 ? new clsDeviceManager(setup_.appDataFolder, *setup_.connectionHooks)
                                 : new clsDeviceManager(setup_.appDataFolder));
        deviceManager_->setFtpPort(setup_.ftpPort);
        deviceManager_->setDebugMode(setup_.debugMode);
        const double fadeOutLimit =
            vb::Val(orvanetalun::readSetting(setup_.settings.get(), kSettings, explorerkeys::kFadeOutWaitLimitKey,
                                             QString::number(clsFTPConnection::DefaultFadeOutWaitLimitSeconds)));
        // A value outside one second to one day (86400 seconds) is ignored, and the manager keeps
        // the limit it has. The test also keeps the conversion to int in range.
        if (std::isfinite(fadeOutLimit) && fadeOutLimit >= 1 && fadeOutLimit <= 86400)
            deviceManager_->setFadeOutWaitLimit(int(fadeOutLimit));
        thumbManager_ = std::make_unique<clsThumbManager>();
        thumbManager_->setImgThumbnail(&imgThumbnail);
        thumbManager_->setOwnerWindow(this);
        ftpTree_.reset(new clsFTPTree);
        ftpList_.reset(new clsFTPList);
        progressManager_ = std::make_unique<clsProgressManager>(this);
        // Must come before setTreeView, which adds the fixed nodes at once and takes their icons
        // from this list.
        ftpTree_->setImageList(&imgBig);
        ftpTree_->setTreeView(treevFTP);
        ftpList_->setListView(listvFTP);
        ftpList_->setSmallListView(&imgSmall);
        ftpList_->setLargeImageList(&imgBig);
        ftpList_->setimgThumbnail(&imgThumbnail);
        ftpList_->setListName(kRemoteListName);
        unitsViews_ = std::make_unique<ExplorerUnitsViews>(ftpTree_.get(), ftpList_.get());
        // Moves over the controls put the splitter's pointer back; installed after the views'
        // own filters, so it sees every move first.
        for (QWidget* w :
             {static_cast<QWidget*>(treevFTP), treevFTP->viewport(), listvFTP->detailsView()->viewport(),
              listvFTP->iconView()->viewport(), static_cast<QWidget*>(lblFTPList), static_cast<QWidget*>(imgLogo)}) {
            // Tracking makes these controls report moves with no button down, which the filter
            // needs to see.
            w->setMouseTracking(true);
            w->installEventFilter(this);
        }
        propertiesManager_.reset(new clsHardwarePropertiesManager);
        propertiesManager_->setLogPath(LogFilesFolder());
        propertiesManager_->setOwnerWindow(this);
        // The reader captures nothing and opens a log object of its own per call, so it does not
        // depend on this window.
        propertiesManager_->setLogReader([](const QString& folder, const QString& ip) {
            clsLog log;
            log.setLogFilesPath(folder);
            log.setIPAddress(ip);
            log.setFileName(unitLogFileName(ip));
            return log.GetLog();
        });
        UnitsManager = std::make_shared<clsVirudeUnitsManager>();
        // The cipher has to be in place before the list is read, as loadOnce reports the passwords
        // that could not be read.
        UnitsManager->setPasswordCipher(UnitPasswordCipher::fromSettings(*setup_.settings));
        connectEvents();
        // Set before the file is looked for: the parts exist from here on, so a window whose list
        // fails to load is still closed and released as a loaded one.
        loaded_ = true;
        // On false the user has already been told or asked, and the host, if any, has been told to
        // close the main window.
        if (!LocateUnitsList())
            return false;
        if (!LoadUnitsList(unitsListPath_))
            return false;
        deviceManager_->setStripExtensionFlag(setup_.stripExtensionOn);
        return true;
    } catch (const vb::VbError& e) {
        if (setup_.debugMode)
            WriteDebug(QStringLiteral("Error in Load FrmFTP: Err#: %1 %2").arg(e.number()).arg(e.description()));
        // Whatever went wrong, the caller gets one error type with one number; the original
        // description is kept in the text.
        throw vb::VbError(kLoadError, QStringLiteral("frmFTP.Load"),
                          QStringLiteral("Error in Load FrmFTP: ") + e.description());
    } catch (const std::exception& e) {
        const QString what = QString::fromLocal8Bit(e.what());
        if (setup_.debugMode)
            WriteDebug(QStringLiteral("Error in Load FrmFTP: Err#: %1 %2").arg(kLoadError).arg(what));
        throw vb::VbError(kLoadError, QStringLiteral("frmFTP.Load"), QStringLiteral("Error in Load FrmFTP: ") + what);
    }
}

void frmFTP::connectEvents()
{
    // Qt does not support exceptions leaving a slot, so the handlers run through guardedHandler.
    // The lambdas copy guard, because this local one is gone by the time they are called.
    auto guard = [](auto&& body) { guardedHandler(kProgram, body); };
    connect(ftpTree_.get(), &clsFTPTree::NodeClicked, this,
            [this, guard](const clsTreeNodePtr& n) { guard([&] { FTPTree_NodeClicked(n); }); });
    connect(ftpTree_.get(), &clsFTPTree::NodeRightClicked, this,
            [this, guard](const clsTreeNodePtr& n) { guard([&] { FTPTree_NodeRightClicked(n); }); });
    connect(ftpList_.get(), &clsFTPList::ItemClicked, this,
            [this, guard](const clsFTPListItemPtr& i) { guard([&] { FTPList_ItemClicked(i); }); });
    connect(ftpList_.get(), &clsFTPList::ItemRightClicked, this,
            [this, guard](const clsFTPListItemPtr& i) { guard([&] { FTPList_ItemRightClicked(i); }); });
    connect(ftpList_.get(), &clsFTPList::ListControlRightClicked, this, [this] { FTPList_ListControlRightClicked(); });
    connect(propertiesManager_.get(), &clsHardwarePropertiesManager::ClearLogRequested, this,
            [this, guard](const QString& ip) { guard([&] { HardwarePropertiesManager_ClearLogRequested(ip); }); });
    connect(
        propertiesManager_.get(), &clsHardwarePropertiesManager::SaveHardwareChanges, this,
        [this, guard](const clsEntryInfoPtr& u) { guard([&] { HardwarePropertiesManager_SaveHardwareChanges(u); }); });
    connect(deviceManager_.get(), &clsDeviceManager::ListComplete, this,
            [this, guard](const QString& ip) { guard([&] { DeviceManager_ListComplete(ip); }); });
    connect(deviceManager_.get(), &clsDeviceManager::LoginComplete, this,
            [this, guard](const QString& ip) { guard([&] { DeviceManager_LoginComplete(ip); }); });
    connect(deviceManager_.get(), &clsDeviceManager::LogoutComplete, this,
            [this, guard](const QString& ip) { guard([&] { DeviceManager_LogoutComplete(ip); }); });
    connect(deviceManager_.get(), &clsDeviceManager::SessionEnded, this,
            [this, guard](const QString& ip) { guard([&] { DeviceManager_SessionEnded(ip); }); });
    connect(deviceManager_.get(), &clsDeviceManager::FTPDebug, this, [this](const QString& t) { WriteDebug(t); });
    connectDrops();
    connectWorkEvents();
}

// ---- the units list file ----

bool frmFTP::LocateUnitsList()
{
    try {
        // A stored path that is still a file is accepted without being opened; whether it can be
        // read shows in loadOnce.
        if (unitsListPath_ == QLatin1String("*") || !QFileInfo(unitsListPath_).isFile()) {
            // The asterisk is passed even when a stored path exists but its file is gone, so the
            // search starts afresh.
            const QString path =
                UnitsManager->SettleUnitsListFile(QStringLiteral("*"), setup_.appDataFolder, setup_.programFolder);
            if (path.isEmpty()) {
                if (setup_.debugMode)
                    WriteDebug(QStringLiteral("Units list: ") + UnitsManager->lastError());
            } else {
                unitsListPath_ = path;
                // Saved only once a file has been settled, so a failed search does not overwrite
                // the setting.
                orvanetalun::writeSetting(setup_.settings.get(), kData, kUnitsListPathKey, path);
                return true;
            }
        } else {
            return true;
        }
    } catch (const vb::VbError& e) {
        qCDebug(lcManagerExplorer) << "frmFTP::LocateUnitsList failed:" << e.what();
        if (setup_.debugMode)
            WriteDebug(QStringLiteral("Error in LocateUnitsList: %1 %2").arg(e.number()).arg(e.description()));
    }
    // Reached both when no file was settled and when settling threw an error.
    forms::MsgBox(kFatalText, forms::vbCritical);
    if (setup_.host)
        setup_.host->closeMainWindow();
    return false;
}

void frmFTP::ReadUnitsList()
{
    try {
        UnitsManager->setFileName(unitsListPath_);
        UnitsManager->GetHardwareList();
    } catch (const vb::VbError& e) {
        // The number is made uniform but the description is kept, since LoadUnitsList shows it to
        // the user.
        throw vb::VbError(kLoadError, QStringLiteral("frmFTP.ReadUnitsList"), e.description());
    }
}

void frmFTP::loadOnce(const QString& path)
{
    // Set before reading, so that after a failure LoadUnitsList knows which file was tried.
    unitsListPath_ = path;
    // Everything that can fail on a bad file comes first: if this throws, the stored setting, the
    // tree and the list are still those of the former file.
    ReadUnitsList();
    orvanetalun::writeSetting(setup_.settings.get(), kData, kUnitsListPathKey, path);
    if (const QStringList& unread = UnitsManager->UnreadablePasswords(); !unread.isEmpty()) {
        // With twelve unreadable units the message names ten addresses and adds "and 2 more".
        QString addresses = unread.mid(0, kListedAddresses).join(QStringLiteral(", "));
        if (unread.size() > kListedAddresses)
            addresses += QStringLiteral(" and %1 more").arg(unread.size() - kListedAddresses);
        forms::MsgBox(QStringLiteral("The passwords of these units could not be read (the units list was saved by "
                                     "another user or with another key): %1. They are kept as stored until you set "
                                     "new ones.")
                          .arg(addresses),
                      forms::vbExclamation);
    }
    ftpTree_->ClearTree();
    ftpList_->RemoveAll();
    CloseUnitWindows();
    // ClearTree has kept the fixed nodes, so units and groups find their parents at once.
    ftpTree_->AddNode(*UnitsManager->HardwareList());
    ftpTree_->AddNode(*UnitsManager->GetGroupsList());
    ftpTree_->setCurrentNode(ftpTree_->TreeNodes().Item(clsFTPTree::kUnitsKey));
    // Selecting the node in code raises no click event, so the handler is called directly.
    FTPTree_NodeClicked(ftpTree_->CurrentNode());
    if (setup_.host) {
        setup_.host->setFTPListChecked(true);
        setup_.host->setMainCaption(kMainCaptionPrefix + clsFileSystemObject::FileBaseName(unitsListPath_));
    }
}

QString plainUnitsListReason(const QString& reason, const QString& path)
{
    // A NUL byte ends the parser's input early: it is named for what it is.
    QFile file(path);
    // If the file cannot be opened, the search is skipped and the parser's own reason is used.
    if (file.open(QIODevice::ReadOnly)) {
        qint64 offset = 0;
        while (!file.atEnd()) {
            const QByteArray block = file.read(1 << 16);
            // An empty block before the end means the read failed; stopping here avoids an endless
            // loop.
            if (block.isEmpty())
                break;
            // offset is where the current block starts. Blocks are 65536 bytes, so a NUL at index
            // 10 of the second one is reported as byte 65546, counted from zero.
            if (const qsizetype nul = block.indexOf('\0'); nul >= 0)
                return QStringLiteral("The file holds a NUL byte (code 0) at byte %1, which a units list never holds: "
                                      "the file is damaged.")
                    .arg(offset + nul);
            offset += block.size();
        }
    }
    // The parser's advice to its own programmer is no help to a user.
    QString plain = reason;
    // Takes the punctuation before the advice along: "Huge input lookup, use XML_PARSE_HUGE
    // option" becomes "Huge input lookup", and the plain explanation is added. Other reasons pass
    // unchanged.
    static const QRegularExpression advice(QStringLiteral("[,;]?\\s*\\(?\\s*use XML_PARSE_HUGE option\\s*\\)?"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (plain.contains(advice))
        plain = plain.remove(advice).trimmed()
                + QStringLiteral(" (the file holds more in one place than a units list ever does: it is damaged)");
    return plain;
}

bool frmFTP::LoadUnitsList(const QString& path)
{
    if (!UnitsManager || !ftpTree_)
        return false;
    // Each round tries one file. If a.xml fails and the user agrees, the default file is next; if
    // that fails too and the user agrees again, it is put aside and a newly settled one is tried.
    // The loop ends with a file that loads, with a No, or when no file can be settled.
    QString next = path;
    for (;;) {
        QString reason;
        try {
            loadOnce(next);
            return true;
        } catch (const vb::VbError& e) {
            qCDebug(lcManagerExplorer) << "frmFTP::LoadUnitsList failed:" << e.what();
            reason = e.description();
            if (setup_.debugMode)
                WriteDebug(QStringLiteral("Error in LoadUnitsList: %1 %2").arg(e.number()).arg(e.description()));
        } catch (const std::exception& e) {
            qCDebug(lcManagerExplorer) << "frmFTP::LoadUnitsList failed:" << e.what();
            reason = QString::fromLocal8Bit(e.what());
            if (setup_.debugMode)
                WriteDebug(QStringLiteral("Error in LoadUnitsList: ") + QString::fromLocal8Bit(e.what()));
        }
        reason = plainUnitsListReason(reason, next);
        // The question stands alone when there is no reason to add.
        const QString question = reason.isEmpty() ? kRecoveryText : kRecoveryText + QStringLiteral("\n\n") + reason;
        if (forms::MsgBox(question, forms::vbYesNo | forms::vbCritical) != forms::vbYes) {
            if (setup_.host)
                setup_.host->closeMainWindow();
            return false;
        }
        const QString fallback = DefaultUnitsListFile();
        // loadOnce has set unitsListPath_ to the file that just failed, so this asks whether it
        // was already the default one.
        if (!samePath(unitsListPath_, fallback)) {
            next = fallback;
            continue;
        }
        // The damaged default file is kept beside the new one, in place of an older copy.
        orvanetalun::writeSetting(setup_.settings.get(), kData, kUnitsListPathKey, QStringLiteral("*"));
        if (QFileInfo::exists(unitsListPath_)) {
            const QString bad = unitsListPath_ + QStringLiteral(".bad");
            // QFile::rename does not overwrite, so an older copy has to go first or the damaged
            // file would stay in place.
            QFile::remove(bad);
            if (!QFile::rename(unitsListPath_, bad) && setup_.debugMode)
                WriteDebug(QStringLiteral("Units list: the damaged file could not be kept as ") + bad);
        }
        // With the asterisk LocateUnitsList settles a file anew instead of accepting the path that
        // just failed.
        unitsListPath_ = QStringLiteral("*");
        if (!LocateUnitsList())
            return false;
        next = unitsListPath_;
    }
}

void frmFTP::CloseUnitWindows()
{
    if (setup_.crawlWindows)
        setup_.crawlWindows->CloseCrawlEditor();
    if (setup_.host)
        setup_.host->CloseUnitWindows();
}

// ---- warnings, the local selection, other windows ----

void frmFTP::ClearErrorLogos()
{
    // The user has seen every unit's failure: none stands any more. A unit that is down keeps
    // its picture.
    for (const QString& ip : unitErrors_.keys())
        clearUnitErrors(ip);
    // The unit behind the status error need not be among unitErrors_, so it is cleared separately.
    if (!statusErrorUnit_.isEmpty())
        clearUnitErrors(statusErrorUnit_);
    if (!ftpTree_ || !UnitsManager)
        return;
    bool refresh = false;
    const clsEntriesPtr& units = UnitsManager->HardwareList();
    for (const clsTreeNodePtr& node : ftpTree_->TreeNodes()) {
        // Only the warning state is taken back; nodes in any other state are left as they are.
        if (!node || node->StateIcon() != int32_t(orvanetalun::eStateIcon::tWarning))
            continue;
        node->setStateIcon(int32_t(orvanetalun::eStateIcon::tConnectedUnit));
        // The unit's entry changes along with the node, because the list below is filled again
        // from the entries.
        if (units->ItemExists(node->IPAddress()))
            units->Item(node->IPAddress())->setStateIcon(orvanetalun::eStateIcon::tConnectedUnit);
        // Refilling is worth it only if a changed unit is in the list now shown.
        if (ftpList_->FTPListItems().ItemExists(node->IPAddress()))
            refresh = true;
    }
    if (!refresh)
        return;
    const clsTreeNodePtr folder = ftpList_->FolderNode();
    if (!folder)
        return;
    // The list is rebuilt from what the open folder stands for: all units under Units, the members
    // for a group. Any other folder keeps its rows.
    if (folder->Key() == clsFTPTree::kUnitsKey) {
        ftpList_->RemoveAll();
        ftpList_->AddItem(*units);
    } else if (folder->NodeType() == int32_t(eEntryType::tGroup)) {
        const clsGroupsPtr& groups = UnitsManager->Groups();
        if (groups->ItemExists(folder->Key())) {
            ftpList_->RemoveAll();
            ftpList_->AddItem(*GetGroupUnits(*groups->Item(folder->Key())));
        }
    }
}

void frmFTP::GetLocalSelection(clsEntries& entries)
{
    LocalFilesSource* pane = setup_.host ? setup_.host->localPane() : nullptr;
    // Without a pane the caller's entries stay untouched; with one they are replaced, even by an
    // empty selection.
    if (!pane)
        return;
    clsEntries collected;
    orvanetalun::clsFileSys fs;
    for (const LocalFilesSource::Item& item : pane->SelectedItems()) {
        fs.setFilePath(item.path);
        if (fs.IsInvalidFile())
            continue;
        auto e = clsEntryInfo::create();
        e->setSourceFilePath(item.path);
        if (fs.IsFolder()) {
            // System folders are left out, and so are links among the files further down.
            if (fs.IsSystemFile())
                continue;
            e->setEntryType(eEntryType::tFolder);
            // A folder takes its name from the path and gets no destination name here; a file uses
            // the pane's text for both.
            e->setSourceFileName(QFileInfo(item.path).fileName());
        } else {
            if (fs.IsLink())
                continue;
            if (!(fs.IsNormalFile() || fs.IsHiddenFile() || fs.IsArchiveFile() || fs.IsReadOnlyFile()))
                continue;
            e->setEntryType(eEntryType::tFile);
            e->setSourceFileName(item.text);
            e->setDestFileName(item.text);
            e->setFileType(fs.IsOVLFile() ? orvanetalun::eFileType::tOVL : orvanetalun::eFileType::tNotOVL);
        }
        collected.Add(e);
    }
    entries.Clone(collected);
}

clsEntriesPtr frmFTP::unitsFor(const QString& key, int32_t entryType) const
{
    // Null means that there is nothing to open: no manager, or a type that is neither unit nor
    // group. An unknown unit or group gives an empty list instead, and the callers still open
    // their window with it.
    if (!UnitsManager)
        return nullptr;
    if (entryType == int32_t(eEntryType::tHardware)) {
        auto units = std::make_shared<clsEntries>();
        if (clsEntryInfoPtr unit = UnitsManager->GetUnitInfo(key))
            units->Add(unit);
        return units;
    }
    if (entryType == int32_t(eEntryType::tGroup)) {
        const clsGroupsPtr& groups = UnitsManager->Groups();
        return groups->ItemExists(key) ? GetGroupUnits(*groups->Item(key)) : std::make_shared<clsEntries>();
    }
    return nullptr;
}

void frmFTP::OpenCrawlEditorFor(const QString& key, int32_t entryType)
{
    // Tests the pointer and not the count, so an empty list opens the editor too.
    if (const clsEntriesPtr units = unitsFor(key, entryType); units && setup_.crawlWindows)
        setup_.crawlWindows->OpenCrawlEditor(*units);
}

void frmFTP::OpenTextTeasersFor(const QString& key, int32_t entryType)
{
    if (const clsEntriesPtr units = unitsFor(key, entryType); units && setup_.crawlWindows)
        setup_.crawlWindows->OpenTextTeasers(*units);
}

void frmFTP::OpenFirmwareUpgradeFor(const QString& key, int32_t entryType)
{
    // Goes through the host, unlike the crawl editor and the text teasers, which have their own
    // windows object.
    if (const clsEntriesPtr units = unitsFor(key, entryType); units && setup_.host)
        setup_.host->OpenFirmwareUpgrade(*units);
}

// ---- closing ----

bool frmFTP::Form_QueryUnload()
{
    // A second close has nothing left to ask or release.
    if (closed_)
        return true;
    if (UnitsManager && UnitsManager->DirtyUnitsFlag()) {
        const int answer = forms::MsgBox(kSaveQuestion, forms::vbYesNoCancel | forms::vbQuestion);
        // Cancel leaves the window fully working, because nothing has been released up to here.
        if (answer == forms::vbCancel)
            return false;
        if (answer == forms::vbYes && setup_.host)
            setup_.host->SaveListSettings(UnitsManager->FileName());
    }
    // Goes before the property windows are closed, so that the thumbnails are detached while those
    // windows still exist.
    ReleaseThumbnails();
    // The frame and layout_ are still as the user left them, and the settings object is still
    // there to write to.
    SaveWindowSettings();
    CloseUnitPropertiesWindows();
    progressManager_.reset();
    if (loaded_ && setup_.host && setup_.host->programEnding())
        leaveToTheProcessEnd(std::move(UnitsManager)); // its memory goes with the process
    else if (loaded_)
        UnitsManager.reset();
    deviceManager_.reset();
    // Made from plain pointers to the list and the tree, so it has to go before them.
    unitsViews_.reset();
    ftpList_.reset();
    ftpTree_.reset();
    // Tells the destructor that the units manager has been dealt with, and lets later calls return
    // at once.
    closed_ = true;
    // Takes back the check mark that loadOnce set; a window that never finished building its parts
    // leaves it alone.
    if (setup_.host && loaded_)
        setup_.host->setFTPListChecked(false);
    return true;
}

void frmFTP::ReleaseThumbnails()
{
    // The manager's own release detaches every property window first.
    thumbManager_.reset();
}

void frmFTP::closeEvent(QCloseEvent* event)
{
    // Starts as true, so if the guarded call ends without an answer the window closes instead of
    // staying open for good.
    bool close = true;
    guardedHandler(kProgram, [&] { close = Form_QueryUnload(); });
    if (close)
        event->accept();
    else
        event->ignore();
}

// ---- layout and splitter ----

void frmFTP::applyLayout()
{
    // layout_ holds the twips and is the source; the widgets receive only the converted pixels, so
    // rounding does not build up over many resizes.
    treevFTP->setGeometry(toPixels(layout_.tree));
    lblFTPList->setGeometry(toPixels(layout_.label));
    imgLogo->setGeometry(toPixels(layout_.logo));
    listvFTP->setGeometry(toPixels(layout_.list));
}

void frmFTP::setLayout(const ExplorerLayout& layout)
{
    layout_ = layout;
    // Marked as done so that the next resize keeps the given widths and does not put the stored
    // TreeWidth in their place.
    layout_.firstLayoutDone = true;
    applyLayout();
}

void frmFTP::Form_Resize()
{
    const int w = forms::pixelsToTwips(width());
    const int h = forms::pixelsToTwips(height());
    int treeWidth = -1;
    // The stored width counts only for the first layout; after that the splitter's position is
    // kept, and the -1 passed on is not looked at.
    if (!layout_.firstLayoutDone) {
        const double stored = vb::Val(orvanetalun::readSetting(setup_.settings.get(), kSettings,
                                                               QStringLiteral("TreeWidth"), QString::number(w / 3)));
        // A stored zero is accepted. A negative or non-finite value gives way to a third of the
        // window, 4680 of 14040.
        treeWidth = std::isfinite(stored) && stored >= 0 ? int(std::lround(stored)) : w / 3;
    }
    layout_.resize(w, h, treeWidth);
    applyLayout();
}

void frmFTP::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmFTP::Form_MouseDown(Qt::MouseButton, int x)
{
    // x is in twips, as the layout is. The button is not looked at, so any of them can start a
    // drag.
    if (layout_.inGap(x))
        resizing_ = true;
}

void frmFTP::Form_MouseMove(int x)
{
    if (resizing_) {
        // While a button is held Qt keeps sending moves to the widget that took the press, so x
        // may lie outside the window; dragSplitter copes with both ends.
        layout_.dragSplitter(x, forms::pixelsToTwips(width()));
        applyLayout();
    } else {
        setCursor(Qt::SizeHorCursor);
    }
}

void frmFTP::Form_MouseUp()
{
    // Ends the drag wherever the button is released; the position stays in layout_ and is stored
    // on closing.
    resizing_ = false;
    unsetCursor();
}

void frmFTP::mousePressEvent(QMouseEvent* event)
{
    // The event's position is in pixels, while the splitter works in twips throughout.
    Form_MouseDown(event->button(), forms::pixelsToTwips(int(event->position().x())));
}

void frmFTP::mouseMoveEvent(QMouseEvent* event)
{
    Form_MouseMove(forms::pixelsToTwips(int(event->position().x())));
}

void frmFTP::mouseReleaseEvent(QMouseEvent*)
{
    Form_MouseUp();
}

bool frmFTP::eventFilter(QObject* watched, QEvent* event)
{
    // During a drag the pointer keeps its splitter shape even over the controls. The event is only
    // looked at and goes on to its control.
    if (event->type() == QEvent::MouseMove && !resizing_)
        unsetCursor();
    return QWidget::eventFilter(watched, event);
}

} // namespace manager
