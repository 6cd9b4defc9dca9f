#pragma once
// WriteSdLogo: the still-logo writer of the 525 and 625 standards. It finds the
// stored rectangle, builds the whole logo file in memory (header, FAD4,
// thumbnail, analog clock with its hand images, text window and text element
// sections, end marker, placement block, 12-bit pixel records) and writes it
// through the atomic writer, with the hands file beside it when the clock asks
// for one. Any failure throws vb::VbError to the caller; the files on disk are
// then as they were before the call.
#include "studio/logofile/EffectsValues.h"
#include "studio/logofile/LogoPixelReader.h"
#include "studio/logofile/TextElementData.h"
#include "studio/model/LogoPixelRecord.h"
#include "studio/model/LogoPlacement.h"
#include "studio/model/TextLogoItem.h"

#include "common/logofile/LogoSections.h"
#include "platform/fs/ByteWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace gdi {
class DeviceContext;
}
namespace orvanetalun {
class FontCoordinatesPicture;
}

// Where the clock's hand images come from; the clock settings keep one.
enum class HandsSource {
    None,      // no source chosen: refused
    Custom,    // custom bitmaps (CustomHandsFiles is set)
    HandsFile, // a hands file the clock window loaded (AutoHands)
    Generated, // drawn by geometry (GenerateAutoHands)
};

// Radius of every generated and custom hand image.
inline constexpr int StandardHandRadius = 128;

struct SdAnalogClockInput {
    bool CreateOVHFile = false;
    HandsSource source = HandsSource::None;
    std::uint8_t ClockFormat = 0;
    std::uint8_t ClockRadius = 0;
    std::uint8_t Offset = 0;
    std::uint8_t n_Hour = 0;
    std::uint8_t n_Minute = 0;
    std::uint8_t n_Second = 0;
    std::uint32_t HoursColor = 0; // Windows colours
    std::uint32_t MinutesColor = 0;
    std::uint32_t SecondsColor = 0;
    ClockTimeOffset AnalogTimeOffset;
    // HandsFile: the loaded images and the 4-byte big-endian length the file states.
    QByteArray HandsImageData;
    QByteArray HandsDataLength = QByteArray(4, '\0');
    // Custom: every bitmap's 8-bit pixels, for each hand its chroma list then
    // its luma list (the clock model's GetBMPArray over the file lists).
    // Generated: the hand images drawn by the hands generator. Either may throw.
    std::function<QByteArray()> customHandImages;
    std::function<QByteArray()> generatedHandImages;
};

// The custom hand bitmap lists of the three hands: chroma and luma lists.
struct CustomHandLists {
    QStringList HoursFiles;
    QStringList MinutsFiles;
    QStringList SecondsFiles;
    QStringList L_HoursFiles;
    QStringList L_MinutesFiles;
    QStringList L_SecondsFiles;
};

// The images of custom hands in file order: for hours, minutes and seconds in
// turn, each bitmap of the chroma list, then each of the luma list, as
// GetBMPArray reads it (which throws for a file it cannot use).
QByteArray customHandImages(const CustomHandLists& lists,
                            const std::function<QByteArray(const QString& path)>& GetBMPArray);

// One chosen text element: its record, its image on the text preview.
struct SdTextElementInput {
    TextLogoItem* item = nullptr;
    TextElementImage image;
};

struct SdLogoInput {
    std::int16_t VideoStandard = 0; // 0 = 525, 1 = 625
    std::int16_t CurrentLogo = 0;
    std::int16_t CurrentPage = 0; // 0 Logo, 1 Slate, 2 Animation, 3 File Utilities, 4 clocks
    bool SaveThumbnails = false;

    gdi::DeviceContext* FormattedFillDC = nullptr;
    gdi::DeviceContext* FormattedKeyDC = nullptr;
    // Key pane size, panes and font modes for ReadLogoPixels (its TextChoosen and
    // DateChoosen are the writer's as well).
    LogoPixelReaderInput reader;
    PaneGeometry formattedPane;         // PictPixnew(CurrentLogo)
    float unformattedCurrentHeight = 0; // Picture5(CurrentLogo).Height

    EffectSliderPositions effects;
    std::array<bool, 4> gpi{};    // mnuGPIA(0..3) checked
    std::array<bool, 10> quick{}; // mnuQS1..mnuQS10 checked

    // Text elements, used when chosen in reader.TextChoosen / reader.DateChoosen.
    SdTextElementInput temperature;
    SdTextElementInput digitalClock;
    SdTextElementInput date;
    orvanetalun::FontCoordinatesPicture* preview = nullptr; // Picture5(0), where fonts are measured
    ClockTimeOffset DigitalTimeOffset;

    bool ACLKChoosen = false;
    SdAnalogClockInput clock;

    // Writes the THMB section for the page, from the placement already in
    // `fields` (WriteLogoThumbnail). It reports its own failures and returns.
    std::function<void(fs::ByteWriter& out, const logofile::LogoHeaderFields& fields, int page)> writeThumbnail;
    // Status bar panel 3 text and panel 2 picture of ImageList1.
    std::function<void(const QString& text, int image)> status;

    // The previous save's pixel table: the library writer fills its storage
    // in place when the size is unchanged and hands it on in the result's
    // pixelRows. The other writers leave it alone.
    LogoPixelTable reusableRows;
};

// Everything a write produced.
struct SdLogoResult {
    QByteArray logo; // unpadded; the save command pads
    std::optional<QByteArray> handsFile;
    logofile::LogoHeaderFields fields;
    LogoPlacementRect placement;
    LogoPixelTable pixelRows;
};

// Builds the file's bytes (steps up to the pixel rows) without touching the disk.
SdLogoResult buildSdLogo(SdLogoInput& input);

// The hands file beside a logo: its extension replaced by "ovh", or ".ovh"
// appended to a name without one.
QString handsFilePath(const QString& logoPath);

// The CWND position of the text window (Picture5(0) inside PictPixnew(0)).
logofile::TextWindowSection textWindowFor(const PaneGeometry& formatted, const PaneGeometry& unformatted,
                                          std::int16_t firstLine);

// The ACLK section of the clock input. Throws vb::VbError for a clock without
// a hands source, a radius other than 128 for generated or custom hands, or
// images that cannot be stored.
logofile::AnalogClockSection analogClockSectionFor(const SdAnalogClockInput& clock);

// The TEMP, DCLK and DAT2 sections of the chosen text elements, measured on
// the preview (BuildTextGlyphData) for the stored rectangle. Shared by the
// still writers; throws vb::VbError when a chosen element cannot be measured.
struct TextElementSections {
    std::optional<logofile::TemperatureSection> temperature;
    std::optional<logofile::DigitalClockSection> digitalClock;
    std::optional<logofile::DateSection> date;
};
TextElementSections textElementSectionsFor(SdLogoInput& input, const LogoPlacementRect& placement);

// The stored rectangle of a writer that keeps text elements: with one chosen,
// an empty rectangle takes the unformatted fill's height and 250 pixels; the
// pixel count is then cut down to a multiple of 4. Returns whether a text
// element is chosen.
bool fitRectToTextElements(LogoPlacementRect& placement, const SdLogoInput& input);

// A still writer's start once the rectangle stands: "Writing Logo Data" in
// the status bar, the header of logo type `logoType` and the effects scaled
// for that type.
void startLogoFields(logofile::LogoHeaderFields& fields, const SdLogoInput& input, std::uint16_t logoType);

// The parts of the file before the text window: header, effects, the page's
// thumbnail and the analog clock (its hands file's bytes into `handsFile` when
// one is to be made).
void writeLeadingParts(fs::ByteWriter& out, SdLogoInput& input, const logofile::LogoHeaderFields& fields,
                       std::optional<QByteArray>& handsFile);
// The text window and text elements that are there, the end marker and the placement block.
void writeTextAndPlacement(fs::ByteWriter& out, const std::optional<logofile::TextWindowSection>& window,
                           const TextElementSections& text, const logofile::PlacementBlock& placement);

// WriteSdLogo: builds the logo and writes it to `path` (and its hands file)
// atomically. Throws vb::VbError on any failure; nothing on disk changes then.
SdLogoResult WriteSdLogo(SdLogoInput& input, const QString& path);

// Writes a built logo to `path` and its hands file beside it, each through the
// atomic writer, both prepared before either is committed. Throws vb::VbError
// (SdWriteFailed) when a file cannot be written.
void writeLogoFiles(const QString& path, const QByteArray& logo, const std::optional<QByteArray>& handsFile);

// The error number of a write that failed: pictures that cannot be read, a
// logo without pixels, or a file that cannot be written.
inline constexpr int SdWriteFailed = 1002;

struct StudioState;

// Fills the input from the studio's shared state: standard, page, thumbnail
// flag, text element choices, records and font modes, time offsets, the clock
// choice and a loaded hands file's data. The caller adds the pictures, panes,
// effects, menus, preview, clock model and callbacks.
void sdLogoInputFromState(SdLogoInput& input, StudioState& state);

// Keeps what the write leaves behind in the studio's state: LogoHeaderFields,
// LogoPlacement and LogoPixelRows, moved out of result.
void keepSdLogoResult(SdLogoResult&& result, StudioState& state);
