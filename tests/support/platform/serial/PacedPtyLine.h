#pragma once
// A serial line between two pseudo-terminals that carries bytes no faster than
// a real line would: the PC opens pcPath(), the far end (a unit emulator, a
// test peer) is opened by its device path. Each byte is delivered one
// character time after the line is free, at the baud, data, parity and stop
// bits the PC has set on its end at the moment the byte enters the line, so
// a speed switch on the PC's port changes the line's pace as it would on a
// cable. Both directions are paced independently (full duplex).
//
// The PC's end reports its output drained as soon as the relay has taken the
// bytes, as a USB adapter that buffers on chip does.
//
// A byte is handed over when it has crossed, not before: the relay wakes on a
// clock of its own (nanoseconds, not the event loop's whole milliseconds), at
// most once a millisecond within a burst and at the last byte of each piece an
// end wrote. A far end in this process (a unit emulator) can take the bytes
// straight from the line and put its own on it, as a unit reads its receiver:
// no second pseudo-terminal between them, whose kernel worker a real line does
// not have; it is handed each piece whole when its last byte has crossed, so
// the line wakes once a piece, not once a millisecond, on the PC's cores.
//
// Each of the PC's answers is stamped on the system's monotonic clock (when the
// line handed the PC its last byte, when the relay took the PC's next): the
// PC's side of the relay's pseudo-terminal still has its worker, and a process
// that stamps its own reads and writes measures that hop. Users: PacedLine,
// PacedCleanLine and PacedLineSpans (test_studio_link), the paced cases of
// OneSendAtATime (test_studio_shell), bench_unit_link's sends, raw dumps and echo.
#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace serialtest {

class PacedPtyLine {
public:
    PacedPtyLine();
    ~PacedPtyLine();
    PacedPtyLine(const PacedPtyLine&) = delete;
    PacedPtyLine& operator=(const PacedPtyLine&) = delete;

    // Opens the PC's pseudo-terminal and the far end's device; false with a reason.
    bool open(const QString& farEndPath, QString* error = nullptr);
    // Opens the PC's pseudo-terminal for a far end in this process: each byte from the PC
    // goes to toFar as it crosses, and the far end's own go on the line by fromFar.
    bool open(std::function<void(const QByteArray&)> toFar, QString* error = nullptr);
    // The far end's bytes, onto the line toward the PC (a far end in this process).
    void fromFar(const QByteArray& bytes);
    // Asks that the calling thread, the line's, be woken before ordinary work on its cores (the
    // lowest real-time priority), as a line's hardware never waits for a processor; it sleeps
    // between bytes. False where the system refuses, and the line runs as before.
    static bool wakeFirst();
    void close();
    // The device path the PC opens.
    QString pcPath() const { return pcPath_; }

    // Bits one character takes at the PC's current settings, and its baud.
    int bitsPerCharacter() const;
    int baud() const;

    // Bytes still on the line, in either direction.
    bool busy() const { return !toFar_.bytes.empty() || !toPc_.bytes.empty(); }
    // Bytes the line has delivered each way.
    qint64 deliveredToFar() const { return toFar_.delivered; }
    qint64 deliveredToPc() const { return toPc_.delivered; }
    // Seconds each direction has been carrying bytes.
    double busySecondsToFar() const { return double(toFar_.busyNs) / 1e9; }
    double busySecondsToPc() const { return double(toPc_.busyNs) / 1e9; }
    // Seconds the line has been carrying bytes in one direction or both.
    double busySecondsEitherWay() const { return double(eitherBusyNs_) / 1e9; }
    // Each answer of one end: from the last byte the line handed it to its first byte after
    // (nanoseconds, in order). The PC's include its waits of its own (the gap after an ACK).
    const std::vector<qint64>& pcAnswerNs() const { return toFar_.answers; }
    const std::vector<qint64>& farAnswerNs() const { return toPc_.answers; }
    // The same answers of the PC on the system's monotonic clock (CLOCK_MONOTONIC, which every
    // process shares): when the line handed the PC the last byte before it, and when the relay
    // took the PC's first byte after it off its pseudo-terminal. A process that stamps its own
    // reads and writes on that clock splits each answer into its parts.
    struct Span {
        qint64 handedNs = 0;
        qint64 takenNs = 0;
    };
    const std::vector<Span>& pcAnswerSpans() const { return pcSpans_; }
    // Nanoseconds, summed over every burst handed to the PC, from the moment its last byte had
    // crossed to the relay's handing it over: the relay's own lateness, which a line's hardware
    // does not have.
    qint64 latenessNsToPc() const { return toPc_.lateNs; }
    // When the relay first took bytes of the PC's off its pseudo-terminal, on the same clock;
    // -1 before.
    qint64 firstTakenFromPcNs() const { return firstTakenNs_; }
    // The three as one line of text, "<lateness ns> <first taken ns> <answers> <handed ns>
    // <taken ns> ...", for a peer process to print, and read back; false when the text is not
    // such a line.
    struct AnswerSpans {
        qint64 latenessNs = 0;
        qint64 firstTakenNs = -1;
        std::vector<Span> spans;
    };
    QByteArray answerSpansText() const;
    static bool readAnswerSpans(const QByteArray& text, AnswerSpans* out);

private:
    struct Direction {
        int from = -1;
        int to = -1;
        std::function<void(const QByteArray&)> deliver; // in place of `to`
        std::unique_ptr<QSocketNotifier> notifier;
        std::deque<std::pair<qint64, char>> bytes; // byte and when it has crossed (ns)
        std::deque<qint64> ends;                   // when each piece taken has crossed whole
        qint64 freeAt = 0;
        qint64 delivered = 0;
        qint64 busyNs = 0;
        std::vector<qint64> answers; // of the end writing into this direction
        qint64 handedAt = -1;        // the last byte handed to the end writing into this direction
        qint64 lateNs = 0;           // the relay's lateness handing this direction's pieces over
    };
    bool openPc(QString* error);
    void listen(Direction& d);
    void take(Direction& d);
    void enqueue(Direction& d, const char* bytes, qsizetype n);
    void pump();
    void schedule();
    qint64 now() const;
    qint64 characterNs() const;

    int pcMaster_ = -1;
    int pcSlave_ = -1;
    int far_ = -1;
    QString pcPath_;
    Direction toFar_;
    Direction toPc_;
    qint64 startNs_ = 0; // the monotonic clock at open
    int timerFd_ = -1;   // wakes the relay when the next bytes are due
    std::unique_ptr<QSocketNotifier> timerNotifier_;
    qint64 wakeAt_ = -1; // when the timer is set for; -1: not set
    qint64 eitherBusyNs_ = 0;
    qint64 eitherFreeAt_ = 0; // when neither direction carries a byte any more
    std::vector<Span> pcSpans_;
    qint64 firstTakenNs_ = -1;
};

} // namespace serialtest
