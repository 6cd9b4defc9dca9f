#include "platform/serial/TermiosSerialDevice.h"

#include <QElapsedTimer>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace serial {
namespace {

speed_t speedConstant(int baud)
{
    switch (baud) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 500000: return B500000;
    case 576000: return B576000;
    case 921600: return B921600;
    case 1000000: return B1000000;
    case 1152000: return B1152000;
    case 1500000: return B1500000;
    case 2000000: return B2000000;
    case 2500000: return B2500000;
    case 3000000: return B3000000;
    case 3500000: return B3500000;
    case 4000000: return B4000000;
    default: return B0;
    }
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

qint64 monotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

TermiosSerialDevice::TermiosSerialDevice(QObject* parent) : SerialDevice(parent)
{
    drainPoll_.setSingleShot(true);
    connect(&drainPoll_, &QTimer::timeout, this, &TermiosSerialDevice::pollDrain);
}

TermiosSerialDevice::~TermiosSerialDevice()
{
    close();
}

bool TermiosSerialDevice::open(const QString& path, QString* error)
{
    if (fd_ >= 0) {
        if (error)
            *error = QStringLiteral("Port already open");
        return false;
    }
    const QByteArray native = path.toLocal8Bit();
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errnoText();
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !::isatty(fd)) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("Not a serial device");
        return false;
    }
    if (::ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        if (error)
            *error = errnoText();
        return false;
    }
    fd_ = fd;
    ++openCount_;
    lineFailed_ = false;
    outBuffer_.clear();
    changes_.clear();
    inBuffer_.clear();
    if (!configure(settings_, handshaking_, error)) {
        close();
        return false;
    }
    ::tcflush(fd_, TCIOFLUSH);
    readNotifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(readNotifier_.get(), &QSocketNotifier::activated, this, &TermiosSerialDevice::onReadable);
    writeNotifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &TermiosSerialDevice::onWritable);
    return true;
}

void TermiosSerialDevice::close()
{
    drainPoll_.stop();
    readNotifier_.reset();
    writeNotifier_.reset();
    if (fd_ >= 0) {
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        fd_ = -1;
    }
    outBuffer_.clear();
    changes_.clear();
    inBuffer_.clear();
    stalledSinceMs_ = -1;
    ctsReported_ = false;
}

bool TermiosSerialDevice::configure(const SerialSettings& settings, Handshaking handshaking, QString* error)
{
    const speed_t speed = speedConstant(settings.baud);
    if (speed == B0) {
        if (error)
            *error = QStringLiteral("Unsupported baud rate %1").arg(settings.baud);
        return false;
    }
    if (fd_ < 0) {
        settings_ = settings;
        handshaking_ = handshaking;
        return true;
    }
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) {
        if (error)
            *error = errnoText();
        return false;
    }
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CMSPAR);
    switch (settings.dataBits) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    default: t.c_cflag |= CS8; break;
    }
    switch (settings.parity) {
    case Parity::None: break;
    case Parity::Even: t.c_cflag |= PARENB; break;
    case Parity::Odd: t.c_cflag |= PARENB | PARODD; break;
    case Parity::Mark: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case Parity::Space: t.c_cflag |= PARENB | CMSPAR; break;
    }
    if (settings.stopBits == 2)
        t.c_cflag |= CSTOPB;
    if (handshaking == Handshaking::RtsCts)
        t.c_cflag |= CRTSCTS;
    // Non-blocking reads with VMIN 1 give EAGAIN when nothing waits, so 0 means the line hung up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);

    Change change{t, settings, handshaking, {}};
    if (changes_.empty() && outBuffer_.isEmpty() && lineDrained()) {
        if (::tcsetattr(fd_, TCSANOW, &change.attributes) != 0) {
            if (error)
                *error = errnoText();
            return false;
        }
        settings_ = settings;
        handshaking_ = handshaking;
        return true;
    }
    // Output is queued: it goes out at the settings it was written under, and
    // the change waits for it (nothing here waits for the line).
    if (!changes_.empty() && changes_.back().bytes.isEmpty())
        changes_.back() = std::move(change);
    else
        changes_.push_back(std::move(change));
    scheduleDrainPoll();
    return true;
}

bool TermiosSerialDevice::lineDrained() const
{
    if (kernelOutput() != 0)
        return false;
    // A UART may still be shifting out its last characters; a pty has no such register.
    int lsr = 0;
    if (::ioctl(fd_, TIOCSERGETLSR, &lsr) == 0)
        return (lsr & TIOCSER_TEMT) != 0;
    return true;
}

void TermiosSerialDevice::applyDueChanges()
{
    while (fd_ >= 0 && !lineFailed_ && !changes_.empty() && outBuffer_.isEmpty() && lineDrained()) {
        Change change = std::move(changes_.front());
        changes_.pop_front();
        if (::tcsetattr(fd_, TCSANOW, &change.attributes) != 0) {
            // The device refuses its settings: nothing more can go out right.
            changes_.clear();
            failLine();
            return;
        }
        settings_ = change.settings;
        handshaking_ = change.handshaking;
        outBuffer_ = std::move(change.bytes);
        writeOut();
    }
}

void TermiosSerialDevice::write(const QByteArray& bytes)
{
    if (fd_ < 0 || bytes.isEmpty())
        return;
    if (!changes_.empty()) {
        // Written after a line change that waits: it goes out at the new settings.
        changes_.back().bytes.append(bytes);
        return;
    }
    outBuffer_.append(bytes);
    flushOut();
    scheduleDrainPoll();
}

void TermiosSerialDevice::flushOut()
{
    writeOut();
    applyDueChanges();
}

void TermiosSerialDevice::writeOut()
{
    while (!outBuffer_.isEmpty()) {
        const ssize_t n = ::write(fd_, outBuffer_.constData(), size_t(outBuffer_.size()));
        if (n > 0) {
            outBuffer_.remove(0, qsizetype(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // EIO and the like: the device or the far end is gone.
            outBuffer_.clear();
            changes_.clear();
            failLine();
        }
        break; // EAGAIN: wait for the write notifier
    }
    if (writeNotifier_)
        writeNotifier_->setEnabled(!outBuffer_.isEmpty());
}

void TermiosSerialDevice::failLine()
{
    if (lineFailed_)
        return;
    lineFailed_ = true;
    if (readNotifier_)
        readNotifier_->setEnabled(false);
    if (writeNotifier_)
        writeNotifier_->setEnabled(false);
    // Reported from the event loop: the writer that met the failure finishes first.
    QTimer::singleShot(0, this, [this, open = openCount_] {
        if (fd_ >= 0 && openCount_ == open)
            emit lineFailed();
    });
}

void TermiosSerialDevice::onWritable()
{
    flushOut();
    scheduleDrainPoll();
}

qint64 TermiosSerialDevice::kernelOutput() const
{
    int queued = 0;
    if (fd_ < 0 || ::ioctl(fd_, TIOCOUTQ, &queued) != 0)
        return 0;
    return queued;
}

qint64 TermiosSerialDevice::pendingOutput() const
{
    if (fd_ < 0 || lineFailed_)
        return 0;
    qint64 waiting = 0;
    for (const Change& c : changes_)
        waiting += c.bytes.size();
    return outBuffer_.size() + waiting + kernelOutput();
}

void TermiosSerialDevice::scheduleDrainPoll()
{
    if (fd_ < 0 || drainPoll_.isActive())
        return;
    const qint64 pending = pendingOutput();
    if (pending == 0 && !changes_.empty() && !lineFailed_) {
        // Only the transmitter's last characters are left before a line change.
        drainPoll_.start(1);
        return;
    }
    if (pending == 0) {
        stalledSinceMs_ = -1;
        ctsReported_ = false;
        emit outputDrained();
        return;
    }
    if (pending != lastPending_) {
        lastPending_ = pending;
        stalledSinceMs_ = monotonicMs();
    } else if (stalledSinceMs_ < 0) {
        stalledSinceMs_ = monotonicMs();
    }
    // Look again after about the time the queued characters need on the wire.
    const double ms = double(pending) * settings_.characterSeconds() * 1000.0;
    drainPoll_.start(int(std::clamp(std::ceil(ms), 1.0, 20.0)));
}

void TermiosSerialDevice::pollDrain()
{
    if (fd_ < 0)
        return;
    flushOut();
    const qint64 pending = pendingOutput();
    if (pending != 0 && pending == lastPending_ && handshaking_ == Handshaking::RtsCts && !ctsReported_
        && stalledSinceMs_ >= 0 && monotonicMs() - stalledSinceMs_ >= ctsTimeoutMs_) {
        ctsReported_ = true;
        emit ctsTimeout();
        if (fd_ < 0)
            return;
    }
    scheduleDrainPoll();
}

void TermiosSerialDevice::onReadable()
{
    if (fd_ < 0)
        return;
    bool got = false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            inBuffer_.append(buffer, qsizetype(n));
            got = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            // The other end hung up: stop listening rather than spin on the error.
            failLine();
        }
        break;
    }
    if (got)
        emit readyRead();
}

void TermiosSerialDevice::takeWaiting()
{
    // The read is non-blocking: a line with nothing in it gives nothing.
    if (fd_ >= 0 && readNotifier_ && readNotifier_->isEnabled())
        onReadable();
}

QByteArray TermiosSerialDevice::readAll()
{
    QByteArray out;
    out.swap(inBuffer_);
    return out;
}

} // namespace serial
