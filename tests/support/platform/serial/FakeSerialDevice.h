#pragma once
// Test double of a serial device: records what is written, delivers bytes a
// test injects, and can refuse to open or hold output back.
#include "platform/serial/SerialDevice.h"

#include <QSet>

#include <functional>

namespace serial {

class FakeSerialDevice : public SerialDevice {
    Q_OBJECT
public:
    using SerialDevice::SerialDevice;

    bool open(const QString& path, QString* error) override;
    void close() override;
    bool isOpen() const override { return open_; }
    bool configure(const SerialSettings& settings, Handshaking handshaking, QString* error) override;
    void write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    qint64 pendingOutput() const override { return holdOutput_ ? held_ : 0; }

    // Paths that fail to open, as a busy or missing port does.
    QSet<QString> failingPaths;

    // Bytes received from the port, as if the other end sent them.
    void inject(const QByteArray& bytes);
    // While held, written bytes count as not yet sent; releasing drains them.
    void setHoldOutput(bool hold);

    // Called with each write's bytes as it reaches the device, before they are recorded.
    std::function<void(const QByteArray&)> onWrite;

    QString openedPath;
    QByteArray written;       // everything written since the last takeWritten()
    QList<QByteArray> writes; // each write() call on its own
    SerialSettings settings;
    Handshaking handshaking = Handshaking::None;
    int openCount = 0;
    QByteArray takeWritten();

private:
    bool open_ = false;
    bool holdOutput_ = false;
    qint64 held_ = 0;
    QByteArray input_;
};

} // namespace serial
