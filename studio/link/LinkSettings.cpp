/*
 * Carries the link choices between the saved settings, the menu ticks and the address boxes.
 * portreset goes from settings to screen; SetComMenu and tIP_Change go from a user's action to
 * screen and settings. No copy of the choices is held here: the ticks and box texts are read back
 * from the views when needed, so a view must return what was last set on it. The chosen port
 * number is also put in the shared state as CurrentComPort.
 */
#include "studio/link/LinkSettings.h"

#include "platform/forms/MsgBox.h"
#include "platform/serial/SerialComm.h"
#include "studio/link/LinkSettingsStore.h"
#include "studio/model/StudioLogging.h"

namespace unitlink {

namespace {

const QString kFile = QStringLiteral("File");

// Port n stands at index n - 1; the loops below count ports from 1 to 4.
constexpr LinkMenu kPorts[] = {LinkMenu::Com1, LinkMenu::Com2, LinkMenu::Com3, LinkMenu::Com4};

} // namespace

// Keeps references only, so all four objects must outlive this one; menus and port stay untouched
// until portreset or a pick.
LinkSettings::LinkSettings(StudioState& state, serial::SerialComm& comm, LinkView& view, RemoteLinkView& remote)
    : s_(state), comm_(comm), view_(view), remote_(remote)
{}

// The returned function holds this object's address and must not be called after its end. item is
// narrowed to 8 bits, so codes have to fit 0 to 255: 257 would arrive as port 1.
std::function<void(int, bool, int)> LinkSettings::SetComMenuHook()
{
    return [this](int item, bool ticked, int extra) { SetComMenu(quint8(item), ticked, qint16(extra)); };
}

void LinkSettings::setHandshaking(bool rtsCts)
{
    // A port that refuses the change must not stop the caller, which still has the caption, and on
    // a pick the setting, to bring into line.
    try {
        comm_.SetHandshaking(rtsCts ? serial::Handshaking::RtsCts : serial::Handshaking::None);
    } catch (...) {
        qCDebug(lcStudioLink) << "LinkSettings::setHandshaking: SetHandshaking failed";
    }
}

// Ticks Slow for a saved 0 and Turbo for 1; another number, such as 2, leaves both ticks as they
// were. Text that is no number counts as 1. It runs after every SetComMenu call too, so these two
// ticks follow the saved value, not the pick.
void LinkSettings::applySpeed()
{
    const double speed = readLinkNumber(s_, kFile, QStringLiteral("Speed"), QStringLiteral("1"));
    if (speed == 0) {
        view_.SetMenuChecked(LinkMenu::Slow, true);
        view_.SetMenuChecked(LinkMenu::Turbo, false);
    } else if (speed == 1) {
        view_.SetMenuChecked(LinkMenu::Turbo, true);
        view_.SetMenuChecked(LinkMenu::Slow, false);
    }
}

void LinkSettings::portreset()
{
    // Must come first: the port choice below reads the enabled state back from the menu.
    // ComPortAvailable is indexed by port number, from 1.
    for (int n = 1; n <= 4; ++n)
        view_.SetMenuEnabled(kPorts[n - 1], s_.ComPortAvailable[size_t(n)]);

    auto tickPort = [this](int port) {
        for (int n = 1; n <= 4; ++n)
            view_.SetMenuChecked(kPorts[n - 1], n == port);
        s_.CurrentComPort = qint16(port);
    };
    // The first enabled port is the fallback. With none enabled, the ticks and CurrentComPort keep
    // their earlier values.
    for (int n = 1; n <= 4; ++n) {
        if (view_.IsMenuEnabled(kPorts[n - 1])) {
            tickPort(n);
            break;
        }
    }
    const QString comm =
        orvanetalun::readSetting(s_.SettingsRegistry.get(), kFile, QStringLiteral("Comm"), QStringLiteral("1"));
    // The saved port replaces the fallback if it is enabled. With ports 2 and 3 available, a saved
    // "3" ends on 3, while a saved "4" leaves 2. Comm is not rewritten here, so the saved choice
    // comes back once its port does. The comparison is by text: "03" matches no port.
    for (int n = 1; n <= 4; ++n) {
        if (comm == QString::number(n) && view_.IsMenuEnabled(kPorts[n - 1]))
            tickPort(n);
    }

    applySpeed();

    remote_.SetRemoteMenuChecked(RemoteMenu::Remote,
                                 readLinkNumber(s_, kFile, QStringLiteral("Remote"), QStringLiteral("0")) != 0);
    remote_.SetRemoteMenuChecked(RemoteMenu::FTP,
                                 readLinkNumber(s_, kFile, QStringLiteral("FTP"), QStringLiteral("0")) != 0);
    // Reads the two ticks just set, so it has to follow them.
    remote_.SetRemoteFramesVisible(remote_.IsRemoteMenuChecked(RemoteMenu::Remote)
                                   || remote_.IsRemoteMenuChecked(RemoteMenu::FTP));

    // Any number but 0 means RTS/CTS handshaking; SetComMenu saves "2" for it.
    if (readLinkNumber(s_, kFile, QStringLiteral("Flow"), QStringLiteral("0")) == 0) {
        view_.SetMenuChecked(LinkMenu::Flow, false);
        setHandshaking(false);
        remote_.SetFlowCaption(QStringLiteral("Flow - 7300"));
    } else {
        view_.SetMenuChecked(LinkMenu::Flow, true);
        setHandshaking(true);
        remote_.SetFlowCaption(QStringLiteral("Flow - 7200"));
    }

    for (int i = 0; i < 4; ++i)
        remote_.SetAddressText(i, orvanetalun::readSetting(s_.SettingsRegistry.get(), kFile,
                                                           QStringLiteral("IP%1").arg(i + 1), QStringLiteral("0")));

    // Fixed at every call, not read from the settings.
    s_.SerialBaud = 9600;
    s_.SerialParityPart = QStringLiteral(",N,");
    s_.SerialBitsPart = QStringLiteral("8,2");
}

// state is the tick before the click, so true asks to switch the entry off. Each branch changes
// the screen and saves the same choice, so that the next portreset restores it.
void LinkSettings::SetComMenu(quint8 entry, bool state, qint16 index)
{
    Q_UNUSED(index);
    // What an earlier link's send left in panel 4 is not this link's.
    if (entry != EntryFlow)
        view_.SetStatusText(4, QString());
    switch (entry) {
    case 1:
    case 2:
    case 3:
    case 4:
        // A click on the port already ticked changes nothing, so it cannot leave the menu without
        // a port.
        if (!state) {
            for (int n = 1; n <= 4; ++n)
                view_.SetMenuChecked(kPorts[n - 1], n == entry);
            s_.CurrentComPort = qint16(entry);
            orvanetalun::writeSetting(s_.SettingsRegistry.get(), kFile, QStringLiteral("Comm"), QString::number(entry));
        }
        break;
    case EntryRemote:
        if (state) {
            remote_.SetRemoteMenuChecked(RemoteMenu::Remote, false);
            remote_.SetRemoteFramesVisible(false);
            orvanetalun::writeSetting(s_.SettingsRegistry.get(), kFile, QStringLiteral("Remote"), QStringLiteral("0"));
        } else {
            // Remote and FTP exclude each other: the other one is unticked and also saved as "0",
            // or portreset would tick both again. Switching one off touches only its own setting.
            remote_.SetRemoteMenuChecked(RemoteMenu::FTP, false);
            remote_.SetRemoteFramesVisible(true);
            remote_.SetRemoteMenuChecked(RemoteMenu::Remote, true);
            orvanetalun::writeSetting(s_.SettingsRegistry.get(), kFile, QStringLiteral("Remote"), QStringLiteral("1"));
            orvanetalun::writeSetting(s_.SettingsRegistry.get(), kFile, QStringLiteral("FTP"), QStringLiteral("0"));
        }
        break;
    case EntryFtp:
        if (state) {
            remote_.SetRemoteMenuChecked(RemoteMenu::FTP, false);
            remote_.SetRemoteFramesVisible(false);
            orvanetalun::writeSetting(s_.SettingsRegistry.get(), kFile, QStringLiteral("FTP"), QStringLiteral("0"));
        } else {
            remote_.SetRemoteMenuChecked(RemoteMenu::Remote, false);
            remote_.SetRemoteFramesVisible(true);
            remote_.SetRemoteMenuChecked(RemoteMenu::FTP, true);
            orvanetalun::writeSetting(s_.SettingsRegistry.get(), kFile, QStringLiteral("Remote"), QStringLiteral("0"));
            orvanetalun::writeSetting(s_.SettingsRegistry.get(), kFile, QStringLiteral("FTP"), QStringLiteral("1"));
        }
        break;
    case EntryFlow:
        if (state) {
            view_.SetMenuChecked(LinkMenu::Flow, false);
            setHandshaking(false);
            orvanetalun::writeSetting(s_.SettingsRegistry.get(), kFile, QStringLiteral("Flow"), QStringLiteral("0"));
            remote_.SetFlowCaption(QStringLiteral("Flow - 7300"));
            // Shown last, when tick, handshaking, setting and caption already agree.
            forms::MsgBox(QStringLiteral("This option is now set to send files to the 7300 level products!"),
                          forms::vbOKOnly);
        } else {
            view_.SetMenuChecked(LinkMenu::Flow, true);
            setHandshaking(true);
            orvanetalun::writeSetting(s_.SettingsRegistry.get(), kFile, QStringLiteral("Flow"), QStringLiteral("2"));
            remote_.SetFlowCaption(QStringLiteral("Flow - 7200"));
            forms::MsgBox(QStringLiteral("This option is now set to send files to the 7200 level products!"),
                          forms::vbOKOnly);
        }
        break;
    default: // the USB entries: nothing of their own
        break;
    }
    applySpeed();
}

void LinkSettings::tIP_Change(int index)
{
    if (index < 0 || index > 3)
        return;
    const QString text = remote_.AddressText(index);
    QString digits;
    for (QChar c : text) {
        // Compared with the ASCII digits, so digits of other scripts are dropped as well: "1a2"
        // becomes "12".
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    if (digits != text)
        remote_.SetAddressText(index, digits); // runs this handler again on the clean text
    // Saves what the box now holds. After a correction the nested run has already saved the same
    // text. The range is not limited, so "999" is kept.
    orvanetalun::writeSetting(s_.SettingsRegistry.get(), kFile, QStringLiteral("IP%1").arg(index + 1),
                              remote_.AddressText(index));
}

// Does nothing until setPressSendButton has supplied the action.
void LinkSettings::mnuSend_Click()
{
    if (pressSend_)
        pressSend_();
}

// Passes the present tick as the state before the click, so the menu must not have toggled it by
// itself.
void LinkSettings::mnuRemote_Click()
{
    SetComMenu(EntryRemote, remote_.IsRemoteMenuChecked(RemoteMenu::Remote), 0);
}

void LinkSettings::mnuFTP_Click()
{
    SetComMenu(EntryFtp, remote_.IsRemoteMenuChecked(RemoteMenu::FTP), 0);
}

QString LinkSettings::GetUnitIPAddress() const
{
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts.append(remote_.AddressText(i));
    const QString address = parts.join(u'.');
    // Only this exact text counts as unset; four empty boxes give "...", which is returned as it
    // is.
    return address == QLatin1String("0.0.0.0") ? QString() : address;
}

} // namespace unitlink
