#pragma once
// The Options menu's link choices and the unit's address, kept in step with
// the settings (section "File"): portreset restores them at start-up and at
// every USB device search, SetComMenu applies one pick and saves it, and the
// address boxes keep to digits and save each part at every change.
//
// The ticks of the menu are the working record: the send command reads them
// to choose the medium ("Remote" first, then "FTP", then "Over Drive", else
// the chosen serial port).
#include "studio/link/LinkView.h"
#include "studio/link/RemoteLinkView.h"
#include "studio/model/StudioState.h"

#include <QString>

#include <functional>

namespace serial {
class SerialComm;
}

namespace unitlink {

class LinkSettings {
public:
    // Codes of SetComMenu.
    enum Entry : quint8 {
        EntryCom1 = 1,
        EntryCom4 = 4,
        EntryUsb = 5,
        EntryRemote = 6,
        EntryFtp = 7,
        EntryFlow = 8,
    };

    LinkSettings(StudioState& state, serial::SerialComm& comm, LinkView& view, RemoteLinkView& remote);

    // Presses the send button btnSendCommand (the window's send command).
    void setPressSendButton(std::function<void()> press) { pressSend_ = std::move(press); }
    // SetComMenu as UnitLink's hook wants it.
    std::function<void(int, bool, int)> SetComMenuHook();

    void portreset();
    // entry: a code above; state: the entry's tick before the click; index:
    // the USB entry's element (not read).
    void SetComMenu(quint8 entry, bool state, qint16 index);
    // Change event of the address box tIP(index).
    void tIP_Change(int index);
    void mnuSend_Click();
    void mnuRemote_Click();
    void mnuFTP_Click();

    // The dotted address of the four boxes; empty for 0.0.0.0. The parts are
    // not checked.
    QString GetUnitIPAddress() const;

private:
    void applySpeed();
    void setHandshaking(bool rtsCts);

    StudioState& s_;
    serial::SerialComm& comm_;
    LinkView& view_;
    RemoteLinkView& remote_;
    std::function<void()> pressSend_;
};

} // namespace unitlink
