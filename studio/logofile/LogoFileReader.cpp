/*
 * Loads a logo in stages: the whole source is checked, its values are decoded into a
 * LogoFileReadout, and only then are StudioState and the panel changed. readLogoSource does the
 * first two without side effects on the program's state; LoadLogoFile adds the name check, the
 * padding and the display. Format errors travel up as LogoFormatError to LoadLogoFile, which hands
 * them to fail to reset the preview and tell the user. The current layout is decoded section by
 * section, the older one from a fixed block of 36 bytes, and both end in the same readout so that
 * show can treat them almost alike.
 */
#include "studio/logofile/LogoFileReader.h"

#include "studio/logofile/LogoDetailsPanel.h"

#include "common/logofile/LogoCheck.h"
#include "studio/model/StudioState.h"

#include "platform/charset/Charset.h"
#include "platform/forms/MsgBox.h"
#include "platform/gdi/Dib.h"
#include "platform/vb/Vb.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

using logofile::LogoFormatError;

namespace {

[[noreturn]] void outOfRange()
{
    throw LogoFormatError(QStringLiteral("The Logo File holds a value that is out of range."));
}

[[noreturn]] void notALogo()
{
    throw LogoFormatError(QStringLiteral("The file is not a Logo File."));
}

// A two-byte value the reader shows: a signed 16-bit number, so a first byte of 0x80 or more does not fit.
std::int16_t shown(std::uint16_t word)
{
    // 0x7FFF passes as 32767; 0x8000 is refused instead of turning into -32768.
    if (word >= 0x8000)
        outOfRange();
    return std::int16_t(word);
}

// A signed position: a first byte of 0xFF stands for -256 to -1.
std::int16_t position(std::uint16_t word)
{
    // 0xFFF6 has the low byte 246 and gives 246 - 256 = -10. Words from 0x8000 to 0xFEFF are
    // refused, and smaller ones are plain positive positions.
    const int high = word >> 8;
    if (high == 0xFF)
        return std::int16_t((word & 0xFF) - 256);
    if (high >= 0x80)
        outOfRange();
    return std::int16_t(word);
}

// Splits each word high byte first, so the low bytes land at 1, 3, 5 and 7, where the panel looks
// for sign, hours, minutes and seconds. An hour of 5 becomes 0, 5 at places 2 and 3.
std::array<std::uint8_t, 8> offsetBytes(const logofile::ClockTimeOffset& o)
{
    const std::uint16_t w[] = {o.OffsetFlag, o.HourOffset, o.MinuteOffset, o.SecondOffset};
    std::array<std::uint8_t, 8> bytes{};
    for (int i = 0; i < 4; ++i) {
        bytes[std::size_t(2 * i)] = std::uint8_t(w[i] >> 8);
        bytes[std::size_t(2 * i + 1)] = std::uint8_t(w[i]);
    }
    return bytes;
}

// Serves both TEMP and DCLK sections. A position out of range throws here, while still decoding.
// The font name counts as present only when the section is longer than 24 bytes, and timeOffset
// stays zero until the DCLK branch fills it.
LogoTextElementValues textValues(const logofile::TextElementFields& f, std::uint32_t length)
{
    LogoTextElementValues v;
    v.format = f.format;
    v.horizontal = position(f.horizontal);
    v.vertical = position(f.vertical);
    v.fontSize = f.fontSize;
    v.mode = f.mode;
    v.fontNameBytes = QByteArray(reinterpret_cast<const char*>(f.fontName.data()), qsizetype(f.fontName.size()));
    v.fontNamePresent = length > 24;
    return v;
}

// Body bytes read of a text, clock or window section: more than any of them holds. A DCLK
// section also gets its last 8 bytes, its time offset.
constexpr qsizetype TextSectionHead = 256;
constexpr qsizetype TimeOffsetBytes = 8;

// Pixel bytes kept of a thumbnail: the picture of the largest standard.
qsizetype largestThumbnailImage()
{
    // The standard is known only after the section is decoded, so the read needs one limit that is
    // enough for each of the four standards.
    qsizetype most = 0;
    for (int standard = 0; standard < 4; ++standard)
        most = std::max(most, logofile::thumbnailSize(standard)->imageBytes());
    return most;
}

// Must be given a layout that checkLogo has passed: the placement is dereferenced and the
// thumbnail standard taken as known without testing again.
void readCurrentLayout(logofile::LogoSource& source, const logofile::LogoLayout& layout, LogoFileReadout& r)
{
    using namespace logofile;
    r.fields.header = layout.header;
    // A logo without this section gets the default field values.
    r.fields.fad4 = layout.fad4.value_or(Fad4Section{});
    r.fields.placement = *layout.placement;

    const auto text = [&](const SectionRef& s, qsizetype tail = 0) {
        return readSection(source, s, TextSectionHead, tail);
    };
    // Follows the order of the sections in the file; tags other than the five handled below are
    // passed over without reading their bodies.
    for (const SectionRef& s : layout.sections) {
        if (s.tag == tags::THMB) {
            const qsizetype kept = largestThumbnailImage();
            const SectionBytes part = readSection(source, s, ThumbnailFixedBytes + kept);
            ThumbnailSection t = decodeThumbnail(part.bytes, part.section, kept);
            const auto size = thumbnailSize(t.Thumb_Standard).value(); // the check knows the standard
            r.hasThumbnail = true;
            r.thumbStandard = t.Thumb_Standard;
            // Cuts the pixels from the common limit down to the size of this standard's picture,
            // which is the size thumbnailImage builds.
            r.thumbnailPixels = t.pixels.left(size.imageBytes());
        } else if (s.tag == tags::ASEQ) {
            r.animation = true;
        } else if (s.tag == tags::ACLK) {
            const SectionBytes part = readSection(source, s, AnalogClockHeadBytes);
            const AnalogClockSection c = decodeAnalogClockHead(part.bytes, part.section);
            LogoAnalogClockValues a;
            a.ACLK_Format = c.clockFormat;
            a.ACLK_Raduis = c.radius;
            a.ACLK_OffSet = c.offset;
            const EightByteColour colours[] = {c.hourColour, c.minuteColour, c.secondColour};
            for (int i = 0; i < 3; ++i) {
                const auto b = colours[i].bytes();
                a.colours[std::size_t(i)] = QByteArray(reinterpret_cast<const char*>(b.data()), 8);
            }
            // A clock without a time offset leaves this empty; show then displays it as + 00 00
            // 00.
            if (c.timeOffset)
                a.timeOffset = offsetBytes(*c.timeOffset);
            r.analogClock = a;
        } else if (s.tag == tags::TEMP) {
            const SectionBytes part = text(s);
            r.temperature = textValues(decodeTemperature(part.bytes, part.section), s.length);
            r.textSectionCount += 1;
        } else if (s.tag == tags::DCLK) {
            const SectionBytes part = text(s, TimeOffsetBytes);
            const DigitalClockSection d = decodeDigitalClock(part.bytes, part.section);
            r.digitalClock = textValues(d, s.length);
            r.digitalClock.timeOffset = offsetBytes(d.timeOffset);
            r.textSectionCount += 2;
        }
    }
}

// The older layout: a 16-byte name and ten two-byte fields, then data the reader does not read.
// It has no magic, so the fields themselves must look like a logo's.
void readOlderLayout(logofile::LogoSource& source, LogoFileReadout& r)
{
    // 16 name bytes plus ten fields of 2 bytes make 36.
    if (source.size() < 36)
        notALogo();
    const QByteArray bytes = source.view(0, 36).toByteArray();
    const QByteArrayView nameField = QByteArrayView(bytes).first(16);
    const qsizetype nameEnd = nameField.indexOf('\0');
    const QByteArrayView name = nameEnd < 0 ? nameField : nameField.first(nameEnd);
    // The cast matters where char is signed: 0xE9 would be negative and count as a control
    // character, but as 233 it passes. An empty name passes too.
    for (char c : name)
        if (std::uint8_t(c) < 32)
            notALogo();

    // The order of these reads is the file format: each takes the next two bytes, from Logo_Top at
    // 16 to Logo_Quick at 34. Swapping two lines would swap their values.
    fs::ByteReader in(QByteArrayView(bytes).sliced(16, 20));
    auto& p = r.fields.placement;
    auto& f = r.fields.fad4;
    p.Logo_Top = in.u16be();
    p.Logo_Height = in.u16be();
    p.Logo_Position = in.u16be();
    p.Logo_Width = in.u16be();
    f.Logo_FadIn = in.u16be();
    f.Logo_Hold = in.u16be();
    f.Logo_FadeOut = in.u16be();
    f.Logo_MaxLevel = in.u16be();
    p.Logo_GPI = in.u16be();
    p.Logo_Quick = in.u16be();

    // These limits also keep each field within what shown and position accept, so show does not
    // throw on them later. A position of 0xFFF6 (-10) is allowed, whereas 0x8000 is not.
    const bool plausible = p.Logo_Top < 0x8000 && p.Logo_Height < 0x8000 && p.Logo_Width < 0x8000
                           && ((p.Logo_Position >> 8) == 0xFF || p.Logo_Position < 0x8000) && f.Logo_FadIn <= 600
                           && f.Logo_Hold <= 600 && f.Logo_FadeOut <= 600 && f.Logo_MaxLevel <= 512 && p.Logo_GPI <= 4
                           && p.Logo_Quick <= 10;
    if (!plausible)
        notALogo();
    r.oldLayoutName = charset::fromAnsi(name);
}

// The older layout admits only 0 to 4, but readLogoSource tests the current layout's value just
// for its signed range; other codes leave the label empty.
QString gpiText(int gpi)
{
    switch (gpi) {
    case 0: return QStringLiteral(" None");
    case 1: return QStringLiteral(" A");
    case 2: return QStringLiteral(" B");
    case 3: return QStringLiteral(" C");
    case 4: return QStringLiteral(" D");
    default: return QString();
    }
}

// The order of the tests decides heights that fit several: 480 divides by 160 and by 240 and gives
// 0. 576 gives 1, 720 gives 3, 1080 gives 2, and a height of 0 gives 0.
std::int16_t standardFromHeight(int height)
{
    if (height % 160 == 0)
        return 0;
    if (height % 192 == 0)
        return 1;
    if (height % 240 == 0)
        return 3;
    return 2; // divisible by 270, or by none of these
}

// Needs a readout with a thumbnail. If the bitmap cannot be created the result is a null image,
// which the view shows as a cleared preview.
QImage thumbnailImage(const LogoFileReadout& r)
{
    const auto size = logofile::thumbnailSize(r.thumbStandard).value();
    const gdi::BitmapInfo info = gdi::makeBitmapInfo(size.width, size.height, 24);
    gdi::DibPtr dib = gdi::createDIBSection(info);
    if (!dib)
        return QImage();
    const auto* bits = reinterpret_cast<const std::uint8_t*>(r.thumbnailPixels.constData());
    gdi::setDIBits(*dib, 0, size.height, std::span(bits, std::size_t(r.thumbnailPixels.size())), info);
    return dib->toImage();
}

} // namespace

LogoFileReadout readLogoBytes(QByteArrayView bytes)
{
    logofile::MemoryLogoSource source(bytes);
    return readLogoSource(source);
}

LogoFileReadout readLogoSource(logofile::LogoSource& source)
{
    using logofile::LogoKind;
    LogoFileReadout r;
    // Whether the file is a whole logo is the one check's to say.
    const logofile::LogoCheck check = logofile::checkLogo(source);
    // Refusing here, before decoding, is what lets readCurrentLayout use the layout without
    // further tests.
    if (!check.whole())
        throw LogoFormatError(check.refusal);
    try {
        if (check.kind == LogoKind::Logo || check.kind == LogoKind::Crawl) {
            r.layout = QStringLiteral("new");
            readCurrentLayout(source, *check.layout, r);
            // The values the panel shows must fit their signed ranges.
            const auto& f = r.fields.fad4;
            const auto& p = r.fields.placement;
            // The results are dropped; the calls are made for their exception. Testing now means a
            // value such as 0x8000 is refused before LoadLogoFile pads the file or show changes
            // the panel.
            for (std::uint16_t w : {f.Logo_FadIn, f.Logo_MaxLevel, f.Logo_Hold, f.Logo_FadeOut, p.Logo_Top,
                                    p.Logo_Height, p.Logo_Width, p.Logo_GPI, p.Logo_Quick})
                shown(w);
            position(p.Logo_Position);
        } else if (check.kind == LogoKind::AnimatedText) {
            throw LogoFormatError(QStringLiteral("The file is an animated text logo: it has no placement to show."));
        } else if (check.kind == LogoKind::Hands) {
            throw LogoFormatError(QStringLiteral("The file is a Hands File, not a Logo File."));
        } else {
            // No logo magic: the older layout; an audio logo reads as one.
            r.layout = QStringLiteral("old");
            readOlderLayout(source, r);
        }
    } catch (const fs::ShortRead&) {
        // Turned into the same error type as other refusals, so LoadLogoFile needs only one
        // handler around the read.
        throw LogoFormatError(QStringLiteral("The Logo File is too short."));
    }
    return r;
}

QString BytesToString(QByteArrayView bytes, bool present)
{
    return present ? logofile::fontNameText(bytes) : QString();
}

LogoFileReader::LogoFileReader(StudioState& state, LogoDetailsPanel& panel, LogoFileReaderHost& host)
    : state_(state), panel_(panel), host_(host)
{}

bool LogoFileReader::isRomanFileName(const QString& baseName)
{
    // Works on whole code points, so a surrogate pair is tested as one character. Codes 32 to 128
    // pass, both ends included; an empty name passes as well.
    for (char32_t ch : baseName.toUcs4()) {
        unsigned char code = 0;
        if (!charset::fromUnicode(ch, &code) || code < 32 || code > 128)
            return false;
    }
    return true;
}

void LogoFileReader::LoadLogoFile(const QString& path, const QString& currentFilePath)
{
    // Cleared first, so each early return below leaves it false; only the last line sets it.
    state_.LogoFileLoaded = false;
    error_.clear();

    // Only the last extension is removed: "a.b.lgo" is tested as "a.b". The folder is not tested.
    const QString name = QFileInfo(path).completeBaseName();
    if (!isRomanFileName(name)) {
        error_ = QStringLiteral("The file name is not valid.");
        // This refusal does not go through fail, so the preview stays as it was.
        forms::MsgBox(QStringLiteral("File name: ") + name
                          + QStringLiteral(" is not valid, it must be of type Roman, Please consult your windows "
                                           "documentation for changing filenames"),
                      forms::vbOKOnly);
        return;
    }

    LogoFileReadout readout;
    qint64 length = 0;
    {
        // The enclosing block closes the file before the padding step works on the same path.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            fail(path, QStringLiteral("The file cannot be opened: ") + file.errorString());
            return;
        }
        logofile::FileLogoSource source(file);
        length = source.size();
        try {
            readout = readLogoSource(source);
        } catch (const LogoFormatError& e) {
            fail(path, e.reason());
            return;
        }
    }

    // Only a file that read as a logo is padded. One that cannot be written (read-only) is still
    // shown and can still be sent.
    if (logofile::paddingTo8(length) != 0)
        logofile::padFileToMultipleOf8(path);

    // By now the file may already be padded and show may have changed part of the state; an
    // exception still ends in fail with LogoFileLoaded false.
    try {
        show(readout, currentFilePath);
    } catch (const std::exception& e) {
        fail(path, QString::fromUtf8(e.what()));
        return;
    }
    state_.LogoFileLoaded = true;
}

void LogoFileReader::fail(const QString& path, const QString& reason)
{
    error_ = reason;
    // The preview is reset before the message box appears, so a rejected logo is not left on
    // display behind it.
    host_.SetLogoPreview();
    forms::MsgBox(QStringLiteral("Unable to read the Logo File ") + QFileInfo(path).fileName() + QStringLiteral(".\n")
                      + reason,
                  forms::vbOKOnly | forms::vbExclamation);
}

// Expects a readout from readLogoSource. It updates the stored fields first, then the clock and
// text elements, then the placement labels, and last the thumbnail or outline.
void LogoFileReader::show(const LogoFileReadout& r, const QString& currentFilePath)
{
    const bool current = r.layout == QLatin1String("new");
    state_.LogoFileLayout = r.layout;
    if (current) {
        state_.LogoHeaderFields = r.fields;
    } else {
        // The older layout has only these ten fields; the others keep their values.
        auto& f = state_.LogoHeaderFields.fad4;
        auto& p = state_.LogoHeaderFields.placement;
        f.Logo_FadIn = r.fields.fad4.Logo_FadIn;
        f.Logo_Hold = r.fields.fad4.Logo_Hold;
        f.Logo_FadeOut = r.fields.fad4.Logo_FadeOut;
        f.Logo_MaxLevel = r.fields.fad4.Logo_MaxLevel;
        p.Logo_Top = r.fields.placement.Logo_Top;
        p.Logo_Height = r.fields.placement.Logo_Height;
        p.Logo_Position = r.fields.placement.Logo_Position;
        p.Logo_Width = r.fields.placement.Logo_Width;
        p.Logo_GPI = r.fields.placement.Logo_GPI;
        p.Logo_Quick = r.fields.placement.Logo_Quick;
    }

    LogoDetailsPanel& panel = panel_;
    // The older layout carries no sections, so the check box keeps its value.
    if (current)
        panel.cAnimation = r.animation;

    if (r.analogClock) {
        const auto& a = *r.analogClock;
        // This code only turns the frame on; hideElementFrames is what removes it for a later logo
        // without this clock.
        panel.fPreview[4].visible = true;
        const QString format = LogoDetailsPanel::analogFormatText(a.ACLK_Format);
        if (!format.isEmpty())
            panel.lPrevInfo[26] = format;
        panel.lPrevInfo[27] = QString::number(a.ACLK_Raduis);
        panel.lPrevInfo[28] = QString::number(a.ACLK_OffSet);
        for (int i = 0; i < 3; ++i) {
            // A negative result means no usable colour, and the swatch keeps what it had.
            const std::int32_t colour = logofile::YCbCrToColor(a.colours[std::size_t(i)]);
            if (colour >= 0)
                panel.lPrevInfoBackColor[std::size_t(29 + i)] = std::uint32_t(colour);
        }
        // Bytes 0, 1, 0, 5, 0, 30, 0, 0 show as -, 05, 30, 00. A sign byte other than 0 or 1
        // leaves the sign box unchanged.
        const std::array<std::uint8_t, 8> t = a.timeOffset.value_or(std::array<std::uint8_t, 8>{});
        if (t[1] == 0)
            panel.lblTimeOffset[4] = QStringLiteral("+");
        else if (t[1] == 1)
            panel.lblTimeOffset[4] = QStringLiteral("-");
        panel.lblTimeOffset[5] = vb::Format(t[3], QStringLiteral("00"));
        panel.lblTimeOffset[6] = vb::Format(t[5], QStringLiteral("00"));
        panel.lblTimeOffset[7] = vb::Format(t[7], QStringLiteral("00"));
    }

    auto text = [&](std::int16_t kind, const LogoTextElementValues& v, bool withOffset) {
        panel.LogoDetailsText(kind, v.format, v.horizontal, v.vertical, v.fontSize, v.mode,
                              BytesToString(v.fontNameBytes, v.fontNamePresent), withOffset ? &v.timeOffset : nullptr);
    };
    // The count works as a sum: a temperature adds 1 and a digital clock 2, so 3 means both. The
    // clock is then passed as kind 3, beside a temperature, instead of kind 2, alone.
    switch (r.textSectionCount) {
    case 1: text(1, r.temperature, false); break;
    case 2: text(2, r.digitalClock, true); break;
    case 3:
        text(1, r.temperature, false);
        text(3, r.digitalClock, true);
        break;
    default: break;
    }

    const auto& p = r.fields.placement;
    const auto& f = r.fields.fad4;
    const int top = shown(p.Logo_Top);
    const int height = shown(p.Logo_Height);
    const int pos = position(p.Logo_Position);
    const int width = shown(p.Logo_Width);

    // Goes back to twips and drops the old picture, since the previous logo may have left the
    // preview in pixels. The thumbnail branch at the end switches again if needed.
    panel.previewUnit = LogoDetailsPanel::ScaleUnit::Twips;
    panel.previewLeft = 0;
    panel.previewTop = 0;
    panel.thumbnail = QImage();

    panel.lPrevInfo[0] = current ? currentFilePath : r.oldLayoutName;
    panel.lPrevInfo[1] = vb::Str(top);
    // The outline uses two twips for each logo unit: a width of 1920 gives 3840, the preview's
    // default width.
    panel.pLogo.top = 2.0 * top;
    panel.lPrevInfo[2] = vb::Str(height);
    panel.pLogo.height = 2.0 * height;
    if (!r.hasThumbnail) {
        // A named variable is needed because the host takes the standard by reference; whatever it
        // writes back is not used here.
        std::int16_t standard = standardFromHeight(height);
        host_.SetPositioningPreview(standard);
    }
    panel.lPrevInfo[3] = vb::Str(pos);
    panel.pLogo.left = 2.0 * pos;
    panel.lPrevInfo[4] = vb::Str(width);
    panel.pLogo.width = 2.0 * width;
    panel.lPrevInfo[5] = vb::Str(shown(f.Logo_FadIn)) + QStringLiteral(" Video Fields");
    panel.lPrevInfo[6] = vb::Str(shown(f.Logo_Hold)) + QStringLiteral(" Video Fields");
    panel.lPrevInfo[7] = vb::Str(shown(f.Logo_FadeOut)) + QStringLiteral(" Video Fields");
    // The older layout has no logo type to take a scale from, so it uses 512, the highest level
    // readOlderLayout accepts.
    const int scale = current ? logofile::maxLevelScale(r.fields.header.Logo_Type & 0xFF) : 512;
    panel.lPrevInfo[8] = vb::Str(logofile::percentFromMaxLevel(shown(f.Logo_MaxLevel), scale)) + QStringLiteral("%");
    panel.lPrevInfo[9] = gpiText(shown(p.Logo_GPI));
    panel.lPrevInfo[10] = vb::Str(shown(p.Logo_Quick));

    if (r.hasThumbnail) {
        const auto size = logofile::thumbnailSize(r.thumbStandard).value();
        panel.pLogo.visible = false;
        // Unit and size must be set before LayoutPreviewGrid, which spaces the lines over the
        // preview's inner size. With the unit still in twips, a width of 256 would be shown as 17
        // pixels.
        panel.previewUnit = LogoDetailsPanel::ScaleUnit::Pixels;
        panel.previewWidth = size.width;
        panel.previewHeight = size.height;
        panel.LayoutPreviewGrid(r.thumbStandard);
        panel.thumbnail = thumbnailImage(r);
    } else {
        panel.pLogo.visible = true;
    }
}
