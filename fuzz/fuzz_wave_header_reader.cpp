// libFuzzer target of the WAV header reader: any file must give either a refusal with all
// fields 0, or the fields of a header that really is in the file, without a crash or a read
// past its end, and the file must be closed again.
#include "studio/formatting/AudioLogo.h"

#include "fuzz/ScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

using formatting::WaveFormatInfo;
using formatting::WaveHeaderReader;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::makeScratchFile("fuzz_wave_header_reader", ".wav");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString& path = fuzzing::writeScratchFile(data, size);
    const int before = fuzzing::openFiles();
    WaveHeaderReader reader;
    const WaveFormatInfo info = reader.ParseWaveHeader(path);
    if (fuzzing::openFiles() != before || reader.openFailed())
        __builtin_trap();
    if (reader.hasError()) {
        if (!(info == WaveFormatInfo{}) || reader.errorString().isEmpty())
            __builtin_trap();
        return 0;
    }
    // "RIFF", size, "WAVE", "fmt " chunk of at least 16 bytes, then at least a chunk head.
    if (size < 44 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        __builtin_trap();
    if (info.Extra != 0 || info.Size != 0)
        __builtin_trap();
    if (info.FormatTag != std::int16_t(data[20] | (data[21] << 8))
        || info.Channels != std::int16_t(data[22] | (data[23] << 8)))
        __builtin_trap();
    return 0;
}
