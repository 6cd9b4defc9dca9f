#pragma once
// One ICMP echo to a unit's IPv4 address, kept as a status code and its text.
#include "platform/net/IcmpEcho.h"

#include <QString>

namespace manager {

class clsNetworking {
public:
    static constexpr qint32 SocketsFailed = -99;

    QString IPAddress;
    qint32 Result = 0; // 0 answered, an IP status code, -1 nothing sent, -99 no ICMP socket
    QString Response;  // the status text of Result, or "WinSock Error"

    // Pings the address and sets the three fields; writes no log.
    void NetPing(const QString& address);

private:
    net::EchoReply reply_;
};

} // namespace manager
