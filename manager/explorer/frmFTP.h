#pragma once
// "FTP List", the units explorer: the tree of units, groups and unit folders beside the list
// of the chosen node's contents. Its load brings up the network side of the program: the one
// device manager, the global units store and the units list file. The window owns these and
// releases them when it closes.
//
// The main window makes one frmFTP per opening, puts it into its MDI area and calls
// Form_Load; a closed explorer is not loaded again (make a new one).
#include "manager/engine/ActionWork.h"
#include "manager/engine/ListingRelease.h"
#include "manager/engine/clsDeviceManager.h"
#include "manager/explorer/ExplorerHost.h"
#include "manager/explorer/ExplorerRecords.h"
#include "manager/explorer/ExplorerReports.h"

#include "platform/forms/CommonDialog.h"
#include "platform/forms/ImageList.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QLabel;
class QTreeWidget;
class clsThumbManager;

namespace orvanetalun {
class clsOrvansRegistry;
}

namespace manager {

struct DropPlan;
class ExplorerListView;
class ExplorerUnitsViews;
class UnitsViewsHost;
class clsFTPList;
class clsFTPTree;
class clsHardwarePropertiesManager;
class clsProgressManager;

// A place and size in twips.
struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

// The explorer's inner layout in twips of its client area: the tree on the left, the header
// label with the logo image at its right end above the list.
struct ExplorerLayout {
    static constexpr int kLabelHeight = 285;
    static constexpr int kLogoWidth = 240;

    TwipsRect tree;
    TwipsRect label{0, 0, 0, kLabelHeight};
    TwipsRect logo{0, 0, kLogoWidth, 0};
    TwipsRect list;
    bool firstLayoutDone = false;

    // A resize of the client area. The first one places everything (treeWidth is the
    // "TreeWidth" setting, or below 0 for a third of the client width); later ones keep the
    // tree width and the label and list lefts and only stretch the rest.
    void resize(int clientWidth, int clientHeight, int treeWidth);
    // The splitter dragged to x.
    void dragSplitter(int x, int clientWidth);
    // x lies in the gap between the tree and the list.
    bool inGap(int x) const { return tree.left + tree.width < x && x < list.left; }
};

// Why the units list at path could not be loaded, as its user can act on it: a NUL byte in the
// file is named with its place, and the XML reader's advice to its own programmer is left out.
QString plainUnitsListReason(const QString& reason, const QString& path);

class frmFTP : public QWidget {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("FTP List");
    static inline const QString kMainCaptionPrefix = QStringLiteral("Orvane - TALUN Vova: ");
    // Error number of a failed load, of the window and of reading a units list.
    static constexpr int kLoadError = 2001;

    struct Setup {
        ExplorerHost* host = nullptr;                             // none: the explorer stands alone
        CrawlWindowsOpener* crawlWindows = nullptr;               // none: crawl commands do nothing
        ExplorerReports* reports = nullptr;                       // none: status and firmware reports go nowhere
        std::shared_ptr<orvanetalun::clsOrvansRegistry> settings; // the program's settings store
        QString appDataFolder;                                    // Units.xml, Logs and DailyLogs live here
        QString programFolder;                                    // the old lists; empty: the program's folder
        // The folder of copies between units, asked at each copy (the options may change
        // it); none or empty: appDataFolder/Temp.
        std::function<QString()> tempFilesFolder;
        bool debugMode = false;                         // started with /DEBUG
        bool stripExtensionOn = false;                  // Data/StripExtension
        quint16 ftpPort = 21;                           // the units' FTP port
        std::optional<ConnectionHooks> connectionHooks; // none: live sessions
        // Shows a dialog modally; none: QDialog::exec.
        std::function<void(QDialog&)> showModal;
    };

    explicit frmFTP(Setup setup, QWidget* parent = nullptr);
    ~frmFTP() override;

    // Start-up. False when the program is to end: the units list could not be found or made,
    // or the user refused the default list (the main window has been asked to close). An
    // unexpected failure throws vb::VbError 2001 from "frmFTP.Load".
    bool Form_Load();
    bool Loaded() const { return loaded_; }

    // Reads the units list file at path and rebuilds the tree, the list and the main caption.
    // A file that does not load leads to the recovery question; false when the program is to
    // end.
    bool LoadUnitsList(const QString& path);
    // Units in warning state go back to the normal state.
    void ClearErrorLogos();
    // Appends an entry for each usable item selected in the local files pane.
    void GetLocalSelection(orvanetalun::clsEntries& entries);
    // Another window for a unit (entryType 1, key its address) or a group's units (4, key its
    // name); other kinds do nothing.
    void OpenCrawlEditorFor(const QString& key, int32_t entryType);
    void OpenFirmwareUpgradeFor(const QString& key, int32_t entryType);
    void OpenTextTeasersFor(const QString& key, int32_t entryType);
    using OpenForUnits = void (frmFTP::*)(const QString& key, int32_t entryType);

    // ---- navigation ----
    void FTPTree_NodeClicked(const clsTreeNodePtr& node);
    void FTPList_ItemClicked(const clsFTPListItemPtr& item);

    // ---- pop-up menus ----
    void FTPTree_NodeRightClicked(const clsTreeNodePtr& node);
    void FTPList_ItemRightClicked(const clsFTPListItemPtr& item);
    void FTPList_ListControlRightClicked() {}
    // Shows the menu of a kind of node or row (its key picks among the fixed nodes) and
    // returns the chosen caption; empty when dismissed or when the kind has none.
    QString ShowPopUpMenu(int32_t kind, const QString& key);
    // The command of a chosen menu caption, on a node or on a row.
    void RunNodeCommand(const QString& caption, const clsTreeNodePtr& node);
    void RunItemCommand(const QString& caption, const clsFTPListItemPtr& item);

    // ---- unit properties windows ----
    void ShowUnitProperties(const QString& ipAddress);
    void CloseUnitPropertiesWindows();
    void HardwarePropertiesManager_ClearLogRequested(const QString& ipAddress);
    void HardwarePropertiesManager_SaveHardwareChanges(const orvanetalun::clsEntryInfoPtr& unit);

    // ---- device manager events: listings and sessions ----
    void DeviceManager_ListComplete(const QString& ipAddress);
    void DeviceManager_LoginComplete(const QString& ipAddress);
    void DeviceManager_LogoutComplete(const QString& ipAddress);
    // The session ended on its own: the unit's node and the list stay as they are.
    void DeviceManager_SessionEnded(const QString& ipAddress);

    // ---- device manager events: transfers, thumbnails, errors, schedules, firmware ----
    void DeviceManager_DownLoadComplete(const QString& ipAddress);
    void DeviceManager_UploadComplete(const QString& ipAddress);
    void DeviceManager_DownloadProgress(const QString& ipAddress, qint32 bytesDone, qint32 unused);
    void DeviceManager_UploadProgress(const QString& ipAddress, qint32 bytesDone, qint32 bytesTotal);
    void DeviceManager_ThumbnailProgress(const QString& ipAddress);
    void DeviceManager_ThumbnailComplete(const QString& ipAddress);
    void DeviceManager_ThumbnailDownloaded(const QString& ipAddress, const QString& fileKey, const QString& fileName,
                                           qint32 thumbnailType, const QByteArray& data);
    void DeviceManager_FTPError(const QString& ipAddress, qint32 errorKind, const QString& message);
    // Fade In, Fade Out and Cue done on the unit: the status text and the unit's picture.
    void DeviceManager_LogoCommandComplete(const QString& ipAddress, const QString& command);
    void DeviceManager_SchedualeEnableComplete(const QString& ipAddress);
    void DeviceManager_SchedualeDisableComplete(const QString& ipAddress);
    void DeviceManager_FirmwareUpgradeDone(const QString& ipAddress, qint32 kind);
    void DeviceManager_FirmwareUpgradeError(const QString& ipAddress, qint32 kind, qint32 unitProduct,
                                            qint32 firmwareProduct, const QString& message);
    // Asks without waiting; the answer finds the unit's connection again by its address.
    void DeviceManager_FirmwareUpgradeQuestion(const QString& ipAddress, qint32 kind, qint32 unitProduct,
                                               qint32 firmwareProduct);
    // done / total in percent to 2 places, halves to even; none for a total of 0.
    static std::optional<float> TransferPercent(double done, double total);

    // ---- drops ----
    void FTPTree_FilesDragDrop(const clsTreeNodePtr& node);
    void FTPTree_FilesDragDropShift(const clsTreeNodePtr&) {}
    void FTPTree_LocalControlsDragDrop(const clsTreeNodePtr& node);
    void FTPTree_ControlsDragDrop(const clsTreeNodePtr& node);
    void FTPTree_ControlsDragDropShift(const clsTreeNodePtr&) {}
    void FTPList_ItemsDragDrop(const clsFTPListItemPtr& target, int source, int button, int shift);
    QString TempFilesFolder() const;

    // ---- closing ----
    // Asks about unsaved changes and releases everything; false when the user cancelled.
    bool Form_QueryUnload();

    // ---- members (none before the load and after the close) ----
    clsDeviceManager* DeviceManager() const { return deviceManager_.get(); }
    // Entries of listings let go of and not freed yet.
    int64_t UnfreedListingEntries() const { return listingRelease_.unfreed(); }
    clsFTPTree* FTPTree() const { return ftpTree_.get(); }
    clsFTPList* FTPList() const { return ftpList_.get(); }
    clsHardwarePropertiesManager* HardwarePropertiesManager() const { return propertiesManager_.get(); }
    clsThumbManager* ThumbManager() const { return thumbManager_.get(); }
    clsProgressManager* ProgressManager() const { return progressManager_.get(); }
    // The tree and list as the add-unit and add-group dialogs see them.
    UnitsViewsHost* UnitsViews() const;
    const QString& UnitsListPath() const { return unitsListPath_; }
    bool Resizing() const { return resizing_; }
    const ExplorerLayout& layout() const { return layout_; }
    // Places the inner controls as given (the main window's default layout); later resizes
    // keep its tree width and lefts and stretch the rest.
    void setLayout(const ExplorerLayout& layout);

    ExplorerHost* host() const { return setup_.host; }
    orvanetalun::clsOrvansRegistry& settings() const { return *setup_.settings; }
    bool DebugMode() const { return setup_.debugMode; }
    QString DebugSuffix() const;
    const QString& AppDataFolder() const { return setup_.appDataFolder; }
    QString LogFilesFolder() const;
    // appDataFolder/Units.xml.
    QString DefaultUnitsListFile() const;
    // The line goes to the debug window through the host.
    void WriteDebug(const QString& text) const;
    void showModal(QDialog& dialog) const;

    // ---- controls ----
    QTreeWidget* treevFTP;
    ExplorerListView* listvFTP;
    QLabel* lblFTPList;
    QLabel* imgLogo;
    forms::ImageList imgThumbnail;
    forms::ImageList imgBig;
    forms::ImageList imgSmall;
    forms::ImageList imgPopupMenu;
    forms::CommonDialog CD1;

    // ---- window events, in twips of the client area ----
    void Form_Resize();
    void Form_MouseDown(Qt::MouseButton button, int x);
    void Form_MouseMove(int x);
    void Form_MouseUp();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Released once control is back in the event loop: an event of the object may be on
    // the stack when the window lets it go.
    // The commands a node and a row share; false when the command is none of them.
    bool RunSharedCommand(const QString& command, int32_t kind, const QString& ipAddress, const QString& key);

    template <class T>
    struct DeleteLater {
        void operator()(T* object) const
        {
            object->disconnect();
            object->deleteLater();
        }
    };
    template <class T>
    using Owned = std::unique_ptr<T, DeleteLater<T>>;

    // The window that carries the placement: the MDI frame when there is one.
    QWidget* frame() const;
    void LoadSettings();
    void SaveWindowSettings();
    // False after the fatal failure.
    bool LocateUnitsList();
    void ReadUnitsList();
    void loadOnce(const QString& path);
    void ReleaseThumbnails();
    void CloseUnitWindows();
    void applyLayout();
    void connectEvents();
    // The drops and the device manager's work events (frmFTP_Drops.cpp, frmFTP_Events.cpp).
    void connectDrops();
    void connectWorkEvents();
    void TrashSelectedItems();
    // An upload of the plan into the folder the list shows asks before it replaces a file the
    // folder holds; the refused ones leave files. False when nothing is left to upload.
    bool confirmReplacedFiles(const DropPlan& plan, orvanetalun::clsEntries& files);
    // A blink of the status indicator; counter counts the handler's events.
    void blink(int16_t& counter);
    void toggleIndicator();
    void setStateIcon(const QString& ipAddress, int32_t state);
    // A click on a node of unit next (empty: no unit's) leaves the unit the list shows.
    void leaveListedUnit(const QString& next);
    // A unit's failure stands, on its picture, its tool tip, the status text and the flashing
    // error panel, until the user clears the warnings or the same work succeeds again on that
    // unit (sameWorkDone): no other success clears it, neither a listing, a login nor a state
    // query. Cleared by: Clear Warnings and a click on the error panel (ClearErrorLogos, through
    // clearUnitErrors); the end of an upload, a download, a Fade In, Fade Out or Cue, a firmware
    // upgrade, a login and a listing (clearUnitErrorsDoneBy, with the work the device manager
    // reports for the event). A file action's failure names only its own failed files, so
    // doing those again, alone, ends it. While any failure stands the status text shows the
    // latest standing one first and the lamp stays red (showStandingFailure, showSuccess).
    void keepUnitError(const QString& ipAddress, int32_t state, const QString& reason, const ActionWork& work);
    void clearUnitErrorsDoneBy(const QString& ipAddress);
    void clearUnitErrors(const QString& ipAddress);
    // The unit's failures left: its tool tip and the status text follow them.
    void unitErrorsChanged(const QString& ipAddress);
    void showUnitErrorTip(const QString& ipAddress, const QString& reason);
    // The unit's name and address as the status bar names it.
    QString unitTitle(const QString& ipAddress) const;
    // The units of a unit or a group; none for other kinds.
    orvanetalun::clsEntriesPtr unitsFor(const QString& key, int32_t entryType) const;
    void setCaption(const QString& text);
    // " Listing of: " with the unit's name as its node shows it now, and the folder part; a
    // rename of the unit renames it.
    void setListingCaption(const QString& ipAddress, const QString& folderPart);

    Setup setup_;
    bool loaded_ = false;
    bool closed_ = false;
    QString unitsListPath_ = QStringLiteral("*");
    bool resizing_ = false;
    ExplorerLayout layout_;
    int16_t downloadBlinks_ = 0;
    int16_t uploadBlinks_ = 0;
    struct UnitError {
        int32_t state = 0;
        QString reason;
        ActionWork work;   // what failed
        quint64 order = 0; // raised with every failure: the latest has the highest
    };
    // The status text and the lamp tell of every unit at once: while a failure stands the text
    // shows the latest standing one first (a success after it is said beside it, never instead)
    // and the lamp stays red. The unit of the latest standing failure, empty when none stands.
    QString latestFailedUnit() const;
    // Shows the latest standing failure (and statusErrorUnit_ becomes its unit); Ready when none.
    void showStandingFailure();
    // A success's words: alone, or after the standing failure.
    void showSuccess(const QString& words);
    quint64 errorOrder_ = 0;
    QHash<QString, QList<UnitError>> unitErrors_; // by address, the latest last; none empty
    QString statusErrorUnit_;                     // the unit whose error the status text shows
    // The units the user clicked away from while their listing was under way: such a listing
    // is let go of when it comes, unless the user came back first.
    QSet<QString> leftUnits_;
    ListingRelease listingRelease_; // the listings shown or let go of, freed in steps
    QString captionUnit_;           // the unit the caption names, and its folder part
    QString captionFolder_;

    Owned<clsDeviceManager> deviceManager_;
    std::unique_ptr<clsThumbManager> thumbManager_;
    Owned<clsFTPTree> ftpTree_;
    Owned<clsFTPList> ftpList_;
    std::unique_ptr<clsProgressManager> progressManager_;
    Owned<clsHardwarePropertiesManager> propertiesManager_;
    std::unique_ptr<ExplorerUnitsViews> unitsViews_;
};

} // namespace manager
