#pragma once
// What a unit connection reports to its owner (the device manager): every
// outcome of its work goes through these calls, synchronously.
#include <QByteArray>
#include <QString>
#include <QVariant>

namespace manager {

class ConnectionParent {
public:
    virtual ~ConnectionParent() = default;

    // One report: the FTP operation, the action's identifier and notify
    // marker, up to two values (an invalid QVariant when absent), whether it
    // concerns a thumbnail, and for site commands the action code.
    virtual void ConnectionRaiseEvents(const QString& ipAddress, qint32 operation, qint32 actionId, qint32 notify,
                                       const QVariant& first, const QVariant& second, bool thumbnailMarker,
                                       qint32 actionCode) = 0;
    // A refusal or failure: the reply code, or 10057 for a unit that is down.
    virtual void ConnectionRaiseError(const QString& ipAddress, qint32 code) = 0;
    virtual void ConnectionRaiseDebug(const QString& text) = 0;
    // Kind 1 question (model mismatch), 2 done, 3 error.
    virtual void ConnectionRaiseFirmwareUpgrade(const QString& ipAddress, qint32 kind, qint32 actionCode,
                                                qint32 unitProduct, qint32 firmwareProduct, const QString& message) = 0;
    // One line of the daily log: first, "-", second.
    virtual void DoLog(const QString& first, const QString& second) = 0;
    // Hands a thumbnail on; the owner empties data.
    virtual void ProcessThumbnail(const QString& ipAddress, const QString& fileKey, const QString& fileName,
                                  qint32 thumbnailType, QByteArray& data) = 0;
    // An upload or download with notify 2 ended without its files confirmed (failed, cut,
    // dropped with its session): what waits for it must not run. reason: the connection's
    // last error, or why the action was dropped.
    virtual void ConnectionActionDropped(const QString& ipAddress, qint32 actionId, qint32 notify,
                                         const QString& reason)
    {
        (void)ipAddress;
        (void)actionId;
        (void)notify;
        (void)reason;
    }
    // Uploaded logo, audio and keyer files lose their extension.
    virtual bool StripExtensionFlag() const = 0;
};

} // namespace manager
