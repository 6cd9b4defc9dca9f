#include "studio/link/frmFTPTransfer.h"

#include "common/UnitFileName.h"
#include "common/UnitListing.h"
#include "library/SettingsAccess.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Vb.h"
#include "studio/link/FtpRemoteSend.h"
#include "studio/link/LogoSend.h"
#include "studio/link/SendChecks.h"
#include "studio/model/StudioLogging.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace unitlink {

using unitlisting::LineKind;
using unitlisting::ListingMode;

namespace {

constexpr int KeyRole = Qt::UserRole + 1;

} // namespace

QString fileNamePart(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

frmFTPTransfer::frmFTPTransfer(StudioState& state, Hooks hooks, QWidget* parent, quint16 ftpPort)
    : QWidget(parent, Qt::Window), s_(state), hooks_(std::move(hooks))
{
    setWindowTitle(Caption);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    toolbar_ = new QToolBar(this);
    const struct {
        const char* key;
        QStyle::StandardPixmap icon;
    } buttons[] = {
        {"Connect", QStyle::SP_DriveNetIcon}, {"Disconnect", QStyle::SP_BrowserStop},
        {"Send", QStyle::SP_ArrowUp},         {"Refresh", QStyle::SP_BrowserReload},
        {"Delete", QStyle::SP_TrashIcon},     {"View", QStyle::SP_FileDialogDetailedView},
        {"DownLoad", QStyle::SP_ArrowDown},
    };
    for (const auto& b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        QAction* a = toolbar_->addAction(style()->standardIcon(b.icon), key);
        a->setObjectName(key);
        a->setToolTip(key == QStringLiteral("Send") ? QStringLiteral("Upload") : key);
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
    layout->addWidget(toolbar_);

    auto* split = new QSplitter(this);
    tree_ = new QTreeWidget(split);
    tree_->setObjectName(QStringLiteral("TreeView1"));
    tree_->setHeaderHidden(true);
    list_ = new QTreeWidget(split);
    list_->setObjectName(QStringLiteral("ListView1"));
    list_->setRootIsDecorated(false);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);
    auto* bar = new QStatusBar(this);
    status_ = new QLabel(bar);
    bar->addWidget(status_, 1);
    layout->addWidget(bar);
    resize(640, 420);

    // The columns keep their thirds as the list's width changes.
    list_->header()->setStretchLastSection(false);
    list_->viewport()->installEventFilter(this);
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { TreeView1_NodeClick(item); });
    connect(&ftp_, &net::FtpClient::Progress, this, &frmFTPTransfer::Ftp1_Progress);
    connect(&ftp_, &net::FtpClient::Error, this, &frmFTPTransfer::Ftp1_Error);
    connect(&ftp_, &net::FtpClient::StateChanged, this, &frmFTPTransfer::Ftp1_State);
    ftp_.setPort(ftpPort);

    // Load.
    unitAddress_ = hooks_.unitAddress ? hooks_.unitAddress() : QString();
    SetUpFileList();
    ConnectUnit();
}

frmFTPTransfer::~frmFTPTransfer()
{
    ftp_.disconnect(this);
}

QString frmFTPTransfer::StatusText() const
{
    return status_->text();
}

QString frmFTPTransfer::ftpPassword() const
{
    return orvanetalun::readSetting(s_.SettingsRegistry.get(), QStringLiteral("File"), FtpRemoteSend::PasswordKey,
                                    FtpRemoteSend::PasswordDefault);
}

void frmFTPTransfer::ShowStatus(int panel, int code)
{
    if (panel != 1)
        return;
    switch (code) {
    case 1: status_->setText(QStringLiteral("Ready")); break;
    case 2: status_->setText(QStringLiteral("Connecting to ") + unitAddress_ + QStringLiteral(", wait...")); break;
    case 3: status_->setText(QStringLiteral("Connected to ") + unitAddress_); break;
    case 4: status_->setText(QStringLiteral("Connection attempt timed out")); break;
    case 5: status_->setText(QStringLiteral("Disconnected")); break;
    case 6: status_->setText(QStringLiteral("Error in connection")); break;
    default: break;
    }
}

void frmFTPTransfer::SetUpFileList()
{
    list_->clear();
    list_->setColumnCount(2);
    list_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
    viewMode_ = 3;
    applyViewMode();
    fitColumns();
}

void frmFTPTransfer::fitColumns()
{
    // Each column a third of the list's width, the width the layout gives it.
    const int third = std::max(1, list_->viewport()->width() / 3);
    list_->setColumnWidth(0, third);
    list_->setColumnWidth(1, third);
}

bool frmFTPTransfer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

void frmFTPTransfer::applyViewMode()
{
    // Report view shows the columns; the others show names only, large
    // icons in mode 0.
    const bool report = viewMode_ == 3;
    list_->setHeaderHidden(!report);
    list_->setColumnHidden(1, !report);
    const int extent = viewMode_ == 0 ? 32 : 16;
    list_->setIconSize(QSize(extent, extent));
}

void frmFTPTransfer::clearTree()
{
    tree_->clear();
    nodes_.clear();
    currentNode_ = nullptr;
}

void frmFTPTransfer::ConnectUnit()
{
    try {
        currentNode_ = nullptr;
        reconnectRequested_ = false;
        // An address typed since the window opened counts from the next connection.
        if (ftp_.State() == net::FtpStateClosed && hooks_.unitAddress)
            unitAddress_ = hooks_.unitAddress();
        ShowStatus(1, 1);
        if (unitAddress_.trimmed().isEmpty()) {
            status_->setText(NoAddressText);
            return;
        }
        ShowStatus(1, 2);
        ftp_.Login(unitAddress_, FtpRemoteSend::GuestUser, ftpPassword());
    } catch (...) {
        qCDebug(lcStudioLink) << "frmFTPTransfer::ConnectUnit failed";
    }
}

void frmFTPTransfer::ListFolder()
{
    try {
        ftp_.List();
    } catch (...) {
        qCDebug(lcStudioLink) << "frmFTPTransfer::ListFolder: List failed";
    }
}

void frmFTPTransfer::ChangeFolder(const QString& folder)
{
    try {
        commandReply_.clear();
        ftp_.Command(QStringLiteral("CWD ") + folder);
    } catch (...) {
        qCDebug(lcStudioLink) << "frmFTPTransfer::ChangeFolder failed";
    }
}

// Back to the unit's top folder from one of its folders; the listing
// follows the unit's answer.
void frmFTPTransfer::ParentFolder()
{
    try {
        ftp_.ParentFolder();
    } catch (...) {
        qCDebug(lcStudioLink) << "frmFTPTransfer::ParentFolder: ParentFolder failed";
    }
}

void frmFTPTransfer::DisconnectUnit()
{
    try {
        currentNode_ = nullptr;
        list_->clear();
        clearTree();
        if (ftp_.Busy())
            ftp_.Abort();
        else if (ftp_.State() != net::FtpStateClosed)
            ftp_.Logout();
    } catch (...) {
        qCDebug(lcStudioLink) << "frmFTPTransfer::DisconnectUnit failed";
    }
}

void frmFTPTransfer::DeleteFile()
{
    try {
        if (ftp_.State() != net::FtpStateConnected)
            return;
        QTreeWidgetItem* row = list_->currentItem();
        if (!row || !row->isSelected())
            return;
        ftp_.Delete(row->text(0));
    } catch (...) {
        qCDebug(lcStudioLink) << "frmFTPTransfer::DeleteFile failed";
    }
}

void frmFTPTransfer::UpLoadfile(const QString& localPath, const QString& remoteName)
{
    ftp_.Store(remoteName, localPath);
    uploading_ = true;
}

void frmFTPTransfer::SendFile()
{
    try {
        if (ftp_.State() != net::FtpStateConnected) {
            forms::MsgBox(QStringLiteral("FTP connection is not established."), forms::vbCritical);
            return;
        }
        QTreeWidgetItem* selected = tree_->currentItem();
        if (!currentNode_ || !selected
            || selected->data(0, KeyRole).toString().compare(unitAddress_, Qt::CaseInsensitive) == 0)
            return;
        // Asked first: a refused send reads nothing.
        if (RefuseWhileSending(uploading_ || (hooks_.sendRunning && hooks_.sendRunning())))
            return;
        // The dialog's file, under the name a unit stores it by; only a plain name is sent.
        const QString local = hooks_.dialogFileName ? hooks_.dialogFileName() : QString();
        const QString remote = unitfiles::storedName(local);
        if (remote.isEmpty() || !unitlisting::isSafeListingName(remote))
            return;
        // Opened and checked once; the upload reads the bytes checked.
        QString refusal;
        std::shared_ptr<LogoSend> send = LogoSend::open(local, {SendLink::Ftp, unitAddress_, QString()}, &refusal);
        if (!send) {
            forms::MsgBox(refusal, forms::vbOKOnly | forms::vbExclamation);
            return;
        }
        ftp_.Store(send->storedName(), send);
        uploading_ = true;
    } catch (...) {
        qCDebug(lcStudioLink) << "frmFTPTransfer::SendFile failed";
    }
}

QString frmFTPTransfer::folderOfHeader(const QString& line, bool first) const
{
    const unitlisting::ListingLine h = unitlisting::parseListingLine(line, ListingMode::Browser, first);
    if (h.kind != LineKind::Header)
        return QString();
    return h.topFolder ? unitAddress_ : h.folder;
}

void frmFTPTransfer::ShowListing()
{
    const QStringList& lines = ftp_.Listing();
    if (lines.isEmpty()) {
        forms::MsgBox(QStringLiteral("Hardware Problem. Please try Again."), forms::vbOKOnly);
        close();
        return;
    }
    list_->clear();
    currentFolder_ = folderOfHeader(lines.front(), true);
    if (currentFolder_.compare(unitAddress_, Qt::CaseInsensitive) == 0) {
        clearTree();
        auto* root = new QTreeWidgetItem(tree_, {currentFolder_});
        root->setData(0, KeyRole, unitAddress_);
        root->setIcon(0, style()->standardIcon(QStyle::SP_DriveNetIcon));
        nodes_.insert(unitAddress_.toLower(), root);
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const unitlisting::ListingLine l = unitlisting::parseListingLine(lines[i], ListingMode::Browser);
        switch (l.kind) {
        case LineKind::Header: currentFolder_ = l.topFolder ? unitAddress_ : l.folder; break;
        case LineKind::Folder: {
            const QString key = currentFolder_ + l.name;
            if (nodes_.contains(key.toLower()))
                break;
            QTreeWidgetItem* parent = currentNode_ ? currentNode_ : nodes_.value(currentFolder_.toLower());
            if (!parent)
                break;
            auto* node = new QTreeWidgetItem(parent, {l.name});
            node->setData(0, KeyRole, key);
            node->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
            nodes_.insert(key.toLower(), node);
            if (currentNode_)
                currentNode_->setExpanded(true);
            break;
        }
        case LineKind::File: {
            auto* row = new QTreeWidgetItem(list_, {l.name, l.size});
            const bool logo = l.name.right(4).toUpper() == QStringLiteral(".OVL");
            row->setIcon(0, style()->standardIcon(logo ? QStyle::SP_FileDialogContentsView : QStyle::SP_FileIcon));
            row->setData(0, KeyRole, logo ? QStringLiteral("OVL") : QStringLiteral("NotOVL"));
            row->setToolTip(0, l.size + QStringLiteral(" Bytes"));
            row->setToolTip(1, l.size + QStringLiteral(" Bytes"));
            break;
        }
        case LineKind::None:
        case LineKind::Unreadable: break; // the server forms are read by the engine only
        }
    }
    if (QTreeWidgetItem* root = nodes_.value(unitAddress_.toLower()))
        root->setExpanded(true);
}

void frmFTPTransfer::Ftp1_Progress(qint32 operation, qint32 status, const QString& reply, qint64 done, qint64 total)
{
    Q_UNUSED(reply);
    try {
        if (status == net::FtpStatusFinished) {
            switch (operation) {
            case net::FtpOpLogin:
                ShowStatus(1, 3);
                ListFolder();
                break;
            case net::FtpOpRetrieve: ShowStatus(1, 1); break;
            case net::FtpOpStore:
            case net::FtpOpDelete: {
                if (operation == net::FtpOpStore)
                    uploading_ = false;
                ShowStatus(1, 1);
                // Show the folder again: change to the selected folder, or
                // list the one the session is in.
                QTreeWidgetItem* node = tree_->currentItem();
                if (node && node->text(0).compare(currentFolder_, Qt::CaseInsensitive) != 0
                    && node->data(0, KeyRole).toString().compare(unitAddress_, Qt::CaseInsensitive) != 0)
                    ChangeFolder(node->text(0));
                else
                    ListFolder();
                break;
            }
            case net::FtpOpList: ShowListing(); break;
            default: break;
            }
        } else if (status == net::FtpStatusProgress) {
            if (operation == net::FtpOpRawCommand || operation == net::FtpOpParentFolder) {
                // The unit accepted a change of folder: list the new folder.
                ListFolder();
            } else if ((operation == net::FtpOpRetrieve || operation == net::FtpOpStore) && total != 0) {
                const double percent = vb::Round(double(done) / double(total) * 100.0, 2);
                status_->setText((operation == net::FtpOpRetrieve ? QStringLiteral("FTP Download = ")
                                                                  : QStringLiteral("FTP Upload = "))
                                 + vb::Str(percent) + QStringLiteral("% done..."));
            }
        }
    } catch (...) {
        qCDebug(lcStudioLink) << "frmFTPTransfer::Ftp1_Progress failed";
    }
}

void frmFTPTransfer::Ftp1_Error(qint32 number, const QString& description)
{
    Q_UNUSED(description);
    // Whatever failed, the session's upload has ended with it.
    uploading_ = false;
    try {
        switch (number) {
        case net::FtpErrConnectionAborted: {
            ShowStatus(1, 4);
            const int answer = forms::MsgBox(QStringLiteral("Connection was aborted. Try to connect again?"),
                                             forms::vbYesNo | forms::vbCritical);
            DisconnectUnit();
            if (answer == forms::vbYes)
                reconnectRequested_ = true;
            break;
        }
        case net::FtpErrTimedOut: {
            ShowStatus(1, 5);
            const int answer = forms::MsgBox(QStringLiteral("Host failed to respond. Try to connect again?"),
                                             forms::vbRetryCancel | forms::vbCritical);
            if (answer == forms::vbRetry) {
                ftp_.Abort();
                reconnectRequested_ = true;
            } else {
                ListFolder();
            }
            break;
        }
        case net::FtpErrCancelled:
            list_->clear();
            clearTree();
            break;
        case 12011: break;
        default: ShowStatus(1, 6); break;
        }
    } catch (...) {
        qCDebug(lcStudioLink) << "frmFTPTransfer::Ftp1_Error failed";
    }
}

void frmFTPTransfer::Ftp1_State()
{
    if (ftp_.State() == net::FtpStateClosed)
        uploading_ = false;
    if (reconnectRequested_ && ftp_.State() == net::FtpStateClosed)
        ConnectUnit();
}

void frmFTPTransfer::TreeView1_NodeClick(QTreeWidgetItem* node)
{
    try {
        if (!node || ftp_.State() != net::FtpStateConnected)
            return;
        tree_->setEnabled(false);
        currentNode_ = node;
        if (node->text(0).compare(currentFolder_, Qt::CaseInsensitive) != 0) {
            if (node->text(0).compare(unitAddress_, Qt::CaseInsensitive) != 0)
                ChangeFolder(node->text(0));
            else
                ParentFolder();
        }
        tree_->setEnabled(true);
    } catch (...) {
        qCDebug(lcStudioLink) << "frmFTPTransfer::TreeView1_NodeClick failed";
        tree_->setEnabled(true);
    }
}

void frmFTPTransfer::Toolbar1_ButtonClick(const QString& key)
{
    if (key == QStringLiteral("Connect")) {
        ConnectUnit();
    } else if (key == QStringLiteral("Disconnect")) {
        DisconnectUnit();
    } else if (key == QStringLiteral("Delete")) {
        DeleteFile();
    } else if (key == QStringLiteral("View")) {
        viewMode_ = (viewMode_ + 1) % 4;
        applyViewMode();
    } else if (key == QStringLiteral("Send")) {
        SendFile();
    }
}

void frmFTPTransfer::closeEvent(QCloseEvent* event)
{
    if (ftp_.State() != net::FtpStateClosed)
        DisconnectUnit();
    event->accept();
}

} // namespace unitlink
