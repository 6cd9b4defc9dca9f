#pragma once
// WriteLogoThumbnail: the THMB section of a logo file: a small picture of the
// logo in its place on the frame (bottom-up 24-bit rows at the standard's
// thumbnail size), a copy of the placement block and the temperature, digital
// clock and analog clock settings, so that listings can show a logo without
// decoding its pixels.
//
// The section is built whole in memory and appended only when complete: a
// failure shows "Error in creating Logo Thumbnail" and leaves the output as it
// was, and the calling writer goes on without the section.
#include "studio/model/TextLogoItem.h"

#include "common/logofile/LogoSections.h"
#include "platform/fs/ByteWriter.h"
#include "platform/gdi/PictureSurface.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

struct StudioState;
struct SdLogoInput;

// The analog clock values the section stores (the clock model's).
struct ThumbnailAnalogClock {
    std::uint8_t ClockFormat = 0;
    std::uint8_t ClockRadius = 0;
    std::uint8_t Offset = 0;
    std::uint32_t HoursColor = 0; // Windows colours
    std::uint32_t MinutesColor = 0;
    std::uint32_t SecondsColor = 0;
};

// Everything but the pictures and the placement.
struct ThumbnailElements {
    std::int16_t VideoStandard = 0;            // 0 525, 1 625, 2 1080i, 3 720p
    std::int16_t WorkspaceView = 0;            // 0 logo, 1 slate, 2 animation, 4 temperature and clocks
    std::array<bool, 2> TextChoosen{};         // temperature, digital clock
    const TextLogoItem* temperature = nullptr; // read when chosen
    const TextLogoItem* digitalClock = nullptr;
    ClockTimeOffset DClockTimeOffset;
    bool ACLKChoosen = false;
    ThumbnailAnalogClock analogClock;
    ClockTimeOffset AclkTimeOffset;
};

// Thumb_Type of a page: 0, 1, 2 for views 0, 1, 2; 3 for view 4; 255 otherwise.
std::uint8_t thumbnailType(int workspaceView);

// The thumbnail picture: the background copied whole, the logo's surface drawn
// on it at the logo's left and top (views 0, 2, 4) or the background alone
// (view 1), shrunk to the standard's size with the colour-on-colour mode, as
// bottom-up BGR rows padded to 4 bytes. Throws vb::VbError for another view, a
// standard without thumbnail size or a picture that cannot be drawn.
QByteArray thumbnailPixels(const ThumbnailElements& elements, const gdi::PictureSurface& background,
                           const gdi::PictureSurface& logo);

// The whole section. Throws vb::VbError as thumbnailPixels and for text that
// cannot be stored.
logofile::ThumbnailSection buildLogoThumbnail(const ThumbnailElements& elements,
                                              const logofile::PlacementBlock& placement,
                                              const gdi::PictureSurface& background, const gdi::PictureSurface& logo);

// The message of a failed thumbnail.
inline const QString ThumbnailErrorMessage = QStringLiteral("Error in creating Logo Thumbnail");

// Builds the section and appends it to output. On failure shows
// ThumbnailErrorMessage in a critical message box (through `report` when
// given, else forms::MsgBox), appends nothing and returns false.
bool WriteLogoThumbnail(fs::ByteWriter& output, const ThumbnailElements& elements,
                        const logofile::PlacementBlock& placement, const gdi::PictureSurface& background,
                        const gdi::PictureSurface& logo,
                        const std::function<void(const QString& message)>& report = {});

// The elements of the studio's state: standard, page, text and clock choices,
// records and time offsets. The caller adds the analog clock model's values.
ThumbnailElements thumbnailElementsFromState(const StudioState& state);

// The analog clock values of a writer's clock input.
ThumbnailAnalogClock thumbnailAnalogClockFrom(const SdLogoInput& input);
