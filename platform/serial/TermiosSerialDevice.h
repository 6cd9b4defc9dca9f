#pragma once
// A serial device on a Linux tty (a serial port or a pseudo-terminal), raw mode,
// non-blocking, driven by socket notifiers on the UI thread.
//
// configure never waits for the line: with output queued, the new settings
// wait (with whatever is written after them) until that output has left the
// port, and are then applied before the next byte goes out.
#include "platform/serial/SerialDevice.h"

#include <QTimer>

#include <deque>
#include <memory>

#include <termios.h>

class QSocketNotifier;

namespace serial {

class TermiosSerialDevice : public SerialDevice {
    Q_OBJECT
public:
    explicit TermiosSerialDevice(QObject* parent = nullptr);
    ~TermiosSerialDevice() override;

    bool open(const QString& path, QString* error) override;
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }
    bool configure(const SerialSettings& settings, Handshaking handshaking, QString* error) override;
    void write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    qint64 pendingOutput() const override;
    void takeWaiting() override;

    // How long output may stay blocked by clear-to-send before ctsTimeout (ms).
    void setCtsTimeoutMs(int ms) { ctsTimeoutMs_ = ms; }

private:
    void onReadable();
    void onWritable();
    // A line change waiting for the output written before it.
    struct Change {
        termios attributes;
        SerialSettings settings;
        Handshaking handshaking;
        QByteArray bytes; // written after the change
    };

    void flushOut();
    void writeOut();
    void applyDueChanges();
    bool lineDrained() const;
    void pollDrain();
    qint64 kernelOutput() const;
    void scheduleDrainPoll();
    void failLine();

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    QByteArray outBuffer_; // to go out at the settings in force
    std::deque<Change> changes_;
    QByteArray inBuffer_;
    QTimer drainPoll_;
    SerialSettings settings_;
    Handshaking handshaking_ = Handshaking::None;
    int ctsTimeoutMs_ = 5000;
    qint64 lastPending_ = 0;
    qint64 stalledSinceMs_ = -1;
    bool ctsReported_ = false;
    bool lineFailed_ = false;
    quint64 openCount_ = 0;
};

} // namespace serial
