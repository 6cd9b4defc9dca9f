#include "manager/crawls/clsDynamicCrawls.h"

#include "platform/vb/Vb.h"

namespace crawls {

QString crawlKey(int32_t number)
{
    return vb::Format(double(number), QStringLiteral("000000"));
}

} // namespace crawls
