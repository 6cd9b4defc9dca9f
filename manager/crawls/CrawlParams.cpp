/*
 * Turns the crawl editor's control values into the plain numbers, bytes and text a crawl logo
 * stores, or into a message saying what does not fit. Gathering fills a local parameter set step
 * by step, stops at the first value that fails and hands the set out only when all checks have
 * passed. The remaining functions supply the list entries, check the file name and pass gathered
 * values on to the stored options, so saving comes after a successful gathering.
 */
#include "manager/crawls/CrawlParams.h"

#include "library/clsFontManager.h"
#include "manager/crawls/CrawlEditorModel.h"
#include "manager/crawls/CrawlTextBytes.h"
#include "manager/model/ManagerLogging.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

#include <cmath>

namespace crawleditor {

namespace {

// The number of a list's or box's text, rounded halves to even; none when it is out of lo..hi.
std::optional<long long> wholeNumber(const QString& text, long long lo, long long hi)
{
    // Rounding comes before the range test: with a limit of 255, "255.4" passes as 255 and "255.5"
    // becomes 256 and is refused. The finite and range tests must precede the cast, which is
    // undefined for values long long cannot hold.
    const double value = vb::RoundHalfEven(vb::Val(text));
    if (!std::isfinite(value) || value < double(lo) || value > double(hi))
        return std::nullopt;
    return static_cast<long long>(value);
}

QString outOfRange(const QString& what, long long lo, long long hi)
{
    return QStringLiteral("%1 must be a number from %2 to %3.").arg(what).arg(lo).arg(hi);
}

// Both ends are included, so 0 to 30 gives 31 entries.
QStringList numbers(int from, int to)
{
    QStringList items;
    for (int i = from; i <= to; ++i)
        items << QString::number(i);
    return items;
}

} // namespace

// The entries are only suggestions; a typed rate may be any number from 0 to 255, as
// GatherCrawlParameters checks.
QStringList RateListItems()
{
    return numbers(1, 15);
}
QStringList RepeatListItems()
{
    return numbers(0, 30);
}
QStringList PauseListItems()
{
    return numbers(0, 30);
}

logofile::FontName32 CrawlFontNameToBytes(const QString& name)
{
    // The braces zero the whole field, so a shorter name is followed by zeros, which
    // BuildCrawlItems uses to find its end. "Arial-BoldMT" fills 12 bytes and leaves 20 zeros.
    logofile::FontName32 bytes{};
    const QString stored = name == QStringLiteral("Default Font") ? QStringLiteral("Arial-BoldMT") : name;
    for (qsizetype i = 0; i < stored.size() && i < qsizetype(bytes.size()); ++i) {
        unsigned char b;
        if (!CrawlCodePageByte(stored[i], &b))
            break;
        bytes[size_t(i)] = b;
    }
    return bytes;
}

GatheredCrawl GatherCrawlParameters(const CrawlControls& c, orvanetalun::clsFontManager* fonts)
{
    GatheredCrawl out;
    CrawlParams p;
    // Holds references to a control's text and to its target in p, so one loop checks and stores
    // all four values. The order of the entries decides which error is reported first.
    struct Byte {
        const QString& text;
        const char* what;
        uint8_t& into;
    };
    for (const Byte& b : {Byte{c.rateText, "The rate", p.rate}, Byte{c.fontSizeText, "The font size", p.fontSize},
                          Byte{c.repeatText, "The repeat count", p.repeat}, Byte{c.pauseText, "The pause", p.pause}}) {
        const auto v = wholeNumber(b.text, 0, 255);
        if (!v) {
            out.error = outOfRange(QString::fromLatin1(b.what), 0, 255);
            return out;
        }
        b.into = uint8_t(*v);
    }

    // The window's kind stands only for "Default Font"; a catalogued font replaces it below.
    p.fontKind = c.fontKind;
    if (c.fontItemData == 0) {
        p.fontName = c.fontListText;
    } else {
        orvanetalun::clsFontInfoPtr font;
        try {
            // The key pads the serial number with zeros: 7 looks up "FONT00007". A null font
            // manager, or a lookup that throws, leaves font null and ends in the same message
            // below.
            if (fonts)
                font = fonts->Fonts()->Item(QStringLiteral("FONT")
                                            + QString::number(c.fontItemData).rightJustified(5, u'0'));
        } catch (const vb::VbError& e) {
            qCDebug(lcManagerCrawls) << "GatherCrawlParameters: Fonts failed:" << e.what();
        }
        if (!font) {
            out.error = QStringLiteral("The font \"%1\" is no longer in the font list.").arg(c.fontListText);
            return out;
        }
        // Trimming serves only this test; the name is stored as the font gives it.
        if (font->PostscriptName().trimmed().startsWith(u'"')) {
            p.fontName = font->FullName();
            p.fontKind = 2;
        } else {
            p.fontName = font->PostscriptName();
            p.fontKind = 1;
        }
    }
    p.fontNameBytes = CrawlFontNameToBytes(p.fontName);

    constexpr long long kMaxColour = 16777215;
    // The colours are unsigned, so only the upper limit needs a test. 16777215 is 255 in each of
    // red, green and blue.
    if (c.textColor > kMaxColour || c.backColor > kMaxColour) {
        out.error = outOfRange(QStringLiteral("A crawl colour"), 0, kMaxColour);
        return out;
    }
    p.textColor = c.textColor;
    p.backColor = c.backColor;
    // BuildColorRecord relies on this range: 100 gives 255, but 101 would give 257 and wrap to 1
    // in its byte.
    if (c.textOpacity < 0 || c.textOpacity > 100 || c.backOpacity < 0 || c.backOpacity > 100) {
        out.error = outOfRange(QStringLiteral("The opacity"), 0, 100);
        return out;
    }
    p.textOpacity = c.textOpacity;
    p.backOpacity = c.backOpacity;
    const auto line = wholeNumber(c.verticalLineText, 0, 65535);
    if (!line) {
        out.error = outOfRange(QStringLiteral("The line number"), 0, 65535);
        return out;
    }
    p.verticalLine = uint16_t(*line);
    p.direction = c.direction;
    p.text = c.enterText;
    // The text check's answer doubles as the result: an empty message means it passed, and only
    // then is params set.
    out.error = CrawlTextProblem(p.text);
    if (out.error.isEmpty())
        out.params = p;
    return out;
}

QString CrawlFileNameProblem(const QString& fileName)
{
    const QString name = fileName.trimmed();
    bool plain = !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..");
    // The scan uses the untrimmed name, because trimming would hide a tab or line break at either
    // end. The blank and dot tests use the trimmed one, so " .. " is refused.
    for (const QChar ch : fileName)
        if (ch == u'/' || ch == u'\\' || ch == u':' || ch.category() == QChar::Other_Control)
            plain = false;
    if (plain)
        return {};
    return QStringLiteral("The file name \"%1\" is not a plain file name. It must not hold \"/\", \"\\\", \":\" or "
                          "control characters, nor be \".\" or \"..\".")
        .arg(fileName);
}

void CrawlSettingsSave(const orvanetalun::clsOrvansRegistry* settings, const CrawlControls& controls,
                       const CrawlParams& params)
{
    // The numbers come from the gathered values, so a typed rate of "2.5" is saved as 2, while the
    // file name is kept as typed. Fields not set here, such as position and size, hold their
    // defaults.
    CrawlEditorOptions o;
    o.fileName = controls.fileNameText;
    o.rate = params.rate;
    o.repeat = params.repeat;
    o.pause = params.pause;
    o.textTransparency = params.textOpacity;
    o.backTransparency = params.backOpacity;
    o.verticalLine = controls.placementIndex;
    o.videoStandard = controls.videoStandardIndex;
    o.createOvl = controls.createOvl;
    o.fadeIn = controls.fadeIn;
    o.SaveCrawlSettings(settings);
}

} // namespace crawleditor
