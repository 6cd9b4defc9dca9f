#pragma once
// "FTP Transefer": a small FTP browser of one unit. The unit's folders in a
// tree on the left, the files of the current folder on the right, a tool bar
// (Connect, Disconnect, Send, Refresh, Delete, View, DownLoad) and a status
// bar. Reads the units' own listing format (common/UnitListing.h, browser
// mode). Nothing in the studio opens it on its own; the main window offers it
// from a menu item. Its Send is refused while any send runs and for a logo
// file the reader refuses, as every send is (SendChecks.h).
#include "platform/net/FtpClient.h"
#include "studio/model/StudioState.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace unitlink {

class frmFTPTransfer : public QWidget {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("FTP Transefer");
    // The status without a unit address to connect to.
    static inline const QString NoAddressText =
        QStringLiteral("No unit IP address: enter it on the File Utilities page, then Connect");

    struct Hooks {
        std::function<QString()> unitAddress;    // GetUnitIPAddress
        std::function<QString()> dialogFileName; // the main window's file dialog's file name
        std::function<bool()> sendRunning;       // a send of the main window runs
    };

    // Loading the window connects at once.
    frmFTPTransfer(StudioState& state, Hooks hooks, QWidget* parent = nullptr,
                   quint16 ftpPort = net::FtpClient::DefaultPort);
    ~frmFTPTransfer() override;

    // Stores the local file under the remote name in the unit's current folder.
    void UpLoadfile(const QString& localPath, const QString& remoteName);
    // An upload of this window runs: from its store to its end or failure.
    bool Uploading() const { return uploading_; }
    // Deletes the file of the selected row.
    void DeleteFile();

    // Handlers, by control and event.
    void Toolbar1_ButtonClick(const QString& key);
    void TreeView1_NodeClick(QTreeWidgetItem* node);
    void Ftp1_Progress(qint32 operation, qint32 status, const QString& reply, qint64 done, qint64 total);
    void Ftp1_Error(qint32 number, const QString& description);
    void Ftp1_State();

    net::FtpClient& Ftp1() { return ftp_; }
    QTreeWidget* TreeView1() const { return tree_; }
    QTreeWidget* ListView1() const { return list_; }
    QString StatusText() const;
    QString UnitAddress() const { return unitAddress_; }
    QString CurrentFolder() const { return currentFolder_; }
    int ViewMode() const { return viewMode_; }
    // The tree node of a key (the root is keyed by the unit's address).
    QTreeWidgetItem* nodeByKey(const QString& key) const { return nodes_.value(key.toLower()); }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetUpFileList();
    void fitColumns();
    void ShowListing();
    void ConnectUnit();
    void ListFolder();
    void ChangeFolder(const QString& folder);
    void ParentFolder();
    void DisconnectUnit();
    void SendFile();
    void ShowStatus(int panel, int code);
    void clearTree();
    void applyViewMode();
    QString folderOfHeader(const QString& line, bool first) const;
    QString ftpPassword() const;

    StudioState& s_;
    Hooks hooks_;
    net::FtpClient ftp_;
    QToolBar* toolbar_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QLabel* status_ = nullptr;
    QHash<QString, QTreeWidgetItem*> nodes_; // by lower-case key

    QString unitAddress_;
    QString currentFolder_;
    QString commandReply_;
    bool reconnectRequested_ = false;
    bool uploading_ = false;
    QTreeWidgetItem* currentNode_ = nullptr;
    int viewMode_ = 3; // 0 large icons, 1 small icons, 2 list, 3 report
};

// The file-name part of a path written with "/" or "\".
QString fileNamePart(const QString& path);

} // namespace unitlink
