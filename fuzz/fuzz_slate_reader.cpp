// libFuzzer target of the slate file reader: any bytes give either a refusal
// with a message, or objects whose layers are exactly 1..N (with a message
// when the file broke off), without a crash or a read past the end.
#include "studio/slate/SlateFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const slatefile::ReadResult r = slatefile::readSlateFile(file, slatefile::OlderLayoutCanvas{15, 15, 720, 480});
    if (r.objects.empty() || r.objects[0].Layer != 0)
        __builtin_trap();
    if ((r.status == slatefile::ReadResult::Status::Ok) != r.message.isEmpty())
        __builtin_trap();
    const size_t n = r.objects.size() - 1;
    std::vector<bool> seen(n + 1, false);
    for (size_t i = 1; i <= n; ++i) {
        const int layer = r.objects[i].Layer;
        if (layer < 1 || size_t(layer) > n || seen[size_t(layer)])
            __builtin_trap();
        seen[size_t(layer)] = true;
    }
    // What was read can be written again unless a value is beyond the format.
    QString error;
    (void)slatefile::writeSlateFile(r.header, r.objects, &error);
    return 0;
}
