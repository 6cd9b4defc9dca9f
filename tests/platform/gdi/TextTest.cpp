/*
 * Checks text measuring, layout and drawing against the glyph widths of the font layer and the
 * pixels that land on a memory surface. A font is selected into a surface, the measuring calls
 * give the size of the text cell, and the drawn ink is found by scanning the bitmap and compared
 * with that cell. The extent test ties measured widths to the sum of glyph advances, and the
 * layout test then uses measured widths as its expected values. Opaque mode also paints the cell,
 * so tests that look at ink alone switch to transparent before drawing.
 */
#include "platform/gdi/Text.h"
#include "platform/fonts/FontMetrics.h"
#include "platform/fonts/SystemFonts.h"
#include "platform/gdi/Paths.h"
#include "platform/gdi/Raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace gdi;

namespace {

const ColorRef kRed = rgb(255, 0, 0);
const ColorRef kBlue = rgb(0, 0, 255);

DcPtr surface(int w, int h, ColorRef fill = Black)
{
    DcPtr dc = createCompatibleDC();
    dc->selectBitmap(std::make_shared<Dib>(w, -h, 32));
    const Brush b{false, fill};
    fillRect(dc.get(), {0, 0, w, h}, &b);
    return dc;
}

// As usual in GDI, a negative height asks for the character height rather than the cell height,
// and the escapement is in tenths of a degree, so 450 turns the text by 45 degrees.
FontPtr dejaVu(int height, int escapement = 0)
{
    LogFont lf;
    lf.faceName = QStringLiteral("DejaVu Sans");
    lf.height = height;
    lf.escapement = escapement;
    return createFontIndirect(lf);
}

int advances(const QString& text, int height)
{
    const fonts::ScaledFace face(fonts::matchFace(QStringLiteral("DejaVu Sans")), height);
    int w = 0;
    // Going through UCS-4 makes a surrogate pair count as one character. The advance is a + b + c,
    // where a and c may be negative when a glyph overhangs its cell; a character without widths
    // adds nothing.
    for (const uint c : text.toUcs4()) {
        const auto abc = face.abcWidths(char32_t(c));
        w += abc ? abc->a + abc->b + abc->c : 0;
    }
    return w;
}

struct Ink {
    std::set<ColorRef> colours;
    // Starts inside out, so the first inked pixel sets all four sides. With no ink at all it stays
    // that way, and pixels is 0.
    Rect box{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    int pixels = 0;
};

Ink inkOf(const DeviceContext& dc, ColorRef background)
{
    Ink ink;
    const Dib& b = *dc.bitmap();
    for (int y = 0; y < b.absHeight(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const ColorRef c = b.pixel(x, y);
            // Recorded before the background is skipped, so the background colour belongs in the
            // expected sets too.
            ink.colours.insert(c);
            if (c == background)
                continue;
            ++ink.pixels;
            ink.box.left = std::min(ink.box.left, x);
            ink.box.top = std::min(ink.box.top, y);
            // One past the last inked pixel, so right and bottom are exclusive like those of other
            // rectangles.
            ink.box.right = std::max(ink.box.right, x + 1);
            ink.box.bottom = std::max(ink.box.bottom, y + 1);
        }
    return ink;
}

Rect calc(DeviceContext* dc, const QString& text, unsigned format, int width = 0)
{
    // The corner is not at zero, so a result that loses the origin shows up. The height starts at
    // 0 and has to come from the text.
    Rect r{5, 7, 5 + width, 7};
    drawText(dc, text, &r, format | DtCalcRect);
    return r;
}

} // namespace

TEST(Text, FontsKeepTheirLogicalFontAndSelectIntoSurfaces)
{
    DcPtr dc = surface(4, 4);
    LogFont stock;
    ASSERT_TRUE(getObject(dc->font().get(), &stock));
    EXPECT_EQ(stock.faceName, QStringLiteral("System"));
    EXPECT_EQ(stock.weight, 700);
    EXPECT_EQ(dc->font(), getStockFont(SystemFont));

    FontPtr font = dejaVu(heightForPoints(12), 450);
    FontPtr previous = selectObject(dc.get(), font);
    EXPECT_EQ(previous, getStockFont(SystemFont));
    LogFont lf;
    getObject(dc->font().get(), &lf);
    // 12 points at 96 pixels per inch are 12 * 96 / 72 = 16 pixels. Likewise 48 points give 64,
    // and 8 points give 10.67, which rounds to 11.
    EXPECT_EQ(lf.height, -16);
    EXPECT_EQ(lf.escapement, 450);
    EXPECT_EQ(heightForPoints(48), -64);
    EXPECT_EQ(heightForPoints(8), -11);
    EXPECT_EQ(setBkMode(dc.get(), Transparent), Opaque);
    // An unknown mode is refused with 0, whereas a valid one returns the mode that was set before.
    EXPECT_EQ(setBkMode(dc.get(), 7), 0);
    // The font is still selected into the surface here; deleting succeeds all the same and empties
    // the caller's pointer.
    EXPECT_TRUE(deleteObject(font));
    EXPECT_FALSE(font);
}

TEST(Text, ExtentIsTheAdvancesAndTheCellHeight)
{
    DcPtr dc = surface(4, 4);
    selectObject(dc.get(), dejaVu(-64));
    fonts::TextMetrics tm;
    ASSERT_TRUE(getTextMetrics(dc.get(), &tm));
    Size size;
    ASSERT_TRUE(getTextExtentPoint(dc.get(), QStringLiteral("TEST"), &size));
    EXPECT_EQ(size.cx, advances(QStringLiteral("TEST"), -64));
    EXPECT_EQ(size.cy, tm.height);
    // Keeps the comparison with the summed advances from passing on two zero widths.
    EXPECT_GT(size.cx, 100);
    // Empty text has no width but keeps the full cell height.
    ASSERT_TRUE(getTextExtentPoint(dc.get(), QString(), &size));
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, tm.height);
    // "&" is an ordinary character.
    getTextExtentPoint(dc.get(), QStringLiteral("Q&A"), &size);
    EXPECT_EQ(size.cx, advances(QStringLiteral("Q&A"), -64));
}

TEST(Text, TextOutIsAliasedInsideItsCell)
{
    DcPtr dc = surface(200, 100);
    selectObject(dc.get(), dejaVu(-40));
    setTextColor(dc.get(), kRed);
    setBkColor(dc.get(), kBlue);
    setBkMode(dc.get(), Transparent);
    ASSERT_TRUE(textOut(dc.get(), 10, 20, QStringLiteral("Wg&")));
    Size size;
    getTextExtentPoint(dc.get(), QStringLiteral("Wg&"), &size);
    Ink ink = inkOf(*dc, Black);
    // Exactly two colours means no blended edge pixels, so the glyphs are drawn without smoothing.
    EXPECT_EQ(ink.colours, (std::set<ColorRef>{Black, kRed}));
    EXPECT_GE(ink.box.left, 10);
    EXPECT_GE(ink.box.top, 20);
    EXPECT_LE(ink.box.right, 10 + size.cx + 1);
    EXPECT_LE(ink.box.bottom, 20 + size.cy);
    EXPECT_GT(ink.pixels, 200);

    // Opaque: the cell is filled with the background colour first.
    DcPtr opaque = surface(200, 100);
    selectObject(opaque.get(), dejaVu(-40));
    setTextColor(opaque.get(), kRed);
    setBkColor(opaque.get(), kBlue);
    textOut(opaque.get(), 10, 20, QStringLiteral("Wg&"));
    EXPECT_EQ(getPixel(opaque.get(), 10, 20), kBlue);
    // The cell is cx by cy pixels from (10, 20): its last pixel is background blue, and the column
    // just after it is untouched.
    EXPECT_EQ(getPixel(opaque.get(), 10 + size.cx - 1, 20 + size.cy - 1), kBlue);
    EXPECT_EQ(getPixel(opaque.get(), 10 + size.cx, 20), Black);
    EXPECT_EQ(inkOf(*opaque, Black).colours, (std::set<ColorRef>{Black, kRed, kBlue}));
}

TEST(Text, RotatedTextTurnsAboutItsStart)
{
    const int x0 = 100, y0 = 150;
    DcPtr dc = surface(300, 300);
    selectObject(dc.get(), dejaVu(-32, 450));
    setTextColor(dc.get(), kRed);
    setBkMode(dc.get(), Transparent);
    textOut(dc.get(), x0, y0, QStringLiteral("Rotated"));
    Size size;
    getTextExtentPoint(dc.get(), QStringLiteral("Rotated"), &size);
    const double a = 45 * M_PI / 180;
    int pixels = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            if (getPixel(dc.get(), x, y) != kRed)
                continue;
            ++pixels;
            // Back into text coordinates: u along the baseline, v down the cell.
            const double dx = x + 0.5 - x0, dy = y + 0.5 - y0;
            // Undoes the rotation. With y growing downwards, text at 45 degrees runs along (cos,
            // -sin), so a pixel at dx = 10, dy = -10 gives u = 14.1 and v = 0, a point on the
            // start line.
            const double u = dx * std::cos(a) - dy * std::sin(a);
            const double v = dx * std::sin(a) + dy * std::cos(a);
            // One pixel of slack on each side allows for rounding when the turned outline is put
            // on the pixel grid.
            EXPECT_GE(u, -1.0);
            EXPECT_LE(u, size.cx + 1.0);
            EXPECT_GE(v, -1.0);
            EXPECT_LE(v, size.cy + 1.0);
        }
    EXPECT_GT(pixels, 300);
    // It rises to the right: ink above the start line, right of the start.
    Ink ink = inkOf(*dc, Black);
    // At 45 degrees the text climbs about 0.7 of its length and moves right by as much, so half
    // the length is a bound that holds with room to spare.
    EXPECT_LT(ink.box.top, y0 - size.cx / 2);
    EXPECT_GT(ink.box.right, x0 + size.cx / 2);
}

TEST(Text, CalcRectLinesAndWordBreaks)
{
    DcPtr dc = surface(4, 4);
    selectObject(dc.get(), dejaVu(-16));
    fonts::TextMetrics tm;
    getTextMetrics(dc.get(), &tm);
    const int h = tm.height;
    auto width = [&](const QString& t) {
        Size s;
        getTextExtentPoint(dc.get(), t, &s);
        return s.cx;
    };
    // boxWidth is the width given to the measuring call, and widest is the width expected back,
    // which may be larger when a single word does not fit.
    struct Case {
        QString text;
        unsigned format;
        int boxWidth;
        int lines;
        int widest;
    };
    const int ab = width(QStringLiteral("ab"));
    const int cd = width(QStringLiteral("cd"));
    // A CR LF pair is one break, a lone CR or LF is one each, and two LFs in a row leave a blank
    // line that counts. In single-line mode the break characters are measured as part of the text.
    const Case cases[] = {
        {QStringLiteral("ab\r\ncdef"), 0, 0, 2, width(QStringLiteral("cdef"))},
        {QStringLiteral("ab\rcd\nef"), 0, 0, 3, ab},
        {QStringLiteral("ab\n\ncd"), 0, 0, 3, ab},
        {QStringLiteral("ab\r\n"), 0, 0, 1, ab}, // a closing break adds no line
        {QStringLiteral("ab\r\ncd"), DtSingleLine, 0, 1, width(QStringLiteral("ab\r\ncd"))},
        {QStringLiteral("ab cd ef"), DtWordBreak, width(QStringLiteral("ab cd")), 2, width(QStringLiteral("ab cd"))},
        {QStringLiteral("ab cd ef"), DtWordBreak, width(QStringLiteral("ab cd ef")), 1,
         width(QStringLiteral("ab cd ef"))},
        {QStringLiteral("abcdefgh ij"), DtWordBreak, ab, 2, width(QStringLiteral("abcdefgh"))}, // a long word alone
        {QStringLiteral("ab    cd"), DtWordBreak, ab + 1, 2, std::max(ab, cd)}, // blanks at the break dropped
        {QStringLiteral("ab\rcd ef"), DtWordBreak | DtCenter, cd, 3, std::max({ab, cd, width(QStringLiteral("ef"))})},
        {QStringLiteral("Q&A"), 0, 0, 1, width(QStringLiteral("Q&A"))},
        {QStringLiteral("&&"), 0, 0, 1, 2 * width(QStringLiteral("&"))},
    };
    for (const Case& c : cases) {
        const Rect r = calc(dc.get(), c.text, c.format, c.boxWidth);
        EXPECT_EQ(r.left, 5) << c.text.toStdString();
        EXPECT_EQ(r.top, 7);
        // Lines are stacked by the cell height alone, with no extra leading between them.
        EXPECT_EQ(r.bottom - r.top, c.lines * h) << c.text.toStdString();
        EXPECT_EQ(r.right - r.left, c.widest) << c.text.toStdString();
    }
    // Empty text shrinks the box to its corner even though a width of 50 was given; unlike the
    // extent call, it yields no line height.
    const Rect empty = calc(dc.get(), QString(), DtWordBreak, 50);
    EXPECT_EQ(empty.right, 5);
    EXPECT_EQ(empty.bottom, 7);
    EXPECT_GT(width(QStringLiteral("Q&A")), width(QStringLiteral("QA")));
}

TEST(Text, DrawTextAlignsEachLineAndClipsToTheBox)
{
    DcPtr dc = surface(300, 120);
    selectObject(dc.get(), dejaVu(-20));
    setTextColor(dc.get(), kRed);
    setBkMode(dc.get(), Transparent);
    Size one;
    getTextExtentPoint(dc.get(), QStringLiteral("I"), &one);
    // The box runs from 20 to 220. For a letter 6 pixels wide, centring starts it at (240 - 6) / 2
    // = 117 and right alignment at 214.
    for (const auto& [format, expectLeft] :
         {std::pair{DtLeft, 20}, {DtCenter, (20 + 220 - one.cx) / 2}, {DtRight, 220 - one.cx}}) {
        // A new surface for each alignment, since ink left from the previous one would widen the
        // measured box.
        DcPtr d = surface(300, 120);
        selectObject(d.get(), dejaVu(-20));
        setTextColor(d.get(), kRed);
        setBkMode(d.get(), Transparent);
        Rect box{20, 10, 220, 100};
        drawText(d.get(), QStringLiteral("I"), &box, format | DtWordBreak);
        const Ink ink = inkOf(*d, Black);
        EXPECT_GE(ink.box.left, expectLeft) << format;
        EXPECT_LE(ink.box.right, expectLeft + one.cx + 1) << format;
        EXPECT_GE(ink.box.top, 10);
    }
    // Clipped to the box; with no-clip the text runs out of it.
    Rect narrow{20, 10, 30, 100};
    drawText(dc.get(), QStringLiteral("WWW"), &narrow, DtLeft);
    EXPECT_LE(inkOf(*dc, Black).box.right, 30);
    // Has to follow the clipped draw on the same surface, because its ink beyond x = 30 would
    // break the check above.
    drawText(dc.get(), QStringLiteral("WWW"), &narrow, DtLeft | DtNoClip);
    EXPECT_GT(inkOf(*dc, Black).box.right, 40);
}

TEST(Text, TextInAPathFillsAsTextOutDraws)
{
    DcPtr direct = surface(240, 80);
    DcPtr viaPath = surface(240, 80);
    for (DeviceContext* dc : {direct.get(), viaPath.get()}) {
        selectObject(dc, dejaVu(-36));
        setTextColor(dc, kRed);
        setBkMode(dc, Transparent);
    }
    Rect box{4, 6, 236, 80};
    // Drawn without clipping, so the box cannot cut off pixels that the path version would keep.
    drawText(direct.get(), QStringLiteral("Q&A ok"), &box, DtLeft | DtNoClip);

    // Set before the path is converted: with Winding, contours of a glyph that overlap in the same
    // direction stay filled instead of leaving holes.
    setPolyFillMode(viaPath.get(), Winding);
    beginPath(viaPath.get());
    drawText(viaPath.get(), QStringLiteral("Q&A ok"), &box, DtLeft);
    endPath(viaPath.get());
    EXPECT_EQ(inkOf(*viaPath, Black).pixels, 0); // recorded, not drawn
    RegionPtr letters = pathToRegion(viaPath.get());
    ASSERT_TRUE(letters);
    const Brush red{false, kRed};
    fillRgn(viaPath.get(), letters.get(), &red);
    // Ensures there is real ink, as two blank images would also compare equal.
    EXPECT_TRUE(inkOf(*direct, Black).pixels > 300);
    EXPECT_EQ(direct->bitmap()->toImage(), viaPath->bitmap()->toImage());

    // Outlines of every width stay within the letters.
    for (int w = 1; w <= 4; ++w) {
        DcPtr framed = surface(240, 80);
        const Brush blue{false, kBlue};
        // Strokes can be thinner than twice the frame width, so the frames from opposite edges may
        // meet; even then no pixel may fall outside the letters.
        frameRgn(framed.get(), letters.get(), &blue, w, w);
        int n = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 240; ++x)
                if (getPixel(framed.get(), x, y) == kBlue) {
                    ++n;
                    EXPECT_TRUE(letters->contains(x, y));
                }
        EXPECT_GT(n, 0);
    }
}
