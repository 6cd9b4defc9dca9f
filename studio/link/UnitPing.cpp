#include "studio/link/UnitPing.h"

#include "platform/forms/MsgBox.h"
#include "platform/vb/VbError.h"

#include <exception>

namespace unitlink {

UnitPing::UnitPing(const ProgramLog& log, Echo echo) : log_(log), echo_(std::move(echo))
{
    if (!echo_)
        echo_ = [](const QString& address, net::EchoReply& reply) {
            return net::PingAddress(address, reply, TimeoutMs);
        };
}

qint32 UnitPing::PingAndLog(const QString& address, bool writeToLog)
{
    try {
        net::EchoReply reply;
        const qint32 result = echo_(address, reply);
        if (writeToLog) {
            log_.WriteLogLine(QStringLiteral("Raw ICMP code: ") + QString::number(result));
            log_.WriteLogLine(QStringLiteral("Ping Response Message : ") + GetIcmpStatusText(result));
            log_.WriteLogLine(QStringLiteral("Time : ") + QString::number(reply.roundTripTime) + QStringLiteral(" ms"));
        }
        return result;
    } catch (const vb::VbError& e) {
        log_.WriteLogLine(QString::number(e.number()) + u' ' + e.description());
        forms::MsgBox(QString::number(e.number()) + QStringLiteral("  ") + e.description(), forms::vbOKOnly);
    } catch (const std::exception& e) {
        log_.WriteLogLine(QStringLiteral("51 ") + QString::fromLocal8Bit(e.what()));
        forms::MsgBox(QStringLiteral("51  ") + QString::fromLocal8Bit(e.what()), forms::vbOKOnly);
    }
    return TrappedErrorResult;
}

std::function<qint32(const QString&, bool)> UnitPing::PingAndLogHook()
{
    return [this](const QString& address, bool log) { return PingAndLog(address, log); };
}

} // namespace unitlink
