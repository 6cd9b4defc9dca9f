#include "platform/fonts/FontMetrics.h"

#include <QFile>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace fonts {
namespace {

FT_Library library()
{
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            l = nullptr;
        return l;
    }();
    return lib;
}

std::mutex& faceMutex()
{
    static std::mutex m;
    return m;
}

// floor(num / den) for den > 0.
int64_t floorDiv(int64_t num, int64_t den)
{
    int64_t q = num / den;
    if ((num % den != 0) && (num < 0))
        --q;
    return q;
}

} // namespace

int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const int64_t p = int64_t(a) * int64_t(b);
    const bool negative = (p < 0) != (c < 0);
    const int64_t ap = std::llabs(p);
    const int64_t ac = std::llabs(int64_t(c));
    const int64_t q = (ap + ac / 2) / ac;
    const int64_t r = negative ? -q : q;
    if (r > INT32_MAX || r < INT32_MIN)
        return -1;
    return static_cast<int>(r);
}

int scaleUnits(int64_t units, int emPixels, int unitsPerEm)
{
    if (unitsPerEm <= 0)
        return 0;
    return static_cast<int>(floorDiv(2 * units * emPixels + unitsPerEm, 2 * int64_t(unitsPerEm)));
}

int emPixelsForHeight(int logicalHeight, int unitsPerEm, int cellUnits)
{
    if (logicalHeight < 0)
        return -logicalHeight;
    if (logicalHeight == 0)
        return mulDiv(12, kDpi, 72);
    if (cellUnits <= 0)
        return logicalHeight;
    return static_cast<int>(floorDiv(2 * int64_t(logicalHeight) * unitsPerEm + cellUnits, 2 * int64_t(cellUnits)));
}

struct ScaledFace::Impl {
    FT_Face face = nullptr;
    int emPixels = 0;
    int numberOfHMetrics = 0;
};

ScaledFace::ScaledFace(const FaceFile& face, int logicalHeight) : impl_(new Impl)
{
    std::lock_guard lock(faceMutex());
    FT_Library lib = library();
    if (!lib || face.path.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(face.path);
    if (FT_New_Face(lib, path.constData(), face.index, &impl_->face) != 0) {
        impl_->face = nullptr;
        return;
    }
    FT_Face f = impl_->face;
    unitsPerEm_ = f->units_per_EM;
    if (unitsPerEm_ <= 0)
        return;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA));
    if (os2 && os2->version == 0xFFFF)
        os2 = nullptr;

    const int64_t hheaAscender = hhea ? hhea->Ascender : f->ascender;
    const int64_t hheaDescender = hhea ? hhea->Descender : f->descender;
    const int64_t lineGap = hhea ? hhea->Line_Gap : std::max<int64_t>(0, f->height - (f->ascender - f->descender));
    int64_t winAscent = os2 ? os2->usWinAscent : 0;
    int64_t winDescent = os2 ? os2->usWinDescent : 0;
    if (winAscent + winDescent == 0) {
        winAscent = hheaAscender;
        winDescent = -hheaDescender;
    }
    impl_->numberOfHMetrics = hhea ? hhea->number_Of_HMetrics : 0;

    const int em = emPixelsForHeight(logicalHeight, unitsPerEm_, static_cast<int>(winAscent + winDescent));
    impl_->emPixels = em;
    TextMetrics& m = metrics_;
    m.emPixels = em;
    m.ascent = scaleUnits(winAscent, em, unitsPerEm_);
    m.descent = scaleUnits(winDescent, em, unitsPerEm_);
    m.height = m.ascent + m.descent;
    m.internalLeading = m.height - em;
    const int64_t gapUnits = lineGap - ((winAscent + winDescent) - (hheaAscender - hheaDescender));
    m.externalLeading = std::max(0, scaleUnits(gapUnits, em, unitsPerEm_));
    m.aveCharWidth = os2 ? scaleUnits(os2->xAvgCharWidth, em, unitsPerEm_) : 0;
    m.maxCharWidth = hhea ? scaleUnits(hhea->advance_Width_Max, em, unitsPerEm_) : 0;
    m.weight = os2 ? os2->usWeightClass : ((f->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400);
    m.italic = os2 ? (os2->fsSelection & 1) != 0 : (f->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    Decorations& d = decorations_;
    d.underlinePosition = std::max(1, -scaleUnits(f->underline_position, em, unitsPerEm_));
    d.underlineThickness = std::max(1, scaleUnits(f->underline_thickness, em, unitsPerEm_));
    if (os2 && os2->yStrikeoutSize > 0) {
        d.strikeoutPosition = -scaleUnits(os2->yStrikeoutPosition, em, unitsPerEm_);
        d.strikeoutThickness = std::max(1, scaleUnits(os2->yStrikeoutSize, em, unitsPerEm_));
    } else {
        d.strikeoutPosition = -m.ascent / 3;
        d.strikeoutThickness = d.underlineThickness;
    }
    valid_ = true;
}

ScaledFace::~ScaledFace()
{
    if (impl_ && impl_->face) {
        std::lock_guard lock(faceMutex());
        FT_Done_Face(impl_->face);
    }
    delete impl_;
}

namespace {

FT_UInt glyphIndex(FT_Face f, char32_t ch)
{
    FT_UInt glyph = FT_Get_Char_Index(f, ch);
    if (glyph == 0) {
        // Symbol fonts map their characters at F000 hexadecimal and up.
        for (int i = 0; i < f->num_charmaps && glyph == 0; ++i) {
            if (f->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL && FT_Set_Charmap(f, f->charmaps[i]) == 0)
                glyph = FT_Get_Char_Index(f, 0xF000 + ch);
        }
    }
    return glyph;
}

// The advance and left side bearing of the loaded glyph in font units: the horizontal metrics
// table holds the design values; prefer them where the font has one.
void designMetrics(FT_Face f, FT_UInt glyph, int numberOfHMetrics, int64_t& advance, int64_t& lsb)
{
    lsb = f->glyph->metrics.horiBearingX;
    advance = f->glyph->metrics.horiAdvance;
    const int n = numberOfHMetrics;
    if (n <= 0)
        return;
    const FT_ULong advanceOffset = FT_ULong(std::min<FT_UInt>(glyph, FT_UInt(n - 1))) * 4;
    const FT_ULong lsbOffset = glyph < FT_UInt(n) ? FT_ULong(glyph) * 4 + 2 : FT_ULong(n) * 4 + FT_ULong(glyph - n) * 2;
    FT_Byte buf[2];
    FT_ULong len = 2;
    if (FT_Load_Sfnt_Table(f, TTAG_hmtx, static_cast<FT_Long>(advanceOffset), buf, &len) == 0 && len == 2)
        advance = (buf[0] << 8) | buf[1];
    len = 2;
    if (FT_Load_Sfnt_Table(f, TTAG_hmtx, static_cast<FT_Long>(lsbOffset), buf, &len) == 0 && len == 2)
        lsb = static_cast<int16_t>((buf[0] << 8) | buf[1]);
}

// Collects an outline in pixels, curves flattened.
struct OutlineSink {
    double scale = 1;
    std::vector<std::vector<QPointF>>* contours = nullptr;
    QPointF last;

    QPointF at(const FT_Vector* v) const { return {double(v->x) * scale, -double(v->y) * scale}; }

    static constexpr double kTolerance = 0.05;

    static int moveTo(const FT_Vector* to, void* user)
    {
        auto* sink = static_cast<OutlineSink*>(user);
        sink->contours->emplace_back();
        sink->last = sink->at(to);
        sink->contours->back().push_back(sink->last);
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user)
    {
        auto* sink = static_cast<OutlineSink*>(user);
        sink->last = sink->at(to);
        sink->contours->back().push_back(sink->last);
        return 0;
    }
    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        auto* sink = static_cast<OutlineSink*>(user);
        const QPointF p0 = sink->last, p1 = sink->at(control), p2 = sink->at(to);
        const QPointF dd = p0 - 2 * p1 + p2;
        const double deviation = std::hypot(dd.x(), dd.y()) / 4;
        const int steps = std::clamp(int(std::ceil(std::sqrt(deviation / kTolerance))), 1, 64);
        auto& out = sink->contours->back();
        for (int i = 1; i <= steps; ++i) {
            const double t = double(i) / steps, u = 1 - t;
            out.push_back(u * u * p0 + 2 * u * t * p1 + t * t * p2);
        }
        sink->last = p2;
        return 0;
    }
    static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        auto* sink = static_cast<OutlineSink*>(user);
        const QPointF p0 = sink->last, p1 = sink->at(c1), p2 = sink->at(c2), p3 = sink->at(to);
        const QPointF d1 = p0 - 2 * p1 + p2, d2 = p1 - 2 * p2 + p3;
        const double deviation = 0.75 * std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
        const int steps = std::clamp(int(std::ceil(std::sqrt(deviation / kTolerance))), 1, 64);
        auto& out = sink->contours->back();
        for (int i = 1; i <= steps; ++i) {
            const double t = double(i) / steps, u = 1 - t;
            out.push_back(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
        }
        sink->last = p3;
        return 0;
    }
};

} // namespace

std::optional<AbcWidths> ScaledFace::abcWidths(char32_t ch) const
{
    if (!valid_)
        return std::nullopt;
    std::lock_guard lock(faceMutex());
    FT_Face f = impl_->face;
    const FT_UInt glyph = glyphIndex(f, ch);
    if (glyph == 0)
        return std::nullopt;
    if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE) != 0)
        return std::nullopt;
    const int64_t inkWidth = f->glyph->metrics.width;
    int64_t advance = 0, lsb = 0;
    designMetrics(f, glyph, impl_->numberOfHMetrics, advance, lsb);
    AbcWidths w;
    w.a = scaleUnits(lsb, impl_->emPixels, unitsPerEm_);
    w.b = scaleUnits(inkWidth, impl_->emPixels, unitsPerEm_);
    w.c = scaleUnits(advance, impl_->emPixels, unitsPerEm_) - w.a - w.b;
    return w;
}

const GlyphOutline& ScaledFace::glyphOutline(char32_t ch) const
{
    static const GlyphOutline none;
    if (!valid_)
        return none;
    auto found = outlines_.find(ch);
    if (found != outlines_.end())
        return *found->second;
    auto outline = std::make_unique<GlyphOutline>();
    {
        std::lock_guard lock(faceMutex());
        FT_Face f = impl_->face;
        const FT_UInt glyph = glyphIndex(f, ch);
        if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
            int64_t advance = 0, lsb = 0;
            designMetrics(f, glyph, impl_->numberOfHMetrics, advance, lsb);
            outline->advance = scaleUnits(advance, impl_->emPixels, unitsPerEm_);
            if (f->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
                OutlineSink sink;
                sink.scale = double(impl_->emPixels) / unitsPerEm_;
                sink.contours = &outline->contours;
                FT_Outline_Funcs funcs{};
                funcs.move_to = &OutlineSink::moveTo;
                funcs.line_to = &OutlineSink::lineTo;
                funcs.conic_to = &OutlineSink::conicTo;
                funcs.cubic_to = &OutlineSink::cubicTo;
                FT_Outline_Decompose(&f->glyph->outline, &funcs, &sink);
            }
        }
    }
    return *outlines_.emplace(ch, std::move(outline)).first->second;
}

std::optional<TextMetrics> textMetricsFor(const QString& faceName, int logicalHeight)
{
    const ScaledFace face(matchFace(faceName), logicalHeight);
    if (!face.isValid())
        return std::nullopt;
    return face.metrics();
}

} // namespace fonts
