#pragma once
// What every road out asks before a file leaves for a unit.
//
// One send at a time: a send asked for while another runs is refused with
// SendBusyText, and the running send goes on untouched (its connection, its
// file, its messages). The send command asks it of every send of the main
// window (the Send button and menu item, the Save's, the animation's, the
// audio logo's and the wizard's and slate's sends), each link's own start asks
// it again, and the Unit FTP Browser asks it of its own upload.
//
// No cut logo leaves: a logo file (one starting with the logo magic or the audio
// logo's, or an .ovl file cut inside it) must pass the one logo check
// (logofile::checkLogo); a file that fails is refused with its reason and
// nothing is sent. Other files (the browser may name any) pass, and a file that
// cannot be opened is left to the link, which reports it. A send that has the
// file open checks it through that open file (the form on a QFileDevice) and
// sends the bytes it checked.
#include <QString>

#include <optional>

class QFileDevice;

namespace unitlink {

inline const QString SendBusyText =
    QStringLiteral("A logo is still being sent to the unit. This one is not sent: please send it again once that "
                   "transfer has ended.");

// Shows SendBusyText and returns true when running is true.
bool RefuseWhileSending(bool running);

// Why the file at path may not be sent; nothing when it may.
std::optional<QString> LogoSendRefusal(const QString& path);
// The same of a file the send holds open; name (for the .ovl rule) defaults to its fileName().
// checkedLength, when given, gets the length checked: the bytes the send then sends.
std::optional<QString> LogoSendRefusal(QFileDevice& file, const QString& name = QString(),
                                       qint64* checkedLength = nullptr);
// "Logo File <name> not sent." and the reason.
QString LogoRefusalText(const QString& path, const QString& reason);

// Shows the refusal ("Logo File <name> not sent." and the reason) and returns
// false for a file that may not be sent; true otherwise.
bool CheckLogoBeforeSend(const QString& path);

} // namespace unitlink
