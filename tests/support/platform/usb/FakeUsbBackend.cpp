/*
 * Simulates a USB driver with one open handle at a time, fed from containers the test fills.
 * Opening needs a path listed in devices, and sending, reading and closing are refused unless
 * given the current handle. Reads use up queued bytes first, then queued result codes.
 */
#include "tests/support/platform/usb/FakeUsbBackend.h"

#include <algorithm>

namespace usb {

qint32 FakeUsbBackend::DeviceExists(const QString& devicePath, QString& description)
{
    ++probes;
    auto it = devices.find(devicePath);
    if (it == devices.end())
        return 0;
    // Padded with blanks to 120 characters while the result gives the unpadded length: a
    // 12-character description gains 108 blanks and returns 12.
    description = it.value() + QString(120 - std::min<qsizetype>(120, it.value().size()), u' ');
    return qint32(it.value().size());
}

qint32 FakeUsbBackend::OpenUSB(const QString& devicePath)
{
    if (openFails || !devices.contains(devicePath))
        return 0;
    // Numbers are not reused, so a handle from before a reopening no longer matches.
    openHandle = nextHandle_++;
    return openHandle;
}

qint32 FakeUsbBackend::CloseUSB(qint32 handle)
{
    closed.append(handle);
    if (handle == 0 || handle != openHandle)
        return -1;
    openHandle = 0;
    return 0;
}

qint32 FakeUsbBackend::SendToUSB(qint32 handle, const QByteArray& data)
{
    if (handle == 0 || handle != openHandle)
        return 0;
    sent.append(data);
    if (onSend)
        onSend(data);
    // Reports fewer bytes than were recorded when sendShortBy is set, which imitates a short
    // write.
    return qint32(data.size()) - sendShortBy;
}

qint32 FakeUsbBackend::AsyncReadUSB(qint32 handle, QByteArray& buffer)
{
    if (handle == 0 || handle != openHandle)
        return ReadBadHandle;
    if (!reads.empty()) {
        // Bytes beyond the buffer's size are dropped with the entry, not kept for the next read.
        const QByteArray bytes = reads.front().left(buffer.size());
        reads.pop_front();
        if (bytes.isEmpty())
            return ReadNothing;
        std::copy(bytes.begin(), bytes.end(), buffer.begin());
        return qint32(bytes.size());
    }
    if (!readResults.empty()) {
        const qint32 r = readResults.front();
        readResults.pop_front();
        return r;
    }
    return ReadNothing;
}

} // namespace usb
