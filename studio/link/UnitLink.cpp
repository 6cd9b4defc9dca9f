/*
 * Wires the packet link to its serial port and timers, and prepares the state that sending and
 * receiving start from. The constructor routes timer and port events into the link, and the
 * destructor takes the timer callbacks back. InitLink must run before packets are exchanged, since
 * it builds the fixed packets and the CRC table. The remaining helpers reach the settings, the
 * message box, the port and the shared logo file.
 */
#include "studio/link/UnitLink.h"

#include "library/SettingsAccess.h"
#include "platform/forms/MsgBox.h"
#include "platform/serial/SerialComm.h"
#include "studio/link/LinkFrame.h"

#include <QIODevice>

namespace unitlink {

UnitLink::UnitLink(StudioState& state, serial::SerialComm& comm, LinkTimers& timers, LinkView& view, QObject* parent)
    : QObject(parent), s_(state), comm_(comm), timers_(timers), view_(view)
{
    timers_.RetranTimer->setHandler([this] { RetranTimer_Timer(); });
    timers_.AckPause->setHandler([this] { AckPause_Timer(); });
    // The waits for the unit's answers take what the line already holds before they give up.
    for (LinkTimer* wait : unitWaits())
        wait->setTake([this] { comm_.TakeWaiting(); });
    connect(&comm_, &serial::SerialComm::OnComm, this, &UnitLink::OnCommEvent);
    connect(&comm_, &serial::SerialComm::OutputDrained, this, &UnitLink::frameLeftPort);
    connect(&comm_, &serial::SerialComm::PortOpenChanged, this, &UnitLink::stateChanged);
    // COMn is the device path of setting Serial/COMn (a serial port, a USB adapter, a pseudo-terminal).
    comm_.setPortResolver([this](int port) {
        // Read at each call, so a changed path counts the next time the port is resolved; port 3
        // looks up "COM3", and a missing entry gives an empty path.
        return getSetting(QString::fromLatin1(DeviceSection), QStringLiteral("COM%1").arg(port), QString());
    });
}

// The timers are only referenced here and may outlive the link, so callbacks holding this are
// cleared; the signal connections end with the QObject.
UnitLink::~UnitLink()
{
    timers_.RetranTimer->setHandler({});
    timers_.AckPause->setHandler({});
    for (LinkTimer* wait : unitWaits())
        wait->setTake({});
}

std::array<LinkTimer*, 3> UnitLink::unitWaits() const
{
    return {timers_.RetranTimer.get(), timers_.timeComCon.get(), timers_.WaitTime.get()};
}

// Reads two digits per byte, so "4F" becomes 0x4F, and stops at the first pair that fails. A wrong
// length or a failed pair falls back to the default, whose ten valid digits end the recursion
// after one step.
QByteArray UnitLink::ParseIdentCode(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = t.size() == 10;
    QByteArray code;
    for (int i = 0; ok && i < 10; i += 2) {
        const int v = t.mid(i, 2).toInt(&ok, 16);
        code.append(char(v));
    }
    if (!ok)
        return ParseIdentCode(QString::fromLatin1(IdentCodeDefault));
    return code;
}

void UnitLink::InitLink()
{
    p_.IdentPacket =
        QByteArray(1, char(2))
        + ParseIdentCode(getSetting(QString::fromLatin1(IdentCodeSection), QString::fromLatin1(IdentCodeKey),
                                    QString::fromLatin1(IdentCodeDefault)));
    // Eleven bytes; the hex escape ends at L, which is no hex digit, so the 4 stays a byte of its
    // own.
    p_.LogoPacket = QByteArray("\x04LOGO", 5) + QByteArray(6, '\0');
    p_.TxSequence = 0;
    p_.InReceiveFrame = false;
    p_.CrcSwitchDone = false;
    p_.ErrorCount = 0;
    view_.SetSerialLabel(QStringLiteral("0"));
    InitCrcTable();
    view_.SetStatusImage(4);
    view_.RefreshStatusBar();
    p_.LinkState = 4;
}

// Closes explicitly because another holder of the shared pointer would keep the file open after a
// mere reset. With no file it does nothing, so repeated calls are harmless.
void UnitLink::closeSharedFile()
{
    if (p_.SharedFileNumber) {
        p_.SharedFileNumber->close();
        p_.SharedFileNumber.reset();
    }
}

void UnitLink::message(const QString& text)
{
    forms::MsgBox(text, forms::vbOKOnly);
}

QString UnitLink::getSetting(const QString& section, const QString& key, const QString& def) const
{
    return orvanetalun::readSetting(s_.SettingsRegistry.get(), section, key, def);
}

void UnitLink::saveSetting(const QString& section, const QString& key, const QString& value)
{
    orvanetalun::writeSetting(s_.SettingsRegistry.get(), section, key, value);
}

bool UnitLink::portOpen() const
{
    return comm_.PortOpen();
}

} // namespace unitlink
