#include "manager/crawls/clsDynamicCrawls.h"

#include <algorithm>

namespace crawls {

QString crawlKey(int32_t number)
{
    // What Format(number, "000000") gives, without the cost of a format: a list of 65,536
    // crawls makes a key for each one twice.
    char digits[10];
    int n = 0;
    for (quint32 v = number < 0 ? 0u - quint32(number) : quint32(number); v != 0 || n == 0; v /= 10)
        digits[n++] = char('0' + v % 10);
    const int len = (number < 0 ? 1 : 0) + std::max(n, 6);
    QString key(len, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(key.data());
    if (number < 0)
        *out++ = u'-';
    for (int pad = n; pad < 6; ++pad)
        *out++ = u'0';
    while (n > 0)
        *out++ = char16_t(digits[--n]);
    return key;
}

} // namespace crawls
