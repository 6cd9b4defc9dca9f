#pragma once
// This process's peak resident memory and the bytes on its heap, for tests that bound what a
// road holds.
#include "platform/Sanitizers.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstddef>

#include <malloc.h>
#if ORVANE_ADDRESS_SANITIZER
// The sanitizer's allocator counts what is allocated and not yet freed.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the runtime's own name (GCC ships no header of it)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace testsupport {

// Bytes this process holds on its heap now.
inline std::size_t heapInUse()
{
#if ORVANE_ADDRESS_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// Peak resident memory of this process, in kilobytes; -1 when it cannot be read.
inline long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Sets the process's peak back to what it holds now (clear_refs 5) and returns
// that: a peak read after it counts only what came since.
inline long resetPeakKilobytes()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
    return peakKilobytes();
}

} // namespace testsupport
