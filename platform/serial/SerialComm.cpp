#include "platform/serial/SerialComm.h"

#include "platform/serial/TermiosSerialDevice.h"
#include "platform/vb/VbError.h"

#include <algorithm>

namespace serial {
namespace {

const QString kSource = QStringLiteral("MSComm");

[[noreturn]] void fail(int number, const QString& text)
{
    throw vb::VbError(number, kSource, text);
}

} // namespace

SerialComm::SerialComm(std::unique_ptr<SerialDevice> device, QObject* parent)
    : QObject(parent), device_(device ? std::move(device) : std::make_unique<TermiosSerialDevice>())
{
    parsed_ = *SerialSettings::parse(settings_);
    lineClock_.start();
    connect(device_.get(), &SerialDevice::readyRead, this, &SerialComm::onDeviceReadyRead);
    connect(device_.get(), &SerialDevice::outputDrained, this, [this] {
        emit OutputDrained();
        if (sThreshold_ > 0)
            raiseEvent(comEvSend);
    });
    connect(device_.get(), &SerialDevice::ctsTimeout, this, [this] { raiseEvent(comEventCTSTO); });
    connect(device_.get(), &SerialDevice::lineFailed, this, [this] { raiseEvent(comEventLineFailed); });
}

SerialComm::~SerialComm()
{
    device_->close();
}

QString SerialComm::defaultDevicePath(int port)
{
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

void SerialComm::setPortResolver(PortResolver resolver)
{
    resolver_ = std::move(resolver);
}

QString SerialComm::devicePath(int port) const
{
    if (resolver_) {
        QString path = resolver_(port);
        if (!path.isEmpty())
            return path;
    }
    return defaultDevicePath(port);
}

void SerialComm::SetCommPort(int port)
{
    if (device_->isOpen())
        fail(commErrPortOpen, QStringLiteral("Port already open"));
    if (port < 1 || port > 16)
        fail(commErrInvalidPort, QStringLiteral("Invalid Port Number"));
    commPort_ = port;
}

void SerialComm::SetSettings(const QString& text)
{
    const auto parsed = SerialSettings::parse(text);
    if (!parsed)
        fail(commErrInvalidProperty, QStringLiteral("Invalid property value"));
    if (device_->isOpen()) {
        QString error;
        if (!device_->configure(*parsed, handshaking_, &error))
            fail(commErrSetState, QStringLiteral("Could not set comm state: %1").arg(error));
    }
    settings_ = text;
    parsed_ = *parsed;
}

bool SerialComm::PortOpen() const
{
    return device_->isOpen();
}

void SerialComm::SetPortOpen(bool open)
{
    if (!open) {
        const bool wasOpen = device_->isOpen();
        device_->close();
        inBuffer_.clear();
        lineFreeAtNs_ = 0;
        if (wasOpen)
            emit PortOpenChanged(false);
        return;
    }
    if (device_->isOpen())
        fail(commErrPortOpen, QStringLiteral("Port already open"));
    const QString path = devicePath(commPort_);
    QString error;
    if (!device_->configure(parsed_, handshaking_, &error) || !device_->open(path, &error))
        fail(commErrInvalidPort, QStringLiteral("Invalid Port Number (COM%1, %2: %3)").arg(commPort_).arg(path, error));
    inBuffer_.clear();
    emit PortOpenChanged(true);
}

void SerialComm::SetHandshaking(Handshaking h)
{
    if (device_->isOpen()) {
        QString error;
        if (!device_->configure(parsed_, h, &error))
            fail(commErrSetState, QStringLiteral("Could not set comm state: %1").arg(error));
    }
    handshaking_ = h;
}

QByteArray SerialComm::Input()
{
    if (!device_->isOpen())
        fail(commErrPortNotOpen, QStringLiteral("Operation valid only when the port is open"));
    const qsizetype n = inputLen_ == 0 ? inBuffer_.size() : std::min<qsizetype>(inputLen_, inBuffer_.size());
    QByteArray out = inBuffer_.left(n);
    inBuffer_.remove(0, n);
    return out;
}

void SerialComm::Output(const QByteArray& bytes)
{
    if (!device_->isOpen())
        fail(commErrPortNotOpen, QStringLiteral("Operation valid only when the port is open"));
    device_->write(bytes);
    // Bytes queue behind those already on the line and leave at the settings
    // in force now (a later change waits for them).
    const qint64 now = lineClock_.nsecsElapsed();
    const double seconds = double(bytes.size()) * parsed_.characterSeconds();
    lineFreeAtNs_ = std::max(lineFreeAtNs_, now) + qint64(seconds * 1e9);
}

int SerialComm::OutBufferCount() const
{
    return int(device_->pendingOutput());
}

void SerialComm::OutputArrived()
{
    lineFreeAtNs_ = std::min(lineFreeAtNs_, lineClock_.nsecsElapsed());
}

int SerialComm::OutputWireMs() const
{
    const qint64 left = lineFreeAtNs_ - lineClock_.nsecsElapsed();
    return left <= 0 ? 0 : int((left + 999'999) / 1'000'000);
}

void SerialComm::TakeWaiting()
{
    if (device_->isOpen())
        device_->takeWaiting();
}

void SerialComm::onDeviceReadyRead()
{
    const QByteArray bytes = device_->readAll();
    const qsizetype room = InBufferSize - inBuffer_.size();
    inBuffer_.append(bytes.left(std::max<qsizetype>(0, room)));
    if (bytes.size() > room)
        raiseEvent(comEventRxOver);
    if (rThreshold_ > 0 && inBuffer_.size() >= rThreshold_)
        raiseEvent(comEvReceive);
}

void SerialComm::raiseEvent(int code)
{
    commEvent_ = code;
    emit OnComm();
}

} // namespace serial
