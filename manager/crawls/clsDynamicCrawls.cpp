#include "manager/crawls/clsDynamicCrawls.h"

#include <QStringView>

namespace crawls {

namespace {

// What Format(number, "000000") gives, written at out (room for 11); its length.
int writeCrawlKey(int32_t number, char16_t* out)
{
    char digits[10];
    int n = 0;
    for (quint32 v = number < 0 ? 0u - quint32(number) : quint32(number); v != 0 || n == 0; v /= 10)
        digits[n++] = char('0' + v % 10);
    char16_t* const start = out;
    if (number < 0)
        *out++ = u'-';
    for (int pad = n; pad < 6; ++pad)
        *out++ = u'0';
    while (n > 0)
        *out++ = char16_t(digits[--n]);
    return int(out - start);
}

} // namespace

QString crawlKey(int32_t number)
{
    // Without the cost of a format: a list of 65,536 crawls makes a key for each one.
    char16_t key[11];
    return QString(reinterpret_cast<const QChar*>(key), writeCrawlKey(number, key));
}

bool isCrawlKey(const QString& key, int32_t number)
{
    // The key read back: a sign for a negative number, six digits or more, and a leading zero
    // only to make up six.
    const char16_t* const p = reinterpret_cast<const char16_t*>(key.constData());
    const qsizetype size = key.size();
    qsizetype i = number < 0 ? 1 : 0;
    if (number < 0 && (size == 0 || p[0] != u'-'))
        return false;
    const qsizetype digits = size - i;
    if (digits < 6 || digits > 10 || (digits > 6 && p[i] == u'0'))
        return false;
    quint64 value = 0;
    for (; i < size; ++i) {
        if (p[i] < u'0' || p[i] > u'9')
            return false;
        value = value * 10 + quint64(p[i] - u'0');
    }
    return value == (number < 0 ? 0u - quint32(number) : quint32(number));
}

} // namespace crawls
