/*
 * Turns gathered crawl parameters into the bytes of a crawl logo and turns such bytes back into
 * optional values. Building converts the text before it writes a section, then appends the
 * sections in file order to one writer and pads the result. Reading checks the magic, walks the
 * section layout and lets the sections fill one contents object. The parsing helpers report bad
 * data by exception, which ReadCrawlLogo turns into a status and a reason.
 */
#include "manager/crawls/CrawlLogo.h"

#include "common/logofile/LogoEncoding.h"
#include "common/logofile/LogoFile.h"
#include "library/clsFontManager.h"
#include "manager/crawls/CrawlTextBytes.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/ByteReader.h"
#include "platform/fs/ByteWriter.h"
#include "platform/vb/Vb.h"

#include <QFile>

namespace crawleditor {

namespace {

const QString kDefaultFont = QStringLiteral("Default Font");

// The fade the unit gives every crawl: in and out over 40 fields at full level.
logofile::Fad4Section crawlFad4()
{
    logofile::Fad4Section f;
    f.Logo_FadIn = 40;
    f.Logo_MaxLevel = 2048;
    f.Logo_FadeOut = 40;
    return f;
}

// The view owns nothing, so the array must outlive its use. A temporary record passed straight
// into a call lasts until that full expression ends.
QByteArrayView view(const std::array<uint8_t, 8>& a)
{
    return QByteArrayView(reinterpret_cast<const char*>(a.data()), qsizetype(a.size()));
}

// Writes a two-byte number whose high byte is zero: 60 becomes 00 3C.
void word(fs::ByteWriter& out, uint8_t low)
{
    out.u8(0).u8(low);
}

// The length takes a single byte, so a value must not exceed 255 bytes; the longest passed here is
// a 31-byte font name.
void item(QByteArray& list, uint8_t id, QByteArrayView value)
{
    list.append(char(id));
    list.append(char(uint8_t(value.size())));
    list.append(value);
}

// The explicit length 1 is needed because QByteArray("\0") alone would be read as an empty C
// string and the high byte would be lost.
QByteArray twoBytes(uint8_t low)
{
    return QByteArray("\0", 1) + char(low);
}

// Expects eight bytes, which both callers ensure. Opacity survives a round trip: slider 50 is
// stored as 50 * 255 / 100 = 127, and 127 * 100 / 255 = 49.8 rounds back to 50.
CrawlColourRead colourOf(QByteArrayView eight)
{
    const auto b = [&](int i) { return uint32_t(uint8_t(eight[i])); };
    return {b(1) | (b(3) << 8) | (b(5) << 16), int(vb::RoundHalfEven(double(b(7)) * 100.0 / 255.0))};
}

// Being noreturn lets the number lambda below end in this call without returning a value.
[[noreturn]] void damaged(const QString& tag)
{
    throw logofile::LogoFormatError(QStringLiteral("The %1 section of the crawl logo is damaged.").arg(tag));
}

void readCrawl(fs::ByteReader body, CrawlLogoContents& c)
{
    // Four two-byte numbers, two 8-byte colours and a 32-byte name make 56 bytes. Testing the
    // total first means no field is set from a section that is too short.
    if (body.remaining() < 56)
        damaged(QStringLiteral("CRWL"));
    c.rate = body.u16be();
    c.fontSize = body.u16be();
    c.repeat = body.u16be();
    c.pause = body.u16be();
    // The text colour comes first here, while the item list written by BuildCrawlItems puts the
    // background first.
    c.textColour = colourOf(body.view(8));
    c.backColour = colourOf(body.view(8));
    c.fontName = BytesToText(body.view(32));
    // This section has no direction field; its presence alone means left to right.
    c.direction = DirectionLeftToRight;
}

void readCrawlItems(fs::ByteReader body, CrawlLogoContents& c)
{
    while (!body.atEnd()) {
        const uint8_t id = body.u8();
        // The closing zero must stop the loop, because the FF fill after it would otherwise be
        // taken for items. A list that ends exactly at the end of the body without a zero is
        // accepted too.
        if (id == 0)
            return;
        if (body.atEnd())
            damaged(QStringLiteral("CRW2"));
        const uint8_t length = body.u8();
        if (!body.canRead(length))
            damaged(QStringLiteral("CRW2"));
        const QByteArrayView v = body.view(length);
        // Accepts both widths because the writer uses both: font size and direction take one byte,
        // rate, pause and repeat two, high byte first. So 3C and 00 3C both give 60.
        const auto number = [&]() -> uint16_t {
            if (v.size() == 1)
                return uint8_t(v[0]);
            if (v.size() == 2)
                return uint16_t((uint8_t(v[0]) << 8) | uint8_t(v[1]));
            damaged(QStringLiteral("CRW2"));
        };
        switch (id) {
        case 1: c.rate = number(); break;
        case 2: c.fontSize = number(); break;
        case 3: c.pause = number(); break;
        case 4: c.repeat = number(); break;
        case 5:
        case 6: c.fontName = BytesToText(v); break;
        case 7:
        case 8:
            if (v.size() != 8)
                damaged(QStringLiteral("CRW2"));
            (id == 7 ? c.backColour : c.textColour) = colourOf(v);
            break;
        // The stored code is zero-based: 1 gives DirectionRightToLeft (2), the reverse of the
        // subtraction in BuildCrawlItems.
        case 13: c.direction = int32_t(number()) + 1; break;
        default: break; // an item of a later writer
        }
    }
}

} // namespace

// Integer division drops the fraction. White (16777215) at opacity 50 gives 4, 255, 0, 255, 0,
// 255, 0, 127. An opacity above 100 would not fit the last byte.
std::array<uint8_t, 8> BuildColorRecord(uint32_t colour, int opacity)
{
    return {4, uint8_t(colour % 256),           0, uint8_t((colour / 256) % 256),
            0, uint8_t((colour / 65536) % 256), 0, uint8_t(opacity * 255 / 100)};
}

QByteArray BuildCrawlItems(const CrawlParams& p)
{
    QByteArray list;
    item(list, 1, twoBytes(p.rate));
    item(list, 2, QByteArray(1, char(p.fontSize)));
    item(list, 3, twoBytes(p.pause));
    item(list, 4, twoBytes(p.repeat));
    // The name ends at its first zero byte or after 31 bytes, so "Arial-BoldMT" is stored as 12
    // bytes without its zero fill.
    qsizetype length = 0;
    while (length < 31 && p.fontNameBytes[size_t(length)] != 0)
        ++length;
    item(list, p.fontKind == 1 ? 6 : 5, QByteArrayView(reinterpret_cast<const char*>(p.fontNameBytes.data()), length));
    item(list, 7, view(BuildColorRecord(p.backColor, p.backOpacity)));
    item(list, 8, view(BuildColorRecord(p.textColor, p.textOpacity)));
    item(list, 13, QByteArray(1, char(uint8_t(p.direction - 1))));
    list.append('\0');
    return list;
}

std::optional<QByteArray> BuildCrawlLogo(const CrawlParams& p, RtlConverter& converter, QString* error)
{
    // Both conversions run before the writer exists, so text that cannot be converted returns
    // early with the converter's reason and no partial file.
    const std::optional<QByteArray> text = CrawlTextToBytes(p.text, false, converter, error);
    if (!text)
        return std::nullopt;
    std::optional<QByteArray> displayText;
    // Only right to left needs the second copy in display order; the TEXT section holds the
    // unreversed text for every direction.
    if (p.direction == DirectionRightToLeft) {
        displayText = CrawlTextToBytes(p.text, true, converter, error);
        if (!displayText)
            return std::nullopt;
    }

    fs::ByteWriter out;
    logofile::writeHeader(out, logofile::LogoHeader{});
    logofile::writeFad4(out, crawlFad4());
    if (p.direction == DirectionLeftToRight) {
        fs::ByteWriter body;
        word(body, p.rate);
        word(body, p.fontSize);
        word(body, p.repeat);
        word(body, p.pause);
        body.bytes(view(BuildColorRecord(p.textColor, p.textOpacity)));
        body.bytes(view(BuildColorRecord(p.backColor, p.backOpacity)));
        body.bytes(QByteArrayView(reinterpret_cast<const char*>(p.fontNameBytes.data()), 32));
        logofile::writeSection(out, logofile::tags::CRWL, body.data());
    } else if (p.direction >= DirectionRightToLeft && p.direction <= DirectionBottomToTop) {
        logofile::writeSection(out, logofile::tags::CRW2, BuildCrawlItems(p), char(0xFF));
    }
    logofile::writeSection(out, logofile::tags::TEXT, *text);
    if (displayText)
        logofile::writeSection(out, logofile::tags::PTXT, *displayText);
    logofile::writeEndMarker(out);
    logofile::PlacementBlock placement;
    placement.Logo_Top = p.verticalLine;
    placement.Logo_Position = 2;
    logofile::writePlacement(out, placement);
    QByteArray file = out.take();
    // Padding comes last because it depends on the length of the whole file, placement block
    // included.
    logofile::padToMultipleOf8(file);
    return file;
}

bool WriteCrawlLogo(const CrawlParams& params, const QString& path, RtlConverter& converter, QString* error)
{
    const std::optional<QByteArray> file = BuildCrawlLogo(params, converter, error);
    // The && skips the write when building failed, so the file at the path is not touched and the
    // error keeps the building reason.
    return file && fs::writeFileAtomically(path, *file, error);
}

CrawlLogoRead ReadCrawlLogo(QByteArrayView file)
{
    CrawlLogoRead r;
    if (!logofile::startsWithLogoMagic(file)) {
        r.status = CrawlLogoRead::Status::NotALogo;
        r.error = QStringLiteral("Invalid Logo Format");
        return r;
    }
    try {
        const logofile::LogoLayout layout = logofile::walkLogoFile(file);
        CrawlLogoContents c;
        for (const logofile::SectionRef& s : layout.sections) {
            // Taking the smaller of the two sizes keeps the body view within both.
            const QByteArrayView body = file.sliced(s.bodyOffset, std::min<qsizetype>(s.length, s.extent));
            if (s.tag == logofile::tags::CRWL)
                readCrawl(fs::ByteReader(body), c);
            else if (s.tag == logofile::tags::CRW2)
                readCrawlItems(fs::ByteReader(body), c);
            else if (s.tag == logofile::tags::TEXT && !c.text)
                c.text = DecodeCrawlText(body);
        }
        if (layout.placement)
            c.verticalLine = layout.placement->Logo_Top;
        // Contents are handed over only after every section was read, so a Damaged result carries
        // none of the values parsed before the error.
        r.contents = std::move(c);
    } catch (const logofile::LogoFormatError& e) {
        r.status = CrawlLogoRead::Status::Damaged;
        r.error = e.reason();
    } catch (const fs::ShortRead&) {
        r.status = CrawlLogoRead::Status::Damaged;
        r.error = QStringLiteral("The crawl logo ends too early.");
    }
    return r;
}

CrawlLogoRead ReadCrawlLogoFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        CrawlLogoRead r;
        r.status = CrawlLogoRead::Status::Damaged;
        r.error = f.errorString();
        return r;
    }
    // A crawl logo is a few hundred bytes; a file this large is no crawl logo.
    constexpr qint64 kLargest = 16 * 1024 * 1024;
    // The size is tested before readAll, so an oversized file is refused without being loaded into
    // memory.
    if (f.size() > kLargest) {
        CrawlLogoRead r;
        r.status = CrawlLogoRead::Status::Damaged;
        r.error = QStringLiteral("The file is too large for a crawl logo.");
        return r;
    }
    return ReadCrawlLogo(f.readAll());
}

QString CrawlFontListName(const QString& storedName, orvanetalun::clsFontManager* fonts)
{
    if (!fonts)
        return kDefaultFont;
    // An answer of "Default Font" counts as not found, so the search by full name below still gets
    // its turn.
    QString byPostscript = fonts->FindFontNameFromPostscript(storedName);
    if (!byPostscript.isEmpty() && byPostscript != kDefaultFont)
        return byPostscript;
    // An empty stored name skips the search, so it cannot match a catalogued font whose full name
    // is empty.
    if (!storedName.isEmpty())
        for (const orvanetalun::clsFontInfoPtr& font : *fonts->Fonts())
            if (font->FullName() == storedName)
                return storedName;
    return kDefaultFont;
}

} // namespace crawleditor
