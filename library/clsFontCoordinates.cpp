#include "library/clsFontCoordinates.h"

#include "platform/charset/Charset.h"
#include "platform/fonts/FontMetrics.h"
#include "platform/gdi/Gdi.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

namespace orvanetalun {
namespace {

const QString kSource = QStringLiteral("clsFontCoordinates");

constexpr uint32_t kWhite = 0x00FFFFFF;

int16_t toInt16(int64_t value)
{
    if (value < INT16_MIN || value > INT16_MAX)
        vb::raise(vb::ErrOverflow, kSource);
    return static_cast<int16_t>(value);
}

// Puts the picture's AutoRedraw back whatever happens.
class AutoRedrawGuard {
public:
    explicit AutoRedrawGuard(FontCoordinatesPicture& picture) : picture_(picture), saved_(picture.AutoRedraw())
    {
        picture_.setAutoRedraw(true);
    }
    ~AutoRedrawGuard() { picture_.setAutoRedraw(saved_); }
    AutoRedrawGuard(const AutoRedrawGuard&) = delete;
    AutoRedrawGuard& operator=(const AutoRedrawGuard&) = delete;

private:
    FontCoordinatesPicture& picture_;
    bool saved_;
};

} // namespace

double PictureSurfaceFontPicture::Width() const
{
    return surface_.width();
}

double PictureSurfaceFontPicture::Height() const
{
    return surface_.height();
}

void PictureSurfaceFontPicture::Line(double x1, double y1, double x2, double y2, uint32_t color)
{
    gdi::DeviceContext* dc = &surface_.hdc();
    gdi::PenPtr previous = gdi::selectObject(dc, gdi::createPen(gdi::PsSolid, 1, color));
    gdi::moveToEx(dc, int(vb::RoundHalfEven(x1)), int(vb::RoundHalfEven(y1)));
    gdi::lineTo(dc, int(vb::RoundHalfEven(x2)), int(vb::RoundHalfEven(y2)));
    gdi::selectObject(dc, previous);
}

void PictureSurfaceFontPicture::Refresh()
{
    surface_.refresh();
}

QString clsFontCoordinates::logicalFaceName(const QString& FontName)
{
    QByteArray bytes = charset::toAnsi(FontName);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    if (bytes.size() > kMaxFaceNameBytes)
        bytes.truncate(kMaxFaceNameBytes);
    return charset::fromAnsi(bytes);
}

float clsFontCoordinates::scaleToPoints(int16_t size, int value, int em)
{
    if (em == 0)
        vb::raise(vb::ErrDivisionByZero, kSource);
    int64_t num = int64_t(size) * value;
    int64_t den = em;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    int64_t q = num / den;
    int64_t r = num % den;
    if (r < 0) {
        r += den;
        --q;
    }
    // q <= exact < q + 1; r / den is the fraction.
    if (2 * r > den || (2 * r == den && (q % 2 != 0)))
        ++q;
    return static_cast<float>(q);
}

void clsFontCoordinates::AnalysFont(int16_t Size, const QString& FontName, float LeftStart, float TopStart,
                                    FontCoordinatesPicture& MyPicture, bool DrawLines)
{
    AutoRedrawGuard redraw(MyPicture);

    const int logicalHeight = -fonts::mulDiv(Size, fonts::kDpi, 72);
    const fonts::ScaledFace face(fonts::matchFace(logicalFaceName(FontName)), logicalHeight);
    const fonts::TextMetrics metrics = face.isValid() ? face.metrics() : fonts::TextMetrics();
    const auto abc = face.abcWidths(U'W');
    const int aWidth = abc ? abc->a : 0;

    if (DrawLines) {
        const double x = double(LeftStart) - aWidth;
        MyPicture.Line(x, 0, x, MyPicture.Height(), kWhite);
    }

    const int em = metrics.ascent + metrics.descent - metrics.internalLeading;
    emSize_ = toInt16(em);
    externalLeading_ = toInt16(metrics.externalLeading);

    const float scaledAscent = scaleToPoints(Size, metrics.ascent, em);
    const float scaledDescent = scaleToPoints(Size, metrics.descent, em);
    calculatedFontHeight_ =
        vb::CInt(double(metrics.externalLeading) + metrics.internalLeading + scaledAscent + scaledDescent);

    if (DrawLines) {
        const double y = double(metrics.internalLeading) + TopStart + scaledAscent;
        MyPicture.Line(0, y, MyPicture.Width(), y, kWhite);
        MyPicture.Refresh();
    }

    baseLine_ = static_cast<float>(double(TopStart) + metrics.internalLeading + scaledAscent);
    leftLine_ = static_cast<float>(double(LeftStart) - aWidth);
}

void clsFontCoordinates::AnalysFont(int16_t Size, const QString& FontName, float LeftStart, float TopStart,
                                    gdi::PictureSurface& MyPicture, bool DrawLines)
{
    PictureSurfaceFontPicture picture(MyPicture);
    AnalysFont(Size, FontName, LeftStart, TopStart, picture, DrawLines);
}

} // namespace orvanetalun
