/*
 * Pings a unit and keeps the outcome; since -1 covers several causes, notSent tells a missing
 * socket from the others.
 */
#include "manager/engine/Networking.h"

namespace manager {

void clsNetworking::NetPing(const QString& address)
{
    IPAddress = address;
    const qint32 code = net::PingAddress(IPAddress, reply_);
    if (code == -1 && reply_.notSent == net::EchoNotSent::NoSocket) {
        Response = QStringLiteral("WinSock Error");
        Result = SocketsFailed;
        return;
    }
    Response = net::GetIcmpStatusText(code);
    Result = code;
}

} // namespace manager
