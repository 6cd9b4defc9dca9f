/*
 * Relays bytes between the PC's pseudo-terminal and a far end, holding each one back until it
 * would have crossed a real line. A readable descriptor leads to take(), which reads everything
 * waiting; enqueue() gives each byte its crossing time and schedule() sets the timer. When the
 * timer fires, pump() hands over what is due and schedules again. All times inside are nanoseconds
 * since startNs_, and the two directions share only that clock, the timer and the either-way busy
 * total. The notifiers need a running Qt event loop in the line's thread.
 */
#include "tests/support/platform/serial/PacedPtyLine.h"

#include <QList>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <time.h>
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
    // Each wait lasts at most 10 ms, so an end that stops reading holds the relay up for about a
    // second (100 tries) before the rest is dropped.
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

qint64 monotonicNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

void setError(QString* error)
{
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
}

// Within a burst the relay wakes at most this often; the last byte of each piece an end
// wrote is handed over when it has crossed.
constexpr qint64 kBatchNs = 1'000'000;

} // namespace

PacedPtyLine::PacedPtyLine() = default;

PacedPtyLine::~PacedPtyLine()
{
    close();
}

bool PacedPtyLine::openPc(QString* error)
{
    close();
    char name[256] = {};
    if (::openpty(&pcMaster_, &pcSlave_, name, nullptr, nullptr) != 0) {
        setError(error);
        return false;
    }
    pcPath_ = QString::fromLocal8Bit(name);
    // Raw mode keeps the terminal layer from echoing or translating bytes. This end stays open
    // here too: on Linux the master reads an error once no slave is open, and take() would then
    // stop listening when the PC closes its port.
    makeRaw(pcSlave_);
    ::fcntl(pcMaster_, F_SETFL, ::fcntl(pcMaster_, F_GETFL) | O_NONBLOCK);
    ::fcntl(pcMaster_, F_SETFD, FD_CLOEXEC);
    ::fcntl(pcSlave_, F_SETFD, FD_CLOEXEC);
    timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timerFd_ < 0) {
        setError(error);
        close();
        return false;
    }
    timerNotifier_ = std::make_unique<QSocketNotifier>(timerFd_, QSocketNotifier::Read);
    QObject::connect(timerNotifier_.get(), &QSocketNotifier::activated, [this] {
        quint64 expiries = 0;
        // The notifier fires for as long as the timer descriptor is readable, so the expiry count
        // has to be read off.
        while (::read(timerFd_, &expiries, sizeof expiries) > 0) {
        }
        // Marks the timer as unset before pump() runs; otherwise schedule() would take the past
        // wake-up for one still to come and set no new one.
        wakeAt_ = -1;
        pump();
    });
    startNs_ = monotonicNs();
    toFar_.from = pcMaster_;
    toPc_.to = pcMaster_;
    listen(toFar_);
    return true;
}

bool PacedPtyLine::open(const QString& farEndPath, QString* error)
{
    if (!openPc(error))
        return false;
    far_ = ::open(farEndPath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (far_ < 0) {
        setError(error);
        close();
        return false;
    }
    makeRaw(far_);
    toFar_.to = far_;
    toPc_.from = far_;
    listen(toPc_);
    return true;
}

bool PacedPtyLine::open(std::function<void(const QByteArray&)> toFar, QString* error)
{
    if (!openPc(error))
        return false;
    toFar_.deliver = std::move(toFar);
    return true;
}

void PacedPtyLine::listen(Direction& d)
{
    d.notifier = std::make_unique<QSocketNotifier>(d.from, QSocketNotifier::Read);
    // The reference to d stays valid because both directions are members, and close() destroys the
    // notifier with the line.
    QObject::connect(d.notifier.get(), &QSocketNotifier::activated, [this, &d] { take(d); });
}

void PacedPtyLine::close()
{
    // The notifiers go before the descriptors are closed, so none is left watching a closed or
    // reused number.
    timerNotifier_.reset();
    wakeAt_ = -1;
    for (Direction* d : {&toFar_, &toPc_}) {
        d->notifier.reset();
        d->deliver = nullptr;
        d->bytes.clear();
        d->ends.clear();
        d->from = d->to = -1;
    }
    for (int* fd : {&timerFd_, &far_, &pcSlave_, &pcMaster_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

bool PacedPtyLine::wakeFirst()
{
    sched_param p{};
    p.sched_priority = 1;
    return ::sched_setscheduler(0, SCHED_FIFO, &p) == 0;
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
    // One start bit, the data bits, an optional parity bit and one or two stop bits: 8 data bits
    // without parity and one stop bit make 10, 8 with parity and two stop bits make 12.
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
    // At 9600 baud and 10 bits this is 1,041,666 ns, at 115200 it is 86,805. The divisor is never
    // zero, since baudOf() turns unlisted speeds, B0 among them, into 9600.
    return 1'000'000'000LL * bitsPerCharacter() / baud();
}

qint64 PacedPtyLine::now() const
{
    return monotonicNs() - startNs_;
}

void PacedPtyLine::take(Direction& d)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(d.from, buffer, sizeof buffer);
        if (n > 0) {
            enqueue(d, buffer, qsizetype(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A descriptor that has hung up stays readable, so a notifier left on would fire without
        // end.
        if (n == 0 || (n < 0 && errno != EAGAIN))
            d.notifier->setEnabled(false); // the far end hung up
        break;
    }
    schedule();
}

void PacedPtyLine::fromFar(const QByteArray& bytes)
{
    if (pcMaster_ < 0 || bytes.isEmpty())
        return;
    enqueue(toPc_, bytes.constData(), bytes.size());
    schedule();
}

void PacedPtyLine::enqueue(Direction& d, const char* bytes, qsizetype n)
{
    // Read once for the whole piece, so a change of speed affects only pieces taken later.
    const qint64 step = characterNs();
    const qint64 t = now();
    if (&d == &toFar_ && firstTakenNs_ < 0)
        firstTakenNs_ = startNs_ + t;
    // The first bytes an end sends after being handed some complete one answer. Clearing handedAt
    // keeps its following pieces from counting as further answers.
    if (d.handedAt >= 0) {
        d.answers.push_back(t - d.handedAt);
        if (&d == &toFar_)
            pcSpans_.push_back({startNs_ + d.handedAt, startNs_ + t});
        d.handedAt = -1;
    }
    // Bytes queue behind those already on the line, or start now if it is idle. Three bytes
    // entering an idle line at 0 with a step of 1,041,666 cross at 1,041,666, 2,083,332 and
    // 3,124,998.
    qint64 at = std::max(d.freeAt, t);
    d.busyNs += qint64(n) * step;
    // The part of these bytes' time that the other direction does not cover already.
    const qint64 end = at + qint64(n) * step;
    // If one direction is busy from 0 to 10 ms and the other from 4 to 14 ms, the second adds 14 -
    // max(4, 10) = 4 ms, for a total of 14 rather than 20.
    eitherBusyNs_ += std::max<qint64>(0, end - std::max(at, eitherFreeAt_));
    eitherFreeAt_ = std::max(eitherFreeAt_, end);
    for (qsizetype i = 0; i < n; ++i) {
        at += step;
        d.bytes.emplace_back(at, bytes[i]);
    }
    d.freeAt = at;
    d.ends.push_back(at);
}

QByteArray PacedPtyLine::answerSpansText() const
{
    QByteArray text = QByteArray::number(toPc_.lateNs) + ' ' + QByteArray::number(firstTakenNs_) + ' '
                      + QByteArray::number(qsizetype(pcSpans_.size()));
    for (const Span& s : pcSpans_)
        text += ' ' + QByteArray::number(s.handedNs) + ' ' + QByteArray::number(s.takenNs);
    return text;
}

bool PacedPtyLine::readAnswerSpans(const QByteArray& text, AnswerSpans* out)
{
    const QList<QByteArray> f = text.simplified().split(' ');
    bool ok = f.size() >= 3;
    AnswerSpans read;
    read.latenessNs = ok ? f[0].toLongLong(&ok) : 0;
    read.firstTakenNs = ok ? f[1].toLongLong(&ok) : 0;
    const qsizetype n = ok ? f[2].toLongLong(&ok) : 0;
    // The count must match the fields exactly: two answers need 3 + 2 * 2 = 7. Checking before the
    // loop also keeps its indexes in range.
    if (!ok || n < 0 || f.size() != 3 + 2 * n)
        return false;
    for (qsizetype i = 0; i < n && ok; ++i) {
        bool taken = false;
        // Each number has its own flag, because the second conversion would otherwise overwrite a
        // failure of the first. The caller's object is assigned only after the whole line has
        // parsed.
        read.spans.push_back({f[3 + 2 * i].toLongLong(&ok), f[4 + 2 * i].toLongLong(&taken)});
        ok = ok && taken;
    }
    if (!ok)
        return false;
    *out = std::move(read);
    return true;
}

void PacedPtyLine::pump()
{
    const qint64 t = now();
    for (Direction* d : {&toFar_, &toPc_}) {
        QByteArray due;
        qint64 lastDue = 0;
        while (!d->bytes.empty() && d->bytes.front().first <= t) {
            due.append(d->bytes.front().second);
            lastDue = d->bytes.front().first;
            d->bytes.pop_front();
        }
        while (!d->ends.empty() && d->ends.front() <= t)
            d->ends.pop_front();
        if (due.isEmpty())
            continue;
        d->delivered += due.size();
        // The end served answers in the other direction, from now.
        Direction& back = d == &toFar_ ? toPc_ : toFar_;
        // Stamped before delivery, because a far end in this process may call fromFar() from
        // inside deliver, and enqueue() measures that answer from this stamp. A later burst
        // overwrites it, so an answer counts from the last bytes handed over.
        back.handedAt = now();
        if (d->bytes.empty()) // the end's answer waits for the last byte
            d->lateNs += back.handedAt - lastDue;
        if (d->deliver)
            d->deliver(due);
        else if (d->to >= 0)
            writeAll(d->to, due.constData(), size_t(due.size()));
    }
    schedule();
}

void PacedPtyLine::schedule()
{
    if (timerFd_ < 0)
        return;
    const qint64 t = now();
    // At 115200 baud, a 100-byte piece entering at 0 has its first byte due at 86,805 ns and its
    // last at 8,680,500. A device far end is first served at 1,000,000, a far end in this process
    // only at 8,680,500.
    qint64 next = -1;
    for (const Direction* d : {&toFar_, &toPc_}) {
        if (d->bytes.empty())
            continue;
        // The next byte, or a millisecond on within a burst, but never past a piece's last. A
        // far end in this process is handed each piece whole once its last byte has crossed, as
        // a receiver hands a unit its frame: the line wakes no more often on the PC's cores.
        qint64 at = std::max(d->bytes.front().first, t + kBatchNs);
        if (!d->ends.empty())
            at = d->deliver ? d->ends.front() : std::min(at, d->ends.front());
        if (next < 0 || at < next)
            next = at;
    }
    // An earlier or equal wake-up stands, since pump() schedules again when it comes.
    if (next < 0 || (wakeAt_ >= 0 && wakeAt_ <= next))
        return;
    wakeAt_ = next;
    const qint64 when = startNs_ + std::max<qint64>(next, 1);
    // The time is absolute, so a delay before the call does not push the wake-up back, and a time
    // already past fires at once.
    itimerspec due{};
    due.it_value.tv_sec = time_t(when / 1'000'000'000LL);
    due.it_value.tv_nsec = long(when % 1'000'000'000LL);
    ::timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &due, nullptr);
}

} // namespace serialtest
