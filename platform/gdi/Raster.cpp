/*
 * Draws on the bitmap of a surface: copies and scaled copies with raster operations, fills, edges,
 * lines and single pixels. The general way goes row by row: source pixels are converted into the
 * target's units, applyRop combines them with the brush and the target's row, and storeClipped
 * writes what the clipping region lets through. Copies and fills of colour bitmaps without a
 * clipping region take shorter ways that write the rows directly or leave the pixels to be made
 * later. While a path is open, moveToEx and lineTo record figures in it. Drawing that falls
 * outside the bitmap counts as success.
 */
#include "platform/gdi/Raster.h"

#include "platform/gdi/GdiError.h"
#include "platform/gdi/Paths.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace gdi {

namespace {

// Rows are handled in "units": the bytes a pixel has in the target's format:
// blue, green, red for colour bitmaps, one byte 0x00 or 0xFF for monochrome
// ones and the colour-table index for 8-bit ones.
int unitSize(const Dib& d)
{
    // A 32-bit pixel has three bytes here too: loadRow drops its fourth byte and storeRow writes
    // it as 0, so the same row code serves both colour formats.
    return d.bitCount() >= 24 ? 3 : 1;
}

using Unit = std::array<std::uint8_t, 3>;

// The unit that stands for a colour in this bitmap. A monochrome index is widened to a full byte,
// so that bitwise operations treat it like any other byte; one-byte units leave the other two
// bytes 0.
Unit colorUnit(const Dib& d, ColorRef c)
{
    if (d.bitCount() >= 24)
        return {std::uint8_t(blueOf(c)), std::uint8_t(greenOf(c)), std::uint8_t(redOf(c))};
    if (d.isMonochrome())
        return {std::uint8_t(d.nearestIndex(c) ? 0xFF : 0x00), 0, 0};
    return {d.nearestIndex(c), 0, 0};
}

// Rows top..bottom - 1 of a colour picture, n pixels from x, set to one colour (a 32-bit
// picture's fourth byte 0).
void fillSpan(Dib& target, const Unit& u, int top, int bottom, int x, int n)
{
    // For 24-bit and 32-bit targets only. The caller has already cut the rectangle to the bitmap,
    // and no clipping region is looked at here.
    const std::size_t step = std::size_t(target.bitCount() / 8);
    for (int j = top; j < bottom; ++j) {
        std::uint8_t* out = target.row(j) + std::size_t(x) * step;
        for (int i = 0; i < n; ++i, out += step) {
            out[0] = u[0];
            out[1] = u[1];
            out[2] = u[2];
            if (step == 4)
                out[3] = 0;
        }
    }
}

// Reads n pixels as units of the bitmap's own format. Nothing is checked: row y and columns x0 to
// x0 + n - 1 must exist, and out must have room for n units.
void loadRow(const Dib& d, int y, int x0, int n, std::uint8_t* out)
{
    const std::uint8_t* row = d.row(y);
    switch (d.bitCount()) {
    case 24: std::memcpy(out, row + std::size_t(x0) * 3, std::size_t(n) * 3); return;
    case 32:
        for (int i = 0; i < n; ++i) {
            const std::uint8_t* p = row + std::size_t(x0 + i) * 4;
            out[3 * i] = p[0];
            out[3 * i + 1] = p[1];
            out[3 * i + 2] = p[2];
        }
        return;
    case 8: std::memcpy(out, row + x0, std::size_t(n)); return;
    default:
        for (int i = 0; i < n; ++i) {
            // The leftmost pixel is the highest bit of its byte: x = 10 is in byte 1, shifted down
            // by 7 - 2 = 5.
            const int x = x0 + i;
            out[i] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFF : 0x00;
        }
        return;
    }
}

// The reverse of loadRow, with the same demands on the range. A monochrome pixel is set when the
// top bit of its unit is set.
void storeRow(Dib& d, int y, int x0, int n, const std::uint8_t* in)
{
    std::uint8_t* row = d.row(y);
    switch (d.bitCount()) {
    case 24: std::memcpy(row + std::size_t(x0) * 3, in, std::size_t(n) * 3); return;
    case 32:
        for (int i = 0; i < n; ++i) {
            std::uint8_t* p = row + std::size_t(x0 + i) * 4;
            p[0] = in[3 * i];
            p[1] = in[3 * i + 1];
            p[2] = in[3 * i + 2];
            p[3] = 0;
        }
        return;
    case 8: std::memcpy(row + x0, in, std::size_t(n)); return;
    default: {
        int i = 0;
        // Single bits up to a byte boundary, whole bytes, then the rest.
        for (; i < n && ((x0 + i) & 7) != 0; ++i) {
            // Only the pixel's own bit may change, as the byte also holds neighbours outside the
            // range. For x0 = 5 and n = 14, this loop writes pixels 5 to 7, the next one 8 to 15
            // as a whole byte, and the last one 16 to 18.
            const int x = x0 + i;
            const std::uint8_t mask = std::uint8_t(0x80 >> (x & 7));
            row[x >> 3] = (in[i] & 0x80) ? std::uint8_t(row[x >> 3] | mask) : std::uint8_t(row[x >> 3] & ~mask);
        }
        for (; i + 8 <= n; i += 8) {
            // All eight pixels are replaced, so the old byte need not be read; the first unit ends
            // up in the highest bit.
            std::uint8_t byte = 0;
            for (int b = 0; b < 8; ++b)
                byte = std::uint8_t((byte << 1) | (in[i + b] >> 7));
            row[(x0 + i) >> 3] = byte;
        }
        for (; i < n; ++i) {
            const int x = x0 + i;
            const std::uint8_t mask = std::uint8_t(0x80 >> (x & 7));
            row[x >> 3] = (in[i] & 0x80) ? std::uint8_t(row[x >> 3] | mask) : std::uint8_t(row[x >> 3] & ~mask);
        }
        return;
    }
    }
}

// Stores the pixels of a row that lie inside the surface's clipping region.
void storeClipped(const DeviceContext& dc, Dib& d, int y, int x0, int n, const std::uint8_t* in)
{
    // No region means no limit, while a region without spans in this row lets nothing through.
    const Region* clip = dc.clipRegion();
    if (!clip) {
        storeRow(d, y, x0, n, in);
        return;
    }
    const std::size_t unit = std::size_t(unitSize(d));
    for (const Span& s : clip->row(y)) {
        // The part shared by the span and the row, read from the matching place in the input. With
        // x0 = 10, n = 5 and a span of 12 to 20, pixels 12 to 14 are stored from the third unit
        // on.
        const int a = std::max(s.left, x0);
        const int b = std::min(s.right, x0 + n);
        if (a < b)
            storeRow(d, y, a, b - a, in + std::size_t(a - x0) * unit);
    }
}

// Pixels n of row sy from sx of one colour bitmap onto row ty from tx of
// another (the fourth byte of a 32-bit pixel is 0).
void copyColourRow(const Dib& s, int sy, int sx, Dib& t, int ty, int tx, int n)
{
    // Both bitmaps must have 24 or 32 bits, and the caller has cut the range to both. The four
    // cases below are the pairs of 3 and 4 bytes per pixel.
    const std::size_t ss = std::size_t(s.bitCount() / 8);
    const std::size_t ts = std::size_t(t.bitCount() / 8);
    const std::uint8_t* in = s.row(sy) + std::size_t(sx) * ss;
    std::uint8_t* out = t.row(ty) + std::size_t(tx) * ts;
    const auto count = std::size_t(n);
    if (ss == 3 && ts == 3) {
        std::memmove(out, in, count * 3);
    } else if (ss == 4 && ts == 4) {
        std::memmove(out, in, count * 4);
        // The copy brought the source's fourth bytes along; they are cleared to keep the rule that
        // they are 0.
        for (std::size_t i = 0; i < count; ++i)
            out[4 * i + 3] = 0;
    } else if (ss == 3) {
        for (std::size_t i = 0; i < count; ++i) {
            out[4 * i] = in[3 * i];
            out[4 * i + 1] = in[3 * i + 1];
            out[4 * i + 2] = in[3 * i + 2];
            out[4 * i + 3] = 0;
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            out[3 * i] = in[4 * i];
            out[3 * i + 1] = in[4 * i + 1];
            out[3 * i + 2] = in[4 * i + 2];
        }
    }
}

// The source's pixels converted into the target's units.
struct SourceConversion {
    // Both bitmaps are only pointed to and must outlive the conversion; when a surface is copied
    // onto itself, that includes the snapshot.
    const Dib* source;
    const Dib* target;
    // In a monochrome target, source pixels of exactly this colour become 1 and the others 0.
    ColorRef sourceBk;
    Unit one;  // monochrome source bit 1
    Unit zero; // monochrome source bit 0

    // The colours for a monochrome source come from the target's surface: bit 1 takes its
    // background colour and bit 0 its text colour. They are worked out once here, as they are the
    // same for each pixel.
    SourceConversion(const Dib& s, const DeviceContext& srcDc, const Dib& t, const DeviceContext& dstDc)
        : source(&s), target(&t), sourceBk(srcDc.bkColor()), one(colorUnit(t, dstDc.bkColor())),
          zero(colorUnit(t, dstDc.textColor()))
    {}

    // Writes n units of the target's format to out. The target's format picks the group of cases
    // and the source's format the case in it. As in loadRow, the range must lie inside the source.
    void load(int y, int x0, int n, std::uint8_t* out) const
    {
        const Dib& s = *source;
        const Dib& t = *target;
        const std::uint8_t* row = s.row(y);
        if (t.bitCount() >= 24) {
            switch (s.bitCount()) {
            case 24: std::memcpy(out, row + std::size_t(x0) * 3, std::size_t(n) * 3); return;
            case 32: loadRow(s, y, x0, n, out); return;
            case 8:
                for (int i = 0; i < n; ++i) {
                    // The colour table leads to a colour first, which is then laid out in the
                    // target's byte order.
                    const Unit u = colorUnit(t, s.paletteColor(row[x0 + i]));
                    std::memcpy(out + 3 * i, u.data(), 3);
                }
                return;
            default:
                for (int i = 0; i < n; ++i) {
                    const int x = x0 + i;
                    const Unit& u = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? one : zero;
                    std::memcpy(out + 3 * i, u.data(), 3);
                }
                return;
            }
        }
        if (t.isMonochrome()) {
            switch (s.bitCount()) {
            // Between two monochrome bitmaps the bits are kept as they are; the surfaces' colours
            // play no part.
            case 1: loadRow(s, y, x0, n, out); return;
            case 8:
                for (int i = 0; i < n; ++i)
                    out[i] = s.paletteColor(row[x0 + i]) == sourceBk ? 0xFF : 0x00;
                return;
            default: {
                // The colour is compared byte by byte without building a ColorRef for each pixel.
                // The step of 3 or 4 bytes passes over the fourth byte of a 32-bit source, so its
                // value cannot spoil a match.
                const int step = s.bitCount() / 8;
                const std::uint8_t b = std::uint8_t(blueOf(sourceBk));
                const std::uint8_t g = std::uint8_t(greenOf(sourceBk));
                const std::uint8_t r = std::uint8_t(redOf(sourceBk));
                const std::uint8_t* p = row + std::size_t(x0) * std::size_t(step);
                for (int i = 0; i < n; ++i, p += step)
                    out[i] = (p[0] == b && p[1] == g && p[2] == r) ? 0xFF : 0x00;
                return;
            }
            }
        }
        // 8-bit target
        switch (s.bitCount()) {
        // The indexes are copied without a look at either colour table: index 5 stays index 5 even
        // when the tables hold different colours there.
        case 8: std::memcpy(out, row + x0, std::size_t(n)); return;
        case 1:
            for (int i = 0; i < n; ++i) {
                const int x = x0 + i;
                out[i] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? one[0] : zero[0];
            }
            return;
        default:
            for (int i = 0; i < n; ++i)
                out[i] = t.nearestIndex(s.pixel(x0 + i, y));
            return;
        }
    }
};

// d = op(s, d) over count bytes, eight at a time.
template <class Op>
void wordwise(std::uint8_t* d, const std::uint8_t* s, std::size_t count, Op op)
{
    // op must work bit by bit, so that bytes do not affect one another and their order in the word
    // does not matter. memcpy makes the access valid at any alignment. Of 20 bytes, two words
    // cover 16 and the loop below the last 4. s and d may be the same row.
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t sv, dv;
        std::memcpy(&sv, s + i, 8);
        std::memcpy(&dv, d + i, 8);
        dv = op(sv, dv);
        std::memcpy(d + i, &dv, 8);
    }
    for (; i < count; ++i)
        d[i] = op(s[i], d[i]);
}

// d = rop(p, s, d) over count bytes; p repeats every unit bytes.
void applyRop(std::uint8_t index, std::uint8_t* d, const std::uint8_t* s, const Unit& p, int unit, std::size_t count)
{
    // index is a truth table: bit k gives the result for pattern bit k & 4, source bit k & 2 and
    // target bit k & 1. 0x88 has bits 3 and 7 set, where source and target are both 1 whatever the
    // pattern, hence s & d. The cases here are shortcuts for tables that ignore the pattern; s
    // must not be null in those that read it.
    switch (index) {
    case 0xCC: std::memcpy(d, s, count); return;
    case 0x88: wordwise(d, s, count, [](auto sv, auto dv) { return decltype(dv)(sv & dv); }); return;
    case 0xEE: wordwise(d, s, count, [](auto sv, auto dv) { return decltype(dv)(sv | dv); }); return;
    case 0x66: wordwise(d, s, count, [](auto sv, auto dv) { return decltype(dv)(sv ^ dv); }); return;
    // Operators on single bytes work in int, so the cast cuts the result back to the width of the
    // operand.
    case 0xBB: wordwise(d, s, count, [](auto sv, auto dv) { return decltype(dv)(~sv | dv); }); return;
    case 0x33: wordwise(d, s, count, [](auto sv, auto) { return decltype(sv)(~sv); }); return;
    case 0x55: wordwise(d, d, count, [](auto, auto dv) { return decltype(dv)(~dv); }); return;
    case 0x00: std::memset(d, 0, count); return;
    case 0xFF: std::memset(d, 0xFF, count); return;
    default: break;
    }
    // b runs through the bytes of the brush's unit and starts at 0, so the row must begin at a
    // pixel's first byte.
    for (std::size_t i = 0, b = 0; i < count; ++i, b = b + 1 == std::size_t(unit) ? 0 : b + 1) {
        const std::uint8_t pv = p[b];
        // A null source reads as 0. That is harmless for a table that ignores the source, since
        // its entries for source 0 and 1 agree: 0x5A has bits 1 and 3, and bits 4 and 6.
        const std::uint8_t sv = s ? s[i] : 0;
        const std::uint8_t dv = d[i];
        std::uint8_t result = 0;
        for (int k = 0; k < 8; ++k) {
            if (!((index >> k) & 1))
                continue;
            // Each set table bit adds the positions where all three inputs have the values k asks
            // for. For 0x5A the four parts together give pattern XOR target.
            const std::uint8_t pt = (k & 4) ? pv : std::uint8_t(~pv);
            const std::uint8_t st = (k & 2) ? sv : std::uint8_t(~sv);
            const std::uint8_t dt = (k & 1) ? dv : std::uint8_t(~dv);
            result |= std::uint8_t(pt & st & dt);
        }
        d[i] = result;
    }
}

Unit patternUnit(const Dib& target, const DeviceContext& dc)
{
    // A hollow brush still takes part in a raster operation, as zero bits, whereas fillRect and
    // fillRgn paint nothing with one.
    if (dc.brush().hollow)
        return {0, 0, 0};
    return colorUnit(target, dc.brush().color);
}

bool fail(std::int32_t code)
{
    setLastError(code);
    return false;
}

// A negative extent mirrors: the rectangle covers origin + extent + 1 .. origin.
void normalise(int& origin, int& extent, bool& mirrored)
{
    // The lowest int has no positive counterpart, so it gives up one pixel before it is negated
    // below.
    if (extent == std::numeric_limits<int>::min())
        extent += 1;
    if (extent < 0) {
        // Origin 10 with extent -4 covers 7 to 10 and becomes origin 7 with extent 4. The sum is
        // made in long long, as it can fall below the range of int.
        const long long start = (long long)origin + extent + 1;
        origin = int(std::clamp<long long>(start, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        extent = -extent;
        // Toggled rather than set: stretchBlt passes the same flag for target and source, so two
        // mirrored sides cancel out.
        mirrored = !mirrored;
    }
}

void putUnit(const DeviceContext& dc, Dib& d, int x, int y, const Unit& u)
{
    // Points outside the bitmap or the clipping region are dropped without an error, which lets
    // drawLine plot lines that run off the surface.
    if (!d.contains(x, y) || (dc.clipRegion() && !dc.clipRegion()->contains(x, y)))
        return;
    storeRow(d, y, x, 1, u.data());
}

// The source columns (or rows) one target column (or row) takes.
struct SourceSpan {
    // from is included and to excluded; a span with both equal has no source pixels.
    int from;
    int to;
};

// out[b] = the AND (or the OR) of in[0][b] .. in[count - 1][b], eight bytes
// at a time; out may be one of the inputs.
template <bool Or>
void combineInto(std::uint8_t* out, const std::uint8_t* const* in, int count, std::size_t bytes)
{
    std::size_t b = 0;
    for (; b + 8 <= bytes; b += 8) {
        std::uint64_t v;
        std::memcpy(&v, in[0] + b, 8);
        for (int k = 1; k < count; ++k) {
            std::uint64_t w;
            std::memcpy(&w, in[k] + b, 8);
            v = Or ? (v | w) : (v & w);
        }
        // The word is written only after every input's word at this place has been read; that is
        // what lets out be one of them.
        std::memcpy(out + b, &v, 8);
    }
    for (; b < bytes; ++b) {
        std::uint8_t v = in[0][b];
        for (int k = 1; k < count; ++k)
            v = Or ? std::uint8_t(v | in[k][b]) : std::uint8_t(v & in[k][b]);
        out[b] = v;
    }
}

// Target rows of a reduction: each pixel the AND (or the OR) of its source
// block, the rows of its row's span by the columns of its column's span, for
// sources and targets of SB and TB bytes per pixel. Every span is inside the
// source and not empty, and the column spans follow on from one another.
template <bool Or, std::size_t SB, std::size_t TB>
void reduceRows(const Dib& source, const std::vector<SourceSpan>& cols, const std::vector<SourceSpan>& rows,
                Dib& target, int x, int y)
{
    // front and back below need at least one column.
    if (cols.empty())
        return;
    // AND and OR work bit by bit: the block's rows combine byte by byte into
    // one row first, then each column's run of pixels of that row.
    const int colMin = cols.front().from;
    // Only the bytes that the columns use are combined: with columns from 100 to 300 of a 24-bit
    // source, first is 300 and bytes is 600.
    const std::size_t first = std::size_t(colMin) * SB;
    const std::size_t bytes = std::size_t(cols.back().to - colMin) * SB;
    std::vector<std::uint8_t> combined(bytes);
    std::uint8_t* c = combined.data();
    const auto join = [](std::uint8_t a, std::uint8_t b) { return Or ? std::uint8_t(a | b) : std::uint8_t(a & b); };
    for (std::size_t j = 0; j < rows.size(); ++j) {
        const SourceSpan r = rows[j];
        int sy = r.from;
        // Four rows are joined in one pass, which also gives c its first content; the rest are
        // added one by one. A span of 6 rows takes one pass of four and two single ones, a span of
        // 3 a copy and two single ones.
        if (r.to - r.from >= 4) {
            const std::uint8_t* in[4];
            for (int k = 0; k < 4; ++k)
                in[k] = source.row(sy + k) + first;
            combineInto<Or>(c, in, 4, bytes);
            sy += 4;
        } else {
            std::memcpy(c, source.row(sy) + first, bytes);
            ++sy;
        }
        for (; sy < r.to; ++sy) {
            const std::uint8_t* in[2] = {c, source.row(sy) + first};
            combineInto<Or>(c, in, 2, bytes);
        }
        std::uint8_t* out = target.row(y + int(j)) + std::size_t(x) * TB;
        for (const SourceSpan& s : cols) {
            const std::uint8_t* block = c + std::size_t(s.from - colMin) * SB;
            const std::size_t n = std::size_t(s.to - s.from);
            // Blocks four pixels wide, as in every column of a reduction from 1920 to 480, are
            // joined in one expression; the loop below gives the same result for other widths.
            if (n == 4) {
                for (std::size_t b = 0; b < 3; ++b)
                    out[b] = join(join(block[b], block[SB + b]), join(block[2 * SB + b], block[3 * SB + b]));
            } else {
                // Three bytes even for a 32-bit source, whose fourth byte is passed over.
                for (std::size_t b = 0; b < 3; ++b)
                    out[b] = block[b];
                for (std::size_t k = 1; k < n; ++k)
                    for (std::size_t b = 0; b < 3; ++b)
                        out[b] = join(out[b], block[k * SB + b]);
            }
            if constexpr (TB == 4)
                out[3] = 0;
            out += TB;
        }
    }
}

} // namespace

// The rectangle is first cut to offsets from its own corner that exist in the target and, if one
// is read, in the source, so later row accesses need no checks. A plain copy between colour
// bitmaps without a clipping region is then done directly; the rest goes through applyRop row by
// row.
bool bitBlt(DeviceContext* dst, int x, int y, int width, int height, const DeviceContext* src, int srcX, int srcY,
            RasterOp rop)
{
    if (!dst)
        return fail(ErrorInvalidHandle);
    const bool needSource = ropUsesSource(rop);
    if (needSource && !src)
        return fail(ErrorInvalidHandle);
    // Negative extents draw nothing here; stretchBlt turns them into positive ones and a mirror
    // flag before it calls this.
    if (width <= 0 || height <= 0)
        return true;
    Dib& target = *dst->bitmap();

    // Clip to the target, and for source operations to the source as well.
    long left = 0, top = 0, right = width, bottom = height;
    // x = -3 and width 10 on a target 5 pixels wide give left 3 and right 8, so columns 3 to 7 of
    // the rectangle land on pixels 0 to 4.
    left = std::max<long>(left, -long(x));
    top = std::max<long>(top, -long(y));
    right = std::min<long>(right, long(target.width()) - x);
    bottom = std::min<long>(bottom, long(target.absHeight()) - y);

    std::optional<Dib> snapshot;
    const Dib* source = nullptr;
    if (needSource) {
        source = src->bitmap().get();
        // Where the source has no pixels the target keeps its own, rather than being filled.
        left = std::max<long>(left, -long(srcX));
        top = std::max<long>(top, -long(srcY));
        right = std::min<long>(right, long(source->width()) - srcX);
        bottom = std::min<long>(bottom, long(source->absHeight()) - srcY);
        // Copying a surface onto itself could read rows that were already overwritten, so the
        // source becomes a copy. It is held outside this block because source points into it until
        // the end.
        if (source == &target) {
            snapshot.emplace(*source);
            source = &*snapshot;
        }
    }
    if (left >= right || top >= bottom)
        return true;

    const int n = int(right - left);
    const int unit = unitSize(target);
    const std::size_t count = std::size_t(n) * std::size_t(unit);
    const std::uint8_t index = ropIndex(rop);
    // The operation is tested first: without a source, source is still null and its bit count must
    // not be read.
    if (index == 0xCC && target.bitCount() >= 24 && source->bitCount() >= 24 && !dst->clipRegion()) {
        const bool wholeTarget =
            x + left == 0 && y + top == 0 && right - left == target.width() && bottom - top == target.absHeight();
        // A whole 24-bit picture onto one of its size takes its pixels without
        // a copy; both keep them until either is written.
        if (wholeTarget && srcX + left == 0 && srcY + top == 0 && target.bitCount() == 24 && target.shareBits(*source))
            return true;
        // A source of one colour whose pixels wait to be made is not made: its colour is copied.
        if (const std::optional<ColorRef> fill = source->pendingFill()) {
            if (wholeTarget) {
                target.fillAll(*fill);
                return true;
            }
            fillSpan(target, colorUnit(target, *fill), int(y + top), int(y + bottom), int(x + left), n);
            return true;
        }
        // Allowed only when the loop below replaces every pixel, as the target's present content
        // then no longer counts.
        if (wholeTarget)
            target.overwriteAll();
        for (long j = top; j < bottom; ++j)
            copyColourRow(*source, int(srcY + j), int(srcX + left), target, int(y + j), int(x + left), n);
        return true;
    }
    const Unit pattern = patternUnit(target, *dst);
    std::vector<std::uint8_t> dRow(count), sRow(needSource ? count : 0);
    std::optional<SourceConversion> conversion;
    if (needSource)
        conversion.emplace(*source, *src, target, *dst);
    // A 24-bit row has the same layout as a row of units, so without a clipping region applyRop
    // can work on the bitmap itself. A 32-bit row differs by its fourth byte and goes through dRow
    // like the other formats.
    const bool direct = target.bitCount() == 24 && !dst->clipRegion();
    const bool directSource = needSource && direct && source->bitCount() == 24;

    for (long j = top; j < bottom; ++j) {
        const int ty = int(y + j);
        const int tx = int(x + left);
        std::uint8_t* d = direct ? target.row(ty) + std::size_t(tx) * 3 : dRow.data();
        // The target's present pixels are fetched unless the operation ignores them: copy,
        // inverted copy, all zeros and all ones.
        if (!direct && index != 0xCC && index != 0x33 && index != 0x00 && index != 0xFF)
            loadRow(target, ty, tx, n, d);
        if (!direct && index == 0xCC) {
            // A plain copy converts the source straight into the row to store.
            conversion->load(int(srcY + j), int(srcX + left), n, d);
            storeClipped(*dst, target, ty, tx, n, d);
            continue;
        }
        const std::uint8_t* s = nullptr;
        if (needSource) {
            const int sy = int(srcY + j);
            const int sx = int(srcX + left);
            if (directSource) {
                // Both bitmaps have 24 bits here, so the source's bytes already are the target's
                // units and the conversion is passed by.
                s = source->row(sy) + std::size_t(sx) * 3;
            } else {
                conversion->load(sy, sx, n, sRow.data());
                s = sRow.data();
            }
        }
        applyRop(index, d, s, pattern, unit, count);
        if (!direct)
            storeClipped(*dst, target, ty, tx, n, d);
    }
    return true;
}

bool patBlt(DeviceContext* dst, int x, int y, int width, int height, RasterOp rop)
{
    // Tested before the surface, so an operation that needs a source is reported as a wrong
    // parameter even when dst is null.
    if (ropUsesSource(rop))
        return fail(ErrorInvalidParameter);
    return bitBlt(dst, x, y, width, height, nullptr, 0, 0, rop);
}

// Negative extents become mirror flags, then each target column and row gets the span of source
// pixels it stands for. The target's stretch mode decides how a span becomes one pixel: its first
// one, the average, or all of them joined by AND or OR. The raster operation is applied to the
// result last.
bool stretchBlt(DeviceContext* dst, int x, int y, int width, int height, const DeviceContext* src, int srcX, int srcY,
                int srcWidth, int srcHeight, RasterOp rop)
{
    if (!dst)
        return fail(ErrorInvalidHandle);
    const bool needSource = ropUsesSource(rop);
    if (needSource && !src)
        return fail(ErrorInvalidHandle);
    bool mirrorX = false, mirrorY = false;
    normalise(x, width, mirrorX);
    normalise(y, height, mirrorY);
    // A brush fill looks the same mirrored, so the turned rectangle is enough.
    if (!needSource)
        return bitBlt(dst, x, y, width, height, nullptr, 0, 0, rop);
    normalise(srcX, srcWidth, mirrorX);
    normalise(srcY, srcHeight, mirrorY);
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return true;
    // Extents of -10 on both sides end up here as well: both are 10 after normalise and the two
    // mirrors have cancelled.
    if (width == srcWidth && height == srcHeight && !mirrorX && !mirrorY)
        return bitBlt(dst, x, y, width, height, src, srcX, srcY, rop);

    Dib& target = *dst->bitmap();
    std::optional<Dib> snapshot;
    const Dib* source = src->bitmap().get();
    if (source == &target) {
        snapshot.emplace(*source);
        source = &*snapshot;
    }
    const int unit = unitSize(target);
    const int mode = dst->stretchMode();

    // Only the part of the target rectangle inside the target is worked out.
    const int colLo = int(std::max<long long>(0, -(long long)x));
    const int colHi = int(std::min<long long>(width, (long long)target.width() - x));
    const int rowLo = int(std::max<long long>(0, -(long long)y));
    const int rowHi = int(std::min<long long>(height, (long long)target.absHeight() - y));
    if (colLo >= colHi || rowLo >= rowHi)
        return true;
    // The short ways below do not cut anything to the source, so the whole source rectangle must
    // exist, not just the part that is drawn.
    const bool insideSource = srcX >= 0 && srcY >= 0 && (long long)srcX + srcWidth <= source->width()
                              && (long long)srcY + srcHeight <= source->absHeight();
    const bool colourCopy = ropIndex(rop) == 0xCC && !dst->clipRegion() && source->bitCount() >= 24
                            && target.bitCount() >= 24 && insideSource;
    // A source of one colour whose pixels wait to be made gives that colour in
    // every mode: it is not made.
    if (colourCopy) {
        if (const std::optional<ColorRef> fill = source->pendingFill()) {
            if (x + colLo == 0 && y + rowLo == 0 && colHi - colLo == target.width()
                && rowHi - rowLo == target.absHeight()) {
                target.fillAll(*fill);
                return true;
            }
            fillSpan(target, colorUnit(target, *fill), y + rowLo, y + rowHi, x + colLo, colHi - colLo);
            return true;
        }
    }
    // Source span of each target column and row, clipped to the source.
    auto spans = [](int first, int last, int extent, int srcOrigin, int srcExtent, int srcLimit, bool mirrored) {
        std::vector<SourceSpan> result(static_cast<std::size_t>(last - first));
        for (int i = first; i < last; ++i) {
            // i counts from the rectangle's own edge, not from the first visible column, so a
            // partly hidden picture keeps its scale. Mirrored, it counts from the far end.
            const long long k = mirrored ? extent - 1LL - i : i;
            // Ten source pixels onto four give the spans 0-2, 2-5, 5-7 and 7-10, end excluded:
            // without a gap or an overlap.
            const long long a = k * srcExtent / extent;
            long long b = (k + 1) * srcExtent / extent;
            // When enlarging, the end can round to the start; the span then still takes one pixel.
            // Two pixels onto five give 0, 0, 0, 1, 1.
            if (b <= a)
                b = a + 1;
            // A span wholly outside the source has both ends clamped to the same limit and so
            // becomes empty.
            const int from = int(std::clamp<long long>(srcOrigin + a, 0, srcLimit));
            const int to = int(std::clamp<long long>(srcOrigin + b, 0, srcLimit));
            result[std::size_t(i - first)] = {from, std::max(from, to)};
        }
        return result;
    };
    const std::vector<SourceSpan> cols = spans(colLo, colHi, width, srcX, srcWidth, source->width(), mirrorX);
    const std::vector<SourceSpan> rows = spans(rowLo, rowHi, height, srcY, srcHeight, source->absHeight(), mirrorY);
    // A reduction between colour bitmaps, inside the source: each target
    // pixel combines its block straight from the rows.
    if ((mode == BlackOnWhite || mode == WhiteOnBlack) && colourCopy && !mirrorX && !mirrorY && width <= srcWidth
        && height <= srcHeight) {
        using Reduce =
            void (*)(const Dib&, const std::vector<SourceSpan>&, const std::vector<SourceSpan>&, Dib&, int, int);
        // Chosen by OR or AND, then by a 32-bit source, then by a 32-bit target. Unmirrored and
        // not enlarged, each span starts where the one before ends and is not empty, as reduceRows
        // needs.
        static constexpr Reduce kinds[2][2][2] = {
            {{reduceRows<false, 3, 3>, reduceRows<false, 3, 4>}, {reduceRows<false, 4, 3>, reduceRows<false, 4, 4>}},
            {{reduceRows<true, 3, 3>, reduceRows<true, 3, 4>}, {reduceRows<true, 4, 3>, reduceRows<true, 4, 4>}},
        };
        kinds[mode == WhiteOnBlack][source->bitCount() == 32][target.bitCount() == 32](*source, cols, rows, target,
                                                                                       x + colLo, y + rowLo);
        return true;
    }

    // Target columns that take a pixel: those with a source span (a run, as
    // the spans move steadily through the source).
    int iFrom = 0, iTo = int(cols.size());
    // Columns beyond the source's edges have empty spans and are left out at both ends. With srcX
    // = -2 at equal scale, the first two columns are skipped and keep the target's pixels.
    while (iFrom < iTo && cols[std::size_t(iFrom)].from >= cols[std::size_t(iFrom)].to)
        ++iFrom;
    while (iTo > iFrom && cols[std::size_t(iTo - 1)].from >= cols[std::size_t(iTo - 1)].to)
        --iTo;
    if (iFrom >= iTo)
        return true;
    // Looked for over all columns, since mirrored spans run from right to left and the first is
    // then not the smallest.
    int colMin = source->width(), colMax = 0;
    for (int i = iFrom; i < iTo; ++i) {
        colMin = std::min(colMin, cols[std::size_t(i)].from);
        colMax = std::max(colMax, cols[std::size_t(i)].to);
    }
    const int spanWidth = colMax - colMin;
    const int n = iTo - iFrom;
    const std::size_t usize = std::size_t(unit);

    const SourceConversion conversion(*source, *src, target, *dst);
    const std::uint8_t index = ropIndex(rop);
    const Unit pattern = patternUnit(target, *dst);
    // Holds the source columns colMin to colMax - 1, so that each source row is converted once for
    // all target columns.
    std::vector<std::uint8_t> sourceRow(std::size_t(spanWidth) * usize);
    std::vector<std::uint8_t> combined(std::size_t(n) * usize);
    std::vector<int> sums(mode == Halftone ? std::size_t(n) * usize : 0);
    std::vector<std::uint8_t> dRow(std::size_t(n) * usize);

    const int tx = x + colLo + iFrom;
    for (std::size_t j = 0; j < rows.size(); ++j) {
        const int ty = y + rowLo + int(j);
        const SourceSpan rowSpan = rows[j];
        // Rows beyond the source's edges leave the target as it is.
        if (rowSpan.from >= rowSpan.to)
            continue;
        // The sums belong to one target row and must not carry over into the next.
        std::fill(sums.begin(), sums.end(), 0);
        int seenRows = 0;
        for (int sy = rowSpan.from; sy < rowSpan.to; ++sy, ++seenRows) {
            // Conversion comes before combining, so AND, OR and averages work on the target's
            // units, not on the source's pixels.
            conversion.load(sy, colMin, spanWidth, sourceRow.data());
            for (int i = 0; i < n; ++i) {
                const SourceSpan c = cols[std::size_t(iFrom + i)];
                const std::uint8_t* p = sourceRow.data() + std::size_t(c.from - colMin) * usize;
                std::uint8_t* out = combined.data() + std::size_t(i) * usize;
                const std::size_t bytes = std::size_t(c.to - c.from) * usize;
                switch (mode) {
                // The first pixel of the block stands for all of it, and the loop over the source
                // rows ends after the first one for the same reason.
                case ColorOnColor: std::memcpy(out, p, usize); break;
                case Halftone: {
                    int* sum = sums.data() + std::size_t(i) * usize;
                    for (std::size_t k = 0; k < bytes; k += usize)
                        for (std::size_t b = 0; b < usize; ++b)
                            sum[b] += p[k + b];
                    break;
                }
                default: {
                    std::size_t k = 0;
                    // The block's first pixel is the starting value. Without it, the AND or OR
                    // would take in what combined still holds from the target row before. k then
                    // steps over that pixel.
                    if (seenRows == 0) {
                        std::memcpy(out, p, usize);
                        k = usize;
                    }
                    for (; k < bytes; k += usize)
                        for (std::size_t b = 0; b < usize; ++b)
                            out[b] = mode == WhiteOnBlack ? std::uint8_t(out[b] | p[k + b])
                                                          : std::uint8_t(out[b] & p[k + b]);
                    break;
                }
                }
            }
            if (mode == ColorOnColor)
                break;
        }
        if (mode == Halftone) {
            const int rowsSeen = rowSpan.to - rowSpan.from;
            for (int i = 0; i < n; ++i) {
                const SourceSpan c = cols[std::size_t(iFrom + i)];
                // Never 0: rows with an empty span were skipped above, and the columns from iFrom
                // to iTo have source pixels.
                const int seen = rowsSeen * (c.to - c.from);
                for (std::size_t b = 0; b < usize; ++b) {
                    // The division rounds down: 10, 11, 11 and 11 add up to 43 and give 10.
                    std::uint8_t v = std::uint8_t(sums[std::size_t(i) * usize + b] / seen);
                    // An average must become a full 0x00 or 0xFF again. Of four source pixels, two
                    // set ones give 510 / 4 = 127 and so 0x00, three give 191 and so 0xFF.
                    if (target.isMonochrome())
                        v = v >= 0x80 ? 0xFF : 0x00;
                    combined[std::size_t(i) * usize + b] = v;
                }
            }
        }
        loadRow(target, ty, tx, n, dRow.data());
        // The row is combined in dRow rather than in the bitmap, so that storeClipped can leave
        // out what the clipping region hides.
        applyRop(index, dRow.data(), combined.data(), pattern, unit, dRow.size());
        storeClipped(*dst, target, ty, tx, n, dRow.data());
    }
    return true;
}

bool invertRect(DeviceContext* dc, const Rect& rect)
{
    if (!dc)
        return fail(ErrorInvalidHandle);
    // A rectangle whose right or bottom is not beyond its left or top gives an extent of 0 or
    // less, and nothing is inverted. Inverting the same rectangle twice brings the pixels back.
    return bitBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr, 0, 0, DstInvert);
}

bool fillRect(DeviceContext* dc, const Rect& rect, const Brush* brush)
{
    if (!dc)
        return fail(ErrorInvalidHandle);
    // Null means the surface's own brush; a hollow one paints nothing and still counts as success.
    const Brush& b = brush ? *brush : dc->brush();
    if (b.hollow)
        return true;
    Dib& target = *dc->bitmap();
    const int left = std::max(rect.left, 0);
    const int top = std::max(rect.top, 0);
    const int right = std::min(rect.right, target.width());
    const int bottom = std::min(rect.bottom, target.absHeight());
    if (left >= right || top >= bottom)
        return true;
    const Unit u = colorUnit(target, b.color);
    if (target.bitCount() >= 24 && !dc->clipRegion()) {
        // One row of the target's own pixels, copied to every row.
        const std::size_t step = std::size_t(target.bitCount() / 8);
        if (left == 0 && top == 0 && right == target.width() && bottom == target.absHeight()) {
            target.fillAll(b.color); // the pixels are made when first used
            return true;
        }
        // Starts as zeros and gets three bytes per pixel, so the fourth byte of a 32-bit pixel
        // stays 0.
        std::vector<std::uint8_t> row(std::size_t(right - left) * step, 0);
        for (std::size_t i = 0; i < row.size(); i += step)
            std::memcpy(row.data() + i, u.data(), 3);
        for (int y = top; y < bottom; ++y)
            std::memcpy(target.row(y) + std::size_t(left) * step, row.data(), row.size());
        return true;
    }
    // Monochrome and 8-bit targets, and those with a clipping region, get one row of units that
    // storeClipped packs and cuts for each row.
    const int unit = unitSize(target);
    std::vector<std::uint8_t> row(std::size_t(right - left) * std::size_t(unit));
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = u[i % std::size_t(unit)];
    for (int y = top; y < bottom; ++y)
        storeClipped(*dc, target, y, left, right - left, row.data());
    return true;
}

bool fillRgn(DeviceContext* dc, const Region* region, const Brush* brush)
{
    if (!dc || !region)
        return fail(ErrorInvalidHandle);
    const Brush& b = brush ? *brush : dc->brush();
    if (b.hollow || region->isEmpty())
        return true;
    Dib& target = *dc->bitmap();
    const int unit = unitSize(target);
    const Unit u = colorUnit(target, b.color);
    // Kept for all spans and grown to the widest one so far, so that the colour is not laid out
    // again for each span.
    std::vector<std::uint8_t> row;
    const int top = std::max(region->top(), 0);
    const int bottom = std::min(region->bottom(), target.absHeight());
    for (int y = top; y < bottom; ++y) {
        for (const Span& s : region->row(y)) {
            const int left = std::max(s.left, 0);
            const int right = std::min(s.right, target.width());
            if (left >= right)
                continue;
            const std::size_t bytes = std::size_t(right - left) * std::size_t(unit);
            // What is there already stays right, because the old length is a whole number of
            // units. Spans of 4, 10 and 6 pixels fill 4, then add 6, then use the first 6 of the
            // row as it is.
            if (row.size() < bytes) {
                const std::size_t had = row.size();
                row.resize(bytes);
                for (std::size_t i = had; i < bytes; ++i)
                    row[i] = u[i % std::size_t(unit)];
            }
            // The span was cut to the bitmap above; here the clipping region narrows it further.
            storeClipped(*dc, target, y, left, right - left, row.data());
        }
    }
    return true;
}

bool drawRaisedEdge(DeviceContext* dc, const Rect& rect)
{
    if (!dc)
        return fail(ErrorInvalidHandle);
    // The outer ring comes first, and each pair holds the colour of the top and left sides, then
    // that of the bottom and right sides.
    const ColorRef rings[2][2] = {{EdgeFace, EdgeDarkShadow}, {EdgeHighlight, EdgeShadow}};
    Rect r = rect;
    for (const auto& ring : rings) {
        // A rectangle too small for the second ring gets just the first, and an empty one nothing.
        if (r.right - r.left < 1 || r.bottom - r.top < 1)
            break;
        const Brush topLeft{false, ring[0]};
        const Brush bottomRight{false, ring[1]};
        // The top and left sides stop one pixel short, so the top right and bottom left corners
        // take the bottom and right colour.
        fillRect(dc, {r.left, r.top, r.right - 1, r.top + 1}, &topLeft);
        fillRect(dc, {r.left, r.top, r.left + 1, r.bottom - 1}, &topLeft);
        fillRect(dc, {r.left, r.bottom - 1, r.right, r.bottom}, &bottomRight);
        fillRect(dc, {r.right - 1, r.top, r.right, r.bottom}, &bottomRight);
        // One pixel in on each side: a 10 by 10 rectangle has its second ring at 8 by 8, and the 6
        // by 6 pixels inside stay untouched.
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    return true;
}

bool moveToEx(DeviceContext* dc, int x, int y, Point* previous)
{
    if (!dc)
        return fail(ErrorInvalidHandle);
    if (previous)
        *previous = dc->currentPosition();
    dc->setCurrentPosition({x, y});
    // The new figure begins with this point, so the next lineTo adds to it instead of starting one
    // of its own.
    if (dc->pathState() == PathState::Open)
        dc->path().figures.push_back({{QPointF(x, y)}, false});
    return true;
}

namespace {

// Steps from the first point towards the last, which itself is not painted, so joined lines do not
// paint their shared point twice. A line whose two ends are equal paints nothing.
void drawLine(DeviceContext& dc, int x0, int y0, int x1, int y1)
{
    const Pen& pen = dc.pen();
    if (pen.style == PsNull)
        return;
    Dib& target = *dc.bitmap();
    const Unit u = colorUnit(target, pen.color);
    const int w = std::max(pen.width, 1);
    // A wide pen paints a square around each point: width 3 covers px - 1 to px + 1, and width 4
    // covers px - 2 to px + 1.
    const int offset = w / 2;
    auto plot = [&](int px, int py) {
        if (w == 1) {
            putUnit(dc, target, px, py, u);
            return;
        }
        for (int yy = py - offset; yy < py - offset + w; ++yy)
            for (int xx = px - offset; xx < px - offset + w; ++xx)
                putUnit(dc, target, xx, yy, u);
    };
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    // dy is negative, so err weighs the steps across against the steps down without fractions.
    // From 0, 0 to 3, 1 it starts at 2, and the points painted are 0, 0, then 1, 0, then 2, 1.
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
        plot(x0, y0);
        // Taken before err changes, as both tests must judge the same point; when both hold, the
        // step is diagonal.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

} // namespace

bool lineTo(DeviceContext* dc, int x, int y)
{
    if (!dc)
        return fail(ErrorInvalidHandle);
    const Point from = dc->currentPosition();
    if (dc->pathState() == PathState::Open) {
        auto& figures = dc->path().figures;
        // Without a figure that is still open, the line starts one at the current position, as
        // after closeFigure or a beginPath with no moveToEx.
        if (figures.empty() || figures.back().closed)
            figures.push_back({{QPointF(from.x, from.y)}, false});
        figures.back().points.emplace_back(x, y);
    } else {
        drawLine(*dc, from.x, from.y, x, y);
    }
    // The position moves on whether the line was drawn, recorded or left out for a null pen, so
    // that the next lineTo continues from here.
    dc->setCurrentPosition({x, y});
    return true;
}

bool rectangle(DeviceContext* dc, int left, int top, int right, int bottom)
{
    if (!dc)
        return fail(ErrorInvalidHandle);
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    const bool outline = dc->pen().style != PsNull;
    if (!outline) {
        // Without an outline the rectangle is one pixel smaller to the right and below: 0, 0, 10,
        // 10 fills pixels 0 to 8 both ways. With one, the outline lies on 0 and 9 and the fill
        // below covers 1 to 8.
        fillRect(dc, {left, top, right - 1, bottom - 1});
        return true;
    }
    fillRect(dc, {left + 1, top + 1, right - 1, bottom - 1});
    const Point saved = dc->currentPosition();
    // Each side starts where the one before stops, and drawLine leaves out its last point, so
    // going round paints each corner once. The lines are painted even while a path is open, as
    // they do not pass through lineTo.
    drawLine(*dc, left, top, right - 1, top);
    drawLine(*dc, right - 1, top, right - 1, bottom - 1);
    drawLine(*dc, right - 1, bottom - 1, left, bottom - 1);
    drawLine(*dc, left, bottom - 1, left, top);
    dc->setCurrentPosition(saved);
    return true;
}

ColorRef getPixel(const DeviceContext* dc, int x, int y)
{
    // A missing surface shows only in the returned ClrInvalid; unlike in the drawing functions
    // above, the last error is not set here.
    if (!dc)
        return ClrInvalid;
    return dc->bitmap()->pixel(x, y);
}

ColorRef setPixel(DeviceContext* dc, int x, int y, ColorRef color)
{
    if (!dc)
        return ClrInvalid;
    return dc->bitmap()->setPixel(x, y, color);
}

bool setPixelV(DeviceContext* dc, int x, int y, ColorRef color)
{
    // Reduces the result to success or failure, so a null surface gives false.
    return setPixel(dc, x, y, color) != ClrInvalid;
}

} // namespace gdi
