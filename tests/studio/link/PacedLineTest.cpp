// Whole serial sends over a line that carries bytes only as fast as its baud
// allows (a relay between the PC's pseudo-terminal and the unit's), where the
// port reports its output drained long before the bytes have reached the unit.
#include "tests/emulator/UnitPeer.h"
#include "tests/studio/link/PtySendFixture.h"
#include "tests/support/EventWait.h"
#include "tests/support/TestSupport.h"
#include "tests/support/platform/serial/PacedPtyLine.h"

#include <QCryptographicHash>
#include <QSocketNotifier>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

using namespace linktest;
using namespace unitlink;

namespace {

const QString kGiveUp =
    QStringLiteral("Error in communications, Retransmission failed. Retry transfer at slower speed, or fade out Logos");
const QString kSuccess = QStringLiteral("Logo File LOGO1.OVL Transferred.");

// A Qt timer that counts its expiries.
class CountingLinkTimer : public QtLinkTimer {
public:
    using QtLinkTimer::QtLinkTimer;
    void setHandler(Handler handler) override
    {
        QtLinkTimer::setHandler([this, handler = std::move(handler)] {
            ++expiries;
            if (handler)
                handler();
        });
    }
    int expiries = 0;
};

// Real acknowledgement and gap timers; the port check ticks only when a test says.
LinkTimers pacedTimers()
{
    LinkTimers t = LinkTimers::manual();
    t.RetranTimer = std::make_unique<CountingLinkTimer>(LinkTimers::RetranInterval);
    t.AckPause = std::make_unique<QtLinkTimer>(LinkTimers::AckPauseInterval);
    return t;
}

bool isPack(const emu::PcFrame& f)
{
    return f.type == 0xC2 && f.body.size() > 2 && quint8(f.body[2]) == 24;
}

class PacedLine : public transfertest::PtySendFixture {
protected:
    PacedLine() : PtySendFixture(pacedTimers()) {}

    void SetUp() override
    {
        PtySendFixture::SetUp();
        QString error;
        ASSERT_TRUE(line.open(unit.slavePath(), &error)) << error.toStdString();
        pointCom1AtPty(state, line.pcPath());
    }

    void startSend(LinkMenu speed)
    {
        view.checked[speed] = true;
        send->btnSendCommand_Click();
        ASSERT_TRUE(comm.PortOpen());
        unit.startSession();
    }

    int packCopies() const
    {
        int n = 0;
        for (const emu::PcFrame& f : unit.dataFrames())
            n += isPack(f);
        return n;
    }

    serialtest::PacedPtyLine line;
};

struct CleanLineCase {
    LinkMenu speed;
    int baud;
    int fileBytes;
};

// The unit and its paced line in a process of their own: on a busy machine their bytes
// still cross at the line's pace, whatever keeps the studio's thread from its events,
// and a copy the studio sends again is the studio's own doing.
class PacedCleanLine : public transfertest::PtySendFixture, public ::testing::WithParamInterface<CleanLineCase> {
protected:
    PacedCleanLine() : PtySendFixture(pacedTimers()) {}

    void SetUp() override
    {
        PtySendFixture::SetUp();
        emu::UnitPeer::Options o;
        o.paced = true;
        ASSERT_TRUE(far.start(o));
        pointCom1AtPty(state, far.ptyPath());
    }

    emu::UnitPeer far;
};

qint64 monotonicNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

void makeRaw(int fd, speed_t speed)
{
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    t.c_cflag |= CSTOPB; // 8,N,2: 11 bits a character
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    ::tcsetattr(fd, TCSANOW, &t);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// One burst over the line, and what the receiving end saw of it.
struct Delivery {
    speed_t speed;
    int baud;
    int bytes;
    bool towardUnit;   // from the PC's end to the far end, or back
    bool farInProcess; // the far end takes the line's bytes itself, or through a pseudo-terminal
};

class PacedLineDelivery : public ::testing::TestWithParam<Delivery> {};

} // namespace

// The line is the truth of a send's wire time: it must never carry bytes faster than its
// baud (not even a fraction of a character early at a turn of the conversation), and it must
// not spin handing a burst over a few bytes at a time.
TEST_P(PacedLineDelivery, NoByteArrivesBeforeItHasCrossedAndABurstComesInFewPieces)
{
    const Delivery c = GetParam();
    QByteArray burst(c.bytes, '\0');
    for (int i = 0; i < c.bytes; ++i)
        burst[i] = char('a' + i % 26);

    QByteArray got;
    std::vector<std::pair<qint64, qsizetype>> arrivals; // when, and the bytes come by then
    qint64 sentAt = 0;
    const auto arrived = [&](const char* bytes, qsizetype n) {
        got.append(bytes, n);
        arrivals.emplace_back(monotonicNs() - sentAt, got.size());
    };
    const auto readInto = [&](int fd) {
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            arrived(buffer, qsizetype(n));
    };

    serialtest::PacedPtyLine line;
    QString error;
    int farMaster = -1;
    int farSlave = -1;
    if (c.farInProcess) {
        ASSERT_TRUE(line.open([&](const QByteArray& bytes) { arrived(bytes.constData(), bytes.size()); }, &error))
            << error.toStdString();
    } else {
        char name[256] = {};
        ASSERT_EQ(::openpty(&farMaster, &farSlave, name, nullptr, nullptr), 0);
        makeRaw(farSlave, c.speed);
        ::fcntl(farMaster, F_SETFL, ::fcntl(farMaster, F_GETFL) | O_NONBLOCK);
        ASSERT_TRUE(line.open(QString::fromLocal8Bit(name), &error)) << error.toStdString();
    }
    const int pc = ::open(line.pcPath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(pc, 0);
    makeRaw(pc, c.speed);
    const int reader = c.towardUnit ? farMaster : pc;
    std::unique_ptr<QSocketNotifier> notifier;
    if (reader >= 0) {
        notifier = std::make_unique<QSocketNotifier>(reader, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [&] { readInto(reader); });
    }

    sentAt = monotonicNs();
    if (c.towardUnit)
        ASSERT_EQ(::write(pc, burst.constData(), size_t(burst.size())), burst.size());
    else if (c.farInProcess)
        line.fromFar(burst);
    else
        ASSERT_EQ(::write(farMaster, burst.constData(), size_t(burst.size())), burst.size());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return got.size() >= burst.size(); }));
    EXPECT_EQ(got, burst);

    const qint64 characterNs = 1'000'000'000LL * 11 / c.baud;
    for (const auto& [at, count] : arrivals)
        EXPECT_GE(at, count * characterNs) << count << " bytes had come after " << at << " ns";
    // At most a piece a millisecond of the burst's time on the wire, and its last byte.
    const qint64 wireMs = (c.bytes * characterNs + 999'999) / 1'000'000;
    EXPECT_LE(qint64(arrivals.size()), wireMs + 2);

    notifier.reset();
    ::close(pc);
    for (const int fd : {farMaster, farSlave})
        if (fd >= 0)
            ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    BothWaysBothFarEnds, PacedLineDelivery,
    ::testing::Values(Delivery{B9600, 9600, 8, true, false}, Delivery{B9600, 9600, 8, false, false},
                      Delivery{B115200, 115200, 96, true, false}, Delivery{B115200, 115200, 96, false, false},
                      Delivery{B9600, 9600, 8, true, true}, Delivery{B9600, 9600, 8, false, true},
                      Delivery{B115200, 115200, 96, true, true}, Delivery{B115200, 115200, 96, false, true}),
    [](const ::testing::TestParamInfo<Delivery>& i) {
        return std::to_string(i.param.baud) + (i.param.towardUnit ? "_ToUnit" : "_ToPc")
               + (i.param.farInProcess ? "_InProcess" : "_OverAPty");
    });

// A benchmark splits the PC's answers at its own reads and writes by the line's spans, so each
// span must hold them: it opens no later than the PC's read of the far end's answer and closes
// no earlier than the PC's next write; the line's first taking comes after the PC's first write;
// the text a peer process prints reads back the same.
TEST(PacedLineSpans, EachAnswerOfThePcLiesWithinItsSpanAndItsTextReadsBack)
{
    serialtest::PacedPtyLine line;
    QString error;
    ASSERT_TRUE(line.open(
        [&line](const QByteArray& bytes) {
            if (bytes.endsWith('!'))
                line.fromFar("ok!");
        },
        &error))
        << error.toStdString();
    const int pc = ::open(line.pcPath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(pc, 0);
    makeRaw(pc, B115200);
    std::vector<qint64> writes, reads; // the PC's, on the shared clock
    QByteArray got;
    QSocketNotifier notifier(pc, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        char buffer[64];
        for (ssize_t n; (n = ::read(pc, buffer, sizeof buffer)) > 0;)
            got.append(buffer, qsizetype(n));
        if (got.endsWith('!'))
            reads.push_back(monotonicNs());
    });
    constexpr int kRounds = 4;
    for (int i = 0; i < kRounds; ++i) {
        got.clear();
        writes.push_back(monotonicNs());
        ASSERT_EQ(::write(pc, "burst!", 6), 6);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return got.endsWith('!'); }));
    }

    const std::vector<serialtest::PacedPtyLine::Span>& spans = line.pcAnswerSpans();
    ASSERT_EQ(spans.size(), size_t(kRounds - 1)); // the first burst answers nothing
    for (size_t i = 0; i < spans.size(); ++i) {
        EXPECT_LE(spans[i].handedNs, reads[i]) << i;
        EXPECT_GE(spans[i].takenNs, writes[i + 1]) << i;
    }
    EXPECT_GE(line.latenessNsToPc(), 0);
    EXPECT_GE(line.firstTakenFromPcNs(), writes[0]);
    EXPECT_LE(line.firstTakenFromPcNs(), spans[0].handedNs);
    serialtest::PacedPtyLine::AnswerSpans read;
    ASSERT_TRUE(serialtest::PacedPtyLine::readAnswerSpans(line.answerSpansText(), &read));
    EXPECT_EQ(read.latenessNs, line.latenessNsToPc());
    EXPECT_EQ(read.firstTakenNs, line.firstTakenFromPcNs());
    ASSERT_EQ(read.spans.size(), spans.size());
    for (size_t i = 0; i < spans.size(); ++i)
        EXPECT_TRUE(read.spans[i].handedNs == spans[i].handedNs && read.spans[i].takenNs == spans[i].takenNs) << i;
    for (const char* broken : {"", "5", "0 7", "0 7 2 1 2", "0 7 1 1 x", "x 7 0"})
        EXPECT_FALSE(serialtest::PacedPtyLine::readAnswerSpans(broken, &read)) << broken;
    ::close(pc);
}

TEST_P(PacedCleanLine, EveryPackGoesOutOnce)
{
    const CleanLineCase c = GetParam();
    useLogo(transfertest::logoData(c.fileBytes));
    view.checked[c.speed] = true;
    send->btnSendCommand_Click();
    ASSERT_TRUE(comm.PortOpen());
    far.startSession();
    ASSERT_TRUE(pump([&] { return !box.calls().empty(); }, testsupport::kEventWaitMs));
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, kSuccess);
    const std::optional<emu::UnitReport> got = far.report();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->baud, c.baud);
    EXPECT_EQ(got->logoBytes, file.size());
    EXPECT_EQ(got->logoSha256, QCryptographicHash::hash(file, QCryptographicHash::Sha256));
    // Every pack frame the unit saw, copies included: one a pack, and a copy only for an expiry
    // of the acknowledgement timer. (On a busy machine the studio's thread may come back to its
    // events after the link's limit, the unit's acknowledgement waiting unread: the timer then
    // sends the pack again, which is the link doing its work, not a pack sent twice.)
    const int retransmissions = static_cast<CountingLinkTimer&>(*timers.RetranTimer).expiries;
    EXPECT_GE(got->packs, (c.fileBytes + 255) / 256);
    EXPECT_LE(got->packs, (c.fileBytes + 255) / 256 + retransmissions);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PacedCleanLine,
                         ::testing::Values(CleanLineCase{LinkMenu::Slow, 9600, 600},
                                           CleanLineCase{LinkMenu::Turbo, 57600, 4096}));

TEST_F(PacedLine, DeadLineStillGivesUpAtTheRetryLimit)
{
    useLogo(transfertest::logoData(60));
    int copies = 0;
    unit.fault = [&](const emu::PcFrame& f) { return isPack(f) && ++copies ? emu::Fault::Drop : emu::Fault::None; };
    startSend(LinkMenu::Slow);
    ASSERT_TRUE(pump([&] { return !box.calls().empty(); }, testsupport::kEventWaitMs));
    pump([] { return false; }, 200);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, kGiveUp);
    EXPECT_FALSE(comm.PortOpen());
    EXPECT_TRUE(view.mainEnabled);
    // The first copy and the retry limit's repeats.
    EXPECT_GE(copies, 2);
    EXPECT_LE(copies, 7);
}
