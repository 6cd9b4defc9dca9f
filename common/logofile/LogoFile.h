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

class QFileDevice;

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

// Where a walk finds a file's bytes: the whole file in memory, or a file on disk read a
// window at a time, so that a walk reads the tags and lengths and seeks past the bodies.
class LogoSource {
public:
    virtual ~LogoSource() = default;
    virtual qint64 size() const = 0;
    // The n bytes at offset, all of them inside the file; valid until the next call.
    // Throws LogoFormatError when the file cannot be read.
    virtual QByteArrayView view(qint64 offset, qsizetype n) = 0;
};

class MemoryLogoSource final : public LogoSource {
public:
    explicit MemoryLogoSource(QByteArrayView file) : file_(file) {}
    qint64 size() const override { return file_.size(); }
    QByteArrayView view(qint64 offset, qsizetype n) override;

private:
    QByteArrayView file_;
};

class FileLogoSource final : public LogoSource {
public:
    // Bytes read at once when a view lies outside the window.
    static constexpr qsizetype WindowBytes = 16 * 1024;

    // A file open for reading; its size is taken now.
    explicit FileLogoSource(QFileDevice& file);
    qint64 size() const override { return size_; }
    QByteArrayView view(qint64 offset, qsizetype n) override;

private:
    QFileDevice& file_;
    qint64 size_ = 0;
    QByteArray window_;
    qint64 windowOffset_ = 0;
};

// A walk refuses a file of more sections: the system writes about a dozen.
inline constexpr qsizetype MaxSections = 65536;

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
LogoLayout walkLogoFile(LogoSource& source, WalkMode mode = WalkMode::WholeFile);

// The pixel data a walked file's placement and images need, as the system's writers lay
// it out: Logo_HDHeight lines of Logo_HDWidth pixels an image, 6 bytes a pixel in SD files
// and 3 in HD files (Logo_Type 1, or a CLSP section); an animation (ASEQ) holds
// Seq_ImageCount images, and SD animations one more that repeats the last. Nothing for
// a file whose pixels follow another layout (a crawl or animated-text logo, one without
// FAD4) or whose walk found no placement block.
struct PixelDataNeed {
    qint64 bytes = 0;
    qint64 images = 1;
    int bytesPerPixel = 6;
    std::uint16_t lines = 0;
    std::uint16_t pixels = 0;
};
std::optional<PixelDataNeed> pixelDataNeed(LogoSource& source, const LogoLayout& layout);

// Throws LogoFormatError, with what the data holds and what it needs, when the file's
// pixel data is shorter than pixelDataNeed says.
void checkPixelData(LogoSource& source, const LogoLayout& layout);

// The audio logo (audioLogoFileBytes) has no magic of its own: its first 8 bytes are the
// magic widened to words. Its data is checked as the pixel data of the other layouts:
// checkAudioLogoData throws LogoFormatError, with what the file holds and what it needs,
// when a file that starts so is shorter than AudioLogoBytes.
bool startsWithAudioLogoHead(QByteArrayView data);
void checkAudioLogoData(LogoSource& source);

// A walked section's bytes from its tag on, with the section as it stands in them, for the
// decoders below: decodeThumbnail(part.bytes, part.section). Of a body longer than
// headBytes + tailBytes only its first headBytes and its last tailBytes are read, joined
// (a negative headBytes reads it whole).
struct SectionBytes {
    QByteArray bytes;
    SectionRef section;
};
SectionBytes readSection(LogoSource& source, const SectionRef& section, qsizetype headBytes = -1,
                         qsizetype tailBytes = 0);

// Decoders of walked sections; `file` is the whole file the section was found in.
// They throw LogoFormatError when the section is too short for its fields.
// A thumbnail keeps at most pixelBytes of its pixels when given; its section's bytes may then
// end after them.
ThumbnailSection decodeThumbnail(QByteArrayView file, const SectionRef& section, qsizetype pixelBytes = -1);
AnimationSequence decodeAnimationSequence(QByteArrayView file, const SectionRef& section);
AnalogClockSection decodeAnalogClock(QByteArrayView file, const SectionRef& section);
// The same without the hand images (left empty): only the head of the body is needed.
AnalogClockSection decodeAnalogClockHead(QByteArrayView file, const SectionRef& section);
inline constexpr qsizetype AnalogClockHeadBytes = 40;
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
