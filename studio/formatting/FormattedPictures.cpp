/*
 * Places a format window against the picture, copies that window out of fill and key into 24-bit
 * bitmaps, and weights fill by key into a third picture. The placement from formatPlacement goes
 * to cutPictures, which sizes both bitmaps and clips each copy. formatPictures then reads both
 * bitmaps top row first and combines the bytes, while combinePictures does the same arithmetic
 * from bitmap to bitmap. The FormattedSet passed in carries pictures and arrays from one format to
 * the next, so repeated formats of one size can use them again.
 */
#include "studio/formatting/FormattedPictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace formatting {

namespace {

std::int32_t roundHalfEven(double v)
{
    return std::int32_t(std::nearbyint(v)); // default rounding mode: to nearest, halves to even
}

// Int(k / 255 * f) for all byte pairs, computed as the double expression once.
const std::array<std::array<std::uint8_t, 256>, 256>& combineTable()
{
    // The first call builds the 65536 entries, later calls share them. Key 128 over fill 200 gives
    // 100.39, stored as 100; key 255 keeps the fill byte and key 0 gives black.
    static const auto table = [] {
        std::array<std::array<std::uint8_t, 256>, 256> t{};
        for (int k = 0; k < 256; ++k)
            for (int f = 0; f < 256; ++f)
                t[k][f] = std::uint8_t(std::floor(double(k) / 255.0 * double(f)));
        return t;
    }();
    return table;
}

} // namespace

std::int32_t quarterFloor(std::int32_t value)
{
    // Integer division would cut towards zero: -5 must give -2 here, not -1, when a pane lies left
    // of or above the origin.
    return std::int32_t(std::floor(double(value) / 4.0));
}

std::int32_t quarterRounded(std::int32_t value)
{
    // A size of 10 gives 2.5 and so 2, a size of 14 gives 3.5 and so 4.
    return roundHalfEven(double(value) / 4.0);
}

FormatPlacement formatPlacement(const FormatWindow& window, std::int32_t pictureLeft, std::int32_t pictureTop,
                                std::int32_t firstActivePixel, bool animOptimized, std::int32_t animCropWidth)
{
    FormatPlacement p;
    p.window = window;
    p.paneTop = window.GY;
    // A crop 300 wide sits in a window 512 wide, so the pane starts 106 left of GX and the spare
    // width is shared between both sides.
    p.paneLeft = animOptimized ? window.GX - roundHalfEven(double(window.W - animCropWidth) / 2.0)
                               : window.GX - firstActivePixel;
    // The distance becomes either a source or a target offset, the other staying 0. With GX 124
    // and first active pixel 24 the pane starts at 100: a picture at 0 is cut from column 100, one
    // at 150 lands at column 50 of the window.
    const std::int32_t dx = std::abs(pictureLeft - window.GX + firstActivePixel);
    if (pictureLeft <= p.paneLeft)
        p.sourceX = dx;
    else
        p.targetX = dx;
    // GY is compared directly, as the rows have no counterpart to firstActivePixel.
    const std::int32_t dy = std::abs(pictureTop - window.GY);
    if (pictureTop <= p.paneTop)
        p.sourceY = dy;
    else
        p.targetY = dy;
    return p;
}

void copyBlock(gdi::Dib& target, std::int32_t tx, std::int32_t ty, const gdi::Dib& source, std::int32_t sx,
               std::int32_t sy, std::int32_t width, std::int32_t height)
{
    // Clip against both pictures.
    std::int64_t x0 = 0, y0 = 0, x1 = width, y1 = height;
    // A negative offset on either side moves the start of the block: tx = -3 skips three columns,
    // reads from sx + 3 and writes at column 0. The 64-bit arithmetic keeps the negations and
    // differences from overflowing.
    x0 = std::max<std::int64_t>({x0, -std::int64_t(sx), -std::int64_t(tx)});
    y0 = std::max<std::int64_t>({y0, -std::int64_t(sy), -std::int64_t(ty)});
    x1 = std::min<std::int64_t>({x1, std::int64_t(source.width()) - sx, std::int64_t(target.width()) - tx});
    y1 = std::min<std::int64_t>({y1, std::int64_t(source.absHeight()) - sy, std::int64_t(target.absHeight()) - ty});
    if (x0 >= x1 || y0 >= y1)
        return;
    // Three bytes per pixel, so both pictures must be 24-bit; row padding is not copied.
    const std::size_t bytes = std::size_t(x1 - x0) * 3;
    for (std::int64_t y = y0; y < y1; ++y) {
        const std::uint8_t* from = source.row(std::int32_t(sy + y)) + (sx + x0) * 3;
        std::uint8_t* to = target.row(std::int32_t(ty + y)) + (tx + x0) * 3;
        std::memmove(to, from, bytes);
    }
}

void topDownBytes(const gdi::Dib& dib, std::vector<std::uint8_t>& out)
{
    out.resize(dib.imageSize());
    const std::size_t stride = std::size_t(dib.stride());
    for (std::int32_t y = 0; y < dib.absHeight(); ++y)
        std::memcpy(out.data() + std::size_t(y) * stride, dib.row(y), stride);
}

std::vector<std::uint8_t> topDownBytes(const gdi::Dib& dib)
{
    std::vector<std::uint8_t> out;
    topDownBytes(dib, out);
    return out;
}

gdi::DibPtr dibFromTopDownBytes(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> bytes)
{
    // The negative height stores the top row first, so the bytes go in without reordering. Too
    // short an input fills only the first rows, and surplus bytes are dropped.
    auto dib = std::make_shared<gdi::Dib>(width, -height, 24);
    std::memcpy(dib->bits().data(), bytes.data(), std::min(bytes.size(), dib->imageSize()));
    return dib;
}

void combinePixels(std::span<const std::uint8_t> fill, std::span<const std::uint8_t> key,
                   std::span<std::uint8_t> combined)
{
    const auto& t = combineTable();
    // The shortest span sets the count, so unequal lengths cannot run past an end.
    const std::size_t n = std::min({fill.size(), key.size(), combined.size()});
    for (std::size_t i = 0; i < n; ++i)
        combined[i] = t[key[i]][fill[i]];
}

std::vector<std::uint8_t> combinePixels(std::span<const std::uint8_t> fill, std::span<const std::uint8_t> key)
{
    std::vector<std::uint8_t> out(std::min(fill.size(), key.size()));
    combinePixels(fill, key, out);
    return out;
}

namespace {

// A 24-bit picture of W x H for the set: the one held when nothing else holds
// it and it has that size, else a new one. True for a new (black) picture.
bool takePicture(gdi::DibPtr& picture, std::int32_t width, std::int32_t height)
{
    // A picture someone else still holds must not change under them, hence the test for a single
    // owner.
    if (picture && picture.use_count() == 1 && picture->width() == width && picture->height() == height
        && picture->bitCount() == 24)
        return false;
    picture = std::make_shared<gdi::Dib>(width, height, 24);
    return true;
}

// The cut of source into target (black where source does not reach).
void cutInto(gdi::Dib& target, bool black, const gdi::Dib* source, const FormatPlacement& p)
{
    const FormatWindow& w = p.window;
    // When the source fills the whole target, clearing it first would be wasted work. Otherwise a
    // reused picture would show the previous format's pixels around the edges.
    const bool covered = source && p.targetX == 0 && p.targetY == 0 && w.W == target.width()
                         && w.H == target.absHeight() && std::int64_t(p.sourceX) + w.W <= source->width()
                         && std::int64_t(p.sourceY) + w.H <= source->absHeight() && p.sourceX >= 0 && p.sourceY >= 0;
    if (!black && !covered)
        std::fill(target.bits().begin(), target.bits().end(), std::uint8_t(0));
    if (source)
        copyBlock(target, p.targetX, p.targetY, *source, p.sourceX, p.sourceY, w.W, w.H);
}

} // namespace

void cutPictures(FormattedSet& set, const gdi::Dib* fill, const gdi::Dib* key, const FormatPlacement& placement)
{
    const FormatWindow& w = placement.window;
    if (w.W <= 0 || w.H <= 0)
        throw std::invalid_argument("empty format window");
    // Both checks come before the set is touched, so a refused call leaves the previous format
    // intact.
    if ((fill && fill->bitCount() != 24) || (key && key->bitCount() != 24))
        throw std::invalid_argument("work pictures must hold 24 bits per pixel");
    const bool newFill = takePicture(set.fill, w.W, w.H);
    const bool newKey = takePicture(set.key, w.W, w.H);
    // Fill and key have one width and depth, so one stride serves both.
    set.rowBytes = set.fill->stride();
    cutInto(*set.fill, newFill, fill, placement);
    cutInto(*set.key, newKey, key, placement);
}

void formatPictures(FormattedSet& set, const gdi::Dib* fill, const gdi::Dib* key, const FormatPlacement& placement)
{
    cutPictures(set, fill, key, placement);
    topDownBytes(*set.fill, set.fillPixels);
    topDownBytes(*set.key, set.keyPixels);
    set.comboPixels.resize(std::min(set.fillPixels.size(), set.keyPixels.size()));
    combinePixels(set.fillPixels, set.keyPixels, set.comboPixels);
}

void combinePictures(const gdi::Dib& fill, const gdi::Dib& key, gdi::Dib& combined)
{
    if (fill.bitCount() != 24 || key.bitCount() != 24 || combined.bitCount() != 24 || fill.width() != key.width()
        || fill.width() != combined.width() || fill.absHeight() != key.absHeight()
        || fill.absHeight() != combined.absHeight())
        throw std::invalid_argument("the combined picture needs 24-bit pictures of one size");
    // The widths were just found equal at 24 bits, so the fill's stride holds for all three.
    const auto stride = std::size_t(fill.stride());
    for (std::int32_t y = 0; y < fill.absHeight(); ++y)
        combinePixels({fill.row(y), stride}, {key.row(y), stride}, {combined.row(y), stride});
}

FormattedSet formatPictures(const gdi::Dib* fill, const gdi::Dib* key, const FormatPlacement& placement)
{
    FormattedSet set;
    formatPictures(set, fill, key, placement);
    return set;
}

} // namespace formatting
