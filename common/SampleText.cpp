#include "common/SampleText.h"

#include "platform/fonts/FontMetrics.h"
#include "platform/fonts/SystemFonts.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <cmath>

namespace sampletext {

namespace {

// One line of text laid out as a device context lays it out: each character
// advances by its A + B + C widths; the cell's top is the ascent above the base line.
struct Layout {
    fonts::FaceFile face;
    int em = 0;
    int ascent = 0;
    int height = 0;
    std::vector<char32_t> chars;
    std::vector<int> advances;
    int width = 0;
    bool valid = false;
};

Layout layOut(const QString& faceName, double points, const QString& text)
{
    Layout l;
    l.em = emPixels(points);
    l.face = fonts::matchFace(faceName);
    if (l.face.path.isEmpty())
        return l;
    fonts::ScaledFace scaled(l.face, -l.em);
    if (!scaled.isValid())
        return l;
    l.ascent = scaled.metrics().ascent;
    l.height = scaled.metrics().height;
    for (const char32_t ch : text.toUcs4()) {
        const std::optional<fonts::AbcWidths> w = scaled.abcWidths(ch);
        const int advance = w ? w->a + w->b + w->c : 0;
        l.chars.push_back(ch);
        l.advances.push_back(advance);
        l.width += advance;
    }
    l.valid = true;
    return l;
}

} // namespace

QString faceFor(const QString& fontName)
{
    return fontName == QLatin1String("Default Font") ? QStringLiteral("Arrus BT") : fontName;
}

int emPixels(double points)
{
    if (!std::isfinite(points))
        return 1;
    const double pixels = std::nearbyint(points * fonts::kDpi / 72.0);
    return pixels < 1 ? 1 : pixels > 4096 ? 4096 : int(pixels);
}

QSize extent(const QString& face, double points, const QString& text)
{
    const Layout l = layOut(face, points, text);
    if (!l.valid)
        return {};
    return {l.width, l.height};
}

bool fillOutline(gdi::DeviceContext& dc, int x, int y, const QString& face, double points, gdi::ColorRef colour,
                 const QString& text)
{
    const gdi::DibPtr& bitmap = dc.bitmap();
    if (!bitmap || bitmap->isEmpty() || text.isEmpty())
        return false;
    const Layout l = layOut(face, points, text);
    if (!l.valid)
        return false;
    const QRawFont raw(l.face.path, l.em, QFont::PreferNoHinting);
    if (!raw.isValid())
        return false;

    QPainterPath outline;
    int pen = 0;
    for (std::size_t i = 0; i < l.chars.size(); ++i) {
        const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&l.chars[i], 1));
        if (!glyphs.isEmpty() && glyphs.front() != 0) {
            QPainterPath glyph = raw.pathForGlyph(glyphs.front());
            glyph.translate(pen, l.ascent);
            outline.addPath(glyph);
        }
        pen += l.advances[i];
    }
    outline.setFillRule(Qt::WindingFill);
    if (outline.isEmpty())
        return true;

    // Rasterise the outline into a mask of the text's box, then set the covered pixels.
    const QRect box = outline.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    QImage mask(box.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-box.topLeft());
        p.fillPath(outline, Qt::white);
    }
    gdi::Dib& dib = *bitmap;
    for (int row = 0; row < mask.height(); ++row) {
        const uchar* line = mask.constScanLine(row);
        const int py = y + box.top() + row;
        if (py < 0 || py >= dib.absHeight())
            continue;
        for (int col = 0; col < mask.width(); ++col) {
            if (!line[col])
                continue;
            const int px = x + box.left() + col;
            if (dib.contains(px, py))
                dib.setPixel(px, py, colour);
        }
    }
    return true;
}

} // namespace sampletext
