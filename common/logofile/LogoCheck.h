#pragma once
// The one check of a logo file. Whether a file is a whole logo is decided here and nowhere
// else: the studio's reader and its send check, the manager's upload check, its uploads and
// its in-place edits all ask checkLogo.
//
// Promise: checkLogo reads the file through the open device (or descriptor) it is given, by
// offset, from its start to the length the device has when the check begins; that length is
// the result's `length`, and a caller that sends or edits the file reads exactly those bytes
// from the same open file. It reads the tags, lengths and heads and seeks past bodies and
// pixel data, so its work is bounded by the file's length and takes the same memory whatever
// that is. It changes nothing on disk; the device's position afterwards is unspecified.
//
// What it asks:
//  - every file with the logo magic: a header, and a walk of every section by its stored
//    length to a whole end marker (walkLogoFile);
//  - stills, animations, clocks, slates and thumbnails (the system's own sections): the
//    placement block, the pixel data every placement and image needs (checkPixelData), a
//    thumbnail of a known standard with its whole picture, an animation sequence that is not
//    empty, an analog clock with its hand images, and text, clock and date sections long
//    enough for their fields;
//  - crawl logos (CRWL, CRW2, TEXT, PTXT): the placement block; they hold no pixel data;
//  - animated-text logos and templates (TGRD): nothing but zero bytes after the end marker;
//  - hands files (the magic, then ACLK): the ACLK head and every hand image byte its length
//    counts (the pad may be missing);
//  - audio logos (the magic widened to 16-bit words): AudioLogoBytes;
//  - a file named .ovl or .ovh that ends inside the magic (or the audio logo's widened magic).
// Anything else is no logo (kind None) and passes: the older headerless layout is the
// studio's reader's to judge as it decodes it.
#include "common/logofile/LogoFile.h"

#include <QString>

#include <optional>

class QFileDevice;

namespace logofile {

enum class LogoKind {
    None,         // no logo magic: not a logo file
    Logo,         // stills, animations, clocks, slates: the system's own sections
    Crawl,        // a crawl logo
    AnimatedText, // an animated-text logo or template
    Hands,        // a hands file (.ovh)
    Audio,        // an audio logo
};

struct LogoCheck {
    LogoKind kind = LogoKind::None;
    qint64 length = 0; // the bytes checked: the file's length when the check began
    QString refusal;   // why the file is no whole logo; empty when it is (or is no logo)
    // The walk of a file with the logo magic that checked whole.
    std::optional<LogoLayout> layout;

    bool whole() const { return refusal.isEmpty(); }
};

// The check of an open file (read by offset, see the promise above). name is the file's name
// (for the rule of names); empty takes the device's own fileName().
LogoCheck checkLogo(QFileDevice& file, const QString& name = QString());
// The same through an open descriptor, which stays open.
LogoCheck checkLogo(int fd, const QString& name);
// The same of bytes in hand (a download in memory, a fuzz input).
LogoCheck checkLogoBytes(QByteArrayView bytes, const QString& name = QString());
LogoCheck checkLogo(LogoSource& source, const QString& name = QString());

// A name ending ".ovl" or ".ovh", in any case.
bool isLogoFileName(const QString& name);

} // namespace logofile
