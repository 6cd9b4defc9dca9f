#pragma once
// The logo file as a whole: walking a file's sections with every length checked
// against the bytes that remain, decoding each section, and writing a complete
// file in the order every writer follows:
//
//   header, FAD4, THMB, ASEQ, ACLK (+ images, pad), CLSP, CWND, TEMP, DCLK,
//   DAT2, end marker, placement block, pixel data.
//
// Tags are matched on all four letters. A section the system does not write
// itself (the crawl and animated-text sections among them) is passed over by
// its length rounded up to a multiple of 4, so the walk stays on the tags; TGRD,
// which only animated-text logos hold, counts every byte of its section and is
// passed by its length exactly.
#include "common/logofile/LogoSections.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <vector>

namespace logofile {

// One section met by the walk.
struct SectionRef {
    Tag tag{};
    qsizetype offset = 0;     // of the tag
    std::uint32_t length = 0; // the length field as stored
    qsizetype bodyOffset = 0; // the byte after the length field
    qsizetype extent = 0;     // bytes after the length field that belong to the section
    qsizetype end() const { return bodyOffset + extent; }
};

// Bytes after the length field that a section with this tag and length takes.
qsizetype sectionExtent(const Tag& tag, std::uint32_t length);

struct LogoLayout {
    LogoHeader header;
    // Present when the four bytes at offset 8 are "FAD4"; the sections then start at
    // 28, else at 8 (animated-text logos carry no effects section).
    std::optional<Fad4Section> fad4;
    std::vector<SectionRef> sections;
    // Offset of the end marker; -1 when the sections ran to the end of the file.
    qsizetype endMarkerOffset = -1;
    // The placement block when at least 20 bytes follow the end marker.
    std::optional<PlacementBlock> placement;
    qsizetype placementOffset = -1;
    qsizetype pixelDataOffset = -1;
    // A head walk only: the data ended inside the section that starts here (-1 when it did not).
    qsizetype cutOffset = -1;

    const SectionRef* find(const Tag& tag) const; // first section with the tag
};

// How a walk treats data that ends inside a section.
enum class WalkMode {
    WholeFile, // the data is the whole file: a cut section is an error
    // The data is the first bytes of a file (a thumbnail download stops early): once a
    // whole THMB section has been walked, data that ends inside a later section (its
    // tag, its length or its body) or inside the end marker ends the walk without an
    // error; cutOffset tells where. A cut before that is an error.
    Head,
};

// Walks a file that starts with the magic. Throws LogoFormatError for a file
// without the magic, a tag or length cut off by the end of the file, a section
// that runs past it, or an end marker that is cut off (as the mode allows).
LogoLayout walkLogoFile(QByteArrayView file, WalkMode mode = WalkMode::WholeFile);

// Decoders of walked sections; `file` is the whole file the section was found in.
// They throw LogoFormatError when the section is too short for its fields.
ThumbnailSection decodeThumbnail(QByteArrayView file, const SectionRef& section);
AnimationSequence decodeAnimationSequence(QByteArrayView file, const SectionRef& section);
AnalogClockSection decodeAnalogClock(QByteArrayView file, const SectionRef& section);
ClspSection decodeClsp(QByteArrayView file, const SectionRef& section);
TextWindowSection decodeTextWindow(QByteArrayView file, const SectionRef& section);
TemperatureSection decodeTemperature(QByteArrayView file, const SectionRef& section);
DigitalClockSection decodeDigitalClock(QByteArrayView file, const SectionRef& section);
DateSection decodeDate(QByteArrayView file, const SectionRef& section);

// The ACLK section of a hands file (.ovh, see handsFileBytes).
AnalogClockSection decodeHandsFile(QByteArrayView file);

// A section the system does not write itself, kept as its bytes.
struct RawSection {
    Tag tag{};
    std::uint32_t length = 0;
    QByteArray body; // every byte after the length field that belongs to the section
    friend bool operator==(const RawSection&, const RawSection&) = default;
};

// The whole content of a logo file.
struct LogoFileContents {
    LogoHeader header;
    std::optional<Fad4Section> fad4 = Fad4Section{};
    std::optional<ThumbnailSection> thumbnail;
    std::optional<AnimationSequence> sequence;
    std::optional<AnalogClockSection> analogClock;
    std::optional<ClspSection> clsp;
    std::optional<TextWindowSection> textWindow;
    std::optional<TemperatureSection> temperature;
    std::optional<DigitalClockSection> digitalClock;
    std::optional<DateSection> date;
    // Written after the system's own sections, in this order; a repeated system
    // section also lands here when read.
    std::vector<RawSection> otherSections;
    std::optional<PlacementBlock> placement = PlacementBlock{};
    QByteArray pixelData; // and anything else after the placement block
    friend bool operator==(const LogoFileContents&, const LogoFileContents&) = default;
};

// The file's bytes before padding (pad with padToMultipleOf8 before saving).
QByteArray serializeLogoFile(const LogoFileContents& contents);

// Reads every part of a file. Throws LogoFormatError as walkLogoFile and the decoders do.
LogoFileContents parseLogoFile(QByteArrayView file);

} // namespace logofile
