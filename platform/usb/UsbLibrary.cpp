/*
 * Turns device paths into files sharing one prefix and does non-blocking I/O on them, handing out
 * its own handle numbers in place of file descriptors. Paths are parsed by deviceDigits, so the
 * presence check and opening agree on what counts as a device path. Opening adds an entry to the
 * handle map; sending, reading and closing look it up there. The watcher calls PresentDevices on a
 * timer and turns differences between successive results into arrival and removal signals.
 */
#include "platform/usb/UsbLibrary.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace usb {

namespace {

// The three digits of a device path, \\.\KtUSB1-nnn with its letters in any case; empty
// for any other text. Matched by hand: the watcher looks at every device path each time it
// polls.
QStringView deviceDigits(const QString& devicePath)
{
    static constexpr char lead[] = "\\\\.\\ktusb1-"; // lower case
    constexpr qsizetype leadSize = sizeof lead - 1;
    // The length must match exactly: 11 lead characters plus 3 digits, 14 in all, so the fixed
    // offsets below stay inside the text.
    if (devicePath.size() != leadSize + 3)
        return {};
    const QChar* text = devicePath.constData();
    for (qsizetype i = 0; i < leadSize; ++i) {
        const char16_t c = text[i].unicode();
        const char16_t lower = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
        if (lower != char16_t(lead[i]))
            return {};
    }
    for (qsizetype i = leadSize; i < leadSize + 3; ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return {};
    // The view points into devicePath's own characters, so it must not outlive that string.
    return QStringView(devicePath).sliced(leadSize);
}

} // namespace

QString DeviceNumber(const QString& devicePath)
{
    return deviceDigits(devicePath).toString();
}

QList<UsbLibrary::Found> UsbLibrary::PresentDevices(const QStringList& paths)
{
    QList<Found> present;
    for (const QString& p : paths) {
        Found found{p, QString(120, u' ')};
        found.length = DeviceExists(p, found.description);
        if (found.length != 0)
            present.append(std::move(found));
    }
    return present;
}

// ---- character devices ----

CharDeviceUsb::~CharDeviceUsb()
{
    for (int fd : fds_)
        ::close(fd);
}

QString CharDeviceUsb::filePath(const QString& devicePath) const
{
    const QString number = DeviceNumber(devicePath);
    return number.isEmpty() ? QString() : prefix_ + number;
}

qint32 CharDeviceUsb::DeviceExists(const QString& devicePath, QString& description)
{
    // Asked for every device path at each poll: the file's name is put together as bytes, the
    // number's three digits after the encoded prefix, and the number made text only when the
    // device is there.
    const QStringView digits = deviceDigits(devicePath);
    if (digits.isEmpty())
        return 0;
    if (prefixBytes_.isNull())
        prefixBytes_ = QFile::encodeName(prefix_);
    const qsizetype prefixSize = prefixBytes_.size();
    // QByteArray keeps a terminating zero after its size, so the three digits complete a C string
    // for stat.
    QByteArray file(prefixSize + 3, Qt::Uninitialized);
    std::memcpy(file.data(), prefixBytes_.constData(), std::size_t(prefixSize));
    for (qsizetype i = 0; i < 3; ++i)
        file[prefixSize + i] = char(digits[i].unicode());
    struct stat st {};
    // A pipe counts as a device too; a regular file or folder of the same name does not.
    if (::stat(file.constData(), &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)))
        return 0;
    // Replaces the caller's blanks altogether: number 003 gives "Logo Inserter 003" and a result
    // of 17.
    description = QStringLiteral("Logo Inserter ") + digits.toString();
    return qint32(description.size());
}

QList<UsbLibrary::Found> CharDeviceUsb::PresentDevices(const QStringList& paths)
{
    // Splits the prefix at its last slash: "/dev/ktusb1-" is listed as folder "/dev" with names
    // starting "ktusb1-".
    const QFileInfo prefix(prefix_);
    const QByteArray lead = QFile::encodeName(prefix.fileName());
    DIR* folder = ::opendir(QFile::encodeName(prefix.path()).constData());
    if (!folder)
        return UsbLibrary::PresentDevices(paths);
    // The numbers of the names that could be devices: the prefix's name and three digits.
    QSet<QString> listed;
    while (const dirent* entry = ::readdir(folder)) {
        const std::size_t length = std::strlen(entry->d_name);
        // The length test comes first, so that memcmp and the digit check stay within the name.
        if (length != std::size_t(lead.size()) + 3 || std::memcmp(entry->d_name, lead.constData(), lead.size()) != 0)
            continue;
        const char* digits = entry->d_name + lead.size();
        if (std::all_of(digits, digits + 3, [](char c) { return c >= '0' && c <= '9'; }))
            listed.insert(QString::fromLatin1(digits, 3));
    }
    ::closedir(folder);
    QStringList candidates;
    for (const QString& p : paths)
        if (listed.contains(DeviceNumber(p)))
            candidates.append(p);
    // Names alone don't prove a device, so DeviceExists still checks each candidate's file type.
    // The qualified call reaches the base loop instead of recursing into this override.
    return UsbLibrary::PresentDevices(candidates);
}

qint32 CharDeviceUsb::OpenUSB(const QString& devicePath)
{
    const QString path = filePath(devicePath);
    if (path.isEmpty())
        return 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // A counter starting at 1 keeps 0 free to mean failure, which a raw descriptor could not, as 0
    // is a valid one.
    const qint32 handle = nextHandle_++;
    fds_.insert(handle, fd);
    return handle;
}

qint32 CharDeviceUsb::CloseUSB(qint32 handle)
{
    auto it = fds_.find(handle);
    if (it == fds_.end())
        return -1;
    // The entry goes even if close reports an error, so a second call with this handle gives -1
    // and the descriptor isn't closed twice.
    const int rc = ::close(it.value());
    fds_.erase(it);
    return rc == 0 ? 0 : -1;
}

qint32 CharDeviceUsb::SendToUSB(qint32 handle, const QByteArray& data)
{
    auto it = fds_.find(handle);
    if (it == fds_.end())
        return 0;
    qint64 done = 0;
    // A write may take only part of the data, so the rest is offered again. A full device ends the
    // loop, and the count can then be less than data.size().
    while (done < data.size()) {
        const ssize_t n = ::write(it.value(), data.constData() + done, size_t(data.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        done += n;
    }
    return qint32(done);
}

qint32 CharDeviceUsb::AsyncReadUSB(qint32 handle, QByteArray& buffer)
{
    auto it = fds_.find(handle);
    if (it == fds_.end())
        return ReadBadHandle;
    for (;;) {
        // The buffer keeps its size; only the returned count tells how many bytes at its start are
        // new.
        const ssize_t n = ::read(it.value(), buffer.data(), size_t(buffer.size()));
        if (n > 0)
            return qint32(n);
        if (n == 0)
            return ReadNothing;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return ReadNothing;
        return ReadFailed;
    }
}

// ---- watcher ----

UsbDeviceWatcher::UsbDeviceWatcher(UsbLibrary& usb, QStringList paths, int intervalMs, QObject* parent)
    : QObject(parent), usb_(usb), paths_(std::move(paths))
{
    // Devices present at the start become the baseline and raise no DeviceArrival; present() gives
    // them.
    for (const UsbLibrary::Found& found : usb_.PresentDevices(paths_))
        present_.insert(found.path);
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, &UsbDeviceWatcher::poll);
    timer_.start();
}

void UsbDeviceWatcher::poll()
{
    QSet<QString> now;
    for (const UsbLibrary::Found& found : usb_.PresentDevices(paths_))
        now.insert(found.path);
    const QSet<QString> before = present_;
    // Updated before any signal, so a slot calling present() sees the new state, and one calling
    // poll() doesn't get the same changes again.
    present_ = now;
    for (const QString& p : paths_) {
        if (now.contains(p) && !before.contains(p))
            emit DeviceArrival(p);
        else if (!now.contains(p) && before.contains(p))
            emit DeviceRemoval(p);
    }
}

} // namespace usb
