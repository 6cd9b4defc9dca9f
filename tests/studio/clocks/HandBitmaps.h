#pragma once
// Custom hand bitmap sets made by Python PIL (tests/support/hand_bitmaps.py),
// and the levels its pictures must read as.
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QString>

#include <cmath>
#include <cstdint>

namespace handbitmaps {

// Set numbers of the script: Hours, LHours, Minutes, LMinutes, Seconds, LSeconds.
inline int pixel(int set, int position, int x, int y)
{
    return 4 * ((3 * x + 5 * y + 11 * position + 29 * set) % 64);
}

inline std::uint8_t levelOf(int v)
{
    return std::uint8_t(std::lround(v * 128.0 / 255.0));
}

// Byte i of the levels of a picture: file order, bottom row first.
inline std::uint8_t expectedLevel(int set, int position, int i)
{
    const int row = i / 128;
    const int x = i % 128;
    return levelOf(pixel(set, position, x, 127 - row));
}

inline bool make(const QString& folder)
{
    QProcess run;
    run.start(QStringLiteral("/usr/bin/python3"),
              {testsupport::dataPath(QStringLiteral("../support/hand_bitmaps.py")), folder});
    return run.waitForFinished(testsupport::kEventWaitMs) && run.exitStatus() == QProcess::NormalExit
           && run.exitCode() == 0;
}

// Runs ImageMagick's convert with the arguments; true when it succeeded.
inline bool convert(const QStringList& arguments)
{
    QProcess run;
    run.start(QStringLiteral("convert"), arguments);
    return run.waitForFinished(testsupport::kEventWaitMs) && run.exitStatus() == QProcess::NormalExit
           && run.exitCode() == 0;
}

} // namespace handbitmaps
