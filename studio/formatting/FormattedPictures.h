#pragma once
// The picture stage of the format command: where the window lies against the
// placed picture, the cut of the window out of the fill and key, and the
// combined picture (fill weighted by key). Pure functions over work pictures.
#include "studio/formatting/FormatSelection.h"

#include "platform/gdi/Dib.h"

#include <cstdint>
#include <span>
#include <vector>

namespace formatting {

// Where a window lands: the formatted pane's place in the work view and the
// offsets of the cut.
struct FormatPlacement {
    FormatWindow window;
    std::int32_t paneLeft = 0; // PictPixnew(0).Left
    std::int32_t paneTop = 0;  // PictPixnew(0).Top
    std::int32_t sourceX = 0;
    std::int32_t sourceY = 0;
    std::int32_t targetX = 0;
    std::int32_t targetY = 0;
    friend bool operator==(const FormatPlacement&, const FormatPlacement&) = default;
};

// pictureLeft/Top: Picture5(0)'s place (whole pixels). firstActivePixel: the
// one in force for this window (the standard's own, or 24 for an optimised
// animation). With animOptimized the pane is centred on the crop of width
// animCropWidth inside the rounded-up window.
FormatPlacement formatPlacement(const FormatWindow& window, std::int32_t pictureLeft, std::int32_t pictureTop,
                                std::int32_t firstActivePixel, bool animOptimized = false,
                                std::int32_t animCropWidth = 0);

// Quarter of a pane value, towards minus infinity (the element-1 geometry).
std::int32_t quarterFloor(std::int32_t value);
// Quarter of a size rounded to the nearest, halves to even (the stretch target).
std::int32_t quarterRounded(std::int32_t value);

// The formatted fill and key of one window: 24-bit bitmaps of W x H, rows
// stored bottom line first, black where the picture does not reach, and their
// pixel bytes top row first (blue, green, red, rows padded to 4 bytes).
struct FormattedSet {
    gdi::DibPtr fill;
    gdi::DibPtr key;
    std::int32_t rowBytes = 0;             // FormattedRowBytes
    std::vector<std::uint8_t> fillPixels;  // FormattedPixels
    std::vector<std::uint8_t> keyPixels;   // FormattedKeyPixels
    std::vector<std::uint8_t> comboPixels; // the combined picture, same layout
};

// Copies a width x height block of a 24-bit picture at (sx, sy) to (tx, ty) of
// another; parts outside either picture are left alone.
void copyBlock(gdi::Dib& target, std::int32_t tx, std::int32_t ty, const gdi::Dib& source, std::int32_t sx,
               std::int32_t sy, std::int32_t width, std::int32_t height);

// The cut. fill or key may be null (that picture then stays black). Throws
// std::bad_alloc when the window does not fit in memory, std::invalid_argument
// for an empty window or a picture that is not 24-bit.
FormattedSet formatPictures(const gdi::Dib* fill, const gdi::Dib* key, const FormatPlacement& placement);
// The same into `set`, whose pictures and arrays are used again where they
// have the window's size and nothing else holds the pictures.
void formatPictures(FormattedSet& set, const gdi::Dib* fill, const gdi::Dib* key, const FormatPlacement& placement);
// Only the cut: the pictures and rowBytes of `set` (the pixel arrays are left
// as they are); combinePictures then gives the combination.
void cutPictures(FormattedSet& set, const gdi::Dib* fill, const gdi::Dib* key, const FormatPlacement& placement);

// combined(i) = Int(key(i) / 255 * fill(i)) for every byte position.
void combinePixels(std::span<const std::uint8_t> fill, std::span<const std::uint8_t> key,
                   std::span<std::uint8_t> combined);
std::vector<std::uint8_t> combinePixels(std::span<const std::uint8_t> fill, std::span<const std::uint8_t> key);
// The combination of two 24-bit pictures of one size into a third, row by row
// (the padding too); std::invalid_argument for pictures that do not match.
void combinePictures(const gdi::Dib& fill, const gdi::Dib& key, gdi::Dib& combined);

// The bytes of a bitmap top row first, in its own stride.
std::vector<std::uint8_t> topDownBytes(const gdi::Dib& dib);
void topDownBytes(const gdi::Dib& dib, std::vector<std::uint8_t>& out);
// A top-down 24-bit bitmap of those bytes.
gdi::DibPtr dibFromTopDownBytes(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> bytes);

} // namespace formatting
