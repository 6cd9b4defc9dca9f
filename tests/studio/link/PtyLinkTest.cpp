// The link against the unit emulator on a pseudo-terminal: the real serial
// device, the unit's own framing and CRC on the other end.
#include "tests/studio/link/LinkTestSupport.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace linktest;
using namespace unitlink;

namespace {

// The transfer request for a file name and length (22, name field, length, medium 0).
QByteArray transferRequest(const QByteArray& name, quint32 length)
{
    // The request is 22 bytes long: 1 for the type, 16 for the name field, 4 for the length and 1
    // for the medium.
    QByteArray r(1, char(22));
    // A name of 16 bytes or more fills the field and gets no terminator. A shorter one gets one
    // zero and then 0xFF: LOGO1.OVL takes 9 bytes, a zero and six 0xFF.
    QByteArray field = name.left(16);
    if (field.size() < 16) {
        field.append('\0');
        while (field.size() < 16)
            field.append(char(0xFF));
    }
    r.append(field);
    // High byte first: 1000 goes out as 00 00 03 E8.
    for (int shift = 24; shift >= 0; shift -= 8)
        r.append(char((length >> shift) & 0xFF));
    r.append('\0');
    return r;
}

QByteArray logoData(int size)
{
    // 37 is odd, so the pattern below runs through all 256 byte values before it repeats. Files of
    // at least 256 bytes thus hold each value.
    QByteArray d(size, '\0');
    for (int i = 0; i < size; ++i)
        d[i] = char((i * 37 + 11) & 0xFF); // every byte value, the special ones among them
    return d;
}

// Opens a link to the emulator and answers its request for packs. With manual timers a time-out
// comes when a test fires it, so retries can be counted one by one.
class PtyLink : public ::testing::Test {
protected:
    explicit PtyLink(bool realTimers = false) : timers(realTimers ? LinkTimers::qt() : LinkTimers::manual()), guard(box)
    {}

    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(unit.open(&error)) << error.toStdString();
        // COM1 must lead to the pseudo-terminal before the ports are listed, as the list is
        // expected to hold port 1 alone.
        pointCom1AtPty(state, unit.slavePath());
        link = std::make_unique<UnitLink>(state, comm, timers, view);
        link->InitLink();
        ASSERT_EQ(link->ListComPorts(), QStringLiteral("1,"));
        // What portreset restores at start-up.
        useStartupPortSettings(state);
        view.checked[LinkMenu::Turbo] = true;
        // The hook gets the block size as a high and a low byte: 1 and 0 make 256. It starts the
        // packs, so a test only has to send the transfer request.
        link->setHooks(LinkHooks{nullptr, nullptr, [this](quint8 h, quint8 l, quint8) { startPacks(h * 256 + l); }});
        link->cmdOK_Click(0);
        ASSERT_TRUE(comm.PortOpen());
        // The port is open here, but the session is not up: the unit stays unstarted until
        // bringUp().
        ASSERT_EQ(link->protocol().LinkState, 1);
    }

    // A small stand-in for the transfer driver: one pack after the other, each
    // sent when the previous one has been acknowledged.
    void startPacks(int blockSize)
    {
        // At most 256 bytes, rounded down to a multiple of 4: 300 gives 256, and 250 gives 248.
        packSize = blockSize > 256 ? 256 : blockSize / 4 * 4;
        offset = 0;
        nextPack();
    }
    void nextPack()
    {
        // Ends the chain after the last pack. With packs of 256, the 1000 bytes go out from
        // offsets 0, 256, 512 and 768, and the offset then stands at 1024.
        if (offset >= file.size())
            return;
        const QByteArray pack = QByteArray(1, char(24)) + file.mid(offset, packSize);
        // Moved on before the send, because the completion handler calls nextPack() again and must
        // find the next piece. mid() has already cut the last pack to what is left of the file.
        offset += packSize;
        link->SendPacket(pack, PacketKindData, [this](SendOutcome o) {
            // Any other outcome sends nothing more, so a failed pack ends the transfer.
            if (SendWentOut(o))
                nextPack();
        });
    }

    bool pump(const std::function<bool()>& cond, int ms = testsupport::kEventWaitMs)
    {
        return pumpUntil(timers, cond, ms);
    }

    void bringUp()
    {
        // Tests that count frames take their starting count after this call, which leaves the
        // session's own frames out.
        unit.startSession();
        ASSERT_TRUE(pump([&] { return link->protocol().LinkUp; }));
    }

    emu::UnitEmulator unit;
    serial::SerialComm comm;
    StudioState state;
    LinkTimers timers;
    FakeLinkView view;
    forms::FakeMessageBox box;
    // Declared after box, so it is destroyed before the fake it was given.
    forms::ServiceGuard<forms::MessageBoxService> guard;
    std::unique_ptr<UnitLink> link;
    QByteArray file = logoData(1000);
    int packSize = 0;
    qsizetype offset = 0;
};

class PtyLinkRealTimers : public PtyLink {
protected:
    PtyLinkRealTimers() : PtyLink(true) {}
};

} // namespace

TEST_F(PtyLink, IdentificationAndLogoRequest)
{
    bringUp();
    const QList<emu::PcFrame> frames = unit.dataFrames();
    ASSERT_EQ(frames.size(), 3);
    // The echo of the 16-bit switch in the unit's unsequenced 16-bit mode, then the
    // identification and the logo packet sequenced.
    EXPECT_EQ(frames[0].type, 0xC6);
    EXPECT_EQ(frames[0].body, hex("00 06 06"));
    EXPECT_EQ(frames[1].type, 0xC2);
    EXPECT_EQ(frames[1].body.mid(1, 1), hex("01")); // the first sequenced packet carries 1
    EXPECT_EQ(frames[1].body.mid(2), link->protocol().IdentPacket);
    EXPECT_EQ(frames[2].body.mid(1, 1), hex("00")); // sequence 0 after the acknowledged 1
    EXPECT_EQ(frames[2].body.mid(2), link->protocol().LogoPacket);
    for (const emu::PcFrame& f : frames)
        EXPECT_TRUE(f.checkOk);
    EXPECT_EQ(link->protocol().CheckMode, QStringLiteral("16bit"));
    EXPECT_TRUE(link->protocol().ProtocolFlag);
    EXPECT_TRUE(link->protocol().IdentSent);
    EXPECT_EQ(link->protocol().ConnectAttempts, 1);
    EXPECT_EQ(view.serialLabel, QStringLiteral("Serial Number Received"));
    // Every unit data frame was acknowledged twice.
    int acks = 0;
    for (const emu::PcFrame& f : unit.frames)
        acks += f.type == 0x42 && f.checkOk;
    EXPECT_EQ(acks, 4);
    EXPECT_TRUE(box.calls().empty());
}

TEST_F(PtyLink, TransferRequestAndAcknowledgedPacks)
{
    bringUp();
    link->protocol().SentLogoName = QStringLiteral("LOGO1.OVL"); // the running send's name
    const QByteArray request = transferRequest("LOGO1.OVL", quint32(file.size()));
    // Both sides are printed in the same spaced form, so a mismatch can be read byte by byte.
    EXPECT_EQ(request.toHex(' '), hex("16 4C4F474F312E4F564C 00 FFFFFFFFFFFF 000003E8 00").toHex(' '));
    link->SendPacket(request, PacketKindData);
    // The message box is the end mark: by then the request, the hook's packs and the close have
    // all run.
    ASSERT_TRUE(pump([&] { return !box.calls().empty(); }));
    EXPECT_EQ(unit.transferRequest, request);
    EXPECT_EQ(unit.speedCode, 3);
    EXPECT_EQ(unit.logo, file);
    EXPECT_EQ(unit.duplicates, 0);
    EXPECT_EQ(unit.naksSent, 0);
    int packs = 0;
    for (const emu::PcFrame& f : unit.dataFrames()) {
        EXPECT_TRUE(f.checkOk);
        // The body holds the sequence at index 1 and the packet's own type at index 2, hence the
        // size check first.
        packs += f.body.size() > 2 && quint8(f.body[2]) == 24;
    }
    // With packs of 256, the 1000 bytes make three full packs and one of 232.
    EXPECT_EQ(packs, 4);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo File LOGO1.OVL Transferred."));
    EXPECT_EQ(view.StatusText(1), QStringLiteral("Port Closed 1"));
    EXPECT_FALSE(comm.PortOpen());
    // The close gave the port its chosen settings back after the switch to 57600.
    EXPECT_EQ(comm.Settings(), QStringLiteral("9600,N,8,2"));
}

TEST_F(PtyLink, NakIsAnsweredWithTheSameSequence)
{
    bringUp();
    const int before = int(unit.dataFrames().size());
    unit.nakNext = 1;
    unit.scripted = false;
    std::vector<SendOutcome> outcomes;
    link->SendPacket(transferRequest("A.OVL", 10), PacketKindData, [&](SendOutcome o) { outcomes.push_back(o); });
    ASSERT_TRUE(pump([&] { return !outcomes.empty(); }));
    const QList<emu::PcFrame> frames = unit.dataFrames().mid(before);
    ASSERT_EQ(frames.size(), 2);
    // The repeat is the same frame byte for byte, sequence and check included, not a new packet.
    EXPECT_EQ(frames[0].wire, frames[1].wire);
    EXPECT_EQ(frames[0].body[1], frames[1].body[1]);
    // One outcome for two copies: the handler hears of the acknowledgement, not of the NAK.
    EXPECT_EQ(outcomes, std::vector<SendOutcome>{SendOutcome::Acknowledged});
    EXPECT_EQ(link->protocol().ErrorCount, 1);
    EXPECT_EQ(link->protocol().RetryCount, 0);
}

TEST_F(PtyLink, SilentUnitGivesUpWithTheMessage)
{
    bringUp();
    const int before = int(unit.dataFrames().size());
    unit.silent = true;
    link->SendPacket(transferRequest("A.OVL", 10), PacketKindData);
    auto arrived = [&] { return int(unit.dataFrames().size()) - before; };
    // Waits for the copy to reach the unit and for its time-out to be running, so that each expiry
    // below belongs to exactly one copy.
    ASSERT_TRUE(pump([&] { return arrived() == 1 && timers.RetranTimer->isActive(); }));
    // Five expiries each bring one repeat, which with the first copy makes six frames. The sixth
    // expiry, after the loop, sends nothing and gives up.
    for (int repeat = 1; repeat <= 5; ++repeat) {
        ASSERT_TRUE(LinkTimers::manualOf(timers.RetranTimer).fire());
        ASSERT_TRUE(pump([&] { return arrived() == repeat + 1 && timers.RetranTimer->isActive(); }));
    }
    ASSERT_TRUE(LinkTimers::manualOf(timers.RetranTimer).fire());
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Error in communications, Retransmission failed. Retry "
                                                      "transfer at slower speed, or fade out Logos"));
    const QList<emu::PcFrame> frames = unit.dataFrames().mid(before);
    ASSERT_EQ(frames.size(), 6);
    for (const emu::PcFrame& f : frames)
        EXPECT_EQ(f.wire, frames[0].wire);
    EXPECT_FALSE(comm.PortOpen());
    // The number tells this close from that of a finished transfer, which shows 1.
    EXPECT_EQ(view.StatusText(1), QStringLiteral("Port Closed 2"));
}

TEST_F(PtyLink, AnAcknowledgementWaitingUnreadAtTheTimeOutEndsTheWait)
{
    // The unit acknowledges, and the time-out comes before the studio reads the line: the
    // acknowledgement waiting there counts, and the pack is not sent again.
    bringUp();
    const int before = int(unit.dataFrames().size());
    // The test sends the acknowledgement itself, to place it just before the time-out.
    unit.autoAck = false;
    unit.scripted = false;
    std::vector<SendOutcome> outcomes;
    link->SendPacket(transferRequest("A.OVL", 10), PacketKindData, [&](SendOutcome o) { outcomes.push_back(o); });
    ASSERT_TRUE(pump([&] { return unit.dataFrames().size() == before + 1 && timers.RetranTimer->isActive(); }));
    unit.sendAck(quint8(unit.dataFrames().last().body[1]));
    // The acknowledgement is on the studio's side of the line, unread.
    const int line = ::open(unit.slavePath().toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(line, 0);
    // poll() only looks, so the bytes stay for the link to read. It also blocks without running Qt
    // events; pump() here would let the link read the acknowledgement early and the case would be
    // lost.
    pollfd p{line, POLLIN, 0};
    const int ready = ::poll(&p, 1, testsupport::kEventWaitMs);
    ::close(line);
    ASSERT_EQ(ready, 1);
    ASSERT_TRUE(LinkTimers::manualOf(timers.RetranTimer).fire());
    // No events run between the expiry and this check, so the link must have read the line within
    // the time-out's own handler.
    EXPECT_EQ(outcomes, std::vector<SendOutcome>{SendOutcome::Acknowledged});
    EXPECT_EQ(link->protocol().RetryCount, 0);
    // The condition never holds, so this runs events for the full 100 ms, time for a needless
    // second copy to show up at the unit.
    pump([] { return false; }, 100);
    EXPECT_EQ(unit.dataFrames().size(), before + 1);
    EXPECT_TRUE(box.calls().empty());
}

TEST_F(PtyLinkRealTimers, SilentUnitEndsWithinBoundedTime)
{
    bringUp();
    unit.silent = true;
    QElapsedTimer clock;
    clock.start();
    link->SendPacket(transferRequest("A.OVL", 10), PacketKindData);
    ASSERT_TRUE(pump([&] { return !box.calls().empty(); }, testsupport::kEventWaitMs));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Error in communications, Retransmission failed. Retry "
                                                      "transfer at slower speed, or fade out Logos"));
    // The first copy and five repeats each wait one interval before the link gives up. The 50 ms
    // allow for timers that expire slightly early.
    EXPECT_GE(clock.elapsed(), 6 * LinkTimers::RetranInterval - 50);
    EXPECT_FALSE(comm.PortOpen());
}

TEST_F(PtyLink, SplitFramesStillMakeASession)
{
    // Set before the session starts, so the identification frames come in pieces too and the link
    // has to join them across reads.
    unit.setSplitWrites(1);
    bringUp();
    EXPECT_TRUE(link->protocol().IdentSent);
    unit.setSplitWrites(3);
    link->protocol().SentLogoName = QStringLiteral("LOGO1.OVL"); // the running send's name
    link->SendPacket(transferRequest("LOGO1.OVL", quint32(file.size())), PacketKindData);
    ASSERT_TRUE(pump([&] { return !box.calls().empty(); }));
    EXPECT_EQ(unit.logo, file);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo File LOGO1.OVL Transferred."));
}

TEST_F(PtyLink, GarbageFromAnUnknownDeviceClosesTheLink)
{
    unit.sendRaw(QByteArray("AT\r\n"));
    ASSERT_TRUE(pump([&] { return !box.calls().empty(); }));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Unknown Device, Check Communications"));
    EXPECT_EQ(view.StatusText(1), QStringLiteral("Port Closed 5"));
    EXPECT_FALSE(comm.PortOpen());
}

TEST_F(PtyLink, UnitResetIsAnsweredWithARawAck)
{
    unit.sendRaw(hex("16"));
    ASSERT_TRUE(pump([&] { return unit.rawAcks == 1; }));
    // The reset leaves the sequence at 1, the number the first sequenced packet of a session
    // carries, and the port open, so bringUp() can follow on the same link.
    EXPECT_EQ(link->protocol().TxSequence, 1);
    EXPECT_TRUE(comm.PortOpen());
    // During a transfer the same byte ends it.
    bringUp();
    unit.sendRaw(hex("16"));
    ASSERT_TRUE(pump([&] { return !box.calls().empty(); }));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Problem with communications Protocol Reset detected."));
}
