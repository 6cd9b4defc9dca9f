#include "studio/logofile/HdLogoWriter.h"

#include "common/logofile/LogoEncoding.h"
#include "platform/forms/MousePointer.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/LargePages.h"
#include "platform/vb/Vb.h"
#include "platform/ycbcr/YCbCr.h"

#include <algorithm>
#include <vector>

namespace {

const QString kSource = QStringLiteral("WriteHdLogo");
// Room for the padding the save adds to a multiple of 8 bytes, so it does not copy the file's bytes.
constexpr qsizetype kPaddingRoom = 8;
const QString kLibrarySource = QStringLiteral("WriteHdLogoWithLibrary");

[[noreturn]] void refuse(const QString& source, const QString& description)
{
    throw vb::VbError(HdWriteFailed, source, description);
}

std::uint16_t firstChecked(const bool* checked, int count)
{
    for (int i = 0; i < count; ++i)
        if (checked[i])
            return std::uint16_t(i + 1);
    return 0;
}

void requireSurfaces(const HdLogoInput& in, const QString& source)
{
    if (!in.FormattedFillDC || !in.FormattedKeyDC || !in.FormattedFillDC->bitmap() || !in.FormattedKeyDC->bitmap())
        refuse(source, QStringLiteral("The formatted logo could not be read."));
}

// The ten fields of the last header block, from PictPixnew(0) and the rectangle.
logofile::PlacementBlock hdPlacement(const HdLogoInput& in, const LogoPlacementRect& p)
{
    const PaneGeometry& pane = in.reader.formattedFill;
    logofile::PlacementBlock b;
    b.Logo_Top = hdLogoTop(in.VideoStandard, pane.Top);
    b.Logo_Height = logofile::twoByteFromReal(pane.Height);
    b.Logo_Position = hdLogoPosition(in.VideoStandard, pane.Left);
    b.Logo_Width = logofile::twoByteFromReal(pane.Width);
    b.Logo_HDTop = logofile::twoByteFromReal(p.FirstLine);
    b.Logo_HDLeft = logofile::twoByteFromReal(p.FirstPixel);
    b.Logo_HDHeight = logofile::twoByteFromReal(p.LineCount);
    b.Logo_HDWidth = logofile::twoByteFromReal(p.PixelCount);
    b.Logo_GPI = firstChecked(in.gpi.data(), int(in.gpi.size()));
    b.Logo_Quick = firstChecked(in.quick.data(), int(in.quick.size()));
    return b;
}

// The CWND centre of the text window without the SD writer's limits.
logofile::TextWindowSection hdTextWindow(const PaneGeometry& P, const PaneGeometry& S)
{
    const int dx = vb::CInt(double(S.Left) - P.Left);
    const int dy = vb::CInt(double(S.Top) - P.Top);
    const int x = vb::CInt(double(dx) + vb::CInt(S.Width) / 2);
    const int y = vb::CInt(double(dy) + vb::CInt(S.Height) / 2);
    return {logofile::wordOf(x), logofile::wordOf(y)};
}

// Room for the pixel bytes and the padding, advised large pages before the
// lines are encoded into it.
void reserveLogoBytes(fs::ByteWriter& out, qsizetype pixelBytes)
{
    out.reserve(pixelBytes + kPaddingRoom);
    const QByteArray& bytes = out.data();
    // Advice only: the bytes are not written through it.
    gdi::adviseLargePages(const_cast<char*>(bytes.constData()), std::size_t(bytes.capacity()));
}

void checkLibrary(std::int32_t result)
{
    if (result != ycbcr::ResultOk)
        throw HdLibraryError(result);
}

} // namespace

HdLibraryError::HdLibraryError(int number) : vb::VbError(number, kLibrarySource, unknownOvlCreateMessage(number)) {}

QString unknownOvlCreateMessage(int number)
{
    return QStringLiteral("Unknown Error In OVL Create: ") + vb::Str(double(number));
}

std::uint16_t hdLogoTop(std::int16_t videoStandard, double top)
{
    const double value = videoStandard == 3 ? top + 26 : top / 2 + 21;
    return logofile::twoByteFromReal(vb::Int(value));
}

std::uint16_t hdLogoPosition(std::int16_t videoStandard, double left)
{
    if (left < 0)
        return videoStandard == 3 ? logofile::PositionLeftOfEdge720p : logofile::PositionLeftOfEdge1080i;
    return logofile::twoByteFromReal(left);
}

HdLogoResult buildHdLogo(HdLogoInput& in)
{
    requireSurfaces(in, kSource);
    HdLogoResult result;
    // 1. The stored rectangle.
    const LogoPlacementRect p = ReadLogoPixels(*in.FormattedKeyDC, in.reader);
    if (p.LineCount <= 0 || p.PixelCount <= 0)
        refuse(kSource, QStringLiteral("The logo has no pixels to store."));
    result.placement = p;

    // 2. Busy.
    forms::BusyPointer busy;

    // 3. Header fields: all computed (and checked) before a byte is produced.
    logofile::LogoHeaderFields& f = result.fields;
    startLogoFields(f, in, 1);
    f.placement = hdPlacement(in, p);

    // 4. The 56-byte header.
    fs::ByteWriter out;
    logofile::writeHeader(out, f.header);
    logofile::writeFad4(out, f.fad4);
    writeTextAndPlacement(out, std::nullopt, {}, f.placement);

    // 5, 6. Each line converted into one work line, then encoded straight into the file's buffer.
    const auto lines = std::size_t(p.LineCount);
    const auto pixels = std::size_t(p.PixelCount);
    const gdi::Dib& fill = *in.FormattedFillDC->bitmap();
    const gdi::Dib& key = *in.FormattedKeyDC->bitmap();
    reserveLogoBytes(out, qsizetype(lines * pixels * 3));
    std::vector<ycbcr::PixelRecord> line(pixels);
    for (std::size_t i = 0; i < lines; ++i) {
        ycbcr::convertHdRow(fill, key, p.FirstLine + int(i), p.FirstPixel, pixels, line.data());
        ycbcr::appendHdLine(out, line.data(), pixels);
    }
    result.logo = out.take();

    // 7. Done.
    if (in.status)
        in.status(QStringLiteral("Logo Data Created"), 2);
    return result;
}

HdLogoResult WriteHdLogo(HdLogoInput& input, const QString& path)
{
    HdLogoResult result = buildHdLogo(input);
    writeLogoFiles(path, result.logo, std::nullopt);
    return result;
}

HdLogoResult buildHdLogoWithLibrary(HdLogoInput& in)
{
    requireSurfaces(in, kLibrarySource);
    HdLogoResult result;
    // 1, 2. The stored rectangle, with the text elements' defaults.
    LogoPlacementRect p = ReadLogoPixels(*in.FormattedKeyDC, in.reader);
    const bool textChosen = fitRectToTextElements(p, in);
    // An empty region cannot be given rows: the library phase's failure, before anything is built.
    if (p.LineCount <= 0 || p.PixelCount <= 0)
        throw HdLibraryError(vb::ErrSubscript);
    const int lastLine = p.FirstLine + p.LineCount - 1;
    const int lastPixel = p.FirstPixel + p.PixelCount - 1;
    if (lastLine > 32767 || lastPixel > 32767)
        throw HdLibraryError(vb::ErrOverflow);
    result.placement = p;

    // 3. Busy.
    forms::BusyPointer busy;

    // 4 to 7. Header, CLSP, text window and text sections, last header block.
    logofile::LogoHeaderFields& f = result.fields;
    startLogoFields(f, in, 2);
    std::optional<logofile::TextWindowSection> window;
    TextElementSections text;
    if (textChosen) {
        window = hdTextWindow(in.reader.formattedFill, in.reader.unformattedFill);
        text = textElementSectionsFor(in, p);
    }
    f.placement = hdPlacement(in, p);

    // 8 to 14. The parts of the file in their order.
    fs::ByteWriter out;
    writeLeadingParts(out, in, f, result.handsFile);
    logofile::writeClsp(out);
    writeTextAndPlacement(out, window, text, f.placement);

    // 15. The library converts the rectangle a line at a time straight into
    // the studio's table, whose line is bound as the work row, and appends its
    // pixel data while the line is in the cache. A previous table of the same
    // size lends its storage, so a repeated save touches no fresh memory; a
    // new one lies in large pages, its records written once, by the library.
    const auto lines = std::size_t(p.LineCount);
    const auto pixels = std::size_t(p.PixelCount);
    // Otherwise a new table is built, and a failure leaves the previous one whole.
    const LogoPixelTable& previous = in.reusableRows;
    const bool reuse = previous.size() == lines && std::all_of(previous.begin(), previous.end(), [&](const auto& row) {
                           return row.size() == pixels;
                       });
    LogoPixelTable fresh;
    if (!reuse)
        fresh = newLogoPixelTable(lines, pixels);
    LogoPixelTable& table = reuse ? in.reusableRows : fresh;
    ycbcr::PixelRow work;
    ycbcr::RowTableEntry entry = nullptr;
    checkLibrary(ycbcr::initTable(entry, work));
    const std::span<const ycbcr::RowTableEntry> rowTable(&entry, 1);
    reserveLogoBytes(out, qsizetype(lines * pixels * 3));
    for (std::size_t i = 0; i < lines; ++i) {
        const auto line = std::int16_t(p.FirstLine + int(i));
        work.Pixels.swap(table[i]);
        std::int32_t done = 0;
        std::int32_t perLine = 0;
        std::int32_t keyed = 0;
        std::int32_t status = ycbcr::calcHD_YCbCr(in.FormattedFillDC, in.FormattedKeyDC, line, line, p.FirstPixel,
                                                  std::int16_t(lastPixel), done, perLine, keyed, rowTable);
        if (status == ycbcr::ResultOk)
            status = ycbcr::writeHD_YCbCrData(0, std::int16_t(p.PixelCount - 1), out, rowTable);
        work.Pixels.swap(table[i]);
        checkLibrary(status);
    }
    result.logo = out.take();
    result.pixelRows = std::move(table);

    // 16. Done.
    if (in.status)
        in.status(QStringLiteral("Logo Data Created via DLL"), 2);
    return result;
}

HdLogoResult WriteHdLogoWithLibrary(HdLogoInput& input, const QString& path)
{
    HdLogoResult result = buildHdLogoWithLibrary(input);
    writeLogoFiles(path, result.logo, result.handsFile);
    return result;
}
