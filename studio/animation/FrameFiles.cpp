/*
 * Reads frame numbers out of picture file names, turns numbers into list keys and stores file
 * entries under such keys. A number comes either from a long run of digits or from a numeric test
 * on the last three characters, and -1 reports failure.
 */
#include "studio/animation/FrameFiles.h"

#include "platform/vb/Vb.h"

#include <cmath>
#include <limits>

namespace animation {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The run-time's numeric test on a short text: blanks around it, a sign, digits
// with at most one decimal point, at least one digit.
std::optional<double> numericValue(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    bool digit = false;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (isDigit(t[i]))
            digit = true;
        else if (t[i] == QLatin1Char('.') && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digit)
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace

std::int32_t frameNumberOf(const QString& baseName)
{
    if (baseName.size() < 4)
        return -1;
    const QString stem = baseName.left(baseName.size() - 4);
    const QString last = stem.right(3);
    const bool threeDigits = last.size() == 3 && isDigit(last[0]) && isDigit(last[1]) && isDigit(last[2]);
    // For "shot1234.tga" the last three are "234" with a digit before them, so start moves back to
    // the "1" and the result is 1234. A run above 2147483647 gives -1.
    if (threeDigits && stem.size() > 3 && isDigit(stem[stem.size() - 4])) {
        // More than three digits: the whole trailing run is the number.
        qsizetype start = stem.size() - 4;
        while (start > 0 && isDigit(stem[start - 1]))
            --start;
        bool ok = false;
        const qlonglong v = stem.mid(start).toLongLong(&ok);
        if (!ok || v > std::numeric_limits<std::int32_t>::max())
            return -1;
        return std::int32_t(v);
    }
    // "shot007.tga" gives 7, but "frame12.tga" gives -1 because "e12" is not numeric. Signs and
    // points count too: "x2.5.tga" gives 2, as halves round to even.
    const std::optional<double> v = numericValue(last);
    if (!v)
        return -1;
    return std::int32_t(vb::RoundHalfEven(*v));
}

QString frameKey(std::int64_t number)
{
    return vb::Format(double(number), QStringLiteral("000"));
}

FileInfoRef clsFiles::Add(FileInfoRef entry, const QString& key)
{
    // The list and the caller share one object, so later edits through the returned pointer show
    // in the list.
    FileInfoRef stored = std::move(entry);
    items_.Add(stored, key);
    return stored;
}

bool clsFiles::ItemExists(const QString& key) const
{
    // An entry stored without a key cannot be found this way; an empty key is answered without
    // asking the collection.
    return !key.isEmpty() && items_.Exists(key);
}

} // namespace animation
