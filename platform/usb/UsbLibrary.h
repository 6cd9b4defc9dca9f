#pragma once
// The USB link library of the logo inserter: device presence, open, close,
// send and a read that never blocks. Handles are 32-bit numbers, 0 for none.
//
// CharDeviceUsb works on character devices: the device path "\\.\KtUSB1-003"
// names the file devicePrefix + "003" (the prefix comes from a setting of the
// program). Tests put a scripted backend in its place.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace usb {

// Results of AsyncReadUSB besides a byte count.
constexpr qint32 ReadNothing = -10;
constexpr qint32 ReadFailed = -1;
constexpr qint32 ReadBadHandle = -2;

// The number of a device path ("\\.\KtUSB1-017" gives "017"); empty when the path is not one.
QString DeviceNumber(const QString& devicePath);

class UsbLibrary {
public:
    virtual ~UsbLibrary() = default;
    // 0: no such device; otherwise the length of the description placed in description.
    virtual qint32 DeviceExists(const QString& devicePath, QString& description) = 0;
    // A device DeviceExists found: its path and what it said (its description's length).
    struct Found {
        QString path;
        QString description;
        qint32 length = 0;
    };
    // The devices among `paths`, in their order, that DeviceExists finds, each asked once
    // (with a description of 120 blanks to fill); every path is asked unless the library can
    // tell at one look which could be there (it then asks only those).
    virtual QList<Found> PresentDevices(const QStringList& paths);
    // A handle, 0 when the device cannot be opened.
    virtual qint32 OpenUSB(const QString& devicePath) = 0;
    // 0 when the handle was open and is now closed.
    virtual qint32 CloseUSB(qint32 handle) = 0;
    // Bytes written.
    virtual qint32 SendToUSB(qint32 handle, const QByteArray& data) = 0;
    // Reads at most buffer.size() bytes into the start of buffer: the count,
    // ReadNothing when nothing waits, ReadFailed or ReadBadHandle.
    virtual qint32 AsyncReadUSB(qint32 handle, QByteArray& buffer) = 0;
};

class CharDeviceUsb : public UsbLibrary {
public:
    static inline const QString DefaultPrefix = QStringLiteral("/dev/ktusb1-");

    explicit CharDeviceUsb(QString devicePrefix = DefaultPrefix) : prefix_(std::move(devicePrefix)) {}
    ~CharDeviceUsb() override;
    CharDeviceUsb(const CharDeviceUsb&) = delete;
    CharDeviceUsb& operator=(const CharDeviceUsb&) = delete;

    // The file a device path names; empty for a path that is not a device path.
    QString filePath(const QString& devicePath) const;

    qint32 DeviceExists(const QString& devicePath, QString& description) override;
    // One listing of the prefix's folder: only the devices it names are looked at; a folder
    // that cannot be listed is asked path by path.
    QList<Found> PresentDevices(const QStringList& paths) override;
    qint32 OpenUSB(const QString& devicePath) override;
    qint32 CloseUSB(qint32 handle) override;
    qint32 SendToUSB(qint32 handle, const QByteArray& data) override;
    qint32 AsyncReadUSB(qint32 handle, QByteArray& buffer) override;

private:
    QString prefix_;
    QByteArray prefixBytes_; // prefix_ encoded for the file system, once asked for
    QMap<qint32, int> fds_;
    qint32 nextHandle_ = 1;
};

// Device arrival and removal by polling the device paths.
class UsbDeviceWatcher : public QObject {
    Q_OBJECT
public:
    // paths: the device paths to watch. Starts polling at once.
    UsbDeviceWatcher(UsbLibrary& usb, QStringList paths, int intervalMs = 2000, QObject* parent = nullptr);
    // One look; emits for any change since the last one.
    void poll();
    QSet<QString> present() const { return present_; }

signals:
    void DeviceArrival(const QString& devicePath);
    void DeviceRemoval(const QString& devicePath);

private:
    UsbLibrary& usb_;
    QStringList paths_;
    QSet<QString> present_;
    QTimer timer_;
};

} // namespace usb
