#pragma once
// The serial communication control: a port number, a settings text, open and
// close, input and output as byte arrays, buffer counts and comm events. Port
// number n is found on the system through a resolver (by default /dev/ttyS<n-1>);
// the program points it at a setting so that COMn can be any device path.
#include "platform/serial/SerialDevice.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace serial {

// Comm event codes the control reports in CommEvent.
enum CommEventCode : int {
    comEvReceive = 2,
    comEvSend = 3,
    comEventCTSTO = 1002,
    comEventFrame = 1004,
    comEventOverrun = 1006,
    comEventRxOver = 1008,
    comEventLineFailed = 1100, // the device failed a write or the far end hung up
};

// Error numbers the control raises (as vb::VbError).
enum CommError : int {
    commErrInvalidProperty = 380,
    commErrInvalidPort = 8002,
    commErrPortOpen = 8005,
    commErrPortNotOpen = 8012,
    commErrSetState = 8015,
};

class SerialComm : public QObject {
    Q_OBJECT
public:
    using PortResolver = std::function<QString(int port)>;

    // Without a device the control uses the system's serial ports.
    explicit SerialComm(std::unique_ptr<SerialDevice> device = {}, QObject* parent = nullptr);
    ~SerialComm() override;

    static QString defaultDevicePath(int port);
    void setPortResolver(PortResolver resolver);
    QString devicePath(int port) const;

    int CommPort() const { return commPort_; }
    // 1 to 16; error 8005 while the port is open, 8002 outside the range.
    void SetCommPort(int port);

    const QString& Settings() const { return settings_; }
    // Error 380 for a text that is not baud,parity,data,stop; the text is kept as given.
    void SetSettings(const QString& text);

    bool PortOpen() const;
    // Opening: error 8005 when open, 8002 when the device cannot be opened.
    void SetPortOpen(bool open);

    int InputLen() const { return inputLen_; }
    void SetInputLen(int n) { inputLen_ = n < 0 ? 0 : n; }
    int RThreshold() const { return rThreshold_; }
    void SetRThreshold(int n) { rThreshold_ = n < 0 ? 0 : n; }
    int SThreshold() const { return sThreshold_; }
    void SetSThreshold(int n) { sThreshold_ = n < 0 ? 0 : n; }
    Handshaking GetHandshaking() const { return handshaking_; }
    void SetHandshaking(Handshaking h);

    // Up to InputLen received bytes (all with InputLen 0); error 8012 when closed.
    QByteArray Input();
    // Sends the bytes; error 8012 when closed.
    void Output(const QByteArray& bytes);

    // Takes now what the line already holds, with the comm events it raises (a reply limit
    // calls it before it gives up; see net::ReplyTimer); nothing while the port is closed.
    void TakeWaiting();

    int InBufferCount() const { return int(inBuffer_.size()); }
    int OutBufferCount() const;
    // Milliseconds (rounded up) until every byte handed to Output so far has
    // crossed the line, reckoned from the byte counts and the settings each
    // byte goes out at. Unlike OutBufferCount it does not trust the device:
    // a pseudo-terminal or an adapter that buffers on chip reports its output
    // gone long before the line has carried it.
    int OutputWireMs() const;
    // The far end has confirmed the last bytes written: none is on the line any more.
    void OutputArrived();
    int CommEvent() const { return commEvent_; }

    SerialDevice& device() { return *device_; }

    // Received bytes kept before overflow is reported and the rest dropped.
    static constexpr int InBufferSize = 65536;

signals:
    // A comm event; CommEvent() tells which.
    void OnComm();
    // All output has left the port.
    void OutputDrained();
    // The port was opened or closed.
    void PortOpenChanged(bool open);

private:
    void onDeviceReadyRead();
    void raiseEvent(int code);

    std::unique_ptr<SerialDevice> device_;
    PortResolver resolver_;
    int commPort_ = 1;
    QString settings_ = QStringLiteral("9600,N,8,1");
    SerialSettings parsed_;
    Handshaking handshaking_ = Handshaking::None;
    int inputLen_ = 0;
    int rThreshold_ = 0;
    int sThreshold_ = 0;
    int commEvent_ = 0;
    QByteArray inBuffer_;
    QElapsedTimer lineClock_;
    qint64 lineFreeAtNs_ = 0; // on lineClock_: when the last byte handed over has crossed
};

} // namespace serial
