/*
 * Does the calculations of a crawl editor apart from its controls: stored options, choices for
 * size and placement, digit input, preview movement and right-to-left text. Options are loaded in
 * one go, with a default for each value that does not read or is out of range, and are saved in
 * two separate sets. The preview is driven by repeated step() calls, which move the text and
 * report when a pause begins. Standard and direction are plain numbers, and each function decides
 * what it does with an unknown one.
 */
#include "manager/crawls/CrawlEditorModel.h"

#include "library/SettingsAccess.h"
#include "platform/vb/Vb.h"

#include <algorithm>
#include <cmath>

namespace crawleditor {

namespace {

const QString kSection = QStringLiteral("Crawl");

QString read(const orvanetalun::clsOrvansRegistry* settings, const QString& key, const QString& fallback)
{
    return orvanetalun::readSetting(settings, kSection, key, fallback);
}

// The stored whole number when it reads as one within lo..hi; the default otherwise.
int readInt(const orvanetalun::clsOrvansRegistry* settings, const QString& key, int fallback, double lo, double hi)
{
    bool ok = false;
    const double value = read(settings, key, QString::number(fallback)).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < lo || value > hi)
        return fallback;
    // Halves go to the even neighbour: "2.5" gives 2, "3.5" gives 4.
    return int(vb::RoundHalfEven(value));
}

void write(const orvanetalun::clsOrvansRegistry* settings, const QString& key, long long value)
{
    orvanetalun::writeSetting(settings, kSection, key, QString::number(value));
}

} // namespace

CrawlEditorOptions CrawlEditorOptions::Load(const orvanetalun::clsOrvansRegistry* settings, int mainWidth,
                                            int mainHeight)
{
    CrawlEditorOptions o;
    constexpr double kMaxTwips = 1e7;
    o.left = readInt(settings, QStringLiteral("CrawlLeft"), 0, -kMaxTwips, kMaxTwips);
    o.top = readInt(settings, QStringLiteral("CrawlTop"), 0, -kMaxTwips, kMaxTwips);
    // Three quarters of the main window: 12000 gives 36000 / 4 = 9000. The integer division drops
    // any remainder.
    o.width =
        readInt(settings, QStringLiteral("CrawlWidth"), int(vb::RoundHalfEven(mainWidth * 3.0)) / 4, 0, kMaxTwips);
    o.height =
        readInt(settings, QStringLiteral("CrawlHeight"), int(vb::RoundHalfEven(mainHeight * 3.0)) / 4, 0, kMaxTwips);
    o.fileName = read(settings, QStringLiteral("FileName"), QStringLiteral("Crawl01"));
    o.videoStandard = readInt(settings, QStringLiteral("VideoStandard"), 2, 0, 4);
    // Takes any 16-bit value, but the preview moves only for 1 to 4.
    o.direction = readInt(settings, QStringLiteral("CrawlDirection"), 1, -32768, 32767);
    o.qrvBuffer = readInt(settings, QStringLiteral("QRVBuffer"), 2048, 0, 32767);
    // A stored 0 gives false. A value outside 0 to 1, such as 2, falls back to 1 and gives true.
    o.createOvl = readInt(settings, QStringLiteral("CheckCreateOVL"), 1, 0, 1) == 1;
    o.fadeIn = readInt(settings, QStringLiteral("CheckFadeIn"), 1, 0, 1) == 1;
    o.rate = readInt(settings, QStringLiteral("Rate"), 1, 0, kTimingLimit);
    o.repeat = readInt(settings, QStringLiteral("Repeat"), 3, 0, kTimingLimit);
    o.pause = readInt(settings, QStringLiteral("Pause"), 1, 0, kTimingLimit);
    o.textTransparency = readInt(settings, QStringLiteral("TextTransperancy"), 100, 0, 100);
    o.backTransparency = readInt(settings, QStringLiteral("BackGroundTransperancy"), 100, 0, 100);
    o.verticalLine = readInt(settings, QStringLiteral("VerticalLine"), 9, 0, 20);
    // 16777215 is the largest 24-bit value, so a colour has nothing above its three bytes.
    o.backColor = uint32_t(readInt(settings, QStringLiteral("BackColor"), 255, 0, 16777215));
    o.textColor = uint32_t(readInt(settings, QStringLiteral("TextColor"), 16777215, 0, 16777215));
    return o;
}

// Stores only the window's place and size, the direction and the buffer. A changed rate, repeat or
// pause is lost unless SaveCrawlSettings runs too.
void CrawlEditorOptions::SaveAtClose(const orvanetalun::clsOrvansRegistry* settings) const
{
    write(settings, QStringLiteral("CrawlLeft"), left);
    write(settings, QStringLiteral("CrawlTop"), top);
    write(settings, QStringLiteral("CrawlWidth"), width);
    write(settings, QStringLiteral("CrawlHeight"), height);
    write(settings, QStringLiteral("CrawlDirection"), direction);
    write(settings, QStringLiteral("QRVBuffer"), qrvBuffer);
}

void CrawlEditorOptions::SaveCrawlSettings(const orvanetalun::clsOrvansRegistry* settings) const
{
    orvanetalun::writeSetting(settings, kSection, QStringLiteral("FileName"), fileName);
    write(settings, QStringLiteral("Rate"), rate);
    write(settings, QStringLiteral("Repeat"), repeat);
    write(settings, QStringLiteral("Pause"), pause);
    write(settings, QStringLiteral("TextTransperancy"), textTransparency);
    write(settings, QStringLiteral("BackGroundTransperancy"), backTransparency);
    write(settings, QStringLiteral("VerticalLine"), verticalLine);
    write(settings, QStringLiteral("VideoStandard"), videoStandard);
    // Written as 1 or 0, the two values Load accepts for a flag.
    write(settings, QStringLiteral("CheckCreateOVL"), createOvl ? 1 : 0);
    write(settings, QStringLiteral("CheckFadeIn"), fadeIn ? 1 : 0);
}

QStringList PlacementItems()
{
    QStringList items;
    // Gives 21 entries, "0%" to "100%".
    for (int pct = 0; pct <= 100; pct += 5)
        items << QString::number(pct) + QLatin1Char('%');
    return items;
}

QStringList FontSizes(int standard)
{
    QStringList sizes;
    const bool sd = standard == 1 || standard == 2;
    // Standards 1 and 2 get 8 to 74 in steps of 2, the others 16 to 148 in steps of 4; the steps
    // pass over the limits 75 and 150. Both default sizes, 30 and 60, are in their lists.
    for (int size = sd ? 8 : 16; size <= (sd ? 75 : 150); size += sd ? 2 : 4)
        sizes << QString::number(size);
    return sizes;
}

QString DefaultFontSize(int standard)
{
    return standard == 1 || standard == 2 ? QStringLiteral("30") : QStringLiteral("60");
}

std::optional<int> PlacementLine(int standard, double size, double percent)
{
    // Both inputs are rounded to whole numbers before the formula, and the result once more after
    // it.
    size = vb::RoundHalfEven(size);
    percent = vb::RoundHalfEven(percent);
    double line = 0;
    switch (standard) {
    // Size 30 at 50 percent gives (482 - 30) / 2 * 50 / 100 + 22 = 135.
    case 1: line = (482 - size) / 2 * percent / 100 + 22; break;
    case 2: line = (574 - size) / 2 * percent / 100 + 23; break;
    case 3:
    case 4: line = (1078 - size) / 2 * percent / 100 + 21; break;
    case 5: line = (719 - size) * percent / 100 + 26; break;
    default: return std::nullopt;
    }
    return int(vb::RoundHalfEven(line));
}

QValidator::State NumberLimitValidator::validate(QString& input, int& pos) const
{
    // Lets the user clear the field before typing a new number.
    if (input.isEmpty())
        return Intermediate;
    for (const QChar c : input) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return Invalid;
    }
    // The length test comes first because ten digits may not fit an int, for which toInt would
    // return 0 and pass the limit.
    if (input.size() > 9 || input.toInt() > max_) {
        if (!clamp_)
            return Invalid;
        // With a limit of 100, "250" becomes "100" and the cursor goes behind the last digit.
        input = QString::number(max_);
        pos = int(input.size());
    }
    return Acceptable;
}

double CrawlPreviewMotion::Step() const
{
    // Widened to 32 bits before the factor is applied. A standard outside 1 to 5 leaves the rate
    // unmultiplied.
    int32_t speed = rate;
    if (standard == 1 || standard == 3 || standard == 5)
        speed *= 60;
    else if (standard == 2 || standard == 4)
        speed *= 50;
    // The distance for one timer tick: rate 1 in standard 2, at 40 ms and scale 0.5, gives 50 * 40
    // * 0.5 / 1000 = 1.
    return double(speed) * intervalMs * previewScale / 1000.0;
}

bool CrawlPreviewMotion::restart(bool horizontal)
{
    if (pauseSeconds > 0)
        pauseMs_ = int32_t(pauseSeconds) * 1000; // 32-bit: a pause above 32 s used to overflow
    (void)horizontal;
    // step() hands this result on, so true tells its caller that a pause has just begun.
    return pauseMs_ > 0;
}

bool CrawlPreviewMotion::step()
{
    // Nothing moves during a pause, and the result is false because no new pause starts.
    if (Pausing())
        return false;
    const double s = Step();
    switch (direction) {
    case 1:
        left -= s;
        // The text has to be fully outside before it restarts at the opposite edge: width 100
        // wraps once left reaches -100.
        if (left + width <= 0) {
            left = containerWidth;
            return restart(true);
        }
        break;
    case 2:
        left += s;
        if (left >= containerWidth) {
            left = -width;
            return restart(true);
        }
        break;
    case 3:
        // Vertical movement pins the text to the left edge, whatever a horizontal run left there.
        left = 0;
        top -= s;
        if (top + height <= 0) {
            top = containerHeight;
            return restart(false);
        }
        break;
    case 4:
        left = 0;
        top += s;
        if (top >= containerHeight) {
            top = -height;
            return restart(false);
        }
        break;
    default: break;
    }
    return false;
}

QString ReverseDigitRuns(const QString& text)
{
    const auto digit = [&](qsizetype i) { return text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); };
    // Reversal keeps each run in its place and length, so positions in text are valid in out as
    // well.
    QString out = text;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!digit(i)) {
            ++i;
            continue;
        }
        // A run takes digits, and a "." or "," standing between two digits' worth of run.
        qsizetype j = i + 1;
        // A separator joins the run only with a digit behind it, and both are taken together.
        // "12.50" becomes "05.21", while in "7." the point stays outside.
        while (j < text.size()) {
            if (digit(j))
                ++j;
            else if ((text.at(j) == QLatin1Char('.') || text.at(j) == QLatin1Char(',')) && j + 1 < text.size()
                     && digit(j + 1))
                j += 2;
            else
                break;
        }
        // Convert reverses whole lines, so digits reversed here first come out of it in reading
        // order.
        std::reverse(out.begin() + i, out.begin() + j);
        i = j;
    }
    return out;
}

QString PreviewText(const QString& entry, int direction)
{
    QString joined = entry;
    // Has to come before the lone "\n", or the "\r" of each pair would stay in the text.
    joined.remove(QStringLiteral("\r\n"));
    joined.remove(QLatin1Char('\n'));
    if (direction == 1 || direction == 2)
        return joined;
    // Every other direction puts each character on a line of its own: "abc" becomes "a\nb\nc\n".
    QString column;
    column.reserve(joined.size() * 2);
    for (const QChar c : joined) {
        column += c;
        column += QLatin1Char('\n');
    }
    return column;
}

namespace {

QChar mirrored(QChar c)
{
    switch (c.unicode()) {
    case '(': return QLatin1Char(')');
    case ')': return QLatin1Char('(');
    case '[': return QLatin1Char(']');
    case ']': return QLatin1Char('[');
    case '{': return QLatin1Char('}');
    case '}': return QLatin1Char('{');
    case '<': return QLatin1Char('>');
    case '>': return QLatin1Char('<');
    // Characters beyond the listed brackets follow Qt's Unicode mirroring data; those without a
    // mirror image stay as they are.
    default: return c.hasMirrored() ? c.mirroredChar() : c;
    }
}

} // namespace

int32_t RtlConverter::Convert(const QString& text)
{
    QString display;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int l = 0; l < lines.size(); ++l) {
        QString line = lines.at(l);
        const bool cr = line.endsWith(QLatin1Char('\r'));
        // Taken off before the reversal, which would otherwise move it to the front of the line,
        // and put back afterwards.
        if (cr)
            line.chop(1);
        for (qsizetype i = line.size() - 1; i >= 0; --i)
            display += mirrored(line.at(i));
        if (cr)
            display += QLatin1Char('\r');
        // The piece after the last "\n" gets none, so the text keeps its number of line breaks.
        if (l + 1 < lines.size())
            display += QLatin1Char('\n');
    }
    result_.clear();
    // FF FE is the byte order mark of little-endian UTF-16, so each unit below is stored low byte
    // first.
    result_.append(char(0xFF));
    result_.append(char(0xFE));
    for (const QChar c : display) {
        result_.append(char(c.unicode() & 0xFF));
        result_.append(char(c.unicode() >> 8));
    }
    // Counts 16-bit units including the mark, not bytes: "(ab)" becomes "(ba)" and returns 5, with
    // 10 bytes held.
    return int32_t(display.size()) + 1;
}

uint8_t RtlConverter::Byte(int32_t index) const
{
    // An index outside the result, or a call before Convert has filled it, gives 0.
    return index >= 0 && index < result_.size() ? uint8_t(result_.at(index)) : 0;
}

} // namespace crawleditor
