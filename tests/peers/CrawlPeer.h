#pragma once
// Starts tests/peers/crawlpeer.py, a unit's dynamic crawl service, on a
// 127.0.0.N address for the length of a test: a scripted store of messages,
// replies in pieces and after delays on demand, and a log of every byte it
// received. Header only, so that test areas and benchmarks can share it.
#include "tests/peers/PeerProcess.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

#include <vector>

namespace testpeers {

struct CrawlPeerEntry {
    int id = 0;
    QString group;
    QString text;
};

struct CrawlPeerOptions {
    QString host = QStringLiteral("127.0.0.1");  // any 127.0.0.N
    quint16 port = 0;                            // 0: a free one
    QString mode = QStringLiteral("normal");     // normal or silent, see crawlpeer.py
    QString firstLine = QStringLiteral("CRAWL"); // the line every reply begins with
    std::vector<CrawlPeerEntry> store;           // the messages it starts with
    int fragment = 0;                            // bytes per piece of a reply; 0 whole
    int gapMs = 0;                               // between the pieces
    int delayMs = 0;                             // before a reply begins
    int pauseAt = 0;                             // bytes of a reply before one pause
    int pauseMs = 0;                             // that pause
    int lineGapMs = 0;                           // between the lines of a reply; 0 none
    int closeAt = 0;                             // bytes of a reply before the peer hangs up
    QString answer;                              // when set, every reply after the first line
    bool answerSet = false;
    QByteArray answerBytes; // when not empty, every reply after the first line
    int resetAt = 0;        // bytes of a reply before the peer resets the link
    int cutReply = 0;       // the reply closeAt and resetAt cut; 0 every one
    int pauseReply = 0;     // the reply pauseAt pauses; 0 every one
};

class CrawlPeer {
public:
    explicit CrawlPeer(CrawlPeerOptions options = {}) : options_(std::move(options)) {}
    ~CrawlPeer() { stop(); }
    CrawlPeer(const CrawlPeer&) = delete;
    CrawlPeer& operator=(const CrawlPeer&) = delete;

    // Starts the peer and waits for its port; false when it did not come up.
    bool start()
    {
        if (!dir_.isValid())
            return false;
        QFile f(dir_.filePath(QStringLiteral("store.json")));
        if (!f.open(QIODevice::WriteOnly) || f.write(storeJson(options_.store)) < 0)
            return false;
        f.close();
        QStringList args{QStringLiteral(ORVANE_TEST_PEERS_DIR "/crawlpeer.py"),
                         QStringLiteral("--host"),
                         options_.host,
                         QStringLiteral("--port"),
                         QString::number(options_.port),
                         QStringLiteral("--mode"),
                         options_.mode,
                         QStringLiteral("--store"),
                         f.fileName(),
                         QStringLiteral("--log"),
                         logPath(),
                         QStringLiteral("--first-line"),
                         options_.firstLine,
                         QStringLiteral("--fragment"),
                         QString::number(options_.fragment),
                         QStringLiteral("--gap-ms"),
                         QString::number(options_.gapMs),
                         QStringLiteral("--delay-ms"),
                         QString::number(options_.delayMs),
                         QStringLiteral("--pause-at"),
                         QString::number(options_.pauseAt),
                         QStringLiteral("--pause-ms"),
                         QString::number(options_.pauseMs),
                         QStringLiteral("--line-gap-ms"),
                         QString::number(options_.lineGapMs),
                         QStringLiteral("--close-at"),
                         QString::number(options_.closeAt),
                         QStringLiteral("--lifetime"),
                         QStringLiteral("300")};
        if (options_.answerSet && options_.answer.size() > 65536) {
            // Longer than a command-line argument may be: from a file.
            QFile a(dir_.filePath(QStringLiteral("answer.txt")));
            if (!a.open(QIODevice::WriteOnly) || a.write(options_.answer.toUtf8()) < 0)
                return false;
            args << QStringLiteral("--answer-file") << a.fileName();
        } else if (options_.answerSet) {
            args << QStringLiteral("--answer=") + options_.answer;
        }
        if (!options_.answerBytes.isEmpty()) {
            QFile a(dir_.filePath(QStringLiteral("answer.bin")));
            if (!a.open(QIODevice::WriteOnly) || a.write(options_.answerBytes) != options_.answerBytes.size())
                return false;
            args << QStringLiteral("--answer-file") << a.fileName();
        }
        args << QStringLiteral("--reset-at") << QString::number(options_.resetAt) << QStringLiteral("--cut-reply")
             << QString::number(options_.cutReply) << QStringLiteral("--pause-reply")
             << QString::number(options_.pauseReply);
        port_ = startPeerProcess(process_, args);
        return port_ != 0;
    }

    void stop() { stopPeerProcess(process_); }

    const QString& host() const { return options_.host; }
    quint16 port() const { return port_; }
    // Every byte the peer has received so far, in order.
    QByteArray received() const
    {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    // The store as JSON, [[id, group, text], ...], written directly: a list of every ID takes a
    // fraction of the time Qt's JSON classes need for it.
    static QByteArray storeJson(const std::vector<CrawlPeerEntry>& store)
    {
        QByteArray out;
        out.reserve(qsizetype(store.size()) * 64);
        out += '[';
        for (const CrawlPeerEntry& e : store) {
            if (out.size() > 1)
                out += ',';
            out += '[' + QByteArray::number(e.id) + ',';
            appendJsonString(out, e.group);
            out += ',';
            appendJsonString(out, e.text);
            out += ']';
        }
        out += ']';
        return out;
    }
    static void appendJsonString(QByteArray& out, const QString& text)
    {
        out += '"';
        for (const char c : text.toUtf8()) {
            if (c == '"' || c == '\\')
                out += '\\';
            if (uchar(c) < 0x20)
                out += "\\u00" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
            else
                out += c;
        }
        out += '"';
    }

    QString logPath() const { return dir_.filePath(QStringLiteral("received.log")); }

    CrawlPeerOptions options_;
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
};

// A loopback port that nothing listens on (it was free a moment ago).
inline quint16 closedLoopbackPort()
{
    QTcpServer s;
    return s.listen(QHostAddress::LocalHost) ? s.serverPort() : 0;
}

} // namespace testpeers
