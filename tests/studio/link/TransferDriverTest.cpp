// The transfer start and the transfer driver: the request, the pack sizes, and
// whole transfers against the unit emulator on a pseudo-terminal.
#include "tests/studio/link/PtySendFixture.h"

#include <QFile>
#include <QTemporaryDir>

using namespace linktest;
using namespace unitlink;
using transfertest::logoData;

namespace {

TEST(TransferRequest, LayoutOfNameLengthAndMedium)
{
    struct Case {
        QString name;
        quint32 length;
        bool usb;
        const char* expected;
    } cases[] = {
        {QStringLiteral("LOGO1.OVL"), 300, false, "16 4C4F474F312E4F564C 00 FFFFFFFFFFFF 0000012C 00"},
        {QStringLiteral("LOGO1.OVL"), 1000, false, "16 4C4F474F312E4F564C 00 FFFFFFFFFFFF 000003E8 00"},
        {QStringLiteral("A.OVL"), 65536, true, "16 412E4F564C 00 FFFFFFFFFFFFFFFFFFFF 00010000 02"},
        {QStringLiteral("A.OVL"), 16777216, false, "16 412E4F564C 00 FFFFFFFFFFFFFFFFFFFF 01000000 00"},
        // 15 characters: room for the 0 only; 20: the first 16, no 0.
        {QStringLiteral("ABCDEFGHIJK.OVL"), 1, false, "16 4142434445464748494A4B2E4F564C 00 00000001 00"},
        {QStringLiteral("ABCDEFGHIJKLMNOP.OVL"), 1, false, "16 4142434445464748494A4B4C4D4E4F50 00000001 00"},
    };
    for (const Case& c : cases) {
        const QByteArray r = LogoTransfer::BuildTransferRequest(c.name, c.length, c.usb);
        EXPECT_EQ(r.size(), 22);
        EXPECT_EQ(r.toHex(' '), hex(c.expected).toHex(' ')) << c.name.toStdString();
    }
}

TEST(TransferDriver, PackSizeForRequests)
{
    struct Case {
        quint8 high, low;
        bool usb;
        int expected;
    } cases[] = {
        {0x01, 0x00, false, 256}, {0x02, 0x00, false, 256}, {0x00, 0xFE, false, 252}, {0x00, 0x03, false, 0},
        {0x02, 0x01, true, 512},  {0x80, 0x00, false, -1},  {0xFF, 0xFF, true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogoTransfer::PackSizeFor(c.high, c.low, c.usb), c.expected) << int(c.high) << ' ' << int(c.low);
}

TEST(TransferDriver, ElapsedTextIsTheStartUpsForm)
{
    // Two digits each, as the caption the start-up and a pick write.
    EXPECT_EQ(LogoTransfer::ElapsedText(0), QStringLiteral("Elapsed Time = 00:00:00"));
    EXPECT_EQ(LogoTransfer::ElapsedText(65'000), QStringLiteral("Elapsed Time = 00:01:05"));
    EXPECT_EQ(LogoTransfer::ElapsedText(3'725'000), QStringLiteral("Elapsed Time = 01:02:05"));
    EXPECT_EQ(LogoTransfer::ElapsedText(100 * 3'600'000LL), QStringLiteral("Elapsed Time = 100:00:00"));
}

// The whole packet link: send command, transfer start, driver, over a pty to the emulator.
class PtyTransfer : public transfertest::PtySendFixture {
protected:
    PtyTransfer() : PtySendFixture(LinkTimers::manual()) {}

    void SetUp() override
    {
        PtySendFixture::SetUp();
        view.checked[LinkMenu::Turbo] = true;
        transfer->setClock([this] { return clockMs; });
    }

    int packsAtUnit() const
    {
        int packs = 0;
        for (const emu::PcFrame& f : unit.dataFrames())
            packs += f.body.size() > 2 && quint8(f.body[2]) == 24;
        return packs;
    }

    qint64 clockMs = 0;
};

} // namespace

TEST_F(PtyTransfer, WholeLogoWithProgressAndTheUnitsResult)
{
    send->btnSendCommand_Click();
    ASSERT_TRUE(comm.PortOpen());
    EXPECT_FALSE(view.sendEnabled);
    EXPECT_TRUE(timers.timeComCon->isActive());
    EXPECT_EQ(link->protocol().ConnectAttempts, 2);
    // The packet log lives in the data folder.
    EXPECT_TRUE(link->packetLog().isOpen());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Out.bin"))));

    unit.startSession();
    ASSERT_TRUE(pump([&] { return !box.calls().empty(); }));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo File LOGO1.OVL Transferred."));
    // The unit is given the file's name without its extension, as every link names it.
    EXPECT_EQ(unit.transferRequest.toHex(' '), hex("16 4C4F474F31 00 FFFFFFFFFFFFFFFFFFFF 000003E8 00").toHex(' '));
    EXPECT_EQ(unit.logo, file);
    EXPECT_EQ(packsAtUnit(), 4);
    EXPECT_EQ(transfer->PackSize(), 256);
    EXPECT_EQ(progress.activity, QStringLiteral("Transferring Logo"));
    EXPECT_EQ(progress.packTexts, QStringList({" 0 of  4", " 1 of  4", " 2 of  4", " 3 of  4", " 4 of  4"}));
    EXPECT_EQ(progress.values, QList<int>({0, 0, 25, 51, 76}));
    EXPECT_EQ(progress.percents, QStringList({"0%", " 0%", " 25%", " 51%", " 76%"}));
    EXPECT_FALSE(progress.visible);
    EXPECT_EQ(host.previewReset, 1);
    EXPECT_EQ(host.fronts, 1);
    EXPECT_TRUE(view.statusLog.contains(QStringLiteral("Initiating File Transfer")));
    EXPECT_TRUE(view.statusLog.contains(QStringLiteral("Logo Sent")));
    EXPECT_TRUE(view.mainEnabled);
    EXPECT_TRUE(view.sendLogoTicked);
    EXPECT_EQ(view.StatusText(1), QStringLiteral("Port Closed 1"));
    EXPECT_EQ(remote.elapsed, QStringLiteral("Elapsed Time = 00:00:00"));
    EXPECT_FALSE(comm.PortOpen());
    EXPECT_FALSE(link->protocol().SharedFileNumber);
    EXPECT_FALSE(link->packetLog().isOpen());
}

// Between the unit's acknowledgement of a pack and the next pack the studio draws nothing:
// the status bar, the main window and the progress window are drawn while a pack is on the
// line (the last pack's, which no pack follows, aside), and the whole main window is not
// drawn again for each pack.
TEST_F(PtyTransfer, NoWindowIsDrawnBetweenTheUnitsAcknowledgementAndTheNextPack)
{
    QByteArray logo = logoData(1000);
    for (int k = 0; k < 4; ++k)
        logo[k * 256] = char(k); // four packs, each its own
    useLogo(logo);
    int unitPacks = 0; // pack frames the unit has taken (and acknowledged)
    QObject::connect(&unit, &emu::UnitEmulator::frameReceived,
                     [&](const emu::PcFrame& f) { unitPacks += f.body.size() > 2 && quint8(f.body[2]) == 24; });
    // The pack the PC wrote last, 1 to 4; 0 before the first.
    const auto pcPack = [&] {
        const QByteArray& last = link->protocol().LastDataPacket;
        for (int k = 0; k < 4; ++k)
            if (last == QByteArray(1, char(24)) + file.mid(k * 256, 256))
                return k + 1;
        return 0;
    };
    QStringList drawnBetween; // what was drawn after the unit took a pack, before the next left
    const auto draw = [&](const char* what) {
        const int k = pcPack();
        if (k >= 1 && k < 4 && unitPacks == k)
            drawnBetween << QStringLiteral("%1 after pack %2").arg(QLatin1String(what)).arg(k);
    };
    int wholeWindowWhilePacksGo = 0;
    int redrawsSeen = 0;
    view.onDraw = [&] {
        draw("a redraw");
        // The whole main window is not drawn again for each pack.
        if (view.mainRedraws != redrawsSeen) {
            redrawsSeen = view.mainRedraws;
            wholeWindowWhilePacksGo += transfer->Running() && pcPack() >= 1;
        }
    };
    progress.onPackText = [&](const QString&) { draw("the pack text"); };
    send->btnSendCommand_Click();
    unit.startSession();
    ASSERT_TRUE(pump([&] { return !box.calls().empty(); }));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Logo File LOGO1.OVL Transferred."));
    EXPECT_EQ(unit.logo, file);
    EXPECT_EQ(unitPacks, 4);
    EXPECT_EQ(progress.packTexts, QStringList({" 0 of  4", " 1 of  4", " 2 of  4", " 3 of  4", " 4 of  4"}));
    EXPECT_TRUE(drawnBetween.isEmpty()) << drawnBetween.join(u'|').toStdString();
    EXPECT_EQ(wholeWindowWhilePacksGo, 0);
}

TEST_F(PtyTransfer, CancelClosesTheLinkAndSendsNoFurtherPack)
{
    // The unit stops acknowledging at the first logo pack, so the driver waits there.
    QObject::connect(&unit, &emu::UnitEmulator::frameReceived, [&](const emu::PcFrame& f) {
        if (f.body.size() > 2 && quint8(f.body[2]) == 24)
            unit.autoAck = false;
    });
    send->btnSendCommand_Click();
    unit.startSession();
    ASSERT_TRUE(pump([&] { return packsAtUnit() == 1; }));
    EXPECT_TRUE(progress.visible);
    EXPECT_TRUE(progress.cancelVisible);
    EXPECT_FALSE(view.mainEnabled);

    progress.clickCancel();
    EXPECT_EQ(view.StatusText(1), QStringLiteral("Port Closed 8"));
    EXPECT_FALSE(progress.visible);
    EXPECT_FALSE(progress.cancelVisible);
    EXPECT_EQ(host.detailsCleared, 1);
    EXPECT_TRUE(view.mainEnabled);
    EXPECT_FALSE(comm.PortOpen());
    EXPECT_FALSE(link->protocol().SharedFileNumber);
    EXPECT_FALSE(transfer->Running());
    // Nothing more goes out, and nothing reports a failure.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(packsAtUnit(), 1);
    EXPECT_TRUE(box.calls().empty());
    EXPECT_FALSE(view.StatusText(4).contains(u'1'));
}

TEST_F(PtyTransfer, UnitThatNeverAsksForTheLogoEndsWithTheMessage)
{
    unit.scripted = false;
    send->btnSendCommand_Click();
    ASSERT_TRUE(comm.PortOpen());
    link->protocol().IdentSent = true;
    // The connection timer raises the attempts; beyond 4 the start gives up.
    link->protocol().ConnectAttempts = 5;
    link->NotifyStateChanged();
    ASSERT_TRUE(pump([&] { return !box.calls().empty(); }));
    EXPECT_EQ(box.last().request.text, QStringLiteral("Error establishing communications, Please check connections"));
    EXPECT_EQ(view.StatusText(1), QStringLiteral("Port Closed 6"));
    EXPECT_EQ(link->protocol().ConnectAttempts, 0);
    EXPECT_TRUE(unit.transferRequest.isEmpty());
}

TEST_F(PtyTransfer, PortClosedDuringTheStartEndsWithOneMessage)
{
    unit.scripted = false;
    send->btnSendCommand_Click();
    comm.SetPortOpen(false);
    ASSERT_TRUE(pump([&] { return !timers.timeComCon->isActive(); }));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_TRUE(
        box.last().request.text.endsWith(QStringLiteral(" not Transferred: The port was closed. Please resend logo.")))
        << box.last().request.text.toStdString();
    EXPECT_FALSE(transfer->Sending());
    EXPECT_TRUE(unit.transferRequest.isEmpty());
}

TEST_F(PtyTransfer, BlockSizeOutOfRangeTakesTheFailurePath)
{
    send->btnSendCommand_Click();
    unit.blockSize = 0x8000;
    unit.startSession();
    ASSERT_TRUE(pump([&] { return view.StatusText(1) == QStringLiteral("Port Closed 11"); }));
    EXPECT_EQ(view.StatusText(4), QStringLiteral(" 1"));
    EXPECT_EQ(packsAtUnit(), 0);
    EXPECT_FALSE(transfer->Running());
}

TEST_F(PtyTransfer, EmptyFileSendsNoPack)
{
    QFile f(remote.dialogFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.close();
    send->btnSendCommand_Click();
    unit.startSession();
    ASSERT_TRUE(pump([&] { return view.statusLog.contains(QStringLiteral("Logo Sent")); }));
    EXPECT_EQ(packsAtUnit(), 0);
    EXPECT_EQ(unit.requestedLength, 0u);
    EXPECT_TRUE(timers.WaitTime->isActive());
}
