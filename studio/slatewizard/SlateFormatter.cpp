/*
 * Works out which part of the picture a slate covers and builds the key and combined pictures for
 * it. slateSelection scales object edges to picture pixels, marks the boxes they touch and reduces
 * those to a column mask, a row mask and a left position. slateFormatRect turns these into a
 * rectangle or an error text. Once a fill of that size has been rendered, slateKey derives the key
 * from it and slateCombo joins the two. Nothing is kept between calls.
 */
#include "studio/slatewizard/SlateFormatter.h"

#include "studio/formatting/FormattedPictures.h"
#include "studio/imaging/SoftKeyBorder.h"

#include "platform/gdi/DeviceContext.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace slatewizard {

namespace {

// The grid of one standard in picture pixels: the row bounds of top and
// bottom edges, the column bounds, the right-edge limit (0: none) and the
// left edge of each column.
struct Grid {
    double factor;
    int rows; // rows that objects can reach: 3, or 4 for 1080i
    double topBounds[3];
    double bottomBounds[3];
    int columns;
    double columnBounds[3];
    double rightLimit;
    std::int16_t columnLeft[4];
};

// In 1080i the bottom bounds are looser than the top ones. A canvas edge of 138 scales to 552,
// which is row 2 for a top edge (540 or more) but still row 1 for a bottom edge (below 560).
constexpr Grid kGrids[4] = {
    {1, 3, {160, 320, 480}, {160, 320, 480}, 3, {232, 488, 0}, 744, {-24, 232, 488, 0}},
    {1, 3, {192, 384, 576}, {192, 384, 576}, 3, {232, 488, 0}, 744, {-24, 232, 488, 0}},
    {4, 4, {270, 540, 810}, {270, 560, 860}, 4, {448, 960, 1472}, 0, {-64, 448, 960, 1472}},
    {2, 3, {240, 480, 720}, {240, 480, 720}, 3, {384, 896, 0}, 1408, {-128, 384, 896, 0}},
};

// The row of an edge by its bounds; -1 when it has reached the last bound of
// a three-row grid.
int rowOf(double edge, const double (&bounds)[3], int rows)
{
    // An edge exactly on a bound belongs to the next row: with bounds 160, 320 and 480, an edge of
    // 160 gives row 1.
    for (int r = 0; r < 3; ++r)
        if (edge < bounds[r])
            return r;
    return rows == 4 ? 3 : -1;
}

// The column of an edge; an edge beyond the grid counts as the last column.
int columnOf(double edge, const Grid& g)
{
    for (int c = 0; c < g.columns - 1; ++c)
        if (edge < g.columnBounds[c])
            return c;
    return g.columns - 1;
}

// Gives -1 for an empty mask; slateFormatRect refuses such masks before it gets here.
int lowestBit(unsigned mask)
{
    for (int b = 0; b < 8; ++b)
        if (mask & (1u << b))
            return b;
    return -1;
}

int highestBit(unsigned mask)
{
    for (int b = 7; b >= 0; --b)
        if (mask & (1u << b))
            return b;
    return -1;
}

} // namespace

SlateSelection slateSelection(const std::vector<SlateObject>& objects, int videoStandard, bool slateBackground)
{
    SlateSelection out;
    out.SegUsed.fill(slateBackground);
    const bool known = videoStandard >= 0 && videoStandard <= 3;
    auto mark = [&](int row, int column) { out.SegUsed[std::size_t(4 * row + column)] = true; };
    for (const SlateObject& o : objects) {
        if (o.Text.isEmpty() && o.PictureFile.isEmpty())
            continue;
        if (!known)
            continue;
        const Grid& g = kGrids[videoStandard];
        const double t = o.Top * g.factor, l = o.Left * g.factor;
        const double b = o.Bottom * g.factor, r = o.Right * g.factor;

        // Top row: from the left edge's column rightwards as far as the right edge reaches.
        if (const int row = rowOf(t, g.topBounds, g.rows); row >= 0) {
            const int start = columnOf(l, g);
            mark(row, start);
            // In 525 an object from x 100 to 300 starts in column 0 and also takes column 1, as
            // 300 is above 231. Column 2 would need more than 487.
            for (int c = start + 1; c < g.columns; ++c)
                if (r > g.columnBounds[c - 1] - 1)
                    mark(row, c);
        }
        // Bottom row: from the right edge's column leftwards as far as the left edge reaches.
        if (const int row = rowOf(b, g.bottomBounds, g.rows); row >= 0) {
            const int end = columnOf(r, g);
            // With both edges past the right limit the bottom row gets no mark, since the loop
            // below finds no column bound beyond the left edge either. A limit of 0 switches this
            // test off.
            const bool beyond = g.rightLimit > 0 && r >= g.rightLimit && l >= g.rightLimit;
            if (!beyond)
                mark(row, end);
            for (int c = 0; c < end; ++c)
                if (l < g.columnBounds[c])
                    mark(row, c);
        }
    }
    // Three-by-three grids have no column 3 or row 3, but the slate background has filled them.
    // Left set, they would give 525 and 625 masks of 15, above the limit of 7 in slateFormatRect.
    if (videoStandard == 0 || videoStandard == 1 || videoStandard == 3)
        for (int k : {3, 7, 11, 12, 13, 14, 15})
            out.SegUsed[std::size_t(k)] = false;

    // An unknown standard leaves both masks at 0, which slateFormatRect refuses.
    if (!known)
        return out;
    const Grid& g = kGrids[videoStandard];
    for (int c = 0; c < 4; ++c) {
        if (out.SegUsed[std::size_t(c)] || out.SegUsed[std::size_t(c + 4)] || out.SegUsed[std::size_t(c + 8)]
            || out.SegUsed[std::size_t(c + 12)]) {
            out.SegColumnMask |= std::uint8_t(1u << c);
            // Here 0 means "not set yet". That works because the usable columns in kGrids have
            // nonzero left positions, so the first chosen column wins.
            if (out.SelectionLeft == 0)
                out.SelectionLeft = g.columnLeft[c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (out.SegUsed[std::size_t(4 * r + c)])
                out.SegRowMask |= std::uint8_t(1u << r);
    return out;
}

SlateFormatRect slateFormatRect(const SlateSelection& selection, int videoStandard)
{
    SlateFormatRect out;
    const bool hd = videoStandard == 2 || videoStandard == 3;
    const unsigned columns = selection.SegColumnMask, rows = selection.SegRowMask;
    const unsigned limit = hd ? 15 : 7;
    if (columns < 1 || columns > limit) {
        out.error = hd ? QStringLiteral("Improper selection, Selection must be 1 or 2 boxes wide only")
                       : QStringLiteral("Selection error, Restart Tessaline, if problem persists contact Orvane.");
        return out;
    }
    if (rows < 1 || rows > limit) {
        out.error = QStringLiteral("You Must Select an area of the Picture to format");
        return out;
    }
    static constexpr std::int32_t kRowHeight[4] = {160, 192, 270, 240};
    const std::int32_t columnWidth = hd ? 512 : 256;
    std::int32_t rowHeight = videoStandard >= 0 && videoStandard <= 3 ? kRowHeight[videoStandard] : 160;
    if (hd && rows >= 8)
        rowHeight = 270;
    // Unchosen boxes between the outer ones are included. In 1080i, column mask 6 gives 512 * 2 =
    // 1024 and row mask 5 gives 270 * 3 = 810.
    out.width = columnWidth * (highestBit(columns) - lowestBit(columns) + 1);
    out.height = rowHeight * (highestBit(rows) - lowestBit(rows) + 1);
    out.top = rowHeight * lowestBit(rows);
    out.left = selection.SelectionLeft;
    return out;
}

// Throws unless the fill has 24 bits per pixel, because the comparison below steps three bytes at
// a time.
gdi::DibPtr slateKey(const gdi::Dib& fill, gdi::ColorRef background, bool slateBackground)
{
    if (fill.bitCount() != 24)
        throw std::invalid_argument("slate fill is not 24-bit");
    const std::int32_t w = fill.width(), h = fill.absHeight();
    auto key = std::make_shared<gdi::Dib>(w, h, 24);
    // Here the fill supplies the size alone; its pixels are not looked at.
    if (slateBackground) {
        std::fill(key->bits().begin(), key->bits().end(), std::uint8_t(255));
        gdi::DeviceContext dc;
        dc.selectBitmap(key);
        imaging::drawSoftKeyBorder(&dc, w, h);
        dc.selectBitmap(nullptr);
        return key;
    }
    // 24-bit rows hold blue, green, red, so the colour 0x102030 is compared as the hex bytes 10,
    // 20, 30.
    const std::uint8_t bgr[3] = {std::uint8_t(gdi::blueOf(background)), std::uint8_t(gdi::greenOf(background)),
                                 std::uint8_t(gdi::redOf(background))};
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* in = fill.row(y);
        std::uint8_t* out = key->row(y);
        for (std::int32_t x = 0; x < w; ++x, in += 3, out += 3) {
            // The match is exact: a pixel one step off in a single channel is already white.
            const std::uint8_t v = std::memcmp(in, bgr, 3) == 0 ? 0 : 255;
            out[0] = out[1] = out[2] = v;
        }
    }
    return key;
}

// Both pictures are brought to top-down order so that equal positions hold the same pixel. The
// check compares byte counts and has to come before the bytes are paired.
gdi::DibPtr slateCombo(const gdi::Dib& fill, const gdi::Dib& key)
{
    const std::vector<std::uint8_t> f = formatting::topDownBytes(fill);
    const std::vector<std::uint8_t> k = formatting::topDownBytes(key);
    if (f.size() != k.size())
        throw std::invalid_argument("slate fill and key differ in size");
    return formatting::dibFromTopDownBytes(fill.width(), fill.absHeight(), formatting::combinePixels(f, k));
}

} // namespace slatewizard
