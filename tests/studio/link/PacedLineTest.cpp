// Whole serial sends over a line that carries bytes only as fast as its baud
// allows (a relay between the PC's pseudo-terminal and the unit's), where the
// port reports its output drained long before the bytes have reached the unit.
#include "tests/emulator/UnitPeer.h"
#include "tests/studio/link/PtySendFixture.h"
#include "tests/support/EventWait.h"
#include "tests/support/platform/serial/PacedPtyLine.h"

#include <QCryptographicHash>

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

} // namespace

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
