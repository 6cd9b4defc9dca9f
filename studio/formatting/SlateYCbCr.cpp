/*
 * Builds a slate logo file in memory, header first and pixel records after it, and hands the whole
 * to the atomic writer. The header starts from the fields of the previous logo and is overlaid
 * with values from the placement, the pane and the effect settings. The caller's header fields and
 * pixel table are assigned only once the write has succeeded, whereas the placement's pixel count
 * is lowered in the caller's object at the start and stays lowered even on failure.
 */
#include "studio/formatting/SlateYCbCr.h"

#include "studio/logofile/SdLogoPixels.h"

#include "common/logofile/LogoEncoding.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/ByteWriter.h"
#include "platform/vb/VbError.h"

#include <cmath>

namespace formatting {

namespace {

std::uint16_t wholeTwoBytes(double v)
{
    // The test is negated so that NaN, which fails both comparisons, also raises overflow. The
    // cast drops the fraction: 75.9 gives 75, while 65535.5 is refused.
    if (!(v >= 0 && v <= 65535))
        vb::raise(vb::ErrOverflow);
    return std::uint16_t(v);
}

} // namespace

void lowerPixelCountToMultipleOf4(LogoPlacementRect& placement)
{
    // 718 goes to 716, and a count of 1 to 3 ends at 0, which writeSlateYCbCr then rejects as an
    // empty area.
    while (placement.PixelCount % 4 != 0)
        placement.PixelCount = std::int16_t(placement.PixelCount - 1);
}

logofile::LogoHeaderFields slateHeaderFields(const logofile::LogoHeaderFields& previous,
                                             const LogoPlacementRect& placement, const SlateYCbCrInput& input)
{
    const bool sd = input.videoStandard == 0 || input.videoStandard == 1;
    // Fields not assigned below keep the previous logo's values; the FAD4 section is reset first,
    // so nothing of it carries over.
    logofile::LogoHeaderFields f = previous;
    f.header.Logo_Type = sd ? 2 : 1;
    f.header.Logo_Version = 1;
    f.fad4 = logofile::Fad4Section{};
    f.fad4.length = 10;
    f.fad4.Logo_FadIn = logofile::durationFromSlider(input.fadeIn);
    f.fad4.Logo_MaxLevel = logofile::maxLevelFromPercent(input.maxIntens, 2048);
    f.fad4.Logo_Hold = logofile::durationFromSlider(input.hold);
    f.fad4.Logo_FadeOut = logofile::durationFromSlider(input.fadeOut);

    auto& p = f.placement;
    if (sd) {
        const double firstLine = input.videoStandard == 0 ? 22 : 23;
        // Pane offset and first line are both halved before rounding down. For 525 with paneTop
        // 100 and FirstLine 7: 50 + 22 + 3.5 = 75.5, stored as 75.
        p.Logo_Top = wholeTwoBytes(std::floor(input.paneTop / 2 + firstLine + double(placement.FirstLine) / 2));
    }
    // One less than the line count, while Logo_HDHeight takes the full count: 100 lines give 99
    // and 100.
    p.Logo_Height = wholeTwoBytes(double(placement.LineCount) - 1);
    p.Logo_Position = input.paneLeft < 0 ? logofile::PositionLeftOfEdgeSd : logofile::twoByteFromReal(input.paneLeft);
    p.Logo_Width = logofile::twoByteFromReal(input.paneWidth);
    p.Logo_HDTop = 0;
    p.Logo_HDLeft = wholeTwoBytes(placement.FirstPixel);
    p.Logo_HDHeight = wholeTwoBytes(placement.LineCount);
    p.Logo_HDWidth = wholeTwoBytes(placement.PixelCount);
    p.Logo_GPI = 0;
    // The lowest ticked entry wins and is stored counting from 1, so 0 means none; the quick
    // entries below work alike.
    for (int i = 0; i < 4; ++i)
        if (input.gpi[std::size_t(i)]) {
            p.Logo_GPI = std::uint16_t(i + 1);
            break;
        }
    p.Logo_Quick = 0;
    for (int n = 1; n <= 10; ++n)
        if (input.quick[std::size_t(n - 1)]) {
            p.Logo_Quick = std::uint16_t(n);
            break;
        }
    return f;
}

QByteArray slateHeaderBytes(const logofile::LogoHeaderFields& fields)
{
    fs::ByteWriter out;
    logofile::writeHeader(out, fields.header);
    logofile::writeFad4(out, fields.fad4);
    logofile::writeEndMarker(out);
    logofile::writePlacement(out, fields.placement);
    return out.take();
}

SlateYCbCrResult writeSlateYCbCr(const QString& path, const gdi::Dib& formattedFill, const gdi::Dib& formattedKey,
                                 LogoPlacementRect& placement, logofile::LogoHeaderFields& headerFields,
                                 LogoPixelTable& pixelRows, const SlateYCbCrInput& input)
{
    SlateYCbCrResult result;
    // Must come before the header and the table are built, since both take their width from this
    // count.
    lowerPixelCountToMultipleOf4(placement);
    if (placement.LineCount <= 0 || placement.PixelCount <= 0) {
        result.error = QStringLiteral("The logo has no used area to write.");
        return result;
    }
    logofile::LogoHeaderFields fields;
    try {
        fields = slateHeaderFields(headerFields, placement, input);
    } catch (const vb::VbError& e) {
        result.error = QStringLiteral("The logo's position or effect values do not fit the logo file.");
        return result;
    }
    LogoPixelTable table = sdpixels::readSdPixelTable(formattedFill, formattedKey, placement);
    QByteArray bytes = slateHeaderBytes(fields);
    bytes += sdpixels::encodeSdPixelRows(table);
    QString error;
    if (!fs::writeFileAtomically(path, bytes, &error)) {
        result.error = error;
        return result;
    }
    headerFields = fields;
    pixelRows = std::move(table);
    result.ok = true;
    return result;
}

} // namespace formatting
