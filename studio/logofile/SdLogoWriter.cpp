/*
 * Builds a standard-definition logo file in memory and then puts it on disk, with a separate hands
 * file when asked for. buildSdLogo measures the stored rectangle first, because the text window,
 * placement block and pixels depend on it, then appends the parts in file order to one byte
 * writer. A refusal while building throws before a file is opened. The input comes partly from the
 * studio's state and partly from the caller, and the result can be kept back in that state.
 */
#include "studio/logofile/SdLogoWriter.h"

#include "studio/logofile/SdLogoPixels.h"
#include "studio/model/StudioState.h"

#include "common/logofile/LogoEncoding.h"
#include "platform/forms/MousePointer.h"
#include "platform/fs/AtomicFile.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

const QString kSource = QStringLiteral("WriteSdLogo");

[[noreturn]] void refuse(int number, const QString& description)
{
    throw vb::VbError(number, kSource, description);
}

// Serves the temperature and digital clock sections. The date is filled separately in
// textElementSectionsFor, because its font size and mode are taken as words, not low bytes.
template <class Section>
void fillTextFields(Section& s, const TextLogoItem& item)
{
    s.format = lowByte(item.FormatBytes);
    s.horizontal = wordFrom(item.HorizontalBytes);
    s.vertical = wordFrom(item.VerticalBytes);
    s.fontSize = lowByte(item.FontSizeBytes);
    s.mode = lowByte(item.ModeBytes);
    s.colour = logofile::EightByteColour::fromBytes(item.ColorBytes);
    s.fontName = MapFontName(item.PostscriptName);
}

// Positions count from 1 and the first checked one wins: false, true, true gives 2. The value 0
// means none is checked.
std::uint16_t firstChecked(const bool* checked, int count)
{
    for (int i = 0; i < count; ++i)
        if (checked[i])
            return std::uint16_t(i + 1);
    return 0;
}

} // namespace

QString handsFilePath(const QString& logoPath)
{
    const QFileInfo info(logoPath);
    const QString suffix = info.suffix();
    // A name that is only a dot and a suffix counts as having no extension, so ".abc" becomes
    // ".abc.ovh", while "a.b.abc" becomes "a.b.ovh".
    if (suffix.isEmpty() || info.fileName() == QLatin1Char('.') + suffix)
        return logoPath + QStringLiteral(".ovh");
    return logoPath.left(logoPath.size() - suffix.size()) + QStringLiteral("ovh");
}

// Takes the middle of S relative to P and limits it to 128 from P's edges. With S 80 to the right
// of P and 300 wide, x is 80 + 150 = 230; with a width of 60 it would be 110 and is raised to 128.
logofile::TextWindowSection textWindowFor(const PaneGeometry& P, const PaneGeometry& S, std::int16_t firstLine)
{
    const int dx = vb::CInt(double(S.Left) - P.Left);
    const int dy = vb::CInt(double(S.Top) - P.Top);
    int x = vb::CInt(dx + vb::CInt(S.Width) / 2);
    if (x < 128)
        x = 128;
    else if (P.Width - 128 < float(x))
        x = vb::CInt(double(P.Width) - 128);
    int y = 0;
    // When P starts below S, the distance between the tops and the first stored line are both
    // taken off: tops of 10 and 0, a first line of 4 and a height of 400 give 200 - 14 = 186.
    if (P.Top <= S.Top)
        y = vb::CInt(dy + vb::CInt(S.Height) / 2);
    else
        y = vb::CInt(vb::CInt(S.Height) / 2 - (double(P.Top) + firstLine - S.Top));
    if (y < 128)
        y = 128;
    else if (P.Height - 128 < float(y))
        y = vb::CInt(double(P.Height) - 128);
    return {logofile::wordOf(x), logofile::wordOf(y)};
}

// The images are joined without separators, so the order of the lists, and of the files in each,
// fixes where an image lies.
QByteArray customHandImages(const CustomHandLists& lists,
                            const std::function<QByteArray(const QString& path)>& GetBMPArray)
{
    QByteArray images;
    for (const QStringList* list : {&lists.HoursFiles, &lists.L_HoursFiles, &lists.MinutsFiles, &lists.L_MinutesFiles,
                                    &lists.SecondsFiles, &lists.L_SecondsFiles})
        for (const QString& file : *list)
            images += GetBMPArray(file);
    return images;
}

logofile::AnalogClockSection analogClockSectionFor(const SdAnalogClockInput& c)
{
    logofile::AnalogClockSection s;
    s.clockFormat = c.ClockFormat;
    s.radius = c.ClockRadius;
    s.offset = c.Offset;
    s.hourSteps = c.n_Hour;
    s.minuteSteps = c.n_Minute;
    s.secondSteps = c.n_Second;
    s.hourColour = logofile::colourToEightByte(c.HoursColor, logofile::HandsKeyLevel);
    s.minuteColour = logofile::colourToEightByte(c.MinutesColor, logofile::HandsKeyLevel);
    s.secondColour = logofile::colourToEightByte(c.SecondsColor, logofile::HandsKeyLevel);
    s.timeOffset = c.AnalogTimeOffset;

    switch (c.source) {
    case HandsSource::None: refuse(vb::ErrInvalidCall, QStringLiteral("The analog clock has no hands to write."));
    case HandsSource::Custom:
    case HandsSource::Generated: {
        if (c.ClockRadius != StandardHandRadius)
            refuse(vb::ErrInvalidCall,
                   QStringLiteral("The clock radius must be %1 for these hands.").arg(StandardHandRadius));
        const auto& make = c.source == HandsSource::Custom ? c.customHandImages : c.generatedHandImages;
        if (!make)
            refuse(vb::ErrInvalidCall, QStringLiteral("The analog clock has no hands to write."));
        s.handImages = make();
        break;
    }
    case HandsSource::HandsFile: {
        s.handImages = c.HandsImageData;
        // Reads the stated length with its most significant byte first: hex 00, 33, 00, 20 gives
        // 0x330020. With fewer than four bytes the number is built from those present.
        std::uint32_t stated = 0;
        for (int i = 0; i < 4 && i < c.HandsDataLength.size(); ++i)
            stated = (stated << 8) | std::uint8_t(c.HandsDataLength[i]);
        // Hands files of this length state 8 bytes fewer than their images need.
        if (stated == 0x330020)
            s.handImages.append(8, '\0');
        break;
    }
    }
    // Keeps the image size plus 40 within an unsigned 32-bit number; anything larger raises an
    // overflow error.
    if (s.handImages.size() > qsizetype(0xFFFFFFFFu) - 40)
        vb::raise(vb::ErrOverflow, kSource);
    return s;
}

// Without a chosen element the result is empty and no preview is needed. Otherwise
// BuildTextGlyphData runs on each chosen item before its section is filled, so the fields are read
// from the item as that call leaves it.
TextElementSections textElementSectionsFor(SdLogoInput& in, const LogoPlacementRect& p)
{
    TextElementSections sections;
    if (!in.reader.TextChoosen[0] && !in.reader.TextChoosen[1] && !in.reader.DateChoosen)
        return sections;
    if (!in.preview)
        refuse(SdWriteFailed, QStringLiteral("The text preview could not be measured."));
    const TextGlyphContext context{in.VideoStandard, p.FirstLine, in.reader.unformattedFill.Top,
                                   in.reader.formattedFill.Top};
    auto glyphs = [&](SdTextElementInput& element) -> TextLogoItem& {
        if (!element.item)
            refuse(SdWriteFailed, QStringLiteral("A text element has no settings."));
        BuildTextGlyphData(element.image, *in.preview, *element.item, context);
        return *element.item;
    };
    if (in.reader.TextChoosen[0]) {
        sections.temperature.emplace();
        fillTextFields(*sections.temperature, glyphs(in.temperature));
    }
    if (in.reader.TextChoosen[1]) {
        sections.digitalClock.emplace();
        fillTextFields(*sections.digitalClock, glyphs(in.digitalClock));
        sections.digitalClock->timeOffset = in.DigitalTimeOffset;
    }
    if (in.reader.DateChoosen) {
        const TextLogoItem& item = glyphs(in.date);
        auto& date = sections.date.emplace();
        date.dateFormat = TextToBytes(item.DateFormat);
        date.horizontal = wordFrom(item.HorizontalBytes);
        date.vertical = wordFrom(item.VerticalBytes);
        date.fontSize = wordFrom(item.FontSizeBytes);
        date.mode = wordFrom(item.ModeBytes);
        date.colour = logofile::EightByteColour::fromBytes(item.ColorBytes);
        date.fontName = MapFontName(item.PostscriptName);
    }
    return sections;
}

// Runs before the size check in buildSdLogo, so that a text logo with an empty rectangle can still
// get a size. The returned flag decides whether the text window and sections are built.
bool fitRectToTextElements(LogoPlacementRect& p, const SdLogoInput& in)
{
    const bool textChosen = in.reader.TextChoosen[0] || in.reader.TextChoosen[1] || in.reader.DateChoosen;
    if (p.LineCount == 0 && float(p.LineCount) < in.unformattedCurrentHeight && textChosen)
        p.LineCount = vb::CInt(in.reader.unformattedFill.Height);
    if (textChosen && p.PixelCount == 0)
        p.PixelCount = 250;
    // Trims down to a whole number of 4-pixel groups: the 250 set above ends at 248. A width of 1
    // to 3 ends at 0, which buildSdLogo then refuses.
    while (p.PixelCount > 0 && p.PixelCount % 4 != 0)
        --p.PixelCount;
    return textChosen;
}

void startLogoFields(logofile::LogoHeaderFields& f, const SdLogoInput& in, std::uint16_t logoType)
{
    if (in.status)
        in.status(QStringLiteral("Writing Logo Data"), 3);
    f.header = logofile::LogoHeader{logoType, 1};
    f.fad4 = fad4FromSliders(in.effects, logofile::maxLevelScale(logoType));
}

// The thumbnail callback receives the fields as they stand, so the placement block must be filled
// before this runs. handsFile is left alone unless the clock is chosen and CreateOVHFile is set.
void writeLeadingParts(fs::ByteWriter& out, SdLogoInput& in, const logofile::LogoHeaderFields& f,
                       std::optional<QByteArray>& handsFile)
{
    logofile::writeHeader(out, f.header);
    logofile::writeFad4(out, f.fad4);
    if (in.SaveThumbnails && in.CurrentPage != 3 && in.writeThumbnail)
        in.writeThumbnail(out, f, in.CurrentPage);
    if (in.ACLKChoosen) {
        const logofile::AnalogClockSection clock = analogClockSectionFor(in.clock);
        logofile::writeAnalogClock(out, clock);
        if (in.clock.CreateOVHFile)
            handsFile = logofile::handsFileBytes(clock);
    }
}

// Absent parts are left out, but the end marker and placement block are written every time. The
// placement block comes last because buildSdLogo appends the pixels right after it.
void writeTextAndPlacement(fs::ByteWriter& out, const std::optional<logofile::TextWindowSection>& window,
                           const TextElementSections& text, const logofile::PlacementBlock& placement)
{
    if (window)
        logofile::writeTextWindow(out, *window);
    if (text.temperature)
        logofile::writeTemperature(out, *text.temperature);
    if (text.digitalClock)
        logofile::writeDigitalClock(out, *text.digitalClock);
    if (text.date)
        logofile::writeDate(out, *text.date);
    logofile::writeEndMarker(out);
    logofile::writePlacement(out, placement);
}

SdLogoResult buildSdLogo(SdLogoInput& in)
{
    if (!in.FormattedFillDC || !in.FormattedKeyDC || !in.FormattedFillDC->bitmap() || !in.FormattedKeyDC->bitmap())
        refuse(SdWriteFailed, QStringLiteral("The formatted logo could not be read."));

    SdLogoResult result;
    // 1, 2. The stored rectangle.
    LogoPlacementRect p = ReadLogoPixels(*in.FormattedKeyDC, in.reader);
    const bool textChosen = fitRectToTextElements(p, in);
    if (p.LineCount <= 0 || p.PixelCount <= 0)
        refuse(SdWriteFailed, QStringLiteral("The logo has no pixels to store."));
    result.placement = p;

    // 3. Busy.
    forms::BusyPointer busy;

    // 4. Header and effects.
    logofile::LogoHeaderFields& f = result.fields;
    startLogoFields(f, in, 2);

    // 5 to 8. Text window and text elements.
    std::optional<logofile::TextWindowSection> window;
    TextElementSections text;
    if (textChosen) {
        window = textWindowFor(in.reader.formattedFill, in.reader.unformattedFill, p.FirstLine);
        text = textElementSectionsFor(in, p);
    }

    // 9. Placement block.
    const PaneGeometry& pane = in.formattedPane;
    const int firstActive = in.VideoStandard == 0 ? 22 : 23;
    logofile::PlacementBlock& b = f.placement;
    // Pane top and first line are halved, added to the first active line and rounded down: for
    // standard 0, a pane top of 40 and a first line of 11 give 20 + 22 + 5.5 = 47.5, stored as 47.
    b.Logo_Top = logofile::twoByteFromReal(vb::Int(pane.Top / 2.0 + firstActive + p.FirstLine / 2.0));
    // One less than the number of stored lines, while Logo_HDHeight takes the full number: 240
    // lines give 239 here and 240 there.
    b.Logo_Height = logofile::twoByteFromReal(p.LineCount - 1);
    b.Logo_Position = pane.Left < 0 ? logofile::PositionLeftOfEdgeSd : logofile::twoByteFromReal(pane.Left);
    b.Logo_Width = logofile::twoByteFromReal(pane.Width);
    b.Logo_HDTop = 0;
    b.Logo_HDLeft = logofile::twoByteFromReal(p.FirstPixel);
    b.Logo_HDHeight = logofile::twoByteFromReal(p.LineCount);
    b.Logo_HDWidth = logofile::twoByteFromReal(p.PixelCount);
    b.Logo_GPI = firstChecked(in.gpi.data(), int(in.gpi.size()));
    b.Logo_Quick = firstChecked(in.quick.data(), int(in.quick.size()));

    // 10 to 13. The parts of the file in their order.
    fs::ByteWriter out;
    writeLeadingParts(out, in, f, result.handsFile);
    writeTextAndPlacement(out, window, text, b);

    // 14, 15. Pixels.
    result.pixelRows = sdpixels::readSdPixelTable(*in.FormattedFillDC->bitmap(), *in.FormattedKeyDC->bitmap(), p);
    sdpixels::encodeSdPixelRows(result.pixelRows, out);
    result.logo = out.take();

    // 16. Done.
    if (in.status)
        in.status(QStringLiteral("Logo Data Created"), 2);
    return result;
}

namespace {

void open(fs::AtomicFile& file, QByteArrayView bytes)
{
    if (!file.open() || !file.write(bytes))
        refuse(SdWriteFailed, file.errorString());
}

} // namespace

// Both files are written in full before either is committed, so a failure while writing the hands
// file is raised while the logo is still uncommitted.
void writeLogoFiles(const QString& path, const QByteArray& logo, const std::optional<QByteArray>& handsFile)
{
    // A read-only file of either name is replaced all the same, as the old one was deleted.
    fs::AtomicFile logoFile(path, fs::ReadOnlyTarget::Replace);
    open(logoFile, logo);
    std::optional<fs::AtomicFile> hands;
    if (handsFile) {
        hands.emplace(handsFilePath(path), fs::ReadOnlyTarget::Replace);
        open(*hands, *handsFile);
    }
    if (!logoFile.commit())
        refuse(SdWriteFailed, logoFile.errorString());
    if (hands && !hands->commit())
        refuse(SdWriteFailed, hands->errorString());
}

SdLogoResult WriteSdLogo(SdLogoInput& input, const QString& path)
{
    SdLogoResult result = buildSdLogo(input);
    writeLogoFiles(path, result.logo, result.handsFile);
    return result;
}

// Fills only what the state holds; the panes, device contexts, text preview and hands source stay
// for the caller. The text items are pointers into the state, so it must outlive the input.
void sdLogoInputFromState(SdLogoInput& in, StudioState& s)
{
    in.VideoStandard = s.VideoStandard;
    in.CurrentLogo = s.CurrentLogo;
    in.CurrentPage = s.CurrentPage;
    in.SaveThumbnails = s.ThumbnailsOn;
    const LogoPixelReaderInput text = textElementInput(s);
    // Copied one by one, since assigning the whole reader would reset pane sizes the caller has
    // already set.
    in.reader.TextChoosen = text.TextChoosen;
    in.reader.DateChoosen = text.DateChoosen;
    in.reader.FontMode = text.FontMode;
    in.temperature.item = &s.TemperatureItem;
    in.digitalClock.item = &s.DigitalClockItem;
    in.date.item = &s.DateItem;
    in.DigitalTimeOffset = s.DigitalTimeOffset;
    in.ACLKChoosen = s.ACLKChoosen;
    in.clock.AnalogTimeOffset = s.AnalogTimeOffset;
    in.clock.HandsImageData = s.HandsImageData;
    in.clock.HandsDataLength = s.HandsDataLength;
}

// The pixel table is moved out, so the result's rows must not be relied on afterwards. The fields
// and placement are copied, and the file bytes are not kept.
void keepSdLogoResult(SdLogoResult&& result, StudioState& s)
{
    s.LogoHeaderFields = result.fields;
    s.LogoPlacement = result.placement;
    s.LogoPixelRows = std::move(result.pixelRows);
}
