#pragma once
// A time limit on a peer's answer: a reply, an acknowledgement, the rest of a reply or of a
// list, a quiet gap that ends one.
//
// Promise: when it runs out it first takes what the link already holds (its take step reads
// and handles it as the link's own events would, now), and runs its expiry handler only if
// that neither restarted nor stopped it. A limit never gives up on an answer that has arrived
// and only waits for the event loop, which may serve the timer first on a busy machine.
//
// Callers: TcpRemoteSend (the unit's replies), clsTCPCrawl (the reply limit, the reply and
// list gaps, the list's settling), FtpClient (each step's limit, the transfer's idle limit; so
// also the manager's unit sessions, clsFTPConnection) and, through LinkTimer, the serial link's
// acknowledgement time-out, its connection attempts, the transfer confirmation and the FTP
// send's unit check (CheckHWTimer).
#include <QTimer>

#include <functional>

class QAbstractSocket;

namespace net {

class ReplyTimer {
public:
    using Step = std::function<void()>;
    // A single-shot timer, a child of owner named name (tests find it so).
    ReplyTimer(QObject* owner, const QString& name);
    ReplyTimer(const ReplyTimer&) = delete;
    ReplyTimer& operator=(const ReplyTimer&) = delete;

    // What the link holds is taken by take; expired is the giving up.
    void setTake(Step take) { take_ = std::move(take); }
    void setExpired(Step expired) { expired_ = std::move(expired); }

    void setInterval(int ms);
    int interval() const { return timer_.interval(); }
    void start();
    void start(int ms);
    void stop();
    bool isActive() const { return timer_.isActive(); }

private:
    QTimer timer_;
    Step take_;
    Step expired_;
    quint64 touches_ = 0; // starts and stops
};

// The promise for a timer of another kind whose starts and stops count up touches: runs take,
// then expired unless touches moved meanwhile.
void expireAfterTaking(const quint64& touches, const std::function<void()>& take, const std::function<void()>& expired);

// Runs now, as the event loop would, the socket's events that are due: what has arrived,
// room for bytes queued to send, the end of a connection attempt and then what came with the
// connection (a server's greeting). Returns whether any ran. Callers: FtpClient::TakeWaiting and
// TcpClient::TakeWaiting (so every limit above), and TcpClient's limit on a connection attempt.
bool takeSocketEvents(QAbstractSocket* socket);

} // namespace net
