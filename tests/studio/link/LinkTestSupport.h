#pragma once
// Shared set-up of the link tests: a recording main window, the link over a
// fake serial device or a pseudo-terminal, hand-driven timers, a recording
// message box and a private settings store.
#include "library/clsOrvansRegistry.h"
#include "platform/serial/SerialComm.h"
#include "studio/link/LinkFrame.h"
#include "studio/link/UnitLink.h"
#include "tests/emulator/UnitEmulator.h"
#include "tests/support/EventWait.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"
#include "tests/support/platform/serial/FakeSerialDevice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace linktest {

using unitlink::LinkMenu;

class FakeLinkView : public unitlink::LinkView {
public:
    void SetStatusText(int panel, const QString& text) override
    {
        status[panel] = text;
        statusLog.append(text);
    }
    QString StatusText(int panel) const override
    {
        auto it = status.find(panel);
        return it == status.end() ? QString() : it->second;
    }
    void SetStatusImage(int image) override { statusImage = image; }
    void SetCommInfo(int index, const QString& text) override { commInfo[index] = text; }
    void SetSerialLabel(const QString& text) override { serialLabel = text; }
    bool IsMenuChecked(LinkMenu item) const override { return checked.count(item) && checked.at(item); }
    void SetMenuChecked(LinkMenu item, bool on) override { checked[item] = on; }
    bool IsMenuEnabled(LinkMenu item) const override { return !enabled.count(item) || enabled.at(item); }
    void SetMenuEnabled(LinkMenu item, bool on) override { enabled[item] = on; }
    void SetSendButtonEnabled(bool on) override { sendEnabled = on; }
    void SetMainWindowEnabled(bool on) override { mainEnabled = on; }
    void FocusMainWindow() override { ++focusCount; }
    void HideProgressWindow() override { ++progressHidden; }
    void TickSendLogoCheck() override { sendLogoTicked = true; }
    void RefreshStatusBar() override
    {
        if (onDraw)
            onDraw();
    }
    void RedrawMainWindow() override
    {
        ++mainRedraws;
        if (onDraw)
            onDraw();
    }

    std::function<void()> onDraw; // at each redraw of the status bar or the main window
    int mainRedraws = 0;
    std::map<int, QString> status;
    QStringList statusLog;
    int statusImage = 0;
    std::map<int, QString> commInfo;
    QString serialLabel;
    std::map<LinkMenu, bool> checked;
    std::map<LinkMenu, bool> enabled;
    bool sendEnabled = true;
    bool mainEnabled = false;
    int focusCount = 0;
    int progressHidden = 0;
    bool sendLogoTicked = false;
};

class FakeUsb : public unitlink::UsbLinkCalls {
public:
    qint32 SendToUSB(qint32 handle, const QByteArray& data) override
    {
        sent.append(data);
        lastHandle = handle;
        return shortBy > 0 ? qint32(data.size()) - shortBy : qint32(data.size());
    }
    qint32 CloseUSB(qint32 handle) override
    {
        closed.append(handle);
        return closeResult;
    }
    QList<QByteArray> sent;
    QList<qint32> closed;
    qint32 lastHandle = 0;
    int shortBy = 0;
    qint32 closeResult = 0;
};

// A unit frame built by the emulator's own framing (independent of the link code).
inline QByteArray unitFrame(quint8 type, const QByteArray& body)
{
    const QByteArray covered = QByteArray(1, char(type)) + body;
    const quint16 crc = emu::unitCrc(covered);
    QByteArray check;
    check.append(char(crc >> 8)).append(char(crc & 0xFF));
    return QByteArray(1, char(0x02)) + QByteArray(1, char(type)) + emu::unitEscape(body) + emu::unitEscape(check)
           + QByteArray(1, char(0x03));
}

// A program name of its own for each test, so that no setting leaks between tests.
inline QString uniqueAppName()
{
    static int n = 0;
    return QStringLiteral("TessalineLinkTest%1").arg(++n);
}

// A settings store of the test's own with COM1 on the emulator's pty and the other ports absent.
inline void pointCom1AtPty(StudioState& state, const QString& slavePath)
{
    state.SettingsRegistry = std::make_shared<orvanetalun::clsOrvansRegistry>();
    state.SettingsRegistry->setAppName(uniqueAppName());
    auto& reg = *state.SettingsRegistry;
    reg.SaveSetting(QStringLiteral("Serial"), QStringLiteral("COM1"), slavePath);
    for (int n = 2; n <= 4; ++n)
        reg.SaveSetting(QStringLiteral("Serial"), QStringLiteral("COM%1").arg(n), QStringLiteral("/nonexistent/com"));
}

// The port settings the start-up restores: COM1 at 9600,N,8,2.
inline void useStartupPortSettings(StudioState& state)
{
    state.CurrentComPort = 1;
    state.SerialBaud = 9600;
    state.SerialParityPart = QStringLiteral(",N,");
    state.SerialBitsPart = QStringLiteral("8,2");
}

inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Link over a fake serial device with hand-driven timers.
class LinkFixture : public ::testing::Test {
protected:
    LinkFixture()
        : fakeOwned(std::make_unique<serial::FakeSerialDevice>()), fake(fakeOwned.get()), comm(std::move(fakeOwned)),
          timers(unitlink::LinkTimers::manual()), guard(box)
    {
        state.SettingsRegistry = std::make_shared<orvanetalun::clsOrvansRegistry>();
        state.SettingsRegistry->setAppName(uniqueAppName());
        link = std::make_unique<unitlink::UnitLink>(state, comm, timers, view);
        link->setUsbCalls(&usb);
        link->InitLink();
    }

    unitlink::ManualLinkTimer& timer(const std::unique_ptr<unitlink::LinkTimer>& t)
    {
        return unitlink::LinkTimers::manualOf(t);
    }

    // An open port at the start-up settings, as Open Port leaves it.
    void openPort(int port = 1)
    {
        state.ComPortAvailable[size_t(port)] = true;
        state.CurrentComPort = qint16(port);
        state.SerialBaud = 9600;
        state.SerialParityPart = QStringLiteral(",N,");
        state.SerialBitsPart = QStringLiteral("8,2");
        link->cmdOK_Click(0);
        fake->takeWritten();
    }

    // The sequenced 16-bit protocol, as the unit's switch leaves it, with the unit identified.
    void sequenced()
    {
        link->protocol().CheckMode = QStringLiteral("16bit");
        link->protocol().ProtocolFlag = true;
        link->protocol().CrcSwitchDone = true;
        link->protocol().IdentSent = true;
    }

    void inject(const QByteArray& bytes) { fake->inject(bytes); }

    std::unique_ptr<serial::FakeSerialDevice> fakeOwned;
    serial::FakeSerialDevice* fake;
    serial::SerialComm comm;
    StudioState state;
    unitlink::LinkTimers timers;
    FakeLinkView view;
    FakeUsb usb;
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard;
    std::unique_ptr<unitlink::UnitLink> link;
};

// Runs events until the condition holds; firing AckPause stands in for its 50 ms.
template <class Cond>
bool pumpUntil(unitlink::LinkTimers& timers, Cond cond, int ms = testsupport::kEventWaitMs)
{
    QDeadlineTimer deadline(ms);
    bool ranOnce = false;
    while (!cond()) {
        if (ranOnce && deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ranOnce = true;
        if (auto* pause = dynamic_cast<unitlink::ManualLinkTimer*>(timers.AckPause.get()))
            pause->fire();
    }
    return true;
}

} // namespace linktest
