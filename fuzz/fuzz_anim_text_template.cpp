// The animated-text template reader, and the writer on what it read. Every logo the writer
// gives must walk and read back as as many groups as it was written from.
#include "common/logofile/LogoFile.h"
#include "manager/crawls/AnimTextFormat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto groups = crawls::readTemplateGroups(bytes);
    const auto written = crawls::animTextLogoBytes(bytes, *groups, QStringLiteral("Fuzz"));
    if (!written)
        return 0;
    try {
        logofile::walkLogoFile(*written);
    } catch (const logofile::LogoFormatError&) {
        __builtin_trap();
    }
    if (crawls::readTemplateGroups(*written)->Count() != groups->Count())
        __builtin_trap();
    return 0;
}
