#pragma once
// The elapsed-time caption of a send, one form for every link and for the
// caption a pick or the start-up writes: "Elapsed Time = 00:01:05".
#include <QString>

#include <algorithm>

namespace unitlink {

// Hours, minutes and seconds of ms in two digits each (hours beyond 99 in more).
inline QString ElapsedTimeText(qint64 ms)
{
    const qint64 secs = std::max<qint64>(0, ms) / 1000;
    return QStringLiteral("Elapsed Time = %1:%2:%3")
        .arg(secs / 3600, 2, 10, QLatin1Char('0'))
        .arg((secs / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(secs % 60, 2, 10, QLatin1Char('0'));
}

} // namespace unitlink
