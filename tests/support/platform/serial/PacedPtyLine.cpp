#include "tests/support/platform/serial/PacedPtyLine.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace serialtest {

namespace {

int baudOf(speed_t s)
{
    switch (s) {
    case B50: return 50;
    case B75: return 75;
    case B110: return 110;
    case B134: return 134;
    case B150: return 150;
    case B200: return 200;
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B1800: return 1800;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    case B460800: return 460800;
    case B921600: return 921600;
    default: return 9600;
    }
}

void makeRaw(int fd)
{
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Best effort: a far end that has gone away takes nothing more.
void writeAll(int fd, const char* data, size_t size)
{
    size_t done = 0;
    for (int tries = 0; done < size && tries < 100; ++tries) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 10);
        } else {
            return;
        }
    }
}

} // namespace

PacedPtyLine::PacedPtyLine()
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { pump(); });
}

PacedPtyLine::~PacedPtyLine()
{
    close();
}

bool PacedPtyLine::open(const QString& farEndPath, QString* error)
{
    close();
    char name[256] = {};
    if (::openpty(&pcMaster_, &pcSlave_, name, nullptr, nullptr) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    pcPath_ = QString::fromLocal8Bit(name);
    makeRaw(pcSlave_);
    ::fcntl(pcMaster_, F_SETFL, ::fcntl(pcMaster_, F_GETFL) | O_NONBLOCK);
    far_ = ::open(farEndPath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (far_ < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        close();
        return false;
    }
    makeRaw(far_);
    clock_.start();
    toFar_.from = pcMaster_;
    toFar_.to = far_;
    toPc_.from = far_;
    toPc_.to = pcMaster_;
    for (Direction* d : {&toFar_, &toPc_}) {
        d->notifier = std::make_unique<QSocketNotifier>(d->from, QSocketNotifier::Read);
        QObject::connect(d->notifier.get(), &QSocketNotifier::activated, [this, d] { take(*d); });
    }
    return true;
}

void PacedPtyLine::close()
{
    timer_.stop();
    for (Direction* d : {&toFar_, &toPc_}) {
        d->notifier.reset();
        d->bytes.clear();
        d->from = d->to = -1;
    }
    for (int* fd : {&far_, &pcSlave_, &pcMaster_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

int PacedPtyLine::bitsPerCharacter() const
{
    termios t{};
    // The master reports the settings the PC gave its end.
    if (pcMaster_ < 0 || ::tcgetattr(pcMaster_, &t) != 0)
        return 10;
    int data = 8;
    switch (t.c_cflag & CSIZE) {
    case CS5: data = 5; break;
    case CS6: data = 6; break;
    case CS7: data = 7; break;
    default: data = 8; break;
    }
    return 1 + data + ((t.c_cflag & PARENB) ? 1 : 0) + ((t.c_cflag & CSTOPB) ? 2 : 1);
}

int PacedPtyLine::baud() const
{
    termios t{};
    if (pcMaster_ < 0 || ::tcgetattr(pcMaster_, &t) != 0)
        return 9600;
    return baudOf(::cfgetospeed(&t));
}

qint64 PacedPtyLine::characterNs() const
{
    return 1'000'000'000LL * bitsPerCharacter() / baud();
}

void PacedPtyLine::take(Direction& d)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(d.from, buffer, sizeof buffer);
        if (n > 0) {
            const qint64 step = characterNs();
            const qint64 now = clock_.nsecsElapsed();
            if (d.handedAt >= 0) {
                d.answers.push_back(now - d.handedAt);
                d.handedAt = -1;
            }
            qint64 at = std::max(d.freeAt, now);
            d.busyNs += qint64(n) * step;
            // The part of these bytes' time that the other direction does not cover already.
            const qint64 end = at + qint64(n) * step;
            eitherBusyNs_ += std::max<qint64>(0, end - std::max(at, eitherFreeAt_));
            eitherFreeAt_ = std::max(eitherFreeAt_, end);
            for (ssize_t i = 0; i < n; ++i) {
                at += step;
                d.bytes.emplace_back(at, buffer[i]);
            }
            d.freeAt = at;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (n < 0 && errno != EAGAIN))
            d.notifier->setEnabled(false); // the far end hung up
        break;
    }
    pump();
}

// Timers run in whole milliseconds: bytes due within half of one go now, so
// the line neither gains nor loses time on average.
constexpr qint64 kEarlyNs = 500'000;

void PacedPtyLine::pump()
{
    const qint64 now = clock_.nsecsElapsed() + kEarlyNs;
    for (Direction* d : {&toFar_, &toPc_}) {
        QByteArray due;
        while (!d->bytes.empty() && d->bytes.front().first <= now) {
            due.append(d->bytes.front().second);
            d->bytes.pop_front();
        }
        if (!due.isEmpty() && d->to >= 0) {
            writeAll(d->to, due.constData(), size_t(due.size()));
            d->delivered += due.size();
            // The end just served answers in the other direction.
            Direction& back = d == &toFar_ ? toPc_ : toFar_;
            back.handedAt = clock_.nsecsElapsed();
        }
    }
    schedule();
}

void PacedPtyLine::schedule()
{
    qint64 next = -1;
    for (const Direction* d : {&toFar_, &toPc_})
        if (!d->bytes.empty() && (next < 0 || d->bytes.front().first < next))
            next = d->bytes.front().first;
    if (next < 0)
        return;
    const qint64 waitNs = next - clock_.nsecsElapsed() - kEarlyNs;
    timer_.start(int(std::max<qint64>(0, waitNs / 1'000'000)));
}

} // namespace serialtest
