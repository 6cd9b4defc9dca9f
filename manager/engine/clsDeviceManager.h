#pragma once
// The hub of the unit communication engine: the work queues, one FTP
// connection per unit, the daily log and the events through which every
// report of every connection reaches the user interface.
//
// Events are signals, delivered synchronously (direct connections) to the one
// listener; a handler has finished before the reporting code goes on.
#include "manager/engine/Actions.h"
#include "manager/engine/ConnectionParent.h"
#include "manager/engine/clsFTPConnection.h"
#include "manager/model/clsLog.h"
#include "platform/vb/ObjectRef.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace manager {

// Raises the soft limit of open descriptors to the hard one: every unit
// holds a control socket, a data socket and its log open.
void raiseOpenFileLimit();

// How the device manager makes, starts and reads its connections; tests put
// recording connections in place of live sessions.
struct ConnectionHooks {
    // A new connection writing its unit log into the folder.
    std::function<clsFTPConnectionPtr(const QString& logFilesFolder)> create;
    // Starts the connection's queue when it is idle.
    std::function<void(clsFTPConnection&)> start;
    // The session state, a ConnectionState.
    std::function<qint32(clsFTPConnection&)> state;
};

class clsDeviceManager : public QObject, public ConnectionParent {
    Q_OBJECT
public:
    // The daily log goes to <appDataFolder>/DailyLogs, the unit logs to
    // <appDataFolder>/Logs; both folders are made by the main window.
    explicit clsDeviceManager(const QString& appDataFolder, QObject* parent = nullptr);
    clsDeviceManager(const QString& appDataFolder, ConnectionHooks hooks, QObject* parent = nullptr);
    ~clsDeviceManager() override;

    // ---- properties ----
    bool StripExtensionFlag() const override { return stripExtension_; }
    void setStripExtensionFlag(bool on) { stripExtension_ = on; }
    clsActions& Actions();
    clsActions& PendingActions();
    clsFTPConnections& FTPConnections();
    const vb::ObjectRef& CurrentNode() const { return currentNode_; }
    void setCurrentNode(const vb::ObjectRef& node) { currentNode_ = node; }
    const QString& DailyLogFileName() const { return dailyLogFileName_; }
    const clsLog& DailyLog() const { return dailyLog_; }

    // Trace lines (FTPDebug) only in debug mode; handed on to new connections.
    bool DebugMode() const { return debugMode_; }
    void setDebugMode(bool on) { debugMode_ = on; }
    // The longest fade-out wait of new connections, in seconds.
    int FadeOutWaitLimit() const { return fadeOutWaitLimit_; }
    void setFadeOutWaitLimit(int seconds) { fadeOutWaitLimit_ = seconds; }
    // The FTP port of new connections.
    quint16 FtpPort() const { return ftpPort_; }
    void setFtpPort(quint16 port) { ftpPort_ = port; }
    QString LogFilesFolder() const { return appDataFolder_ + QStringLiteral("/Logs"); }
    QString DailyLogsFolder() const { return appDataFolder_ + QStringLiteral("/DailyLogs"); }

    // ---- dispatch ----
    // 1 to 999999, then 1 again.
    qint32 GetActionID();
    // Works off the work queue unless a dispatch is under way.
    void SetNextAction();
    bool Busy() const { return busy_; }

    // ---- relays of the connections ----
    void ConnectionRaiseEvents(const QString& ipAddress, qint32 operation, qint32 actionId, qint32 notify,
                               const QVariant& first, const QVariant& second, bool thumbnailMarker,
                               qint32 actionCode) override;
    void ConnectionRaiseError(const QString& ipAddress, qint32 code) override;
    void ConnectionRaiseDebug(const QString& text) override;
    void ConnectionRaiseFirmwareUpgrade(const QString& ipAddress, qint32 kind, qint32 actionCode, qint32 unitProduct,
                                        qint32 firmwareProduct, const QString& message) override;
    void ConnectionActionDropped(const QString& ipAddress, qint32 actionId, qint32 notify,
                                 const QString& reason) override;
    void DoLog(const QString& first, const QString& second) override;
    void ProcessThumbnail(const QString& ipAddress, const QString& fileKey, const QString& fileName,
                          qint32 thumbnailType, QByteArray& data) override;

    void ClearLog();
    // The work the event being emitted is about (an action that succeeded, or the work a
    // failure stopped); unknown outside the device manager's events and for an event that
    // no action of a connection raised.
    const ActionWork& ReportedWork() const { return reported_; }
    // Connections whose session is not closed.
    qint32 ActiveConnections();
    // Releases every connection now, those being taken out too, and drops the
    // queues: nothing of the engine is left for the event loop to finish, so
    // the application object can go after it.
    void Shutdown();
    // Takes the unit's connection out with everything queued on it and
    // raises LogoutComplete. Throws vb::VbError 5 when it has none: callers
    // test FTPConnections().ItemExists first.
    void FlushPendingActions(const QString& ipAddress);

signals:
    void LoginComplete(const QString& ip);
    // The session ended by a logout asked of it (or the connection was taken out).
    void LogoutComplete(const QString& ip);
    // The session ended without being asked (the unit closed it, a cut, a reboot): the
    // next action on the unit logs in again, in the folder the session was in.
    void SessionEnded(const QString& ip);
    void UploadComplete(const QString& ip);
    void DeleteComplete(const QString& ip);
    void UploadProgress(const QString& ip, qint32 done, qint32 total);
    void DownLoadComplete(const QString& ip);
    void DownloadProgress(const QString& ip, qint32 done, qint32 total);
    void ThumbnailComplete(const QString& ip);
    void ThumbnailProgress(const QString& ip, qint32 done, qint32 total);
    void ListComplete(const QString& ip);
    void FTPError(const QString& ip, qint32 kind, const QString& message);
    void FTPDebug(const QString& text);
    void ThumbnailDownloaded(const QString& ip, const QString& fileKey, const QString& fileName, qint32 thumbnailType,
                             const QByteArray& data);
    void SchedualeEnableComplete(const QString& ip);
    void SchedualeDisableComplete(const QString& ip);
    void FadeInComplete(const QString& ip);
    void FadeOutComplete(const QString& ip);
    void CueComplete(const QString& ip);
    void StateComplete(const QString& ip, qint32 state, qint16 frames);
    void ProdInfoComplete(const QString& ip, qint32 productName, qint32 productType);
    void IsCrawlRunningComplete(const QString& ip, bool running, const QString& crawl);
    void SendReBootComplete(const QString& ip);
    void FirmwareUpgradeQuestion(const QString& ip, qint32 kind, qint32 unitProduct, qint32 firmwareProduct);
    void FirmwareUpgradeDone(const QString& ip, qint32 kind);
    void FirmwareUpgradeError(const QString& ip, qint32 kind, qint32 unitProduct, qint32 firmwareProduct,
                              const QString& message);

private:
    void DoAction();
    void RemoveAction();
    void AddNewConnection(const orvanetalun::clsEntryInfoPtr& unit);
    // After the login of a new connection for the unit whose last session ended on its own:
    // back to the folder that session was in, unless the work is a change of folder itself.
    void restorePlace(const QString& ip, qint32 code);
    void ReleaseWaitingActions(qint32 identifier);
    // The action the waiting ones follow ended without its files: they are dropped, and
    // each target unit is told what was not copied or moved, and why.
    void DropWaitingActions(qint32 identifier, const QString& sourceIp, const QString& reason);
    // One step of code for the unit's connection (found under key), appended
    // and started; a failure is trapped and traced with the builder's prefix.
    void queueStep(qint32 code, const orvanetalun::clsEntryInfoPtr& unit, const QString& key, qint32 id);
    void trap(const QString& prefix, const std::exception_ptr& e);
    void debug(const QString& text);
    // Out of the collection; released once the current callback has returned.
    void takeOut(const QString& ipAddress);
    qint32 stateOf(clsFTPConnection& c);
    // ReportedWork while an event goes out, as it was before after it.
    class Reporting;

    QString appDataFolder_;
    ConnectionHooks hooks_;
    bool stripExtension_ = false;
    bool debugMode_ = false;
    quint16 ftpPort_ = 21;
    int fadeOutWaitLimit_ = clsFTPConnection::DefaultFadeOutWaitLimitSeconds;
    // Connections taken out, released from the event loop once their callback has returned.
    std::vector<clsFTPConnectionPtr> leaving_;
    // Of units whose session ended on its own: where it was.
    struct Place {
        QString folder;
        QString defaultFolder;
        vb::ObjectRef node;
    };
    QHash<QString, Place> places_;
    clsActionsPtr actions_;
    clsActionsPtr pending_;
    std::unique_ptr<clsFTPConnections> connections_;
    vb::ObjectRef currentNode_;
    clsLog dailyLog_;
    QString dailyLogFileName_;
    clsActionPtr current_;
    ActionWork reported_;
    bool busy_ = false;
    bool dispatching_ = false;
    qint32 actionCounter_ = 0;
};

} // namespace manager
