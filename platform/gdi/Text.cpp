#include "platform/gdi/Text.h"

#include "platform/fonts/SystemFonts.h"
#include "platform/gdi/GdiError.h"
#include "platform/gdi/Paths.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace gdi {

namespace {

// Opened faces, shared by every font of the same file and height, and the
// faces that names were matched to. Both are dropped when the fonts change.
class FaceCache {
public:
    std::shared_ptr<const fonts::ScaledFace> face(const LogFont& lf)
    {
        std::lock_guard lock(mutex_);
        watch();
        const int weight = lf.weight <= 0 ? 400 : lf.weight;
        const auto nameKey = std::make_tuple(lf.faceName.toCaseFolded(), weight, lf.italic);
        auto match = matches_.find(nameKey);
        if (match == matches_.end()) {
            if (matches_.size() > 256)
                matches_.clear();
            match = matches_.emplace(nameKey, fonts::matchFace(lf.faceName, weight, lf.italic)).first;
        }
        const fonts::FaceFile& file = match->second;
        if (file.path.isEmpty())
            return nullptr;
        const auto faceKey = std::make_tuple(file.path, file.index, lf.height);
        auto found = faces_.find(faceKey);
        if (found != faces_.end())
            return found->second;
        if (faces_.size() > 64)
            faces_.clear();
        auto opened = std::make_shared<const fonts::ScaledFace>(file, lf.height);
        if (!opened->isValid())
            return nullptr;
        faces_.emplace(faceKey, opened);
        return opened;
    }

    static FaceCache& instance()
    {
        static FaceCache cache;
        return cache;
    }

private:
    void watch()
    {
        if (watching_)
            return;
        watching_ = true;
        QObject::connect(fonts::FontChangeNotifier::instance(), &fonts::FontChangeNotifier::fontChange, [this] {
            std::lock_guard lock(mutex_);
            matches_.clear();
            faces_.clear();
        });
    }

    std::mutex mutex_;
    bool watching_ = false;
    std::map<std::tuple<QString, int, bool>, fonts::FaceFile> matches_;
    std::map<std::tuple<QString, int, int>, std::shared_ptr<const fonts::ScaledFace>> faces_;
};

bool fail(std::int32_t code)
{
    setLastError(code);
    return false;
}

const fonts::ScaledFace* faceOf(const DeviceContext& dc)
{
    return dc.font() ? dc.font()->face() : nullptr;
}

// A run of characters laid out along its baseline.
struct Run {
    std::vector<std::pair<const fonts::GlyphOutline*, int>> glyphs; // outline, pen position
    int width = 0;
};

Run layOut(const fonts::ScaledFace& face, QStringView text)
{
    Run run;
    const QList<uint> codes = text.toUcs4();
    run.glyphs.reserve(std::size_t(codes.size()));
    for (const uint code : codes) {
        const fonts::GlyphOutline& g = face.glyphOutline(char32_t(code));
        run.glyphs.emplace_back(&g, run.width);
        run.width += g.advance;
    }
    return run;
}

// Maps text coordinates (u along the baseline from the start, v down from the
// cell's top) to the surface, turned by the escapement about (x, y).
struct Placement {
    double x = 0, y = 0, c = 1, s = 0;

    Placement(int x0, int y0, int escapement) : x(x0), y(y0)
    {
        if (escapement % 3600 != 0) {
            const double a = escapement * M_PI / 1800.0;
            c = std::cos(a);
            s = std::sin(a);
        }
    }
    QPointF map(double u, double v) const { return {x + u * c + v * s, y - u * s + v * c}; }
};

Figure box(const Placement& at, double u0, double v0, double u1, double v1)
{
    return {{at.map(u0, v0), at.map(u1, v0), at.map(u1, v1), at.map(u0, v1)}, true};
}

// The outlines of a run as figures, with underline and strike-out bars.
Path runPath(const Font& font, const fonts::ScaledFace& face, const Run& run, int x, int y)
{
    const LogFont& lf = font.logFont();
    const Placement at(x, y, lf.escapement);
    const int ascent = face.metrics().ascent;
    Path path;
    for (const auto& [glyph, pen] : run.glyphs) {
        for (const auto& contour : glyph->contours) {
            Figure f;
            f.closed = true;
            f.points.reserve(contour.size());
            for (const QPointF& p : contour)
                f.points.push_back(at.map(pen + p.x(), ascent + p.y()));
            path.figures.push_back(std::move(f));
        }
    }
    const fonts::Decorations& d = face.decorations();
    if (lf.underline && run.width > 0)
        path.figures.push_back(
            box(at, 0, ascent + d.underlinePosition, run.width, ascent + d.underlinePosition + d.underlineThickness));
    if (lf.strikeOut && run.width > 0)
        path.figures.push_back(
            box(at, 0, ascent + d.strikeoutPosition, run.width, ascent + d.strikeoutPosition + d.strikeoutThickness));
    return path;
}

// One run at (x, y): recorded while a path is open, otherwise drawn, within
// the clipping rectangle when one is given.
void outputRun(DeviceContext& dc, const fonts::ScaledFace& face, QStringView text, int x, int y, const Rect* clip)
{
    const Font& font = *dc.font();
    const Run run = layOut(face, text);
    Path path = runPath(font, face, run, x, y);
    if (dc.pathState() == PathState::Open) {
        for (Figure& f : path.figures)
            dc.path().figures.push_back(std::move(f));
        return;
    }
    auto within = [&](const Region& r) { return clip ? Region::combine(r, Region::fromRect(*clip), RgnAnd) : r; };
    if (dc.bkMode() == Opaque) {
        Path cell;
        cell.figures.push_back(box(Placement(x, y, font.logFont().escapement), 0, 0, run.width, face.metrics().height));
        const Region back = within(fillRegion(cell, Winding));
        const Brush brush{false, dc.bkColor()};
        fillRgn(&dc, &back, &brush);
    }
    const Region ink = within(fillRegion(path, Winding));
    const Brush brush{false, dc.textColor()};
    fillRgn(&dc, &ink, &brush);
}

struct Line {
    int from = 0; // index into the text
    int count = 0;
    int width = 0;
};

int runWidth(const fonts::ScaledFace& face, QStringView text)
{
    int w = 0;
    for (const uint code : text.toUcs4())
        w += face.glyphOutline(char32_t(code)).advance;
    return w;
}

// Splits the text into the lines drawText shows.
std::vector<Line> breakLines(const fonts::ScaledFace& face, QStringView text, unsigned format, int maxWidth)
{
    std::vector<Line> lines;
    const bool single = format & DtSingleLine;
    const bool wrap = (format & DtWordBreak) && !single;
    const int n = int(text.size());
    const QChar blank = QLatin1Char(' ');
    int start = 0;
    while (true) {
        // The hard line: up to CR LF, CR, LF or the end.
        int end = n;
        if (!single) {
            end = start;
            while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
                ++end;
        }
        int next = end;
        if (next < n)
            next += (text[next] == QLatin1Char('\r') && next + 1 < n && text[next + 1] == QLatin1Char('\n')) ? 2 : 1;

        if (!wrap) {
            lines.push_back({start, end - start, runWidth(face, text.mid(start, end - start))});
        } else {
            int from = start;
            do {
                // Words (each with the blanks before it) while they fit; the first one always.
                int fitted = from;
                int width = 0;
                while (fitted < end) {
                    int wordEnd = fitted;
                    while (wordEnd < end && text[wordEnd] == blank)
                        ++wordEnd;
                    while (wordEnd < end && text[wordEnd] != blank)
                        ++wordEnd;
                    const int wordWidth = runWidth(face, text.mid(fitted, wordEnd - fitted));
                    if (fitted > from && width + wordWidth > maxWidth)
                        break;
                    width += wordWidth;
                    fitted = wordEnd;
                }
                int shown = fitted;
                if (fitted < end)
                    while (shown > from && text[shown - 1] == blank)
                        --shown;
                lines.push_back({from, shown - from, runWidth(face, text.mid(from, shown - from))});
                from = fitted;
                while (from < end && text[from] == blank)
                    ++from;
            } while (from < end);
        }
        start = next;
        if (start >= n)
            break;
    }
    return lines;
}

} // namespace

int heightForPoints(double points)
{
    return -int(std::floor(points * fonts::kDpi / 72.0 + 0.5));
}

Font::Font(LogFont logFont) : logFont_(std::move(logFont)) {}

const fonts::ScaledFace* Font::face() const
{
    if (!opened_) {
        opened_ = true;
        face_ = FaceCache::instance().face(logFont_);
    }
    return face_.get();
}

FontPtr getStockFont(int object)
{
    if (object != SystemFont)
        return nullptr;
    static const FontPtr system = [] {
        LogFont lf;
        lf.height = 16;
        lf.weight = 700;
        lf.faceName = QStringLiteral("System");
        return std::make_shared<Font>(lf);
    }();
    return system;
}

FontPtr createFontIndirect(const LogFont& logFont)
{
    return std::make_shared<Font>(logFont);
}

bool getObject(const Font* font, LogFont* logFont)
{
    if (!font || !logFont)
        return fail(ErrorInvalidHandle);
    *logFont = font->logFont();
    return true;
}

bool deleteObject(FontPtr& font)
{
    if (!font)
        return fail(ErrorInvalidHandle);
    font.reset();
    return true;
}

bool getTextMetrics(const DeviceContext* dc, fonts::TextMetrics* metrics)
{
    const fonts::ScaledFace* face = dc ? faceOf(*dc) : nullptr;
    if (!face || !metrics)
        return fail(ErrorInvalidHandle);
    *metrics = face->metrics();
    return true;
}

bool getTextExtentPoint(const DeviceContext* dc, QStringView text, Size* size)
{
    const fonts::ScaledFace* face = dc ? faceOf(*dc) : nullptr;
    if (!face || !size)
        return fail(ErrorInvalidHandle);
    *size = {runWidth(*face, text), face->metrics().height};
    return true;
}

bool textOut(DeviceContext* dc, int x, int y, QStringView text)
{
    const fonts::ScaledFace* face = dc ? faceOf(*dc) : nullptr;
    if (!face)
        return fail(ErrorInvalidHandle);
    outputRun(*dc, *face, text, x, y, nullptr);
    return true;
}

int drawText(DeviceContext* dc, QStringView text, Rect* rect, unsigned format)
{
    const fonts::ScaledFace* face = dc ? faceOf(*dc) : nullptr;
    if (!face || !rect) {
        setLastError(ErrorInvalidHandle);
        return 0;
    }
    if (text.isEmpty()) {
        if (format & DtCalcRect) {
            rect->right = rect->left;
            rect->bottom = rect->top;
        }
        return 0;
    }
    const fonts::TextMetrics& tm = face->metrics();
    const int lineHeight = tm.height + ((format & DtExternalLeading) ? tm.externalLeading : 0);
    const std::vector<Line> lines = breakLines(*face, text, format, rect->right - rect->left);
    const int total = lineHeight * int(lines.size());
    if (format & DtCalcRect) {
        int widest = 0;
        for (const Line& l : lines)
            widest = std::max(widest, l.width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int y = rect->top;
    if (format & DtSingleLine) {
        if (format & DtVCenter)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DtBottom)
            y = rect->bottom - lineHeight;
    }
    const Rect* clip = (format & DtNoClip) ? nullptr : rect;
    for (const Line& l : lines) {
        int x = rect->left;
        if (format & DtCenter)
            x = (rect->left + rect->right - l.width) / 2;
        else if (format & DtRight)
            x = rect->right - l.width;
        outputRun(*dc, *face, text.mid(l.from, l.count), x, y, clip);
        y += lineHeight;
    }
    return (format & DtSingleLine) && (format & (DtVCenter | DtBottom)) ? y - rect->top : total;
}

} // namespace gdi
