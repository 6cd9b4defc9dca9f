#pragma once
// A peer in a process of its own that prints lines and takes commands a line each: the
// parent's side (PeerProcess) and the peer's (onCommandLines).
#include "tests/support/EventWait.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include <unistd.h>

namespace emu {

class PeerProcess {
public:
    PeerProcess() { process_.setProcessChannelMode(QProcess::ForwardedErrorChannel); }
    // Its input closed, the peer ends; one that does not is killed.
    ~PeerProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.closeWriteChannel();
            if (!process_.waitForFinished(testsupport::kEventWaitMs)) {
                process_.kill();
                process_.waitForFinished(testsupport::kEventWaitMs);
            }
        }
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool start(const QString& program, const QStringList& args)
    {
        process_.start(program, args);
        return process_.waitForStarted(testsupport::kEventWaitMs);
    }
    void tell(const QByteArray& command) { process_.write(command + '\n'); }
    // The next line the peer prints that begins with prefix; empty when none came within
    // timeoutMs or the peer ended.
    QByteArray nextLine(const QByteArray& prefix, int timeoutMs = 30000)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            for (qsizetype end = out_.indexOf('\n'); end >= 0; end = out_.indexOf('\n')) {
                QByteArray line = out_.left(end);
                out_.remove(0, end + 1);
                if (line.startsWith(prefix))
                    return line;
            }
            if (deadline.hasExpired() || process_.state() != QProcess::Running)
                return {};
            process_.waitForReadyRead(100);
            out_ += process_.readAllStandardOutput();
        }
    }

private:
    QProcess process_;
    QByteArray out_;
};

// In the peer: each line of standard input, trimmed, goes to handle; the application quits when
// the input closes. The notifier returned keeps it so.
inline std::unique_ptr<QSocketNotifier> onCommandLines(std::function<void(const QByteArray&)> handle)
{
    auto commands = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QSocketNotifier* notifier = commands.get();
    QObject::connect(notifier, &QSocketNotifier::activated,
                     [notifier, handle = std::move(handle), input = QByteArray()]() mutable {
                         char buffer[256];
                         const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
                         if (n <= 0) {
                             notifier->setEnabled(false);
                             QCoreApplication::quit();
                             return;
                         }
                         input.append(buffer, qsizetype(n));
                         for (qsizetype end = input.indexOf('\n'); end >= 0; end = input.indexOf('\n')) {
                             const QByteArray command = input.left(end).trimmed();
                             input.remove(0, end + 1);
                             handle(command);
                         }
                     });
    return commands;
}

} // namespace emu
