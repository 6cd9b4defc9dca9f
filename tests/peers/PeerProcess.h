#pragma once
// Starting and stopping a test peer script that prints "PORT <n>" once it
// listens. Header only, for the peers' own small headers.
#include "tests/peers/FtpPeer.h"
#include "tests/support/EventWait.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

namespace testpeers {

// Runs the script with python and waits for its port; 0 when it did not come up.
inline quint16 startPeerProcess(QProcess& process, const QStringList& scriptAndArgs)
{
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(pythonPath(), scriptAndArgs);
    if (!process.waitForStarted(testsupport::kEventWaitMs))
        return 0;
    QByteArray out;
    QDeadlineTimer deadline(testsupport::kEventWaitMs);
    while (!out.contains('\n')) {
        if (deadline.hasExpired() || process.state() != QProcess::Running)
            return 0;
        process.waitForReadyRead(200);
        out += process.readAllStandardOutput();
    }
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    return line.startsWith("PORT ") ? quint16(line.mid(5).toUInt()) : 0;
}

inline void stopPeerProcess(QProcess& process)
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(testsupport::kEventWaitMs);
    }
}

} // namespace testpeers
