/*
 * Walks a logo file section by section, checks that its pixel data is long enough, and converts
 * sections between stored bytes and structs. walkLogoFile comes first: its LogoLayout holds the
 * offsets that pixelDataNeed, readSection and the decoders work from. Large files are read through
 * a LogoSource, whose views may last only until the next request, while the decoders take bytes
 * already in memory. parseLogoFile and serializeLogoFile join these steps for a whole file. Bytes
 * that do not fit the layout are reported as LogoFormatError.
 */
#include "common/logofile/LogoFile.h"

#include <QFileDevice>

#include <algorithm>

namespace logofile {

namespace {

Tag tagAt(QByteArrayView file, qsizetype offset)
{
    // The caller must have checked that four bytes remain; sliced does not report a bad range as
    // an exception.
    return tagFromBytes(file.sliced(offset, 4));
}

std::uint32_t u32At(QByteArrayView file, qsizetype offset)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | std::uint8_t(file[offset + i]);
    return v;
}

[[noreturn]] void tooShort(const Tag& tag)
{
    throw LogoFormatError(QStringLiteral("The %1 section of the Logo File is too short.").arg(tagText(tag)));
}

// The section's own bytes, after its length field.
QByteArrayView bodyOf(QByteArrayView file, const SectionRef& s)
{
    // A SectionRef is only offsets, so it is tested against the bytes actually passed in before
    // slicing. The extent includes any pad bytes, so a decoder that needs the exact size uses the
    // stored length.
    if (s.bodyOffset < 0 || s.extent < 0 || s.end() > file.size())
        tooShort(s.tag);
    return file.sliced(s.bodyOffset, s.extent);
}

// The stored bytes of a field, at most `max` of them.
FontName32 fontNameFrom(QByteArrayView bytes)
{
    // Starting from zeros leaves a short name zero-filled; a name of 32 bytes or more has no
    // terminator.
    FontName32 name{};
    std::copy_n(bytes.data(), std::min<qsizetype>(bytes.size(), 32), reinterpret_cast<char*>(name.data()));
    return name;
}

EightByteColour readColour(fs::ByteReader& in)
{
    return EightByteColour::fromBytes(in.view(8));
}

// Runs a decoder and turns a read past the end into a LogoFormatError naming the section. Other
// exceptions pass through unchanged. No return is needed after the catch because tooShort does not
// return.
template <class F>
auto decoding(const Tag& tag, F&& f)
{
    try {
        return f();
    } catch (const fs::ShortRead&) {
        tooShort(tag);
    }
}

// Reads exactly 24 bytes, including those it discards, so the reads must keep their order. The
// name is passed in separately because a digital clock may have a time offset behind it.
TextElementFields readTextFields(fs::ByteReader& in, QByteArrayView nameBytes)
{
    TextElementFields f;
    in.u8();
    f.format = in.u8();
    f.horizontal = in.u16be();
    f.vertical = in.u16be();
    in.u8();
    f.fontSize = in.u8();
    in.u8();
    f.mode = in.u8();
    in.skip(6);
    f.colour = readColour(in);
    f.fontName = fontNameFrom(nameBytes);
    return f;
}

} // namespace

// Gives the bytes a section occupies after its length field, which is what the walk steps over.
// The first group takes the stored length as it is. ACLK adds the remainder by 4, so 34 occupies
// 36. CLSP occupies 4 whatever its length says. Any other tag is rounded up to a multiple of 4, so
// 5 occupies 8.
qsizetype sectionExtent(const Tag& tag, std::uint32_t length)
{
    const qsizetype n = qsizetype(length);
    if (tag == tags::THMB || tag == tags::CWND || tag == tags::TEMP || tag == tags::DCLK || tag == tags::DAT2
        || tag == tags::ASEQ || tag == tags::TGRD)
        return n;
    if (tag == tags::ACLK)
        return n + n % 4;
    if (tag == tags::CLSP)
        return 4;
    return n + (4 - n % 4) % 4;
}

// Returns the first match in file order. The pointer refers into sections, so it is good only
// while that vector is unchanged.
const SectionRef* LogoLayout::find(const Tag& tag) const
{
    for (const auto& s : sections)
        if (s.tag == tag)
            return &s;
    return nullptr;
}

QByteArrayView MemoryLogoSource::view(qint64 offset, qsizetype n)
{
    // No copy and no range check: the caller stays within the size, and the view lives as long as
    // the bytes behind the source.
    return file_.sliced(offset, n);
}

// The size is taken once, and later reads are limited to it even if the file grows.
FileLogoSource::FileLogoSource(QFileDevice& file) : file_(file), size_(file.size()) {}

// Serves small requests from a window read ahead of them, so the walk's many 4-byte looks rarely
// need a disk read. The returned view points into that window: a later request outside it
// overwrites the bytes, so callers must finish with or copy one view before asking for the next.
QByteArrayView FileLogoSource::view(qint64 offset, qsizetype n)
{
    if (offset >= windowOffset_ && offset + n <= windowOffset_ + window_.size())
        return QByteArrayView(window_).sliced(offset - windowOffset_, n);
    // Reads at least a window's worth, more if the request is larger, but not past the recorded
    // size. A request reaching beyond that size leaves fewer than n bytes and fails below.
    const qsizetype wanted = qsizetype(std::min<qint64>(std::max(n, WindowBytes), size_ - offset));
    window_.resize(wanted);
    windowOffset_ = offset;
    qsizetype done = 0;
    if (file_.seek(offset)) {
        while (done < wanted) {
            const qint64 got = file_.read(window_.data() + done, wanted - done);
            if (got <= 0)
                break;
            done += qsizetype(got);
        }
    }
    // Falling short of the read-ahead is harmless; only missing requested bytes are an error. The
    // window is emptied before throwing so that unfilled bytes cannot answer a later request.
    if (done < n) {
        window_.clear();
        const QString reason =
            file_.error() != QFileDevice::NoError ? file_.errorString() : QStringLiteral("it ended before its size");
        throw LogoFormatError(QStringLiteral("The file cannot be read: ") + reason);
    }
    // Trimmed to what was read, because the test at the top treats the whole window as valid file
    // data.
    window_.resize(done);
    return QByteArrayView(window_).first(n);
}

LogoLayout walkLogoFile(QByteArrayView file, WalkMode mode)
{
    MemoryLogoSource source(file);
    return walkLogoFile(source, mode);
}

// Steps from tag to tag by stored length without reading section bodies, then takes the placement
// block behind the end marker. A whole walk throws on any section that is cut off; a head walk may
// stop at the cut, as described at cutAllowed.
LogoLayout walkLogoFile(LogoSource& source, WalkMode mode)
{
    const qint64 size = source.size();
    if (size < 4 || !startsWithLogoMagic(source.view(0, 4)))
        throw LogoFormatError(QStringLiteral("The file is not a Logo File."));
    if (size < HeaderSize)
        throw LogoFormatError(QStringLiteral("The Logo File ends inside its header."));

    LogoLayout layout;
    {
        fs::ByteReader in(source.view(0, HeaderSize));
        in.skip(4);
        layout.header.Logo_Type = in.u16be();
        layout.header.Logo_Version = in.u16be();
    }

    qsizetype pos = HeaderSize;
    // FAD4 is recognised only directly behind the header. Without it the sections start right
    // there.
    if (size >= HeaderSize + 4 && tagAt(source.view(HeaderSize, 4), 0) == tags::FAD4) {
        if (size < SectionsOffset)
            throw LogoFormatError(QStringLiteral("The Logo File ends inside its FAD4 section."));
        layout.fad4 = decodeFad4(source.view(HeaderSize, Fad4SectionSize));
        pos = SectionsOffset;
    }

    // In a head, once a whole thumbnail is in hand, the end of the data ends the walk.
    const auto cutAllowed = [&] { return mode == WalkMode::Head && layout.find(tags::THMB) != nullptr; };
    // Either throws or records where the incomplete item starts. It does not leave the loop
    // itself, so each call is followed by a break.
    const auto cut = [&](qsizetype at, const QString& reason) {
        if (!cutAllowed())
            throw LogoFormatError(reason);
        layout.cutOffset = at;
    };

    for (;;) {
        const qint64 remaining = size - pos;
        // Data that ends exactly between two sections is no error here, even in a whole walk;
        // endMarkerOffset then stays unset, and a caller that needs the marker must test it, as
        // parseLogoFile does.
        if (remaining == 0)
            break;
        if (remaining < 4) {
            cut(pos, QStringLiteral("The Logo File ends inside a section tag."));
            break;
        }
        const Tag tag = tagAt(source.view(pos, 4), 0);
        // A first byte of zero alone identifies the end marker; the other marker bytes are not
        // examined.
        if (tag[0] == 0) {
            if (remaining < EndMarkerSize) {
                cut(pos, QStringLiteral("The Logo File ends inside its end marker."));
                break;
            }
            layout.endMarkerOffset = pos;
            pos += EndMarkerSize;
            break;
        }
        if (remaining < 8) {
            cut(pos, QStringLiteral("The Logo File ends inside the length of its %1 section.").arg(tagText(tag)));
            break;
        }
        // Limits the section list, since an empty section costs only 8 bytes of file. This throws
        // in a head walk too, as it does not go through cut.
        if (qsizetype(layout.sections.size()) == MaxSections)
            throw LogoFormatError(QStringLiteral("The Logo File holds more than %1 sections.").arg(MaxSections));
        SectionRef s;
        s.tag = tag;
        s.offset = pos;
        s.length = u32At(source.view(pos + 4, 4), 0);
        s.bodyOffset = pos + 8;
        s.extent = sectionExtent(tag, s.length);
        // Compared with the space left, before the section is added. With 40 bytes left, an extent
        // of 40 passes and 41 does not. A thumbnail that is itself cut off is therefore not yet in
        // the list, and a head walk throws for it.
        if (s.extent > size - s.bodyOffset) {
            cut(pos,
                QStringLiteral("The %1 section of the Logo File runs past the end of the file.").arg(tagText(tag)));
            break;
        }
        layout.sections.push_back(s);
        pos = s.end();
    }

    // Fewer bytes than a placement block leave the placement unset without an error; callers
    // decide whether it is required.
    if (layout.endMarkerOffset >= 0 && size - pos >= PlacementBlockSize) {
        fs::ByteReader block(source.view(pos, PlacementBlockSize));
        layout.placement = readPlacement(block);
        layout.placementOffset = pos;
        layout.pixelDataOffset = pos + PlacementBlockSize;
    }
    return layout;
}

// Works out how many pixel bytes the placement and sections call for, or nothing when the layout
// lacks a placement or FAD4 or has a section whose pixel layout is not known here.
std::optional<PixelDataNeed> pixelDataNeed(LogoSource& source, const LogoLayout& layout)
{
    if (!layout.placement || !layout.fad4)
        return std::nullopt;
    PixelDataNeed need;
    need.lines = layout.placement->Logo_HDHeight;
    need.pixels = layout.placement->Logo_HDWidth;
    bool hd = layout.header.Logo_Type == 1;
    bool animation = false;
    for (const SectionRef& s : layout.sections) {
        if (s.tag == tags::CLSP) {
            hd = true;
        } else if (s.tag == tags::ASEQ) {
            // Only the first ASEQ counts, matching parseLogoFile, which decodes the first and
            // keeps repeats raw.
            if (animation)
                continue;
            if (s.extent < 4)
                throw LogoFormatError(QStringLiteral("The ASEQ section of the Logo File is too short."));
            // The first two bytes are the segment count; the image count follows in bytes 2 and 3,
            // high byte first.
            const QByteArrayView counts = source.view(s.bodyOffset, 4);
            need.images = qint64(std::uint8_t(counts[2])) << 8 | std::uint8_t(counts[3]);
            animation = true;
        } else if (s.tag != tags::THMB && s.tag != tags::ACLK && s.tag != tags::CWND && s.tag != tags::TEMP
                   && s.tag != tags::DCLK && s.tag != tags::DAT2) {
            return std::nullopt; // a crawl or text logo's own layout
        }
    }
    need.bytesPerPixel = hd ? 3 : 6;
    // The 6-byte layout stores one image more than the sequence counts. With a count of 10, 100
    // lines and 200 pixels, that is 11 * 100 * 200 * 6 = 1320000 bytes; the 3-byte layout needs 10
    // * 100 * 200 * 3 = 600000.
    if (animation && !hd)
        need.images += 1;
    need.bytes = need.images * need.lines * need.pixels * need.bytesPerPixel;
    return need;
}

void checkPixelData(LogoSource& source, const LogoLayout& layout)
{
    const std::optional<PixelDataNeed> need = pixelDataNeed(source, layout);
    if (!need)
        return;
    const qint64 held = source.size() - layout.pixelDataOffset;
    // Surplus bytes are accepted, because a finished file may be padded to a multiple of 8.
    if (held >= need->bytes)
        return;
    const QString images =
        need->images == 1 ? QStringLiteral("its image") : QStringLiteral("its %1 images").arg(need->images);
    throw LogoFormatError(QStringLiteral("The Logo File is cut short: its pixel data holds %1 bytes, but %2 of %3 "
                                         "lines by %4 pixels %5 %6.")
                              .arg(held)
                              .arg(images)
                              .arg(need->lines)
                              .arg(need->pixels)
                              .arg(need->images == 1 ? QStringLiteral("needs") : QStringLiteral("need"))
                              .arg(need->bytes));
}

bool startsWithAudioLogoHead(QByteArrayView data)
{
    const QByteArrayView magic = logoMagic();
    if (data.size() < 2 * magic.size())
        return false;
    // Each magic byte must be followed by a zero byte, which is the magic as little-endian 16-bit
    // words.
    for (qsizetype i = 0; i < magic.size(); ++i)
        if (data[2 * i] != magic[i] || data[2 * i + 1] != '\0')
            return false;
    return true;
}

void checkAudioLogoData(LogoSource& source)
{
    const qint64 size = source.size();
    // Data without the widened magic returns quietly, so a normal return does not mean that this
    // is an audio logo.
    if (size < 2 * logoMagic().size() || !startsWithAudioLogoHead(source.view(0, 2 * logoMagic().size())))
        return;
    if (size >= AudioLogoBytes)
        return;
    throw LogoFormatError(QStringLiteral("The Logo File is cut short: the audio logo holds %1 bytes, but needs %2.")
                              .arg(size)
                              .arg(AudioLogoBytes));
}

// Copies one section, or just its two ends, into bytes of its own. Offsets are rebased to the copy
// so it can go straight to a decoder, while the stored length stays that of the full section.
SectionBytes readSection(LogoSource& source, const SectionRef& section, qsizetype headBytes, qsizetype tailBytes)
{
    SectionBytes part;
    part.section = section;
    const qsizetype lead = section.bodyOffset - section.offset;
    part.section.offset = 0;
    part.section.bodyOffset = lead;
    // A negative headBytes asks for everything. Taking the whole section when head and tail would
    // meet also keeps them from overlapping.
    if (headBytes < 0 || section.extent <= headBytes + tailBytes) {
        part.bytes = source.view(section.offset, lead + section.extent).toByteArray();
        return part;
    }
    // The head is copied before the tail is requested, because the second view may overwrite the
    // first. An extent of 1000 with head 40 and tail 8 yields 8 + 40 + 8 = 56 bytes and a new
    // extent of 48.
    part.bytes = source.view(section.offset, lead + headBytes).toByteArray();
    if (tailBytes > 0)
        part.bytes += source.view(section.end() - tailBytes, tailBytes);
    part.section.extent = headBytes + tailBytes;
    return part;
}

// Reads the fixed fields in stored order, then the picture. A negative pixelBytes takes all of the
// picture; otherwise it is an upper limit, which lets a caller pass a section whose body was only
// partly read.
ThumbnailSection decodeThumbnail(QByteArrayView file, const SectionRef& section, qsizetype pixelBytes)
{
    const QByteArrayView body = bodyOf(file, section);
    return decoding(section.tag, [&] {
        fs::ByteReader in(body);
        ThumbnailSection t;
        t.Thumb_Version = in.u8();
        t.Thumb_Standard = in.u8();
        t.Thumb_Type = in.u8();
        t.padCount = in.u8();
        t.reserved = in.u32be();
        t.placement = readPlacement(in);

        auto& tr = t.temperature;
        tr.Temperature_Exists = in.u8();
        tr.Temperature_Format = in.u8();
        tr.Temperature_Horizontal = in.u16be();
        tr.Temperature_Vertical = in.u16be();
        tr.Temperature_FontSize = in.u8();
        tr.Temperature_Mode = in.u8();
        // The colours in this section are little-endian, unlike the 16-bit fields around them.
        tr.Temperature_Color = in.u32le();
        tr.Temperature_FontName = fontNameFrom(in.view(32));

        auto& dr = t.digitalClock;
        dr.DClock_Exists = in.u8();
        dr.DClock_Format = in.u8();
        dr.DClock_Horizontal = in.u16be();
        dr.DClock_Vertical = in.u16be();
        dr.DClock_FontSize = in.u8();
        dr.DClock_Mode = in.u8();
        dr.DClock_Color = in.u32le();
        dr.DClock_FontName = fontNameFrom(in.view(32));
        dr.DClock_OffsetFlag = in.u8();
        dr.DClock_HourOffset = in.u8();
        dr.DClock_MinuteOffset = in.u8();
        dr.DClock_SecondOffset = in.u8();

        auto& ar = t.analogClock;
        ar.ACLK_Exists = in.u8();
        ar.ACLK_Format = in.u8();
        ar.ACLK_Raduis = in.u8();
        ar.ACLK_OffSet = in.u8();
        ar.ACLK_HourColor = in.u32le();
        ar.ACLK_MinuteColor = in.u32le();
        ar.ACLK_SecondColor = in.u32le();
        ar.ACLK_OffsetFlag = in.u8();
        ar.ACLK_HourOffset = in.u8();
        ar.ACLK_MinuteOffset = in.u8();
        ar.ACLK_SecondOffset = in.u8();

        // Counted from the stored length, not the bytes in hand, with the trailing pad left out. A
        // pad count larger than the section allows makes this negative and is refused.
        const qsizetype pixels = qsizetype(section.length) - ThumbnailFixedBytes - t.padCount;
        if (pixels < 0)
            tooShort(section.tag);
        t.pixels = in.bytes(pixelBytes < 0 ? pixels : std::min(pixels, pixelBytes));
        return t;
    });
}

// Reads the two counts, then each segment's head and steps. Zero segments give an empty sequence
// without an error, so callers that need steps test for that.
AnimationSequence decodeAnimationSequence(QByteArrayView file, const SectionRef& section)
{
    const QByteArrayView body = bodyOf(file, section);
    return decoding(section.tag, [&] {
        fs::ByteReader in(body);
        AnimationSequence seq;
        const std::uint16_t segments = in.u16be();
        seq.Seq_ImageCount = in.u16be();
        for (int i = 0; i < segments; ++i) {
            AnimationSegment segment;
            segment.Seq_Level = in.u16be();
            segment.Seq_Repeat = in.u16be();
            const std::uint16_t steps = in.u16be();
            // An unused word that completes the 8-byte segment head; it must still be consumed.
            in.u16be();
            // Steps are stored in groups of 8 words: 10 steps occupy 16 words, of which the last 6
            // are skipped.
            const qsizetype padded = (qsizetype(steps) + 7) / 8 * 8;
            // Checked before reserving, so a step count the section cannot hold allocates nothing.
            if (!in.canRead(2 * padded))
                tooShort(section.tag);
            segment.Seq_Steps.reserve(steps);
            for (int k = 0; k < steps; ++k)
                segment.Seq_Steps.push_back(in.u16be());
            in.skip(2 * (padded - steps));
            seq.segments.push_back(std::move(segment));
        }
        return seq;
    });
}

namespace {

// The fields of an ACLK body of the stored length, of which `body` holds the head or more.
AnalogClockSection analogClockFrom(QByteArrayView body, const SectionRef& section, bool withImages)
{
    // With images the whole stored length must be present; without them the head is enough, which
    // allows a body cut short by readSection.
    const qsizetype held =
        withImages ? qsizetype(section.length) : std::min<qsizetype>(section.length, AnalogClockHeadBytes);
    // The fixed fields take 32 bytes: 8 for format, steps and marker, then three colours of 8.
    if (section.length < 32 || held > body.size())
        tooShort(section.tag);
    return decoding(section.tag, [&] {
        fs::ByteReader in(body.first(held));
        AnalogClockSection c;
        c.clockFormat = in.u8();
        c.radius = in.u8();
        c.offset = in.u8();
        c.hourSteps = in.u8();
        c.minuteSteps = in.u8();
        c.secondSteps = in.u8();
        c.marker = in.u16be();
        c.hourColour = readColour(in);
        c.minuteColour = readColour(in);
        c.secondColour = readColour(in);
        // Older sections end their head here: their length is 32 plus the images.
        const std::uint64_t olderLength = 32ull + handImageBytes(c.radius, c.hourSteps, c.minuteSteps, c.secondSteps);
        // Both layouts are told apart by length alone. If the hand images take 5000 bytes, a
        // length of 5032 means they start at byte 32, while 5040 means an 8-byte time offset comes
        // first. Reading an offset from the older layout would shift every image by 8 bytes.
        if (section.length >= 40 && section.length != olderLength)
            c.timeOffset = readTimeOffset(in);
        else
            c.timeOffset.reset();
        // The reader ends at the stored length, so pad bytes behind the images are not taken as
        // image data.
        if (withImages)
            c.handImages = in.bytes(in.remaining());
        return c;
    });
}

} // namespace

AnalogClockSection decodeAnalogClock(QByteArrayView file, const SectionRef& section)
{
    return analogClockFrom(bodyOf(file, section), section, true);
}

// Leaves handImages unfilled. The section's stored length must still be the original one, because
// it decides whether a time offset is read.
AnalogClockSection decodeAnalogClockHead(QByteArrayView file, const SectionRef& section)
{
    return analogClockFrom(bodyOf(file, section), section, false);
}

ClspSection decodeClsp(QByteArrayView file, const SectionRef& section)
{
    const QByteArrayView body = bodyOf(file, section);
    return decoding(section.tag, [&] {
        fs::ByteReader in(body);
        ClspSection c;
        c.first = in.u16be();
        c.second = in.u16be();
        return c;
    });
}

TextWindowSection decodeTextWindow(QByteArrayView file, const SectionRef& section)
{
    const QByteArrayView body = bodyOf(file, section);
    return decoding(section.tag, [&] {
        fs::ByteReader in(body);
        TextWindowSection w;
        w.X = in.u16be();
        w.Y = in.u16be();
        return w;
    });
}

TemperatureSection decodeTemperature(QByteArrayView file, const SectionRef& section)
{
    const QByteArrayView body = bodyOf(file, section);
    // Tested before slicing the name off at byte 24, since sliced would not raise the ShortRead
    // that decoding catches.
    if (body.size() < 24)
        tooShort(section.tag);
    return decoding(section.tag, [&] {
        fs::ByteReader in(body);
        TemperatureSection t;
        static_cast<TextElementFields&>(t) = readTextFields(in, body.sliced(24));
        return t;
    });
}

DigitalClockSection decodeDigitalClock(QByteArrayView file, const SectionRef& section)
{
    const QByteArrayView body = bodyOf(file, section);
    if (body.size() < 24)
        tooShort(section.tag);
    return decoding(section.tag, [&] {
        fs::ByteReader in(body);
        DigitalClockSection d;
        // From 32 bytes on, the last 8 are the time offset and the name lies between: a 64-byte
        // body has its name in bytes 24 to 55 and the offset in 56 to 63. Shorter bodies have no
        // offset.
        const bool withOffset = body.size() >= 32;
        const qsizetype nameEnd = withOffset ? body.size() - 8 : body.size();
        static_cast<TextElementFields&>(d) = readTextFields(in, body.sliced(24, nameEnd - 24));
        if (withOffset) {
            fs::ByteReader tail(body.sliced(body.size() - 8));
            d.timeOffset = readTimeOffset(tail);
        }
        return d;
    });
}

DateSection decodeDate(QByteArrayView file, const SectionRef& section)
{
    const QByteArrayView body = bodyOf(file, section);
    // 112 is the 96-byte date format, four 16-bit fields and the 8-byte colour. What follows is
    // the font name, which may be empty.
    if (body.size() < 112)
        tooShort(section.tag);
    return decoding(section.tag, [&] {
        fs::ByteReader in(body);
        DateSection d;
        const QByteArrayView format = in.view(96);
        std::copy_n(format.data(), 96, reinterpret_cast<char*>(d.dateFormat.data()));
        d.horizontal = in.u16be();
        d.vertical = in.u16be();
        d.fontSize = in.u16be();
        d.mode = in.u16be();
        d.colour = readColour(in);
        d.fontName = fontNameFrom(body.sliced(112));
        return d;
    });
}

// A hands file has no header: the ACLK tag follows the magic at byte 4, its length is at 8 and its
// body at 12, so walkLogoFile does not apply and the section is described by hand.
AnalogClockSection decodeHandsFile(QByteArrayView file)
{
    if (!startsWithLogoMagic(file))
        throw LogoFormatError(QStringLiteral("The file is not a Hands File."));
    if (file.size() < 12 || tagAt(file, 4) != tags::ACLK)
        throw LogoFormatError(QStringLiteral("The Hands File holds no ACLK section."));
    SectionRef s;
    s.tag = tags::ACLK;
    s.offset = 4;
    s.length = u32At(file, 8);
    s.bodyOffset = 12;
    // The pad after the images may be missing from a hands file.
    s.extent = std::min<qsizetype>(sectionExtent(s.tag, s.length), file.size() - s.bodyOffset);
    return decodeAnalogClock(file, s);
}

// Writes known sections in a fixed order and the raw ones after them, so a parsed file whose
// sections stood in another order is not reproduced byte for byte. The end marker must precede the
// placement, where the walk looks for it. No padding to a multiple of 8 is added here.
QByteArray serializeLogoFile(const LogoFileContents& c)
{
    fs::ByteWriter out;
    writeHeader(out, c.header);
    if (c.fad4)
        writeFad4(out, *c.fad4);
    if (c.thumbnail)
        writeThumbnail(out, *c.thumbnail);
    if (c.sequence)
        writeAnimationSequence(out, *c.sequence);
    if (c.analogClock)
        writeAnalogClock(out, *c.analogClock);
    if (c.clsp)
        writeClsp(out, *c.clsp);
    if (c.textWindow)
        writeTextWindow(out, *c.textWindow);
    if (c.temperature)
        writeTemperature(out, *c.temperature);
    if (c.digitalClock)
        writeDigitalClock(out, *c.digitalClock);
    if (c.date)
        writeDate(out, *c.date);
    for (const auto& raw : c.otherSections) {
        out.bytes(QByteArrayView(raw.tag.data(), 4));
        // The length goes out as it was stored and the body already includes its pad, so nothing
        // is recomputed.
        out.u32be(raw.length);
        out.bytes(raw.body);
    }
    writeEndMarker(out);
    if (c.placement)
        writePlacement(out, *c.placement);
    out.bytes(c.pixelData);
    return out.take();
}

LogoFileContents parseLogoFile(QByteArrayView file)
{
    const LogoLayout layout = walkLogoFile(file);
    if (layout.endMarkerOffset < 0)
        throw LogoFormatError(QStringLiteral("The Logo File has no end marker."));

    LogoFileContents c;
    c.header = layout.header;
    c.fad4 = layout.fad4;
    // The first section of a kind is decoded into its slot. A repeat is kept raw in otherSections,
    // so no bytes are dropped.
    auto take = [&](auto& slot, const SectionRef& s, auto decode) {
        if (slot) {
            c.otherSections.push_back({s.tag, s.length, file.sliced(s.bodyOffset, s.extent).toByteArray()});
            return;
        }
        slot = decode(file, s);
    };
    for (const SectionRef& s : layout.sections) {
        if (s.tag == tags::THMB)
            take(c.thumbnail, s, [](QByteArrayView f, const SectionRef& r) { return decodeThumbnail(f, r); });
        else if (s.tag == tags::ASEQ)
            take(c.sequence, s, decodeAnimationSequence);
        else if (s.tag == tags::ACLK)
            take(c.analogClock, s, decodeAnalogClock);
        else if (s.tag == tags::CLSP)
            take(c.clsp, s, decodeClsp);
        else if (s.tag == tags::CWND)
            take(c.textWindow, s, decodeTextWindow);
        else if (s.tag == tags::TEMP)
            take(c.temperature, s, decodeTemperature);
        else if (s.tag == tags::DCLK)
            take(c.digitalClock, s, decodeDigitalClock);
        else if (s.tag == tags::DAT2)
            take(c.date, s, decodeDate);
        else
            c.otherSections.push_back({s.tag, s.length, file.sliced(s.bodyOffset, s.extent).toByteArray()});
    }
    c.placement = layout.placement;
    // Without a placement, whatever follows the end marker is kept as pixelData. With one, any
    // final padding of the file stays at the end of pixelData and is written back with it.
    const qsizetype after = layout.placement ? layout.pixelDataOffset : layout.endMarkerOffset + EndMarkerSize;
    c.pixelData = file.sliced(after).toByteArray();
    return c;
}

} // namespace logofile
