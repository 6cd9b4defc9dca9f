// The unit emulator in a process of its own, so that a test bounding the studio's
// time measures none of the unit's: the unit's pseudo-terminal (behind a line paced at
// the PC's baud with --paced) is printed as "PTY <path>"; lines on standard input
// drive it:
//   start    the unit starts its session (the 16-bit switch request)
//   report   prints "REPORT <logo bytes> <logo SHA-256> <transfer request> <packs>
//            <duplicates> <baud> <PC's seconds on the line> <unit's seconds on the line>
//            <seconds the line carried bytes either way> <PC's answers> <their median ms>
//            <unit's answers> <their median ms>" (hex fields, "-" when empty; the line's
//            figures 0 when not paced): what has arrived
//   spans    prints "SPANS " and the paced line's answer spans (PacedPtyLine::answerSpansText)
//   result   sends the result held back by --hold-result; prints "RESULT SENT" or "RESULT NONE"
//   noise N  writes N bytes of noise outside any frame (no STX among them), seeded by N
//   garbage N  writes N bytes of noise with the frame bytes among them (STX, ETX, DLE):
//            broken frames, never a valid one; seeded by N
// --result N makes the unit answer a complete logo with result N; --hang-up-at-pack makes
// it vanish as the first logo pack arrives; --wake-first asks that the paced line and the
// unit be woken before ordinary work on their cores (PacedPtyLine::wakeFirst), as hardware
// is. It ends when its input closes, or after --lifetime seconds.
#include "tests/emulator/PeerProcess.h"
#include "tests/emulator/UnitEmulator.h"
#include "tests/support/platform/serial/PacedPtyLine.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QByteArray hexOrDash(const QByteArray& bytes)
{
    return bytes.isEmpty() ? QByteArray("-") : bytes.toHex();
}

// "<count> <median ms>" of an end's answers over the paced line.
QByteArray answers(std::vector<qint64> ns)
{
    if (ns.empty())
        return "0 0";
    std::sort(ns.begin(), ns.end());
    return QByteArray::number(ns.size()) + ' ' + QByteArray::number(double(ns[ns.size() / 2]) / 1e6, 'f', 3);
}

int packsOf(const emu::UnitEmulator& unit)
{
    int packs = 0;
    for (const emu::PcFrame& f : unit.dataFrames())
        packs += f.type == 0xC2 && f.body.size() > 2 && quint8(f.body[2]) == 24;
    return packs;
}

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool paced = args.contains(QStringLiteral("--paced"));
    auto number = [&](const QString& name, int fallback) {
        const qsizetype at = args.indexOf(name);
        return at > 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
    };
    const int lifetime = number(QStringLiteral("--lifetime"), 300);

    emu::UnitEmulator unit;
    unit.result = quint8(number(QStringLiteral("--result"), 0));
    unit.holdResult = args.contains(QStringLiteral("--hold-result"));
    if (args.contains(QStringLiteral("--hang-up-at-pack")))
        unit.fault = [](const emu::PcFrame& f) {
            return f.type == 0xC2 && f.body.size() > 2 && quint8(f.body[2]) == 24 ? emu::Fault::HangUp
                                                                                  : emu::Fault::None;
        };
    serialtest::PacedPtyLine line;
    if (paced && args.contains(QStringLiteral("--wake-first")))
        serialtest::PacedPtyLine::wakeFirst();
    QString error;
    // Paced, the unit takes its bytes straight from the line, as a unit reads its receiver.
    if (paced)
        unit.attach([&line](const QByteArray& bytes) { line.fromFar(bytes); });
    if (paced ? !line.open([&unit](const QByteArray& bytes) { unit.receive(bytes); }, &error) : !unit.open(&error)) {
        std::fprintf(stderr, "unit peer: %s\n", qPrintable(error));
        return 1;
    }
    say("PTY " + (paced ? line.pcPath() : unit.slavePath()).toLocal8Bit());

    const auto commands = emu::onCommandLines([&](const QByteArray& command) {
        if (command == "start") {
            unit.startSession();
        } else if (command == "result") {
            say(unit.sendHeldResult() ? "RESULT SENT" : "RESULT NONE");
        } else if (command.startsWith("noise ") || command.startsWith("garbage ")) {
            const bool framed = command.startsWith("garbage ");
            const int n = command.mid(command.indexOf(' ') + 1).toInt();
            QByteArray noise;
            quint32 x = quint32(n) * 2654435761u + 1;
            for (int i = 0; i < n; ++i) {
                x = x * 1103515245u + 12345u;
                char c = char((x >> 16) & 0xFF);
                if (!framed && (c == 0x02 || c == 0x03 || c == 0x10))
                    c = 0x55;
                if (framed && i % 7 == 0)
                    c = char(i % 14 == 0 ? 0x02 : 0x03); // frames open and close, each with a wrong check
                noise.append(c);
            }
            unit.sendRaw(noise);
            say("NOISE SENT");
        } else if (command == "spans") {
            say("SPANS " + line.answerSpansText());
        } else if (command == "report") {
            say("REPORT " + QByteArray::number(unit.logo.size()) + ' '
                + hexOrDash(QCryptographicHash::hash(unit.logo, QCryptographicHash::Sha256)) + ' '
                + hexOrDash(unit.transferRequest) + ' ' + QByteArray::number(packsOf(unit)) + ' '
                + QByteArray::number(unit.duplicates) + ' ' + QByteArray::number(paced ? line.baud() : 0) + ' '
                + QByteArray::number(paced ? line.busySecondsToFar() : 0.0, 'f', 6) + ' '
                + QByteArray::number(paced ? line.busySecondsToPc() : 0.0, 'f', 6) + ' '
                + QByteArray::number(paced ? line.busySecondsEitherWay() : 0.0, 'f', 6) + ' '
                + answers(line.pcAnswerNs()) + ' ' + answers(line.farAnswerNs()));
        }
    });
    QTimer::singleShot(lifetime * 1000, &app, &QCoreApplication::quit);
    return QCoreApplication::exec();
}
