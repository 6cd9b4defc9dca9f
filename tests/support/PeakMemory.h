#pragma once
// This process's peak resident memory, for tests that bound what a road holds.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace testsupport {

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
