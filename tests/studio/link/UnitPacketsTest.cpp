// The unit's packets and the transfer results.
#include "tests/studio/link/LinkTestSupport.h"

using namespace linktest;
using namespace unitlink;

namespace {

// Hands packets straight to the handler and looks at the answers. In mode "None" an answer is a
// plain C4 frame without CRC or sequence number, so it can be compared as a whole. The third hook
// records each start of a transfer together with the port settings at that moment.
class Packets : public LinkFixture {
protected:
    void SetUp() override
    {
        openPort();
        link->protocol().CheckMode = QStringLiteral("None");
        link->setHooks(LinkHooks{nullptr, nullptr, [this](quint8 h, quint8 l, quint8 w) {
                                     transfers.push_back({h, l, w});
                                     settingsAtTransfer = comm.Settings();
                                 }});
    }
    // The packet is given as it looks after reception: type first, without STX, ETX or escapes. No
    // frame check takes place on this way.
    void handle(const QByteArray& packet)
    {
        link->protocol().ReceivedPacket = packet;
        link->HandleHardwarePacket();
    }
    // What an unchecked data frame of these bytes looks like.
    static QByteArray noneFrame(const QByteArray& data) { return hex("02 C4") + StuffBytes(data) + hex("03"); }

    std::vector<std::array<quint8, 3>> transfers;
    QString settingsAtTransfer;
};

} // namespace

TEST_F(Packets, LinkTestsAreEchoedWhenTheirTwoBytesAgree)
{
    struct Case {
        const char* packet;
        bool answered;
    } cases[] = {
        {"C4 00 00 00", true},  {"C4 00 01 01", true},  {"C4 00 02 02", true},
        {"C4 00 04 04", true},  {"C4 00 05 05", true},  {"C4 00 02 03", false},
        {"C4 00 03 03", false}, {"C4 00 07 07", false}, {"C4 00 02", false},
    };
    for (const Case& c : cases) {
        handle(hex(c.packet));
        EXPECT_EQ(fake->takeWritten(), c.answered ? noneFrame(hex("00 00 00")) : QByteArray()) << c.packet;
    }
}

TEST_F(Packets, SixteenBitSwitchIsAnsweredOnceUntilTheSwitchReset)
{
    handle(hex("C4 00 06 06"));
    EXPECT_EQ(fake->takeWritten(), hex("02 C4 00 10A6 10A6 03")); // the answer goes out in the old mode
    EXPECT_EQ(link->protocol().CheckMode, QStringLiteral("16bit"));
    EXPECT_TRUE(link->protocol().ProtocolFlag);
    EXPECT_TRUE(link->protocol().CrcSwitchDone);
    // The same request in sequenced form, with the command at offset 3. CrcSwitchDone is still
    // set, so it stays without an answer.
    handle(hex("C2 00 01 00 06 06"));
    EXPECT_TRUE(fake->takeWritten().isEmpty());
    // Command 05 clears CrcSwitchDone, after which the same request is answered again, now in a C2
    // frame because the mode has changed.
    handle(hex("C2 00 00 05"));
    EXPECT_FALSE(link->protocol().CrcSwitchDone);
    handle(hex("C2 00 01 00 06 06"));
    const QByteArray answer = fake->takeWritten();
    EXPECT_EQ(answer.mid(0, 2), hex("02 C2"));
}

TEST_F(Packets, SerialNumberIsAnsweredWithTheIdentificationOnlyOnce)
{
    handle(hex("C4 02 31 32 33"));
    EXPECT_EQ(view.serialLabel, QStringLiteral("Serial Number Received"));
    EXPECT_EQ(view.StatusText(3), QStringLiteral("Sn IN"));
    EXPECT_EQ(fake->takeWritten(), noneFrame(hex("02 4F 52 56 4E 45")));
    EXPECT_TRUE(link->protocol().IdentSent);
    EXPECT_EQ(link->protocol().ConnectAttempts, 1);
    // The 3 and the cleared label are marks. The repeated serial number must set the label again
    // but neither answer nor touch the attempt count, because IdentSent is set.
    link->protocol().ConnectAttempts = 3;
    view.serialLabel.clear();
    handle(hex("C4 02 31 32 33"));
    EXPECT_EQ(view.serialLabel, QStringLiteral("Serial Number Received"));
    EXPECT_TRUE(fake->takeWritten().isEmpty());
    EXPECT_EQ(link->protocol().ConnectAttempts, 3);
    // The identification request always answers.
    handle(hex("C4 01"));
    EXPECT_EQ(fake->takeWritten(), noneFrame(link->protocol().IdentPacket));
}

TEST_F(Packets, IdentificationCodeComesFromItsSetting)
{
    EXPECT_EQ(link->protocol().IdentPacket, hex("02 4F 52 56 4E 45"));
    EXPECT_EQ(link->protocol().LogoPacket, hex("04 4C 4F 47 4F 00 00 00 00 00 00"));
    // The setting holds ten hex digits for five bytes, which follow the fixed 02. InitLink reads
    // it again each time.
    state.SettingsRegistry->SaveSetting(QStringLiteral("Settings"), QStringLiteral("UnitIdentCode"),
                                        QStringLiteral("0102A0FF05"));
    link->InitLink();
    EXPECT_EQ(link->protocol().IdentPacket, hex("02 01 02 A0 FF 05"));
    // Eight digits, twelve digits and ten characters that are not all hex. Each brings back the
    // built-in code, not the valid one stored before.
    for (const char* bad : {"01020304", "0102030405FF", "01020304ZZ"}) {
        state.SettingsRegistry->SaveSetting(QStringLiteral("Settings"), QStringLiteral("UnitIdentCode"),
                                            QString::fromLatin1(bad));
        link->InitLink();
        EXPECT_EQ(link->protocol().IdentPacket, hex("02 4F 52 56 4E 45")) << bad;
    }
}

TEST_F(Packets, LogoRequestSetsLinkUpOnceTheLogoPacketIsAcknowledged)
{
    sequenced();
    timer(timers.AckPause).stop();
    link->protocol().TxSequence = 0;
    // Command at offset 3 in sequenced packets, whatever the second byte holds.
    handle(hex("C2 09 00 03"));
    const QByteArray frame = fake->takeWritten();
    EXPECT_EQ(frame.mid(0, 4), hex("02 C2 00 01"));
    EXPECT_TRUE(frame.contains(QByteArray("LOGO")));
    EXPECT_FALSE(link->protocol().LinkUp);
    // Writing the logo packet is not enough. LinkUp is set only when the unit acknowledges its
    // sequence number 1.
    inject(unitFrame(0x42, hex("01 00")));
    EXPECT_TRUE(link->protocol().LinkUp);
}

TEST_F(Packets, TransferStartRepliesWithTheSpeedThenSwitchesThePort)
{
    link->CloseLink(CloseReason::PortClosed);
    openPort(2);
    link->protocol().CheckMode = QStringLiteral("None");
    view.checked[LinkMenu::Turbo] = true;
    handle(hex("C4 17 01 00"));
    // Turbo gives speed code 03 and 57600 baud, Slow gives 00 and 9600. The reply is 15 followed
    // by the code.
    EXPECT_EQ(fake->takeWritten(), noneFrame(hex("15 03")));
    EXPECT_EQ(comm.Settings(), QStringLiteral("57600,n,8,2"));
    EXPECT_EQ(fake->settings.baud, 57600);
    EXPECT_EQ(view.StatusText(1), QStringLiteral("Comm2 57600,n,8,2"));
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0], (std::array<quint8, 3>{1, 0, 0}));
    // The hook runs after the port has changed its speed, so whatever it sends goes out at the new
    // one.
    EXPECT_EQ(settingsAtTransfer, QStringLiteral("57600,n,8,2"));

    view.checked[LinkMenu::Turbo] = false;
    view.checked[LinkMenu::Slow] = true;
    handle(hex("C4 17 02 00"));
    EXPECT_EQ(fake->takeWritten(), noneFrame(hex("15 00")));
    EXPECT_EQ(comm.Settings(), QStringLiteral("9600,n,8,2"));

    view.checked[LinkMenu::Slow] = false;
    // With neither speed ticked the reply is 00 as for Slow, and the port is at 9600. The two size
    // bytes reach the hook unchanged.
    handle(hex("C4 17 00 FE"));
    EXPECT_EQ(fake->takeWritten(), noneFrame(hex("15 00")));
    EXPECT_EQ(comm.Settings(), QStringLiteral("9600,n,8,2"));
    ASSERT_EQ(transfers.size(), 3u);
    EXPECT_EQ(transfers[2], (std::array<quint8, 3>{0, 0xFE, 0}));
    // Too short for its block size: ignored.
    handle(hex("C4 17 01"));
    EXPECT_EQ(transfers.size(), 3u);
    EXPECT_TRUE(fake->takeWritten().isEmpty());
}

TEST_F(Packets, TransferResults)
{
    // The running send names its logo; the result names it.
    link->protocol().SentLogoName = QStringLiteral("LOGO1.OVL");
    state.LogoFileLoaded = true;
    struct Case {
        quint8 result;
        const char* message;
    } cases[] = {
        {0, "Logo File LOGO1.OVL Transferred."},
        {1, "Hardware Memory Error, Please delete older logo's before sending new one's, or turn off Logo with the "
            "same name. Error 01."},
        {2, "Error writing LOGO1.OVL to flash. Error 02."},
        {3, "Error Closing LOGO1.OVL Error 03."},
        {7, nullptr},
    };
    for (const Case& c : cases) {
        // Each result closes the port, so every pass opens it again and sets the view and timers
        // to values that the handler has to change.
        openPort();
        box.clear();
        view.sendEnabled = false; // as while the transfer runs
        view.sendLogoTicked = false;
        timer(timers.timeComCon).start();
        timer(timers.WaitTime).start();
        const int hidden = view.progressHidden;
        // A result packet is the type, command 25 (19 hex) and the result byte.
        handle(QByteArray(1, char(0xC4)) + QByteArray(1, char(25)) + QByteArray(1, char(c.result)));
        EXPECT_FALSE(comm.PortOpen());
        EXPECT_EQ(view.StatusText(1), QStringLiteral("Port Closed 1"));
        EXPECT_FALSE(timer(timers.timeComCon).isActive());
        EXPECT_FALSE(timer(timers.WaitTime).isActive());
        EXPECT_GT(view.progressHidden, hidden);
        if (c.message) {
            ASSERT_EQ(box.calls().size(), 1u) << int(c.result);
            EXPECT_EQ(box.last().request.text, QString::fromLatin1(c.message));
            EXPECT_EQ(box.last().request.flags, forms::vbOKOnly);
        } else {
            // An unknown result such as 7 shows no message, but it still closes the link and ends
            // the transfer.
            EXPECT_TRUE(box.calls().empty());
        }
        // Whatever the result, a loaded logo can be sent again.
        EXPECT_TRUE(view.sendEnabled) << int(c.result);
        // Only a successful transfer ticks the logo as sent.
        EXPECT_EQ(view.sendLogoTicked, c.result == 0);
    }
}

TEST_F(Packets, UsbPacketsCarryTheCommandFirst)
{
    view.checked[LinkMenu::OverDrive] = true;
    timer(timers.USBTimer).start();
    // USB packets have no type byte, so the command is at offset 0. The 1B marks the unit as ready
    // and stops the timer that was waiting for it.
    handle(hex("1B 00"));
    EXPECT_TRUE(link->protocol().UsbReady);
    EXPECT_FALSE(timer(timers.USBTimer).isActive());
    handle(hex("1A 02 00 08 00 00 00 00"));
    ASSERT_EQ(transfers.size(), 1u);
    // The three bytes behind 1A reach the hook as 2, 0 and 8. A serial start has only two size
    // bytes and passes 0 as the third.
    EXPECT_EQ(transfers[0], (std::array<quint8, 3>{2, 0, 8}));
}
