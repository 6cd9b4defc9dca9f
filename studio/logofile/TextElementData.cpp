#include "studio/logofile/TextElementData.h"

#include "library/clsFontCoordinates.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"
#include "studio/logofile/ColorToYCbCr.h"

#include <cmath>

namespace {

const QString kSource = QStringLiteral("BuildTextGlyphData");

std::uint8_t toByte(double value)
{
    const double rounded = vb::RoundHalfEven(value);
    if (!std::isfinite(rounded) || rounded < 0 || rounded > 255)
        vb::raise(vb::ErrOverflow, kSource);
    return std::uint8_t(rounded);
}

std::int32_t toLong(double value)
{
    const double rounded = vb::RoundHalfEven(value);
    if (!std::isfinite(rounded) || rounded < INT32_MIN || rounded > INT32_MAX)
        vb::raise(vb::ErrOverflow, kSource);
    return std::int32_t(rounded);
}

// A size that reads as a number; an unset size counts as 0.
bool numericSize(const QString& size, double* value)
{
    const QString text = size.trimmed();
    if (text.isEmpty()) {
        *value = 0;
        return true;
    }
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok;
}

void setFontSizeCode(TextLogoItem& item, std::uint8_t code)
{
    if (item.FontSizeBytes.size() < 2)
        item.FontSizeBytes.resize(2, '\0');
    item.FontSizeBytes[1] = char(code);
}

} // namespace

int TextSizeBase(int videoStandard)
{
    return videoStandard >= 0 && videoStandard <= 3 ? 487 : 0;
}

QByteArray positionBytes(std::int32_t value)
{
    const auto word = std::uint16_t(value);
    QByteArray bytes(2, '\0');
    bytes[0] = char(word >> 8);
    bytes[1] = char(word & 0xFF);
    return bytes;
}

std::uint16_t wordFrom(const QByteArray& bytes)
{
    if (bytes.size() < 2)
        return 0;
    return std::uint16_t((std::uint8_t(bytes[0]) << 8) | std::uint8_t(bytes[1]));
}

std::uint8_t lowByte(const QByteArray& bytes)
{
    return bytes.size() >= 2 ? std::uint8_t(bytes[1]) : 0;
}

void BuildTextGlyphData(const TextElementImage& elementImage, orvanetalun::FontCoordinatesPicture& previewPicture,
                        TextLogoItem& item, const TextGlyphContext& context)
{
    orvanetalun::clsFontCoordinates coordinates;
    const QString face = item.FontName == QLatin1String("Default Font") ? QStringLiteral("Arrus BT") : item.FontName;

    double measuring = 0;
    bool numeric = numericSize(item.FontSize, &measuring);
    if (numeric) {
        const std::uint8_t size = toByte(measuring);
        setFontSizeCode(item, size);
        measuring = size;
    } else {
        const QString upper = item.FontSize.toUpper();
        const double base = TextSizeBase(context.VideoStandard);
        measuring = 0;
        if (upper == QLatin1String("SMALL")) {
            setFontSizeCode(item, 0);
            measuring = vb::RoundHalfEven(base / 20);
        } else if (upper == QLatin1String("MEDIUM")) {
            setFontSizeCode(item, 1);
            measuring = vb::RoundHalfEven(base / 10);
        } else if (upper == QLatin1String("LARGE")) {
            setFontSizeCode(item, 2);
            measuring = vb::RoundHalfEven(base / 8);
        }
    }

    coordinates.AnalysFont(std::int16_t(measuring), face, elementImage.Left, elementImage.Top, previewPicture, false);

    const std::int32_t h1 = vb::CInt(elementImage.Width) / 2;
    const std::int32_t h2 = vb::CInt(previewPicture.Width()) / 2;
    const std::int32_t x = toLong(double(coordinates.LeftLine()) + h1 - h2);

    const std::int16_t externalLeading = coordinates.ExternalLeading();
    if (numeric)
        setFontSizeCode(item, toByte(coordinates.CalculatedFontHeight()));

    const std::int32_t twice = 2 * std::int32_t(externalLeading);
    if (twice < INT16_MIN || twice > INT16_MAX)
        vb::raise(vb::ErrOverflow, kSource);
    const std::int32_t b = std::int32_t(vb::CInt(coordinates.BaseLine())) + twice;
    std::int32_t y = toLong(previewPicture.Height() / 2 - b);

    const float d = context.previewTop - context.formattedTop;
    if (d != float(context.FirstLine))
        y = toLong(double(y) + (double(context.FirstLine) - double(d)));

    item.HorizontalBytes = positionBytes(x);
    item.VerticalBytes = positionBytes(y);
    ColorToYCbCr(item);
}

logofile::FontName32 MapFontName(const QString& fontName)
{
    return logofile::storedFontName(fontName);
}

std::array<std::uint8_t, 96> TextToBytes(const QString& text)
{
    return logofile::dateFormatField(text);
}
