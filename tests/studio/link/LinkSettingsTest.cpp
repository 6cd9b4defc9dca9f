// Options menu link choices, the address boxes, and the GPI and quick-select menus.
#include "tests/studio/link/NetLinkTestSupport.h"

#include "platform/serial/SerialComm.h"
#include "studio/link/LogoControlMenus.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"
#include "tests/support/platform/serial/FakeSerialDevice.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace netlinktest;
using unitlink::LinkSettings;

namespace {

// Runs a real LinkSettings against fake windows, a fake serial device and a settings store of its
// own, so a test can seed stored values, call a menu handler and then look at ticks, serial
// settings and what was saved.
class LinkSettingsTest : public ::testing::Test {
protected:
    // comm takes ownership of the device, and the raw pointer stays only for access. device is
    // declared before comm, so it is already set when comm wraps it.
    LinkSettingsTest()
        : device(new serial::FakeSerialDevice), comm(std::unique_ptr<serial::SerialDevice>(device)), guard(box)
    {
        state.SettingsRegistry = privateSettings();
        // Links the fake address boxes back to LinkSettings, so that a change of text reaches
        // tIP_Change as it would from a real box.
        remote.settings = &settings;
    }
    QString get(const char* key, const char* def = "<none>")
    {
        return state.SettingsRegistry->GetSetting(QStringLiteral("File"), QString::fromLatin1(key),
                                                  QString::fromLatin1(def));
    }
    void put(const char* key, const char* value)
    {
        state.SettingsRegistry->SaveSetting(QStringLiteral("File"), QString::fromLatin1(key),
                                            QString::fromLatin1(value));
    }
    // Only switches ports on; a test that needs a port gone has to reset the array itself.
    void available(std::initializer_list<int> ports)
    {
        for (int p : ports)
            state.ComPortAvailable[size_t(p)] = true;
    }
    bool ticked(LinkMenu m) const { return view.IsMenuChecked(m); }

    StudioState state;
    serial::FakeSerialDevice* device;
    serial::SerialComm comm;
    FakeMainView view;
    FakeRemoteView remote;
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard;
    // Declared last because it is built from references to state, comm, view and remote, which
    // must exist first.
    LinkSettings settings{state, comm, view, remote};
};

} // namespace

TEST_F(LinkSettingsTest, PortresetRestoresEveryChoice)
{
    // Port 1 is left out, so its menu entry must be disabled while 2 and 3 can be picked.
    available({2, 3});
    put("Comm", "3");
    // 0 stands for Slow and 1 for Turbo.
    put("Speed", "0");
    put("Remote", "1");
    put("Flow", "2");
    put("IP1", "10");
    put("IP2", "1");
    put("IP3", "2");
    put("IP4", "3");
    settings.portreset();
    EXPECT_FALSE(view.IsMenuEnabled(LinkMenu::Com1));
    EXPECT_TRUE(view.IsMenuEnabled(LinkMenu::Com2));
    EXPECT_TRUE(ticked(LinkMenu::Com3));
    EXPECT_FALSE(ticked(LinkMenu::Com2));
    EXPECT_EQ(state.CurrentComPort, 3);
    EXPECT_TRUE(ticked(LinkMenu::Slow));
    EXPECT_FALSE(ticked(LinkMenu::Turbo));
    EXPECT_TRUE(remote.IsRemoteMenuChecked(RemoteMenu::Remote));
    EXPECT_FALSE(remote.IsRemoteMenuChecked(RemoteMenu::FTP));
    EXPECT_TRUE(remote.framesVisible);
    EXPECT_TRUE(ticked(LinkMenu::Flow));
    EXPECT_EQ(remote.flowCaption, QStringLiteral("Flow - 7200"));
    // The stored Flow value 2 selects RTS/CTS handshaking, the same value that a click on the Flow
    // entry saves.
    EXPECT_EQ(comm.GetHandshaking(), serial::Handshaking::RtsCts);
    EXPECT_TRUE(box.calls().empty()); // no message at start-up
    EXPECT_EQ(settings.GetUnitIPAddress(), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(state.SerialBaud, 9600);
    EXPECT_EQ(state.SerialParityPart, QStringLiteral(",N,"));
    EXPECT_EQ(state.SerialBitsPart, QStringLiteral("8,2"));
}

TEST_F(LinkSettingsTest, PortresetDefaultsAndOddValues)
{
    // A null comm or speed means that the value is not stored at all, which is different from an
    // odd text.
    struct Case {
        const char* comm;
        const char* speed;
        int port;
        bool slow, turbo;
    };
    // Comm is exact text; a saved port no longer available gives way to the first one.
    const Case cases[] = {
        {nullptr, nullptr, 2, false, true}, {" 4", "1", 2, false, true},
        {"04", "0", 2, true, false},        {"1", "5", 2, false, false}, // port 1 unavailable; Speed 5 ticks neither
        {"4", "fast", 4, false, true},                                   // not a number: the default
    };
    // With ports 2 and 4 present the fallback is 2. So " 4" and "04" end at 2 although they look
    // like port 4, and only the exact "4" selects 4.
    available({2, 4});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comm ? c.comm : "(none)");
        // A fresh store for each case, or a Comm or Speed saved by the case before would still be
        // found when this one leaves it out.
        state.SettingsRegistry = privateSettings();
        if (c.comm)
            put("Comm", c.comm);
        if (c.speed)
            put("Speed", c.speed);
        // Old ticks are wiped, so the Speed 5 case can show that neither entry gets one.
        view.checked.clear();
        settings.portreset();
        EXPECT_EQ(state.CurrentComPort, c.port);
        EXPECT_EQ(ticked(LinkMenu::Slow), c.slow);
        EXPECT_EQ(ticked(LinkMenu::Turbo), c.turbo);
        EXPECT_FALSE(remote.framesVisible);
        EXPECT_EQ(remote.flowCaption, QStringLiteral("Flow - 7300"));
        // With no address stored, the boxes lose their starting values, and an address of four
        // zeros is reported as an empty text.
        EXPECT_EQ(settings.GetUnitIPAddress(), QString());                                       // 0.0.0.0
        // The fallback port applies to this run only; the user's choice stays stored and counts
        // again once that port is back.
        EXPECT_EQ(get("Comm"), c.comm ? QString::fromLatin1(c.comm) : QStringLiteral("<none>")); // not rewritten
    }

    // No available port: nothing ticked, the port number kept.
    state.ComPortAvailable = {};
    state.CurrentComPort = 0;
    view.checked.clear();
    settings.portreset();
    for (LinkMenu m : {LinkMenu::Com1, LinkMenu::Com2, LinkMenu::Com3, LinkMenu::Com4})
        EXPECT_FALSE(ticked(m));
    EXPECT_EQ(state.CurrentComPort, 0);
}

TEST_F(LinkSettingsTest, PortPicksTickOneAndSave)
{
    available({1, 2, 3, 4});
    // With nothing stored this ticks port 1, so the pick of port 3 has a tick to take away.
    settings.portreset();
    // The second argument says whether the entry was ticked when it was clicked.
    settings.SetComMenu(3, false, 0);
    EXPECT_TRUE(ticked(LinkMenu::Com3));
    EXPECT_FALSE(ticked(LinkMenu::Com1));
    EXPECT_EQ(state.CurrentComPort, 3);
    EXPECT_EQ(get("Comm"), QStringLiteral("3"));

    // A click on the ticked entry changes and saves nothing.
    put("Comm", "9");
    // The 9 put in the store is a marker: a save by this call would overwrite it with 3.
    settings.SetComMenu(3, true, 0);
    EXPECT_TRUE(ticked(LinkMenu::Com3));
    EXPECT_EQ(get("Comm"), QStringLiteral("9"));

    // A USB entry changes nothing but the speed ticks.
    put("Speed", "0");
    // Until now no Speed was stored, so Turbo was ticked. The 0 saved just before moves the tick
    // to Slow, which shows that this call reads the stored speed again.
    settings.SetComMenu(LinkSettings::EntryUsb, false, 2);
    EXPECT_TRUE(ticked(LinkMenu::Com3));
    EXPECT_TRUE(ticked(LinkMenu::Slow));
    EXPECT_FALSE(ticked(LinkMenu::Turbo));
}

TEST_F(LinkSettingsTest, RemoteAndFtpExcludeEachOther)
{
    settings.portreset();
    // A click toggles its own entry and clears the other one, and both values are saved each time,
    // so the store can never hold two ones.
    settings.mnuRemote_Click();
    EXPECT_TRUE(remote.IsRemoteMenuChecked(RemoteMenu::Remote));
    EXPECT_TRUE(remote.framesVisible);
    EXPECT_EQ(get("Remote"), QStringLiteral("1"));
    EXPECT_EQ(get("FTP"), QStringLiteral("0"));

    settings.mnuFTP_Click();
    EXPECT_FALSE(remote.IsRemoteMenuChecked(RemoteMenu::Remote));
    EXPECT_TRUE(remote.IsRemoteMenuChecked(RemoteMenu::FTP));
    EXPECT_TRUE(remote.framesVisible);
    EXPECT_EQ(get("Remote"), QStringLiteral("0"));
    EXPECT_EQ(get("FTP"), QStringLiteral("1"));

    // FTP is ticked already, so this click turns it off without bringing Remote back, and with
    // neither chosen the frames are hidden.
    settings.mnuFTP_Click();
    EXPECT_FALSE(remote.IsRemoteMenuChecked(RemoteMenu::FTP));
    EXPECT_FALSE(remote.framesVisible);
    EXPECT_EQ(get("FTP"), QStringLiteral("0"));
    EXPECT_EQ(get("Remote"), QStringLiteral("0"));

    // The stored choice comes back at the next start.
    settings.mnuRemote_Click();
    // The fake window is wiped, so the tick and the frames seen below can come only from the
    // stored values.
    remote.remoteChecked.clear();
    remote.framesVisible = false;
    settings.portreset();
    EXPECT_TRUE(remote.IsRemoteMenuChecked(RemoteMenu::Remote));
    EXPECT_TRUE(remote.framesVisible);
}

TEST_F(LinkSettingsTest, FlowPickSetsHandshakingCaptionAndTellsTheUser)
{
    settings.portreset();
    // Here the argument false means that the entry is off and the click turns it on.
    settings.SetComMenu(LinkSettings::EntryFlow, false, 0);
    EXPECT_TRUE(ticked(LinkMenu::Flow));
    EXPECT_EQ(comm.GetHandshaking(), serial::Handshaking::RtsCts);
    EXPECT_EQ(get("Flow"), QStringLiteral("2"));
    EXPECT_EQ(remote.flowCaption, QStringLiteral("Flow - 7200"));
    // A pick by the user brings up one message box, while portreset above sets the same things
    // silently.
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.last().request.text,
              QStringLiteral("This option is now set to send files to the 7200 level products!"));
    EXPECT_EQ(box.last().request.flags, forms::vbOKOnly);

    // Unlike a port entry, where a click on the ticked one does nothing, Flow is a switch: a click
    // while it is ticked turns handshaking off and saves 0.
    settings.SetComMenu(LinkSettings::EntryFlow, true, 0);
    EXPECT_FALSE(ticked(LinkMenu::Flow));
    EXPECT_EQ(comm.GetHandshaking(), serial::Handshaking::None);
    EXPECT_EQ(get("Flow"), QStringLiteral("0"));
    EXPECT_EQ(remote.flowCaption, QStringLiteral("Flow - 7300"));
    EXPECT_EQ(box.last().request.text,
              QStringLiteral("This option is now set to send files to the 7300 level products!"));
}

TEST_F(LinkSettingsTest, AddressBoxesKeepDigitsAndSaveEveryChange)
{
    // The box first cuts the text to three characters, "1a9", and its change event then leaves
    // only the digits, 19.
    remote.SetAddressText(0, QStringLiteral("1a9."));
    EXPECT_EQ(remote.address[0], QStringLiteral("19"));
    EXPECT_EQ(get("IP1"), QStringLiteral("19"));
    remote.SetAddressText(3, QStringLiteral("999")); // no range check
    EXPECT_EQ(get("IP4"), QStringLiteral("999"));
    remote.SetAddressText(0, QString());
    EXPECT_EQ(get("IP1", "<empty>"), QStringLiteral("<empty>")); // an empty value reads as missing
    // The parts 168 and 1 are the boxes' starting values and were never saved, so the address is
    // read from the boxes. A single empty box leaves its part blank; only four zeros make the
    // whole address empty.
    EXPECT_EQ(settings.GetUnitIPAddress(), QStringLiteral(".168.1.999"));
}

TEST_F(LinkSettingsTest, SendMenuPressesTheSendButton)
{
    int pressed = 0;
    // The menu entry sends nothing by itself in this test but calls the function set here. It
    // captures a local variable by reference, so it must not be called after the test ends.
    settings.setPressSendButton([&] { ++pressed; });
    settings.mnuSend_Click();
    EXPECT_EQ(pressed, 1);
}

TEST(StudioSettingsFile, IsReadableByItsOwnerOnly)
{
    // Where the settings file lies and who may read it (the FTP password is
    // one of its values): its folder is private to the user.
    auto store = privateSettings();
    // The save comes first because it is what makes sure that the folder exists before its
    // permissions are read.
    ASSERT_TRUE(store->SaveSetting(QStringLiteral("File"), QStringLiteral("FTPPassword"), QStringLiteral("plom")));
    // The folder is looked up below XDG_CONFIG_HOME, so the variable has to be set when this test
    // runs.
    const QString root = QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Orvane"));
    ASSERT_TRUE(QFileInfo(root).isDir());
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // One read or execute bit for the group or for others is enough to fail.
    EXPECT_FALSE(QFileInfo(root).permissions() & others);
}

// The keys A to D stand for the indexes 0 to 3, so picking B must set index 1 and clear the tick
// on D.
TEST(LogoControlMenus, GpiGroupKeepsOneTick)
{
    FakeLogoControlView v;
    unitlink::LogoControlMenus menus(v);
    v.gpi[3] = true; // "D"
    menus.setgpimenu(QStringLiteral("B"), false);
    EXPECT_EQ(v.gpi, (std::array<bool, 4>{false, true, false, false}));
    EXPECT_TRUE(v.checkList[3]);
    // Cleared so that the next check shows the second call ticking the check list too, although
    // that call takes a tick away.
    v.checkList = {};
    menus.setgpimenu(QStringLiteral("B"), true); // the ticked entry clicked again
    EXPECT_EQ(v.gpi, (std::array<bool, 4>{}));
    EXPECT_TRUE(v.checkList[3]);
    v.gpi[2] = true;
    // A key that matches no entry leaves the group as it was, so the tick at index 2 stays.
    menus.setgpimenu(QStringLiteral("a"), false); // keys are case-sensitive
    EXPECT_EQ(v.gpi, (std::array<bool, 4>{false, false, true, false}));
}

// The keys are the plain numbers 1 to 10 as text, and each number is also the index of its entry
// in the fake.
TEST(LogoControlMenus, QuickSelectGroupKeepsOneTick)
{
    FakeLogoControlView v;
    unitlink::LogoControlMenus menus(v);
    v.quick[3] = true;
    menus.setselectmenu(QStringLiteral("10"), false);
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(v.quick[size_t(n)], n == 10) << n;
    EXPECT_TRUE(v.checkList[4]);
    // None of these is an exact key: "01" is not read as 1, and 11 is out of range. The tick on 10
    // stays, yet check list item 4 is ticked each time.
    for (const QString& other : {QStringLiteral("01"), QStringLiteral("11"), QStringLiteral("")}) {
        v.checkList = {};
        menus.setselectmenu(other, false);
        EXPECT_TRUE(v.quick[10]);
        EXPECT_TRUE(v.checkList[4]);
    }
    // A click on the ticked entry empties the whole group, as in the GPI menu.
    menus.setselectmenu(QStringLiteral("10"), true);
    for (int n = 1; n <= 10; ++n)
        EXPECT_FALSE(v.quick[size_t(n)]);
}
