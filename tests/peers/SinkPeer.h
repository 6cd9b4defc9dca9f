#pragma once
// Starts tests/peers/sinkpeer.py: a unit in a process of its own that takes one
// block over TCP and reports its length, its SHA-256 and its last 16 bytes, so
// that a test measuring the sender's memory counts none of the receiver's. It
// answers as a unit does: "PMax" with the block's size, then "PVal" with what
// it has read.
#include "tests/peers/PeerProcess.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testpeers {

struct SinkResult {
    qint64 bytes = -1;
    QByteArray sha256; // raw
    QByteArray last16;
};

class SinkPeer {
public:
    SinkPeer() = default;
    ~SinkPeer() { stopPeerProcess(process_); }
    SinkPeer(const SinkPeer&) = delete;
    SinkPeer& operator=(const SinkPeer&) = delete;

    // Starts the peer, which waits for expectBytes; false when it did not come up.
    bool start(qint64 expectBytes)
    {
        port_ = startPeerProcess(process_, {QStringLiteral(ORVANE_TEST_PEERS_DIR "/sinkpeer.py"),
                                            QStringLiteral("--expect"), QString::number(expectBytes)});
        return port_ != 0;
    }
    // The same, answering reply once told to (tell()) after all is in.
    bool startHeld(qint64 expectBytes, const QString& reply)
    {
        port_ = startPeerProcess(process_, {QStringLiteral(ORVANE_TEST_PEERS_DIR "/sinkpeer.py"),
                                            QStringLiteral("--expect"), QString::number(expectBytes),
                                            QStringLiteral("--reply"), reply, QStringLiteral("--reply-when-told")});
        return port_ != 0;
    }
    // The same, with extra arguments of sinkpeer.py ("--repeat", "PVal:1"; "--stop-at", "1000").
    bool startWith(qint64 expectBytes, const QStringList& extra)
    {
        port_ = startPeerProcess(process_, QStringList{QStringLiteral(ORVANE_TEST_PEERS_DIR "/sinkpeer.py"),
                                                       QStringLiteral("--expect"), QString::number(expectBytes)}
                                               + extra);
        return port_ != 0;
    }
    quint16 port() const { return port_; }
    // A held peer sends its next held word: its last count (--hold-count), then its reply.
    void tell() { process_.write("reply\n"); }

    // True once the peer has reported what it took (all it expected, or what came
    // before the sender closed).
    bool done()
    {
        if (result_.bytes >= 0)
            return true;
        out_ += process_.readAllStandardOutput();
        const qsizetype at = out_.indexOf("GOT ");
        if (at < 0 || out_.indexOf('\n', at) < 0)
            return false;
        const QList<QByteArray> f = out_.mid(at, out_.indexOf('\n', at) - at).split(' ');
        if (f.size() < 3)
            return false;
        result_.bytes = f[1].toLongLong();
        result_.sha256 = QByteArray::fromHex(f[2]);
        result_.last16 = f.size() > 3 ? QByteArray::fromHex(f[3]) : QByteArray();
        return true;
    }
    const SinkResult& result() const { return result_; }

private:
    QProcess process_;
    quint16 port_ = 0;
    QByteArray out_;
    SinkResult result_;
};

} // namespace testpeers
