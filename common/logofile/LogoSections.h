#pragma once
// The parts of the logo file (.ovl): the header, every tagged section, the end
// marker and the placement block. Each part has a record with its fields as the
// file holds them (two-byte values as raw 16-bit words, big-endian on disk), a
// writer that appends it to a byte buffer and a decoder that reads it back from
// the bytes of a walked section.
//
// Lengths that files and units rely on are kept as the system writes them: FAD4
// says 10 for its 12 body bytes, CLSP says 2 for 4, and ACLK's hand images are
// followed by (length Mod 4) pad bytes that the length does not count.
#include "common/logofile/LogoEncoding.h"
#include "platform/fs/ByteReader.h"
#include "platform/fs/ByteWriter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace logofile {

// A damaged or foreign file, with a reason in the program's words.
class LogoFormatError : public std::runtime_error {
public:
    explicit LogoFormatError(const QString& reason);
    const QString& reason() const noexcept { return reason_; }

private:
    QString reason_;
};

using Tag = std::array<char, 4>;

namespace tags {
inline constexpr Tag FAD4{'F', 'A', 'D', '4'};
inline constexpr Tag THMB{'T', 'H', 'M', 'B'};
inline constexpr Tag ASEQ{'A', 'S', 'E', 'Q'};
inline constexpr Tag ACLK{'A', 'C', 'L', 'K'};
inline constexpr Tag CLSP{'C', 'L', 'S', 'P'};
inline constexpr Tag CWND{'C', 'W', 'N', 'D'};
inline constexpr Tag TEMP{'T', 'E', 'M', 'P'};
inline constexpr Tag DCLK{'D', 'C', 'L', 'K'};
inline constexpr Tag DAT2{'D', 'A', 'T', '2'};
// Sections of the network manager's crawl and animated-text logos.
inline constexpr Tag TEXT{'T', 'E', 'X', 'T'};
inline constexpr Tag PTXT{'P', 'T', 'X', 'T'};
inline constexpr Tag CRWL{'C', 'R', 'W', 'L'};
inline constexpr Tag CRW2{'C', 'R', 'W', '2'};
inline constexpr Tag LINK{'L', 'I', 'N', 'K'};
inline constexpr Tag TGRD{'T', 'G', 'R', 'D'};
} // namespace tags

Tag tagFromBytes(QByteArrayView four);
// The tag as text, with bytes that are no printable ASCII shown as '?'.
QString tagText(const Tag& tag);

// "OVL" and 0x1A.
QByteArrayView logoMagic();
bool startsWithLogoMagic(QByteArrayView data);

inline constexpr qsizetype HeaderSize = 8;
inline constexpr qsizetype Fad4SectionSize = 20;
inline constexpr qsizetype SectionsOffset = HeaderSize + Fad4SectionSize; // 28
inline constexpr qsizetype EndMarkerSize = 8;
inline constexpr qsizetype PlacementBlockSize = 20;

// 16-bit words as the file holds them; a negative value is 16-bit two's complement.
inline std::uint16_t wordOf(int value)
{
    return static_cast<std::uint16_t>(value);
}
inline std::int16_t signedWord(std::uint16_t word)
{
    return static_cast<std::int16_t>(word);
}

// Text as 8-bit ANSI codes, zero-filled to 32 bytes (longer text is cut).
using FontName32 = std::array<std::uint8_t, 32>;
FontName32 fontNameField(const QString& text);
// A stored font name as text: every non-zero byte an ANSI character (a zero does not
// end the name), then trimmed of blanks.
QString fontNameText(QByteArrayView bytes);
// The font name a text element stores: "Default Font" and "" become "Utopia-Regular".
FontName32 storedFontName(const QString& fontName);

// ---- header (offsets 0..7) -------------------------------------------------

struct LogoHeader {
    std::uint16_t Logo_Type = 2; // 1 only in files of the HD writer without the library
    std::uint16_t Logo_Version = 1;
    friend bool operator==(const LogoHeader&, const LogoHeader&) = default;
};
void writeHeader(fs::ByteWriter& out, const LogoHeader& header);

// ---- FAD4 (offsets 8..27): effects and cue ---------------------------------

struct Fad4Section {
    std::uint32_t length = 10; // as stored: 10, although 12 body bytes follow
    std::uint16_t Logo_Cue4 = 0;
    std::uint16_t Logo_FadIn = 0;
    std::uint16_t Logo_MaxLevel = 0;
    std::uint16_t Logo_Hold = 0;
    std::uint16_t Logo_FadeOut = 0;
    std::uint16_t reserved = 0;
    friend bool operator==(const Fad4Section&, const Fad4Section&) = default;
};
void writeFad4(fs::ByteWriter& out, const Fad4Section& fad4);
// The 20 bytes from the tag on.
Fad4Section decodeFad4(QByteArrayView twenty);

// A duration stored for an effects slider position: 600 minus the position.
std::uint16_t durationFromSlider(int position);

// ---- placement block (20 bytes after the end marker) -----------------------

struct PlacementBlock {
    std::uint16_t Logo_Top = 0;
    std::uint16_t Logo_Height = 0;
    std::uint16_t Logo_Position = 0;
    std::uint16_t Logo_Width = 0;
    std::uint16_t Logo_HDTop = 0;
    std::uint16_t Logo_HDLeft = 0;
    std::uint16_t Logo_HDHeight = 0;
    std::uint16_t Logo_HDWidth = 0;
    std::uint16_t Logo_GPI = 0;
    std::uint16_t Logo_Quick = 0;
    friend bool operator==(const PlacementBlock&, const PlacementBlock&) = default;
};
void writePlacement(fs::ByteWriter& out, const PlacementBlock& placement);
PlacementBlock readPlacement(fs::ByteReader& in);

// Logo_Position of a picture that lies partly left of the output edge.
inline constexpr std::uint16_t PositionLeftOfEdgeSd = 0xFFE8;    // -24
inline constexpr std::uint16_t PositionLeftOfEdge1080i = 0xFFC0; // -64
inline constexpr std::uint16_t PositionLeftOfEdge720p = 0xFF80;  // -128

// The header, FAD4 and placement fields of the logo last written or read: the
// writers fill them before the first byte goes out (the thumbnail copies the
// placement from here), the studio's reader fills them from a file.
struct LogoHeaderFields {
    LogoHeader header;
    Fad4Section fad4;
    PlacementBlock placement;
    friend bool operator==(const LogoHeaderFields&, const LogoHeaderFields&) = default;
};

// ---- end marker --------------------------------------------------------------

void writeEndMarker(fs::ByteWriter& out);

// ---- clock time offset -------------------------------------------------------

struct ClockTimeOffset {
    std::uint16_t OffsetFlag = 0; // 0 "+", 1 "-"
    std::uint16_t HourOffset = 0;
    std::uint16_t MinuteOffset = 0;
    std::uint16_t SecondOffset = 0;
    friend bool operator==(const ClockTimeOffset&, const ClockTimeOffset&) = default;
};
void writeTimeOffset(fs::ByteWriter& out, const ClockTimeOffset& offset);
ClockTimeOffset readTimeOffset(fs::ByteReader& in);

// ---- THMB: thumbnail ---------------------------------------------------------

struct ThumbTemperatureRecord { // 44 bytes
    std::uint8_t Temperature_Exists = 0;
    std::uint8_t Temperature_Format = 0;
    std::uint16_t Temperature_Horizontal = 0;
    std::uint16_t Temperature_Vertical = 0;
    std::uint8_t Temperature_FontSize = 0;
    std::uint8_t Temperature_Mode = 0;
    std::uint32_t Temperature_Color = 0; // Windows colour, little-endian in the file
    FontName32 Temperature_FontName{};
    friend bool operator==(const ThumbTemperatureRecord&, const ThumbTemperatureRecord&) = default;
};

struct ThumbDigitalClockRecord { // 48 bytes
    std::uint8_t DClock_Exists = 0;
    std::uint8_t DClock_Format = 0;
    std::uint16_t DClock_Horizontal = 0;
    std::uint16_t DClock_Vertical = 0;
    std::uint8_t DClock_FontSize = 0;
    std::uint8_t DClock_Mode = 0;
    std::uint32_t DClock_Color = 0;
    FontName32 DClock_FontName{};
    std::uint8_t DClock_OffsetFlag = 0;
    std::uint8_t DClock_HourOffset = 0;
    std::uint8_t DClock_MinuteOffset = 0;
    std::uint8_t DClock_SecondOffset = 0;
    friend bool operator==(const ThumbDigitalClockRecord&, const ThumbDigitalClockRecord&) = default;
};

struct ThumbAnalogClockRecord { // 20 bytes
    std::uint8_t ACLK_Exists = 0;
    std::uint8_t ACLK_Format = 0;
    std::uint8_t ACLK_Raduis = 0;
    std::uint8_t ACLK_OffSet = 0;
    std::uint32_t ACLK_HourColor = 0;
    std::uint32_t ACLK_MinuteColor = 0;
    std::uint32_t ACLK_SecondColor = 0;
    std::uint8_t ACLK_OffsetFlag = 0;
    std::uint8_t ACLK_HourOffset = 0;
    std::uint8_t ACLK_MinuteOffset = 0;
    std::uint8_t ACLK_SecondOffset = 0;
    friend bool operator==(const ThumbAnalogClockRecord&, const ThumbAnalogClockRecord&) = default;
};

// Thumbnail picture of a video standard: a bottom-up 24-bit bitmap.
struct ThumbnailSize {
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    qsizetype imageBytes() const { return qsizetype(rowBytes) * height; }
};
// 0 = 525, 1 = 625, 2 = 1080i, 3 = 720p; nullopt for any other standard.
std::optional<ThumbnailSize> thumbnailSize(int standard);

inline constexpr qsizetype ThumbnailFixedBytes = 140; // counted by the length besides pixels and pad

struct ThumbnailSection {
    std::uint8_t Thumb_Version = 1;
    std::uint8_t Thumb_Standard = 0;
    std::uint8_t Thumb_Type = 0; // 0 Logo, 1 Slate, 2 Animation, 3 Temperature and clocks, 255 other
    std::uint8_t padCount = 0;   // as read; the writer computes it
    std::uint32_t reserved = 0;
    PlacementBlock placement; // copy of the placement block
    ThumbTemperatureRecord temperature;
    ThumbDigitalClockRecord digitalClock;
    ThumbAnalogClockRecord analogClock;
    QByteArray pixels; // bottom-up BGR rows, each padded to 4 bytes
    friend bool operator==(const ThumbnailSection&, const ThumbnailSection&) = default;
};
// Pad count a writer stores: (pixels + 140) Mod 4, so 0 for whole rows.
std::uint8_t thumbnailPadCount(qsizetype pixelBytes);
void writeThumbnail(fs::ByteWriter& out, const ThumbnailSection& thumb);

// ---- ASEQ: animation sequence --------------------------------------------------

struct AnimationSegment {
    std::uint16_t Seq_Level = 0;          // (100 - level%) * 2048 / 100, split from a real number
    std::uint16_t Seq_Repeat = 0;         // 0 plays the segment without end
    std::vector<std::uint16_t> Seq_Steps; // image index per step; Seq_StepCount is its size
    friend bool operator==(const AnimationSegment&, const AnimationSegment&) = default;
};

struct AnimationSequence {
    std::uint16_t Seq_ImageCount = 0;
    std::vector<AnimationSegment> segments;
    friend bool operator==(const AnimationSequence&, const AnimationSequence&) = default;
};
// Body size; more than 65535 cannot be stored.
qsizetype sequenceBodySize(const AnimationSequence& sequence);
// Throws vb::VbError (overflow) for a body over 65535 bytes or more than 65535 segments or steps.
void writeAnimationSequence(fs::ByteWriter& out, const AnimationSequence& sequence);

// ---- ACLK: analog clock with its hand images -------------------------------

struct AnalogClockSection {
    std::uint8_t clockFormat = 0; // 0 no hands, 1 hours and minutes, 2 with seconds
    std::uint8_t radius = 0;      // each hand image is radius x radius bytes
    std::uint8_t offset = 0;
    std::uint8_t hourSteps = 0; // n_Hour: n + 1 positions
    std::uint8_t minuteSteps = 0;
    std::uint8_t secondSteps = 0;
    std::uint16_t marker = 0x80FF;
    EightByteColour hourColour;
    EightByteColour minuteColour;
    EightByteColour secondColour;
    // Every writer stores it; sections of older files end their head before it.
    std::optional<ClockTimeOffset> timeOffset = ClockTimeOffset{};
    QByteArray handImages;
    friend bool operator==(const AnalogClockSection&, const AnalogClockSection&) = default;

    // The stored length: the head (40, or 32 without time offset) and the images.
    std::uint32_t length() const;
};
// 2 x radius^2 x (hour + minute + second steps + 3): image bytes of generated hands.
std::uint32_t handImageBytes(int radius, int hourSteps, int minuteSteps, int secondSteps);
void writeAnalogClock(fs::ByteWriter& out, const AnalogClockSection& clock);

// The hands file (.ovh): the magic, then the ACLK section as in the logo file with its pad.
QByteArray handsFileBytes(const AnalogClockSection& clock);

// ---- CLSP, CWND ---------------------------------------------------------------

struct ClspSection {
    std::uint16_t first = 3;
    std::uint16_t second = 0;
    friend bool operator==(const ClspSection&, const ClspSection&) = default;
};
void writeClsp(fs::ByteWriter& out, const ClspSection& clsp = {});

struct TextWindowSection {
    std::uint16_t X = 0; // centre of the text window, counted from the formatted picture's left
    std::uint16_t Y = 0;
    friend bool operator==(const TextWindowSection&, const TextWindowSection&) = default;
};
void writeTextWindow(fs::ByteWriter& out, const TextWindowSection& window);

// ---- TEMP, DCLK, DAT2: text elements -------------------------------------------

struct TextElementFields {
    std::uint8_t format = 0; // stored as 0 and this code
    std::uint16_t horizontal = 0;
    std::uint16_t vertical = 0;
    std::uint8_t fontSize = 0; // stored as 0 and this code
    std::uint8_t mode = 0;     // 0 through the key, 1 in the fill
    EightByteColour colour;
    FontName32 fontName{};
    friend bool operator==(const TextElementFields&, const TextElementFields&) = default;
};

struct TemperatureSection : TextElementFields {
    friend bool operator==(const TemperatureSection&, const TemperatureSection&) = default;
};

struct DigitalClockSection : TextElementFields {
    ClockTimeOffset timeOffset; // zero when a short section of an older file ends before it
    friend bool operator==(const DigitalClockSection&, const DigitalClockSection&) = default;
};

struct DateSection {
    std::array<std::uint8_t, 96> dateFormat{};
    std::uint16_t horizontal = 0;
    std::uint16_t vertical = 0;
    std::uint16_t fontSize = 0;
    std::uint16_t mode = 0;
    EightByteColour colour;
    FontName32 fontName{};
    friend bool operator==(const DateSection&, const DateSection&) = default;
};
// The date format text as 96 ANSI bytes, zero-filled.
std::array<std::uint8_t, 96> dateFormatField(const QString& format);

void writeTemperature(fs::ByteWriter& out, const TemperatureSection& section);
void writeDigitalClock(fs::ByteWriter& out, const DigitalClockSection& section);
void writeDate(fs::ByteWriter& out, const DateSection& section);

// Stored lengths of the system's text sections.
inline constexpr std::uint32_t TemperatureLength = 56;
inline constexpr std::uint32_t DigitalClockLength = 64;
inline constexpr std::uint32_t DateLength = 144;

// ---- any section -------------------------------------------------------------

// Writes a tag, the body's length and the body, then fill bytes up to a multiple
// of 4 that the length does not count (the convention of the crawl sections).
void writeSection(fs::ByteWriter& out, const Tag& tag, QByteArrayView body, char fill = 0);

// The audio logo: the 28 bytes of header and FAD4 written as 16-bit little-endian
// words, then AudioLogoDataWords zero words (16056 bytes).
inline constexpr qsizetype AudioLogoHeadBytes = 56;
inline constexpr qsizetype AudioLogoDataWords = 8000;
inline constexpr qsizetype AudioLogoBytes = AudioLogoHeadBytes + 2 * AudioLogoDataWords;
QByteArray audioLogoFileBytes();

} // namespace logofile
