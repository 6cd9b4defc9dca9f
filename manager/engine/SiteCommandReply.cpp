/*
 * Parses a unit's reply to a site command: the three-digit code first, then the command word
 * before the first colon, then the values that command carries. Product models go through a table
 * that the firmware header check uses as well. A reply without a colon is recognised only as the
 * notice of a coming reboot.
 */
#include "manager/engine/SiteCommandReply.h"

#include "manager/engine/Actions.h"

#include <algorithm>

namespace manager {

namespace {

using orvanetalun::eUnitName;
using orvanetalun::eUnitType;
using orvanetalun::toInt;

// The leading decimal number of a text (after blanks), 0 when it has none;
// saturates instead of overflowing.
qint64 leadingNumber(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    // The cap is applied at each digit, so n is at most 1,000,000,000 before it is multiplied and
    // the product fits easily. A minus sign is no digit: "-5" gives 0.
    qint64 n = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
        n = std::min<qint64>(n * 10 + (s[i].unicode() - u'0'), 1'000'000'000);
    return n;
}

qint16 frames(const QString& s)
{
    // Capped before the cast, so "40000" gives 32767 and does not wrap to a negative count.
    return qint16(std::min<qint64>(leadingNumber(s), 32767));
}

// The text less its closing full stop; empty stays empty.
QString lessLast(const QString& t)
{
    return t.isEmpty() ? QString() : t.left(t.size() - 1);
}

} // namespace

QString trimBlanks(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b);
}

ProductCodes productCodesOf(const QString& model)
{
    struct Row {
        const char* texts[2];
        eUnitName name;
        eUnitType type;
    };
    // Some models are known by two texts, with and without "SD"; both give the same codes. Whole
    // texts are compared, so "7310KQ" does not match the row of "7310KQA" and the order of rows is
    // free.
    static const Row table[] = {
        {{"ZU7310VO", nullptr}, eUnitName::tZU7310VO, eUnitType::tHD},
        {{"ZU7310VOA", nullptr}, eUnitName::tZU7310VOA, eUnitType::tHD},
        {{"HD7310XS", nullptr}, eUnitName::tHD7310XS, eUnitType::tHD},
        {{"7310XS", "SD7310XS"}, eUnitName::tSD7310XS, eUnitType::tSD},
        {{"7310DKR-KQA", "SD7310DKR-KQA"}, eUnitName::tSD7310DKR, eUnitType::tSD},
        {{"7310KQ", "SD7310KQ"}, eUnitName::tSD7310KQ, eUnitType::tSD},
        {{"7310KQA", "SD7310KQA"}, eUnitName::tSD7310KQA, eUnitType::tSD},
        {{"DU7350DO", nullptr}, eUnitName::tDU7350DO, eUnitType::tAnalog},
        {{"7350KQ", "SD7350KQ"}, eUnitName::tSD7350KQ, eUnitType::tSD},
        {{"DE7350DU", nullptr}, eUnitName::tDE7350DU, eUnitType::tHD},
    };
    for (const Row& row : table) {
        for (const char* text : row.texts) {
            if (text && model.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
                return {toInt(row.name), toInt(row.type)};
        }
    }
    return {};
}

// Sets only what the reply concerns and resets nothing, so each reply needs a fresh record. "200
// FADEOUT: OK. FRAMES: 25" gives DoneCode 200, the word FADEOUT, Messege "OK. " and FadeOutFrames
// 25.
void clsSiteCommandReply::AnalyseSiteReply(const QString& reply)
{
    CommandReply = reply;
    QString t = reply;
    qsizetype skip = 0;
    // Line ends in front would otherwise shift the code out of the first three characters.
    while (skip < t.size() && (t[skip] == u'\r' || t[skip] == u'\n'))
        ++skip;
    t = t.mid(skip);
    DoneCode = qint16(leadingNumber(t.left(3)));
    t = trimBlanks(t.mid(3));

    // Only the first colon parts the command from its values; later ones, as in "FRAMES:", stay in
    // the text.
    const qsizetype colon = t.indexOf(u':');
    if (colon >= 0) {
        const QString word = trimBlanks(t.left(colon)).toUpper();
        t = trimBlanks(t.mid(colon + 1));
        if (word == u"SCHEDULE_ENABLE") {
            SiteCommand = ActionScheduleEnable;
            Messege = lessLast(t);
        } else if (word == u"SCHEDULE_DISABLE") {
            SiteCommand = ActionScheduleDisable;
            Messege = lessLast(t);
        } else if (word == u"FADEIN") {
            SiteCommand = ActionFadeIn;
            Messege = lessLast(t);
        } else if (word == u"FADEOUT") {
            SiteCommand = ActionFadeOut;
            const qsizetype marker = t.indexOf(QLatin1String("FRAMES:"), 0, Qt::CaseInsensitive);
            if (marker >= 0) {
                Messege = t.left(marker);
                // 7 is the length of "FRAMES:"; blanks before the number are skipped by
                // leadingNumber.
                FadeOutFrames = frames(t.mid(marker + 7));
            }
        } else if (word == u"CUE") {
            SiteCommand = ActionCue;
            Messege = lessLast(t);
        } else if (word == u"STATE") {
            SiteCommand = ActionState;
            if (DoneCode == 200) {
                // Digit n becomes the bit 1 << n, so 3 gives 8. A digit from 5 to 9 leaves
                // LogoState unchanged.
                static const qint32 states[] = {1, 2, 4, 8, 16};
                const qint64 digit = leadingNumber(t.left(1));
                if (digit >= 0 && digit <= 4)
                    LogoState = states[digit];
                const qsizetype marker = t.indexOf(QLatin1String("FADE_OUT:"), 0, Qt::CaseInsensitive);
                if (marker >= 0)
                    FadeOutFrames = frames(t.mid(marker + 9));
            } else if (DoneCode == 201) {
                LogoState = -1;
            }
        } else if (word == u"PROD_INFO") {
            SiteCommand = ActionProductInfo;
            const qsizetype stop = t.indexOf(u'.');
            if (stop >= 0) {
                const ProductCodes codes = productCodesOf(trimBlanks(t.left(stop)));
                ProductName = codes.name;
                ProductType = codes.type;
            }
        } else if (word == u"CRAWL_ST") {
            SiteCommand = ActionCrawlState;
            // The last full stop ends the name, since a file name may hold one itself: "LOGO.TGA."
            // gives "LOGO.TGA".
            const qsizetype stop = t.lastIndexOf(u'.');
            if (stop >= 0) {
                CrawlLogoName = trimBlanks(t.left(stop));
                if (CrawlLogoName.compare(QLatin1String("NO CRAWL"), Qt::CaseInsensitive) == 0) {
                    IsCrawlLogoRunning = false;
                    CrawlLogoName.clear();
                } else {
                    IsCrawlLogoRunning = true;
                }
            }
        } else if (word == u"REBOOT") {
            SiteCommand = ActionReboot;
            Messege = lessLast(t);
        }
        // An unknown command word leaves SiteCommand at 0 in a fresh record; DoneCode and
        // CommandReply are set all the same.
        return;
    }

    const qsizetype stop = t.indexOf(u'.');
    if (stop >= 0) {
        const QString n = trimBlanks(t.left(stop));
        if (n.compare(QLatin1String("UNIT WILL REBOOT WHEN FTP SESSION TERMINATES"), Qt::CaseInsensitive) == 0) {
            SiteCommand = ActionReboot;
            Messege = n;
        }
    }
}

} // namespace manager
