/*
 * Turns the records of a logo file into bytes and some of them back again. Each section writer
 * puts out a tag, a big-endian length and a body whose field order is the disk layout, so
 * reordering a chained call changes the format. Small shared writers for placement, colour, font
 * name and time offset are reused inside the larger sections. Nothing is shared between calls
 * except the buffer they append to, so the caller's order of calls becomes the order in the file.
 * Readers take fields in the same order as their writers and leave checking of the available bytes
 * to the caller.
 */
#include "common/logofile/LogoSections.h"

#include "platform/charset/Charset.h"
#include "platform/vb/VbError.h"

#include <algorithm>

namespace logofile {

// The base class keeps the reason as UTF-8 for what(), while reason_ keeps the QString for
// display.
LogoFormatError::LogoFormatError(const QString& reason) : std::runtime_error(reason.toStdString()), reason_(reason) {}

Tag tagFromBytes(QByteArrayView four)
{
    Tag tag{};
    // Input shorter than four bytes leaves the remaining tag bytes zero instead of reading past
    // the view.
    for (qsizetype i = 0; i < 4 && i < four.size(); ++i)
        tag[std::size_t(i)] = four[i];
    return tag;
}

QString tagText(const Tag& tag)
{
    QString text;
    // Bytes from 0x80 up become '?' whether char is signed or not: they fail the lower bound when
    // negative and the upper bound otherwise.
    for (char c : tag)
        text += (c >= 0x20 && c < 0x7F) ? QChar(c) : QChar('?');
    return text;
}

QByteArrayView logoMagic()
{
    // Static storage keeps the returned view valid after the call; the array has no terminating
    // zero, hence the explicit size of 4.
    static constexpr char magic[] = {'O', 'V', 'L', '\x1A'};
    return QByteArrayView(magic, 4);
}

bool startsWithLogoMagic(QByteArrayView data)
{
    // The size test must come first, because first(4) requires four bytes to be present.
    return data.size() >= 4 && data.first(4) == logoMagic();
}

QString fontNameText(QByteArrayView bytes)
{
    QByteArray kept;
    for (char c : bytes)
        if (c != '\0')
            kept.append(c);
    return charset::fromAnsi(kept).trimmed();
}

FontName32 fontNameField(const QString& text)
{
    FontName32 field{};
    const QByteArray ansi = charset::toAnsi(text);
    // Text of 32 or more ANSI bytes fills the field completely, so a stored name need not end in a
    // zero.
    std::copy_n(ansi.constData(), std::min<qsizetype>(ansi.size(), 32), field.begin());
    return field;
}

FontName32 storedFontName(const QString& fontName)
{
    if (fontName.isEmpty() || fontName == QLatin1String("Default Font"))
        return fontNameField(QStringLiteral("Utopia-Regular"));
    return fontNameField(fontName);
}

static void writeTag(fs::ByteWriter& out, const Tag& tag)
{
    out.bytes(QByteArrayView(tag.data(), 4));
}

void writeHeader(fs::ByteWriter& out, const LogoHeader& header)
{
    out.bytes(logoMagic()).u16be(header.Logo_Type).u16be(header.Logo_Version);
}

void writeFad4(fs::ByteWriter& out, const Fad4Section& fad4)
{
    writeTag(out, tags::FAD4);
    // The length goes out as the record holds it, not computed from the body; audioLogoFileBytes
    // depends on this to store 0.
    out.u32be(fad4.length)
        .u16be(fad4.Logo_Cue4)
        .u16be(fad4.Logo_FadIn)
        .u16be(fad4.Logo_MaxLevel)
        .u16be(fad4.Logo_Hold)
        .u16be(fad4.Logo_FadeOut)
        .u16be(fad4.reserved);
}

Fad4Section decodeFad4(QByteArrayView twenty)
{
    fs::ByteReader in(twenty);
    // Passes over the tag without comparing it, so the caller must already have matched FAD4.
    in.skip(4);
    Fad4Section f;
    f.length = in.u32be();
    f.Logo_Cue4 = in.u16be();
    f.Logo_FadIn = in.u16be();
    f.Logo_MaxLevel = in.u16be();
    f.Logo_Hold = in.u16be();
    f.Logo_FadeOut = in.u16be();
    f.reserved = in.u16be();
    return f;
}

std::uint16_t durationFromSlider(int position)
{
    // Position 0 gives 600 and position 600 gives 0; 601 would give -1 and raises overflow rather
    // than wrapping to 65535.
    const int v = 600 - position;
    if (v < 0 || v > 0xFFFF)
        vb::raise(vb::ErrOverflow);
    return std::uint16_t(v);
}

void writePlacement(fs::ByteWriter& out, const PlacementBlock& p)
{
    // Ten words, 20 bytes. The thumbnail embeds the same block, so a change here also alters THMB
    // and its fixed byte count.
    out.u16be(p.Logo_Top)
        .u16be(p.Logo_Height)
        .u16be(p.Logo_Position)
        .u16be(p.Logo_Width)
        .u16be(p.Logo_HDTop)
        .u16be(p.Logo_HDLeft)
        .u16be(p.Logo_HDHeight)
        .u16be(p.Logo_HDWidth)
        .u16be(p.Logo_GPI)
        .u16be(p.Logo_Quick);
}

PlacementBlock readPlacement(fs::ByteReader& in)
{
    PlacementBlock p;
    p.Logo_Top = in.u16be();
    p.Logo_Height = in.u16be();
    p.Logo_Position = in.u16be();
    p.Logo_Width = in.u16be();
    p.Logo_HDTop = in.u16be();
    p.Logo_HDLeft = in.u16be();
    p.Logo_HDHeight = in.u16be();
    p.Logo_HDWidth = in.u16be();
    p.Logo_GPI = in.u16be();
    p.Logo_Quick = in.u16be();
    return p;
}

void writeEndMarker(fs::ByteWriter& out)
{
    out.zeros(EndMarkerSize);
}

void writeTimeOffset(fs::ByteWriter& out, const ClockTimeOffset& o)
{
    out.u16be(o.OffsetFlag).u16be(o.HourOffset).u16be(o.MinuteOffset).u16be(o.SecondOffset);
}

ClockTimeOffset readTimeOffset(fs::ByteReader& in)
{
    ClockTimeOffset o;
    o.OffsetFlag = in.u16be();
    o.HourOffset = in.u16be();
    o.MinuteOffset = in.u16be();
    o.SecondOffset = in.u16be();
    return o;
}

// ---- THMB --------------------------------------------------------------------

std::optional<ThumbnailSize> thumbnailSize(int standard)
{
    // Row bytes are width times 3 rounded up to a multiple of 4: 143 pixels take 429 bytes, stored
    // as 432. A 525 picture is thus 432 x 95 = 41040 bytes.
    switch (standard) {
    case 0: return ThumbnailSize{143, 95, 432};
    case 1: return ThumbnailSize{143, 114, 432};
    case 2: return ThumbnailSize{239, 134, 720};
    case 3: return ThumbnailSize{159, 89, 480};
    default: return std::nullopt;
    }
}

std::uint8_t thumbnailPadCount(qsizetype pixelBytes)
{
    // The count is the remainder itself: 41040 + 140 = 41180 gives 0, while 5 pixel bytes give 145
    // and a count of 1.
    return std::uint8_t((pixelBytes + ThumbnailFixedBytes) % 4);
}

static void writeFontName(fs::ByteWriter& out, const FontName32& name)
{
    out.bytes(QByteArrayView(reinterpret_cast<const char*>(name.data()), qsizetype(name.size())));
}

static void writeThumbTemperature(fs::ByteWriter& out, const ThumbTemperatureRecord& r)
{
    // An absent element still takes its full 44 bytes, which keeps the records after it at fixed
    // offsets. Values left in its other fields are not stored.
    if (!r.Temperature_Exists) {
        out.zeros(44);
        return;
    }
    out.u8(r.Temperature_Exists)
        .u8(r.Temperature_Format)
        .u16be(r.Temperature_Horizontal)
        .u16be(r.Temperature_Vertical)
        .u8(r.Temperature_FontSize)
        .u8(r.Temperature_Mode)
        .u32le(r.Temperature_Color);
    writeFontName(out, r.Temperature_FontName);
}

static void writeThumbDigitalClock(fs::ByteWriter& out, const ThumbDigitalClockRecord& r)
{
    // Takes 48 bytes either way: the same 44-byte layout as the temperature record plus four
    // one-byte offset fields.
    if (!r.DClock_Exists) {
        out.zeros(48);
        return;
    }
    out.u8(r.DClock_Exists)
        .u8(r.DClock_Format)
        .u16be(r.DClock_Horizontal)
        .u16be(r.DClock_Vertical)
        .u8(r.DClock_FontSize)
        .u8(r.DClock_Mode)
        .u32le(r.DClock_Color);
    writeFontName(out, r.DClock_FontName);
    out.u8(r.DClock_OffsetFlag).u8(r.DClock_HourOffset).u8(r.DClock_MinuteOffset).u8(r.DClock_SecondOffset);
}

static void writeThumbAnalogClock(fs::ByteWriter& out, const ThumbAnalogClockRecord& r)
{
    // Takes 20 bytes either way: four single bytes, three 4-byte colours and four offset bytes.
    if (!r.ACLK_Exists) {
        out.zeros(20);
        return;
    }
    out.u8(r.ACLK_Exists)
        .u8(r.ACLK_Format)
        .u8(r.ACLK_Raduis)
        .u8(r.ACLK_OffSet)
        .u32le(r.ACLK_HourColor)
        .u32le(r.ACLK_MinuteColor)
        .u32le(r.ACLK_SecondColor)
        .u8(r.ACLK_OffsetFlag)
        .u8(r.ACLK_HourOffset)
        .u8(r.ACLK_MinuteOffset)
        .u8(r.ACLK_SecondOffset);
}

void writeThumbnail(fs::ByteWriter& out, const ThumbnailSection& t)
{
    // Computed from the pixels; the padCount read from a file is ignored.
    const std::uint8_t pad = thumbnailPadCount(t.pixels.size());
    writeTag(out, tags::THMB);
    // The fixed 140 bytes are 8 up to the reserved field, 20 of placement, then 44, 48 and 20 for
    // the three element records. The pad is counted too, unlike in ACLK.
    out.u32be(std::uint32_t(t.pixels.size() + ThumbnailFixedBytes + pad));
    out.u8(t.Thumb_Version).u8(t.Thumb_Standard).u8(t.Thumb_Type).u8(pad).u32be(t.reserved);
    writePlacement(out, t.placement);
    writeThumbTemperature(out, t.temperature);
    writeThumbDigitalClock(out, t.digitalClock);
    writeThumbAnalogClock(out, t.analogClock);
    out.bytes(t.pixels);
    out.zeros(pad);
}

// ---- ASEQ ----------------------------------------------------------------------

static qsizetype paddedSteps(qsizetype steps)
{
    // Rounds up to a multiple of 8 steps: 9 becomes 16, 8 stays 8 and 0 stays 0.
    return (steps + 7) / 8 * 8;
}

qsizetype sequenceBodySize(const AnimationSequence& sequence)
{
    // Starts with the two count words; each segment adds four words and its padded steps. One
    // segment of 9 steps gives 4 + 8 + 32 = 44.
    qsizetype size = 4;
    for (const auto& segment : sequence.segments)
        size += 8 + 2 * paddedSteps(qsizetype(segment.Seq_Steps.size()));
    return size;
}

void writeAnimationSequence(fs::ByteWriter& out, const AnimationSequence& sequence)
{
    const qsizetype body = sequenceBodySize(sequence);
    // Limits are tested before the tag is written, so an overflow leaves the buffer as it was.
    if (body > 0xFFFF || sequence.segments.size() > 0xFFFF)
        vb::raise(vb::ErrOverflow);
    for (const auto& segment : sequence.segments)
        if (segment.Seq_Steps.size() > 0xFFFF)
            vb::raise(vb::ErrOverflow);
    writeTag(out, tags::ASEQ);
    out.u32be(std::uint32_t(body));
    out.u16be(std::uint16_t(sequence.segments.size())).u16be(sequence.Seq_ImageCount);
    for (const auto& segment : sequence.segments) {
        const qsizetype steps = qsizetype(segment.Seq_Steps.size());
        // Stores the real step count, not the padded one, so a reader must round it up to 8 to
        // find the next segment.
        out.u16be(segment.Seq_Level).u16be(segment.Seq_Repeat).u16be(std::uint16_t(steps)).u16be(0);
        for (std::uint16_t step : segment.Seq_Steps)
            out.u16be(step);
        out.zeros(2 * (paddedSteps(steps) - steps));
    }
}

// ---- ACLK ------------------------------------------------------------------------

std::uint32_t AnalogClockSection::length() const
{
    // The 32 bytes are six single bytes, the marker word and three 8-byte colours; a time offset
    // adds 8.
    return std::uint32_t((timeOffset ? 40 : 32) + handImages.size());
}

std::uint32_t handImageBytes(int radius, int hourSteps, int minuteSteps, int secondSteps)
{
    // Each hand has one more position than its steps, hence the 3. Radius 10 with 11, 59 and 59
    // steps gives 2 x 100 x 132 = 26400. Arguments within a byte, as the section stores them, stay
    // well inside 32 bits.
    return std::uint32_t(2) * std::uint32_t(radius) * std::uint32_t(radius)
           * std::uint32_t(hourSteps + minuteSteps + secondSteps + 3);
}

static void writeColour(fs::ByteWriter& out, const EightByteColour& c)
{
    out.u16be(c.Y).u16be(c.Cb).u16be(c.Cr).u16be(c.K);
}

void writeAnalogClock(fs::ByteWriter& out, const AnalogClockSection& c)
{
    const std::uint32_t length = c.length();
    writeTag(out, tags::ACLK);
    out.u32be(length);
    out.u8(c.clockFormat).u8(c.radius).u8(c.offset).u8(c.hourSteps).u8(c.minuteSteps).u8(c.secondSteps);
    out.u16be(c.marker);
    writeColour(out, c.hourColour);
    writeColour(out, c.minuteColour);
    writeColour(out, c.secondColour);
    if (c.timeOffset)
        writeTimeOffset(out, *c.timeOffset);
    out.bytes(c.handImages);
    // A length of 42 is followed by 2 zeros. Readers must add this pad to the stored length to
    // reach the next tag.
    out.zeros(length % 4);
}

QByteArray handsFileBytes(const AnalogClockSection& clock)
{
    fs::ByteWriter out;
    // Only the four magic bytes precede the section; there are no type and version words as in a
    // logo file.
    out.bytes(logoMagic());
    writeAnalogClock(out, clock);
    return out.take();
}

// ---- CLSP, CWND ------------------------------------------------------------------

void writeClsp(fs::ByteWriter& out, const ClspSection& clsp)
{
    writeTag(out, tags::CLSP);
    // Stores 2 although two words follow; a reader that takes the length literally stops halfway
    // through the body.
    out.u32be(2).u16be(clsp.first).u16be(clsp.second);
}

void writeTextWindow(fs::ByteWriter& out, const TextWindowSection& window)
{
    writeTag(out, tags::CWND);
    out.u32be(4).u16be(window.X).u16be(window.Y);
}

// ---- TEMP, DCLK, DAT2 --------------------------------------------------------------

std::array<std::uint8_t, 96> dateFormatField(const QString& format)
{
    std::array<std::uint8_t, 96> field{};
    const QByteArray ansi = charset::toAnsi(format);
    std::copy_n(ansi.constData(), std::min<qsizetype>(ansi.size(), 96), field.begin());
    return field;
}

static void writeTextFields(fs::ByteWriter& out, const TextElementFields& f)
{
    // The body is 56 bytes, which must equal TemperatureLength: 16 up to the end of the 0xFF run,
    // 8 of colour and 32 of font name. One-byte codes get a leading zero and so read as big-endian
    // words.
    out.u8(0).u8(f.format);
    out.u16be(f.horizontal).u16be(f.vertical);
    out.u8(0).u8(f.fontSize);
    out.u8(0).u8(f.mode);
    out.bytes(QByteArrayView("\xFF\xFF\xFF\xFF\xFF\xFF", 6));
    writeColour(out, f.colour);
    writeFontName(out, f.fontName);
}

void writeTemperature(fs::ByteWriter& out, const TemperatureSection& section)
{
    writeTag(out, tags::TEMP);
    out.u32be(TemperatureLength);
    writeTextFields(out, section);
}

void writeDigitalClock(fs::ByteWriter& out, const DigitalClockSection& section)
{
    writeTag(out, tags::DCLK);
    // The 64 is the 56 bytes of common text fields plus the 8-byte time offset.
    out.u32be(DigitalClockLength);
    writeTextFields(out, section);
    writeTimeOffset(out, section.timeOffset);
}

void writeDate(fs::ByteWriter& out, const DateSection& s)
{
    writeTag(out, tags::DAT2);
    // The 144 is 96 of format text, four words, 8 of colour and 32 of font name; here font size
    // and mode are full words in the record.
    out.u32be(DateLength);
    out.bytes(QByteArrayView(reinterpret_cast<const char*>(s.dateFormat.data()), 96));
    out.u16be(s.horizontal).u16be(s.vertical).u16be(s.fontSize).u16be(s.mode);
    writeColour(out, s.colour);
    writeFontName(out, s.fontName);
}

// ---- any section -------------------------------------------------------------------

void writeSection(fs::ByteWriter& out, const Tag& tag, QByteArrayView body, char fill)
{
    writeTag(out, tag);
    out.u32be(std::uint32_t(body.size()));
    out.bytes(body);
    // Fills up to the next multiple of 4, unlike the remainder used by ACLK: a 5-byte body gets 3
    // fill bytes, an empty one none.
    for (qsizetype i = body.size(); i % 4 != 0; ++i)
        out.u8(std::uint8_t(fill));
}

QByteArray audioLogoFileBytes()
{
    fs::ByteWriter head;
    writeHeader(head, LogoHeader{});
    Fad4Section fad4;
    fad4.length = 0;
    fad4.reserved = 12;
    writeFad4(head, fad4);
    fs::ByteWriter out;
    // Each byte becomes a word with a zero high byte, so 28 bytes become 56. The cast keeps bytes
    // from 0x80 up from being sign-extended.
    for (char byte : head.data())
        out.u16le(std::uint8_t(byte));
    out.zeros(2 * AudioLogoDataWords);
    return out.take();
}

} // namespace logofile
