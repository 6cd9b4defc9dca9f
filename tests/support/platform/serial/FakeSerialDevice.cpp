/*
 * Plays a serial port in memory: write() collects the output, inject() fills the input that
 * readAll() empties, and the signals fire from within those calls. While output is held, write()
 * counts the bytes as pending instead of signalling, and setHoldOutput(false) reports them all
 * drained with one signal. Writing and injecting do nothing while the port is closed.
 */
#include "tests/support/platform/serial/FakeSerialDevice.h"

namespace serial {

bool FakeSerialDevice::open(const QString& path, QString* error)
{
    if (open_ || failingPaths.contains(path)) {
        if (error)
            *error = open_ ? QStringLiteral("Port already open") : QStringLiteral("Device or resource busy");
        return false;
    }
    open_ = true;
    openedPath = path;
    ++openCount;
    input_.clear();
    return true;
}

void FakeSerialDevice::close()
{
    open_ = false;
    input_.clear();
    held_ = 0;
}

bool FakeSerialDevice::configure(const SerialSettings& s, Handshaking h, QString*)
{
    settings = s;
    handshaking = h;
    return true;
}

void FakeSerialDevice::write(const QByteArray& bytes)
{
    if (!open_)
        return;
    // A peer that injects its reply from here raises readyRead() before these bytes appear in
    // written.
    if (onWrite)
        onWrite(bytes);
    written.append(bytes);
    writes.append(bytes);
    if (holdOutput_)
        held_ += bytes.size();
    else
        emit outputDrained();
}

QByteArray FakeSerialDevice::readAll()
{
    QByteArray out;
    out.swap(input_);
    return out;
}

void FakeSerialDevice::inject(const QByteArray& bytes)
{
    if (!open_)
        return;
    input_.append(bytes);
    emit readyRead();
}

void FakeSerialDevice::setHoldOutput(bool hold)
{
    holdOutput_ = hold;
    if (!hold && held_ > 0) {
        // Cleared before the signal, so a slot that calls back in does not report the same bytes
        // drained twice.
        held_ = 0;
        emit outputDrained();
    }
}

QByteArray FakeSerialDevice::takeWritten()
{
    QByteArray out;
    out.swap(written);
    writes.clear();
    return out;
}

} // namespace serial
