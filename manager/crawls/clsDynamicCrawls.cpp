#include "manager/crawls/clsDynamicCrawls.h"

namespace crawls {

QString crawlKey(int32_t number)
{
    // What Format(number, "000000") gives, without the cost of a format: a list of 65,536
    // crawls makes a key for each one twice.
    char digits[10];
    int n = 0;
    for (quint32 v = number < 0 ? 0u - quint32(number) : quint32(number); v != 0 || n == 0; v /= 10)
        digits[n++] = char('0' + v % 10);
    char out[16];
    int len = 0;
    if (number < 0)
        out[len++] = '-';
    for (int pad = n; pad < 6; ++pad)
        out[len++] = '0';
    while (n > 0)
        out[len++] = digits[--n];
    return QString::fromLatin1(out, len);
}

} // namespace crawls
