#pragma once
// Starts the unit emulator in a process of its own (unit_emulator_peer): a test that
// bounds the studio's time against the link's real timers then counts none of the
// unit's work, which runs on its own however busy the studio's thread is.
#include "tests/emulator/PeerProcess.h"
#include "tests/support/platform/serial/PacedPtyLine.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace emu {

// What the unit took, as the peer reports it.
struct UnitReport {
    qint64 logoBytes = 0;
    QByteArray logoSha256;      // raw; empty when no logo data came
    QByteArray transferRequest; // the last transfer request (command 22)
    int packs = 0;              // sequenced logo packs received, copies included
    int duplicates = 0;         // sequenced data frames repeating the last sequence
    int baud = 0;               // the paced line's baud at the end (0: not paced)
    double pcLineSeconds = 0;   // the paced line carrying the PC's bytes, the unit's,
    double unitLineSeconds = 0; // and either
    double lineSeconds = 0;
    int pcAnswers = 0; // answers of each end over the paced line, and their median wait
    double pcAnswerMedianMs = 0;
    int unitAnswers = 0;
    double unitAnswerMedianMs = 0;
};

class UnitPeer {
public:
    struct Options {
        bool paced = false;        // behind a line paced at the PC's baud
        int result = 0;            // the transfer result it answers a complete logo with
        bool hangUpAtPack = false; // vanishes as the first logo pack arrives
        bool holdResult = false;   // the result waits for sendResult()
        bool wakeFirst = false;    // paced: the line and the unit wake before ordinary work
    };

    // Starts the peer and waits for its pseudo-terminal; false when it did not come up.
    bool start(const Options& o)
    {
        QStringList args{QStringLiteral("--result"), QString::number(o.result)};
        if (o.paced)
            args << QStringLiteral("--paced");
        if (o.hangUpAtPack)
            args << QStringLiteral("--hang-up-at-pack");
        if (o.holdResult)
            args << QStringLiteral("--hold-result");
        if (o.wakeFirst)
            args << QStringLiteral("--wake-first");
        if (!process_.start(QStringLiteral(ORVANE_UNIT_PEER), args))
            return false;
        const QByteArray line = process_.nextLine("PTY ");
        path_ = QString::fromLocal8Bit(line.mid(4));
        return !path_.isEmpty();
    }
    bool start() { return start(Options{}); }
    // The device the PC opens.
    QString ptyPath() const { return path_; }

    // The unit starts its session, as after power-up.
    void startSession() { process_.tell("start"); }

    // The held result goes out; false when none was held (the logo is not complete).
    bool sendResult()
    {
        process_.tell("result");
        return process_.nextLine("RESULT ") == "RESULT SENT";
    }
    // n bytes of line noise, outside any frame.
    void sendNoise(int n)
    {
        process_.tell("noise " + QByteArray::number(n));
        process_.nextLine("NOISE ");
    }

    // n bytes of noise that open and close frames, none of them valid.
    void sendGarbage(int n)
    {
        process_.tell("garbage " + QByteArray::number(n));
        process_.nextLine("NOISE ");
    }

    // What has arrived so far; nothing when the peer did not answer.
    std::optional<UnitReport> report()
    {
        process_.tell("report");
        const QList<QByteArray> f = process_.nextLine("REPORT ").split(' ');
        if (f.size() != 14)
            return std::nullopt;
        auto bytes = [](const QByteArray& field) { return field == "-" ? QByteArray() : QByteArray::fromHex(field); };
        UnitReport r;
        r.logoBytes = f[1].toLongLong();
        r.logoSha256 = r.logoBytes > 0 ? bytes(f[2]) : QByteArray();
        r.transferRequest = bytes(f[3]);
        r.packs = f[4].toInt();
        r.duplicates = f[5].toInt();
        r.baud = f[6].toInt();
        r.pcLineSeconds = f[7].toDouble();
        r.unitLineSeconds = f[8].toDouble();
        r.lineSeconds = f[9].toDouble();
        r.pcAnswers = f[10].toInt();
        r.pcAnswerMedianMs = f[11].toDouble();
        r.unitAnswers = f[12].toInt();
        r.unitAnswerMedianMs = f[13].toDouble();
        return r;
    }

    // The paced line's spans of the PC's answers, its lateness toward the PC and its first
    // taking of the PC's bytes (PacedPtyLine::answerSpansText); nothing when the peer did not
    // answer.
    std::optional<serialtest::PacedPtyLine::AnswerSpans> answerSpans()
    {
        process_.tell("spans");
        serialtest::PacedPtyLine::AnswerSpans s;
        if (!serialtest::PacedPtyLine::readAnswerSpans(process_.nextLine("SPANS ").mid(6), &s))
            return std::nullopt;
        return s;
    }

private:
    PeerProcess process_;
    QString path_;
};

} // namespace emu
