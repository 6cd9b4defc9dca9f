// libFuzzer target of the hands file reader (.ovh): any file must give either nothing or the
// hands of a whole ACLK section that is in the file, without a read past its end.
#include "studio/clocks/HandsFile.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView file(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto hands = decodeHandsFileData(file);
    if (!hands)
        return 0;
    // The magic, a tag beginning "AC", a length of at least 40 that the file holds.
    if (size < 12 || file.first(4) != QByteArrayView("OVL\x1a", 4) || data[4] != 'A' || data[5] != 'C')
        __builtin_trap();
    const std::uint32_t length =
        std::uint32_t(data[8]) << 24 | std::uint32_t(data[9]) << 16 | std::uint32_t(data[10]) << 8 | data[11];
    if (length < 40 || qsizetype(length) > file.size() - 12)
        __builtin_trap();
    if (hands->HandsDataLength != file.sliced(8, 4) || hands->ClockFormat > 2)
        __builtin_trap();
    if (hands->HandsImageData.size() > qsizetype(length))
        __builtin_trap();
    return 0;
}
