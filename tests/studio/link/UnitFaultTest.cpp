// Whole serial sends against the unit emulator on a pseudo-terminal while the
// line or the unit misbehaves: every failure ends with the link closed, Send
// usable again and one message, and success means the unit holds the whole file.
#include "studio/link/PortCheck.h"
#include "tests/studio/link/PtySendFixture.h"
#include "tests/support/EventWait.h"

#include <QTimer>

using namespace linktest;
using namespace unitlink;

namespace {

const QString kGiveUp =
    QStringLiteral("Error in communications, Retransmission failed. Retry transfer at slower speed, or fade out Logos");
const QString kSuccess = QStringLiteral("Logo File LOGO1.OVL Transferred.");

// No two packs alike.
QByteArray logoData(int size)
{
    QByteArray d = transfertest::logoData(size);
    for (int i = 0; i < size; ++i)
        d[i] = char(d[i] + i / 251);
    return d;
}

bool isPack(const emu::PcFrame& f)
{
    return f.type == 0xC2 && f.body.size() > 2 && quint8(f.body[2]) == 24;
}

bool isPoll(const emu::PcFrame& f)
{
    return f.type == 0xC2 && f.body.size() > 2 && quint8(f.body[2]) == 2;
}

// Real acknowledgement and gap timers (so retransmissions happen by themselves);
// the port check, the confirmation and the USB timers tick only when a test says.
LinkTimers faultTimers()
{
    LinkTimers t = LinkTimers::manual();
    t.RetranTimer = std::make_unique<QtLinkTimer>(LinkTimers::RetranInterval);
    t.AckPause = std::make_unique<QtLinkTimer>(LinkTimers::AckPauseInterval);
    return t;
}

class UnitFaults : public transfertest::PtySendFixture {
protected:
    UnitFaults() : PtySendFixture(faultTimers()) {}

    void SetUp() override
    {
        PtySendFixture::SetUp();
        check = std::make_unique<PortCheck>(state, *link, timers, view);
        useLogo(logoData(4096));
    }

    // The data of pack n (from 1) as the unit sees it: 24, then 256 bytes of the file.
    QByteArray pack(int n) const { return QByteArray(1, char(24)) + file.mid((n - 1) * 256, 256); }

    void startSend()
    {
        send->btnSendCommand_Click();
        ASSERT_TRUE(comm.PortOpen());
        unit.startSession();
    }

    void settle(int ms = 300)
    {
        pump([] { return false; }, ms);
    }

    // One message, the link closed, the windows usable, nothing reported as sent.
    void expectOneFailure(const QString& text)
    {
        ASSERT_EQ(box.calls().size(), 1u);
        EXPECT_EQ(box.last().request.text, text);
        EXPECT_FALSE(comm.PortOpen());
        EXPECT_TRUE(view.sendEnabled);
        EXPECT_TRUE(view.mainEnabled);
        EXPECT_FALSE(progress.visible);
        EXPECT_FALSE(transfer->Running());
        EXPECT_FALSE(link->protocol().SharedFileNumber);
        EXPECT_FALSE(view.statusLog.contains(QStringLiteral("Logo Sent")));
        for (LinkTimer* t : timers.all())
            EXPECT_FALSE(t->isActive());
    }

    std::unique_ptr<PortCheck> check;
};

} // namespace

TEST_F(UnitFaults, UnitThatVanishesAtAPackEndsTheSendOnce)
{
    int packs = 0;
    unit.fault = [&](const emu::PcFrame& f) {
        return isPack(f) && ++packs == 5 ? emu::Fault::HangUp : emu::Fault::None;
    };
    startSend();
    ASSERT_TRUE(pump([&] { return !box.calls().empty(); }));
    settle();
    expectOneFailure(kGiveUp);
    EXPECT_EQ(view.StatusText(1), QStringLiteral("Port Closed 2"));
}

TEST_F(UnitFaults, EveryCopyOfOnePackDamagedGivesUpAtTheRetryLimit)
{
    unit.fault = [&](const emu::PcFrame& f) {
        return isPack(f) && f.body.mid(2) == pack(5) ? emu::Fault::Corrupt : emu::Fault::None;
    };
    startSend();
    ASSERT_TRUE(pump([&] { return !box.calls().empty(); }));
    settle();
    expectOneFailure(kGiveUp);
    // The first copy and at most the retry limit's repeats, each refused.
    EXPECT_GE(unit.naksSent, 2);
    EXPECT_LE(unit.naksSent, 7);
    EXPECT_EQ(unit.logo, file.left(4 * 256));
}

TEST_F(UnitFaults, PortCheckDuringATransferNeverCostsAPack)
{
    useLogo(logoData(65536));
    // The port check fires at several packs; the pack that follows each poll is lost once.
    int packs = 0;
    int pollsInTransfer = 0;
    bool dropNext = false;
    int dropped = 0;
    unit.fault = [&](const emu::PcFrame& f) {
        if (isPoll(f) && packs > 0) {
            ++pollsInTransfer;
            dropNext = true;
        }
        if (!isPack(f))
            return emu::Fault::None;
        if (dropNext) {
            dropNext = false;
            ++dropped;
            return emu::Fault::Drop;
        }
        // The tick starts while this pack waits for its acknowledgement.
        if (++packs % 60 == 0)
            LinkTimers::manualOf(timers.timeComCon).fire();
        return emu::Fault::None;
    };
    startSend();
    ASSERT_TRUE(pump([&] { return !box.calls().empty(); }, testsupport::kEventWaitMs));
    settle(100);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, kSuccess);
    EXPECT_EQ(unit.logo.size(), file.size());
    EXPECT_TRUE(unit.logo == file);
    EXPECT_GE(pollsInTransfer, 1);
    EXPECT_GE(dropped, 1);
}

TEST_F(UnitFaults, EtxBytesBetweenFramesAreHarmless)
{
    // Three ETX after the acknowledgement of the speed reply (before pack 1) and after pack 3's.
    int packs = 0;
    QObject::connect(&unit, &emu::UnitEmulator::packetReceived, [&](const QByteArray& data) {
        if (data.startsWith(char(21)) || (data.startsWith(char(24)) && ++packs == 2))
            unit.afterNextAck = QByteArray(3, char(0x03));
    });
    startSend();
    ASSERT_TRUE(pump([&] { return !box.calls().empty(); }));
    settle(100);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, kSuccess);
    EXPECT_TRUE(unit.logo == file);
}

TEST_F(UnitFaults, UnitSilentAfterItsSerialNumberEndsAfterTheConnectionAttempts)
{
    QObject::connect(&unit, &emu::UnitEmulator::packetReceived, [&](const QByteArray& data) {
        if (data == QByteArray("\x00\x06\x06", 3))
            QTimer::singleShot(0, [&] { unit.silent = true; }); // once the serial number is out
    });
    startSend();
    ASSERT_TRUE(pump([&] { return view.serialLabel == QStringLiteral("Serial Number Received"); }));
    // The identification goes unanswered; each port check counts a failed attempt.
    ASSERT_TRUE(pump([&] { return link->protocol().IdentSent && !link->AckOutstanding(); }));
    int ticks = 0;
    while (box.calls().empty() && ticks < 6) {
        ASSERT_TRUE(LinkTimers::manualOf(timers.timeComCon).fire());
        ++ticks;
        ASSERT_TRUE(pump([&] { return !check->TickWaiting(); }));
        settle(0); // what the tick's end posted
    }
    EXPECT_LE(ticks, 4);
    settle(100);
    expectOneFailure(QStringLiteral("Error establishing communications, Please check connections"));
    EXPECT_EQ(view.StatusText(1), QStringLiteral("Port Closed 6"));
    EXPECT_TRUE(unit.transferRequest.isEmpty());
}
