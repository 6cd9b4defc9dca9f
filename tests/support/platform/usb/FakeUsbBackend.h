#pragma once
// A stand-in for the unit's USB driver in tests.

#include "platform/usb/UsbLibrary.h"

#include <QList>
#include <QMap>

#include <deque>
#include <functional>

namespace usb {

// A scripted backend: devices by path, reads queued by the test, writes recorded.
class FakeUsbBackend : public UsbLibrary {
public:
    qint32 DeviceExists(const QString& devicePath, QString& description) override;
    qint32 OpenUSB(const QString& devicePath) override;
    qint32 CloseUSB(qint32 handle) override;
    qint32 SendToUSB(qint32 handle, const QByteArray& data) override;
    qint32 AsyncReadUSB(qint32 handle, QByteArray& buffer) override;

    // Device paths present, with their descriptions.
    QMap<QString, QString> devices;
    // What each read returns, in order: bytes, or a negative result as readResults.
    std::deque<QByteArray> reads;
    std::deque<qint32> readResults; // used when reads is empty; ReadNothing when both are
    // Runs after each write, for a unit that answers.
    std::function<void(const QByteArray&)> onSend;
    QList<QByteArray> sent;
    QList<qint32> closed;
    int probes = 0;
    bool openFails = false;
    int sendShortBy = 0;
    qint32 openHandle = 0; // the handle open now, 0 none

private:
    qint32 nextHandle_ = 7;
};

} // namespace usb
