/*
 * Turns a background, a logo picture and the element settings into the thumbnail section and
 * appends it to a writer. The pictures pass through two off-screen canvases, one for composing and
 * one for shrinking, before their rows are read back as bytes. The text and clock records are
 * filled separately and joined with the pixels in one section. Errors travel as exceptions up to
 * WriteLogoThumbnail, which turns them into one message and a false result.
 */
#include "studio/logofile/LogoThumbnail.h"

#include "studio/logofile/SdLogoWriter.h"
#include "studio/logofile/TextElementData.h"
#include "studio/model/StudioState.h"

#include "platform/forms/MsgBox.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiError.h"
#include "platform/gdi/Raster.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

#include <cstdint>
#include <vector>

namespace {

const QString kSource = QStringLiteral("WriteLogoThumbnail");

// The error code is taken first, before building the message can disturb it. A code of 0 is
// replaced by ErrInvalidCall as the exception's number, while the text still shows 0.
[[noreturn]] void drawingFailed()
{
    const std::int32_t code = gdi::getLastError();
    throw vb::VbError(code != 0 ? code : vb::ErrInvalidCall, kSource,
                      QStringLiteral("The logo thumbnail could not be drawn (error %1).").arg(code));
}

// A 24-bit bottom-up picture on a surface of its own.
struct Canvas {
    gdi::DcPtr dc;
    gdi::DibPtr bitmap;
    gdi::DibPtr old;

    Canvas(int width, int height)
    {
        dc = gdi::createCompatibleDC();
        bitmap = gdi::createDIBSection(gdi::makeBitmapInfo(width, height, 24));
        if (!dc || !bitmap)
            drawingFailed();
        old = gdi::selectObject(dc.get(), bitmap);
    }
    ~Canvas()
    {
        // The earlier bitmap goes back first, because GDI does not delete a bitmap that is still
        // selected into a device context.
        if (dc && old)
            gdi::selectObject(dc.get(), old);
        gdi::deleteObject(bitmap);
        gdi::deleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
};

// An element that is not chosen, or has no settings, yields the record with its default values;
// Temperature_Exists is set to 1 only past that check.
logofile::ThumbTemperatureRecord temperatureRecord(const ThumbnailElements& e)
{
    logofile::ThumbTemperatureRecord r;
    if (!e.TextChoosen[0] || !e.temperature)
        return r;
    const TextLogoItem& item = *e.temperature;
    r.Temperature_Exists = 1;
    r.Temperature_Format = lowByte(item.FormatBytes);
    r.Temperature_Horizontal = wordFrom(item.HorizontalBytes);
    r.Temperature_Vertical = wordFrom(item.VerticalBytes);
    r.Temperature_FontSize = lowByte(item.FontSizeBytes);
    r.Temperature_Mode = lowByte(item.ModeBytes);
    r.Temperature_Color = std::uint32_t(item.Color);
    r.Temperature_FontName = MapFontName(item.FontName);
    return r;
}

logofile::ThumbDigitalClockRecord digitalClockRecord(const ThumbnailElements& e)
{
    logofile::ThumbDigitalClockRecord r;
    if (!e.TextChoosen[1] || !e.digitalClock)
        return r;
    const TextLogoItem& item = *e.digitalClock;
    r.DClock_Exists = 1;
    r.DClock_Format = lowByte(item.FormatBytes);
    r.DClock_Horizontal = wordFrom(item.HorizontalBytes);
    r.DClock_Vertical = wordFrom(item.VerticalBytes);
    r.DClock_FontSize = lowByte(item.FontSizeBytes);
    r.DClock_Mode = lowByte(item.ModeBytes);
    r.DClock_Color = std::uint32_t(item.Color);
    r.DClock_FontName = MapFontName(item.FontName);
    // The mask keeps the low byte, so an offset of -1 is stored as 255.
    r.DClock_OffsetFlag = std::uint8_t(e.DClockTimeOffset.OffsetFlag & 0xFF);
    r.DClock_HourOffset = std::uint8_t(e.DClockTimeOffset.HourOffset & 0xFF);
    r.DClock_MinuteOffset = std::uint8_t(e.DClockTimeOffset.MinuteOffset & 0xFF);
    r.DClock_SecondOffset = std::uint8_t(e.DClockTimeOffset.SecondOffset & 0xFF);
    return r;
}

// Depends on ACLKChoosen alone, as the clock values are held by value: if the caller has not
// filled analogClock, a chosen clock is stored with zero format, radius and colours.
logofile::ThumbAnalogClockRecord analogClockRecord(const ThumbnailElements& e)
{
    logofile::ThumbAnalogClockRecord r;
    if (!e.ACLKChoosen)
        return r;
    r.ACLK_Exists = 1;
    r.ACLK_Format = e.analogClock.ClockFormat;
    r.ACLK_Raduis = e.analogClock.ClockRadius;
    r.ACLK_OffSet = e.analogClock.Offset;
    r.ACLK_HourColor = e.analogClock.HoursColor;
    r.ACLK_MinuteColor = e.analogClock.MinutesColor;
    r.ACLK_SecondColor = e.analogClock.SecondsColor;
    r.ACLK_OffsetFlag = std::uint8_t(e.AclkTimeOffset.OffsetFlag & 0xFF);
    r.ACLK_HourOffset = std::uint8_t(e.AclkTimeOffset.HourOffset & 0xFF);
    r.ACLK_MinuteOffset = std::uint8_t(e.AclkTimeOffset.MinuteOffset & 0xFF);
    r.ACLK_SecondOffset = std::uint8_t(e.AclkTimeOffset.SecondOffset & 0xFF);
    return r;
}

} // namespace

// buildLogoThumbnail returns no section with 255, since thumbnailPixels throws for exactly the
// views that fall to the default here.
std::uint8_t thumbnailType(int workspaceView)
{
    switch (workspaceView) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    default: return 255;
    }
}

QByteArray thumbnailPixels(const ThumbnailElements& e, const gdi::PictureSurface& background,
                           const gdi::PictureSurface& logo)
{
    // 1. The thumbnail's size.
    const std::optional<logofile::ThumbnailSize> size = logofile::thumbnailSize(e.VideoStandard);
    if (!size)
        throw vb::VbError(vb::ErrInvalidCall, kSource, QStringLiteral("The video standard has no thumbnail size."));
    const int view = e.WorkspaceView;
    if (view != 0 && view != 1 && view != 2 && view != 4)
        throw vb::VbError(vb::ErrInvalidCall, kSource, QStringLiteral("This page has no thumbnail."));

    // 2. The source: the background with the logo drawn on it (the slate alone),
    // composed only on the rows the shrinking takes, one canvas row each: the
    // colour-on-colour mode takes row k * height / thumbnail height for row k.
    const int width = background.pixelWidth();
    const int height = background.pixelHeight();
    if (width <= 0 || height <= 0)
        throw vb::VbError(vb::ErrInvalidCall, kSource, QStringLiteral("The thumbnail has no picture to show."));
    const int rows = size->height;
    // The canvas has the full width of the background but only as many rows as the thumbnail, so
    // rows that the shrinking would drop are not copied at all.
    Canvas source(width, rows);
    const int logoLeft = vb::CInt(logo.left());
    const int logoTop = vb::CInt(logo.top());
    for (int j = 0; j < rows; ++j) {
        const int y = int(std::int64_t(j) * height / rows);
        if (!gdi::bitBlt(source.dc.get(), 0, j, width, 1, &background.hdc(), 0, y, gdi::SrcCopy))
            drawingFailed();
        const int logoRow = y - logoTop;
        if (view != 1 && logoRow >= 0 && logoRow < logo.pixelHeight()
            && !gdi::bitBlt(source.dc.get(), logoLeft, j, logo.pixelWidth(), 1, &logo.hdc(), 0, logoRow, gdi::SrcCopy))
            drawingFailed();
    }

    // 3. Shrunk onto the thumbnail, row for row.
    Canvas thumb(size->width, size->height);
    // Source and thumbnail have equal heights here, so only the columns are thinned; this mode
    // drops pixels instead of blending them.
    gdi::setStretchBltMode(thumb.dc.get(), gdi::ColorOnColor);
    if (!gdi::stretchBlt(thumb.dc.get(), 0, 0, size->width, size->height, source.dc.get(), 0, 0, width, rows,
                         gdi::SrcCopy))
        drawingFailed();

    // 4. Its rows, bottom row first.
    std::vector<std::uint8_t> bits;
    const gdi::BitmapInfo info = gdi::makeBitmapInfo(size->width, size->height, 24);
    // Both the row count and the byte count must match the standard's size, so a partial read does
    // not reach the section.
    if (gdi::getDIBits(*thumb.bitmap, 0, size->height, bits, info) != size->height
        || qsizetype(bits.size()) != size->imageBytes())
        drawingFailed();
    return QByteArray(reinterpret_cast<const char*>(bits.data()), qsizetype(bits.size()));
}

logofile::ThumbnailSection buildLogoThumbnail(const ThumbnailElements& e, const logofile::PlacementBlock& placement,
                                              const gdi::PictureSurface& background, const gdi::PictureSurface& logo)
{
    logofile::ThumbnailSection t;
    t.Thumb_Version = 1;
    t.Thumb_Standard = std::uint8_t(e.VideoStandard);
    t.Thumb_Type = thumbnailType(e.WorkspaceView);
    t.placement = placement;
    t.temperature = temperatureRecord(e);
    t.digitalClock = digitalClockRecord(e);
    t.analogClock = analogClockRecord(e);
    t.pixels = thumbnailPixels(e, background, logo);
    // Comes after the pixels because the padding is worked out from their byte count.
    t.padCount = logofile::thumbnailPadCount(t.pixels.size());
    return t;
}

bool WriteLogoThumbnail(fs::ByteWriter& output, const ThumbnailElements& elements,
                        const logofile::PlacementBlock& placement, const gdi::PictureSurface& background,
                        const gdi::PictureSurface& logo, const std::function<void(const QString& message)>& report)
{
    // Collects the section apart from output, so an exception halfway through leaves no partial
    // section there.
    fs::ByteWriter section;
    try {
        logofile::writeThumbnail(section, buildLogoThumbnail(elements, placement, background, logo));
    } catch (const std::exception&) {
        if (report)
            report(ThumbnailErrorMessage);
        else
            forms::MsgBox(ThumbnailErrorMessage, forms::vbCritical);
        return false;
    }
    output.bytes(section.data());
    return true;
}

// The text items are pointers into the state, not copies, so the state must outlive the result.
// The analog clock values keep their defaults until the caller sets them.
ThumbnailElements thumbnailElementsFromState(const StudioState& s)
{
    ThumbnailElements e;
    e.VideoStandard = s.VideoStandard;
    e.WorkspaceView = s.CurrentPage;
    e.TextChoosen = s.TextChoosen;
    e.temperature = &s.TemperatureItem;
    e.digitalClock = &s.DigitalClockItem;
    e.DClockTimeOffset = s.DigitalTimeOffset;
    e.ACLKChoosen = s.ACLKChoosen;
    e.AclkTimeOffset = s.AnalogTimeOffset;
    return e;
}

ThumbnailAnalogClock thumbnailAnalogClockFrom(const SdLogoInput& in)
{
    ThumbnailAnalogClock c;
    c.ClockFormat = in.clock.ClockFormat;
    c.ClockRadius = in.clock.ClockRadius;
    c.Offset = in.clock.Offset;
    c.HoursColor = in.clock.HoursColor;
    c.MinutesColor = in.clock.MinutesColor;
    c.SecondsColor = in.clock.SecondsColor;
    return c;
}
