#pragma once
// A serial device as the serial control drives it: one open character device,
// its line settings, raw bytes in and out. TermiosSerialDevice is the real one,
// FakeSerialDevice the test double.
#include "platform/serial/SerialSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace serial {

class SerialDevice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialDevice() override = default;

    // Opens the device path; false with a reason when it cannot be opened.
    virtual bool open(const QString& path, QString* error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Applies line settings and handshaking. Returns at once: output already
    // queued goes out at the old settings first, what is written after the
    // call goes out at the new ones.
    virtual bool configure(const SerialSettings& settings, Handshaking handshaking, QString* error) = 0;

    // Queues bytes for sending; they leave in order.
    virtual void write(const QByteArray& bytes) = 0;
    // Takes every byte received so far.
    virtual QByteArray readAll() = 0;
    // Bytes handed to write() that have not left the port yet.
    virtual qint64 pendingOutput() const = 0;
    // Reads now what the line already holds (readyRead as its event would); nothing to
    // do for a device whose bytes reach it otherwise.
    virtual void takeWaiting() {}

signals:
    // New bytes can be taken with readAll().
    void readyRead();
    // Every byte written so far has left the port.
    void outputDrained();
    // Output is held back by clear-to-send for longer than the device allows.
    void ctsTimeout();
    // A write failed or the far end hung up: nothing more gets through until
    // the device is opened again. Emitted once per open, from the event loop.
    void lineFailed();
};

} // namespace serial
