// Port probing, Open Port and Close Port, the port and speed menus.
#include "tests/studio/link/LinkTestSupport.h"

using namespace linktest;
using namespace unitlink;

namespace {

// Maps COM2 and COM4 to device paths that the fake refuses to open and leaves COM1 and COM3 on
// their defaults, so a probe has both free and busy ports to tell apart.
class Ports : public LinkFixture {
protected:
    Ports()
    {
        reg().SaveSetting(QStringLiteral("Serial"), QStringLiteral("COM2"), QStringLiteral("/dev/fake-busy2"));
        reg().SaveSetting(QStringLiteral("Serial"), QStringLiteral("COM4"), QStringLiteral("/dev/fake-busy4"));
        fake->failingPaths = {QStringLiteral("/dev/fake-busy2"), QStringLiteral("/dev/fake-busy4")};
        state.SerialBaud = 9600;
        // The separators are part of the stored pieces: 9600, ",N," and "8,2" join to
        // "9600,N,8,2", the string the tests below expect.
        state.SerialParityPart = QStringLiteral(",N,");
        state.SerialBitsPart = QStringLiteral("8,2");
    }
    orvanetalun::clsOrvansRegistry& reg() { return *state.SettingsRegistry; }
};

} // namespace

TEST_F(Ports, ProbeFindsTheOpenablePortsThroughTheirDeviceSettings)
{
    // Each port found is followed by a comma, the last one too.
    EXPECT_EQ(link->ListComPorts(), QStringLiteral("1,3,"));
    // The values go past both ends of the port range: -1, 0, 5 and 16 have to answer false just as
    // the busy 2 and 4 do.
    for (int port : {-1, 0, 1, 2, 3, 4, 5, 16})
        EXPECT_EQ(link->IsComPortAvailable(port), port == 1 || port == 3) << port;
    // A probe has to open a port to learn whether it is free, so it must leave none open behind
    // it.
    EXPECT_FALSE(comm.PortOpen());
    EXPECT_EQ(comm.devicePath(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(comm.devicePath(2), QStringLiteral("/dev/fake-busy2"));
}

TEST_F(Ports, OpenPortOpensTheChosenPortAndRemembersIt)
{
    link->ListComPorts();
    state.CurrentComPort = 3;
    // The index picks the button: 0 opens the chosen port, 1 closes it and 2 calls the update
    // hook.
    link->cmdOK_Click(0);
    EXPECT_TRUE(comm.PortOpen());
    EXPECT_EQ(fake->openedPath, QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(comm.CommPort(), 3);
    EXPECT_EQ(comm.Settings(), QStringLiteral("9600,N,8,2"));
    EXPECT_EQ(state.SelectedPortSettings, QStringLiteral("9600,N,8,2"));
    EXPECT_EQ(view.StatusText(1), QStringLiteral("COM3 9600,N,8,2"));
    EXPECT_EQ(view.statusImage, 1);
    EXPECT_EQ(link->protocol().LinkState, 1);
    EXPECT_TRUE(timer(timers.timeComCon).isActive());
    EXPECT_EQ(comm.RThreshold(), 1);
    EXPECT_EQ(comm.InputLen(), 0);
    EXPECT_EQ(comm.SThreshold(), 0);
    EXPECT_EQ(reg().GetSetting(QStringLiteral("Port"), QStringLiteral("COM")), QStringLiteral("3"));
    EXPECT_EQ(reg().GetSetting(QStringLiteral("Port"), QStringLiteral("BAUD")), QStringLiteral("9600"));

    // Again while open: closed and opened afresh.
    const int opens = fake->openCount;
    link->cmdOK_Click(0);
    EXPECT_EQ(fake->openCount, opens + 1);
    EXPECT_TRUE(comm.PortOpen());

    // In USB mode panel 1 keeps its text.
    view.checked[LinkMenu::OverDrive] = true;
    view.SetStatusText(1, QStringLiteral("USB1"));
    link->cmdOK_Click(0);
    EXPECT_EQ(view.StatusText(1), QStringLiteral("USB1"));
    EXPECT_EQ(link->protocol().LinkState, 1);
}

// The settings string is put together before the port number is checked, so it is filled in even
// though nothing opens. LinkState tells the outcomes apart: 1 after a successful open, 4 after a
// refusal.
TEST_F(Ports, InvalidChoiceIsReportedAndLeavesTheLinkClosed)
{
    link->ListComPorts();
    state.CurrentComPort = 0;
    link->cmdOK_Click(0);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Current com port selection is not valid"));
    EXPECT_EQ(link->protocol().LinkState, 4);
    EXPECT_FALSE(timer(timers.timeComCon).isActive());
    EXPECT_EQ(state.SelectedPortSettings, QStringLiteral("9600,N,8,2"));
}

TEST_F(Ports, FailedOpenIsReportedAndLeavesTheLinkClosed)
{
    link->ListComPorts();
    state.CurrentComPort = 3;
    // Added only after the probe, which has already listed COM3 as free. The choice therefore
    // passes the validity check and the failure comes from the open itself, with its own message.
    fake->failingPaths.insert(QStringLiteral("/dev/ttyS2")); // taken since the probe
    link->cmdOK_Click(0);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text, QStringLiteral("Port COM3 could not be opened, please try another port"));
    EXPECT_EQ(link->protocol().LinkState, 4);
    EXPECT_FALSE(comm.PortOpen());
    EXPECT_FALSE(timer(timers.timeComCon).isActive());
    // The choice is saved only once the port is open, so a port that failed is not remembered.
    EXPECT_TRUE(reg().GetSetting(QStringLiteral("Port"), QStringLiteral("COM")).isEmpty());
}

TEST_F(Ports, ClosePortAndUpdateButtons)
{
    int updates = 0;
    // The second of the three hooks is the one the update button calls; the unused ones are left
    // null.
    link->setHooks(LinkHooks{nullptr, [&] { ++updates; }, nullptr});
    openPort(1);
    link->cmdOK_Click(1);
    EXPECT_FALSE(comm.PortOpen());
    EXPECT_EQ(view.StatusText(1), QStringLiteral("Port Closed 10"));
    link->cmdOK_Click(2);
    EXPECT_EQ(updates, 1);
}

TEST_F(Ports, MenuHandlers)
{
    std::vector<std::array<int, 3>> calls;
    link->setHooks(LinkHooks{[&](int item, bool ticked, int extra) {
                                 calls.push_back({item, ticked ? 1 : 0, extra});
                             },
                             nullptr, nullptr});
    // The handlers pass on the tick as it stands at the click. COM2 is ticked and gives {2, 1, 0},
    // COM3 is not and gives {3, 0, 0}, and the flow entry reports itself as item 8.
    view.checked[LinkMenu::Com2] = true;
    link->mnuCom_Click(2);
    link->mnuCom_Click(3);
    link->mnuFlow_Click();
    EXPECT_EQ(calls, (std::vector<std::array<int, 3>>{{2, 1, 0}, {3, 0, 0}, {8, 0, 0}}));

    view.checked[LinkMenu::Slow] = true;
    link->mnuSlow_Click(); // already ticked: nothing saved
    // An empty value shows that the click returned before saving, since a save would have stored
    // "0".
    EXPECT_TRUE(reg().GetSetting(QStringLiteral("File"), QStringLiteral("Speed")).isEmpty());
    link->mnuTurbo_Click();
    EXPECT_TRUE(view.checked[LinkMenu::Turbo]);
    EXPECT_FALSE(view.checked[LinkMenu::Slow]);
    EXPECT_EQ(reg().GetSetting(QStringLiteral("File"), QStringLiteral("Speed")), QStringLiteral("1"));
    // Turbo has taken the tick from Slow, so the click that did nothing before now moves the tick
    // back and saves "0". The two entries are never ticked together.
    link->mnuSlow_Click();
    EXPECT_TRUE(view.checked[LinkMenu::Slow]);
    EXPECT_FALSE(view.checked[LinkMenu::Turbo]);
    EXPECT_EQ(reg().GetSetting(QStringLiteral("File"), QStringLiteral("Speed")), QStringLiteral("0"));
}
