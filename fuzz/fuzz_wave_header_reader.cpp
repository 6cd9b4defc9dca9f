// libFuzzer target of the WAV header reader: any file must give either a refusal with all
// fields 0, or the fields of a header that really is in the file, without a crash or a read
// past its end, and the file must be closed again.
#include "studio/formatting/AudioLogo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

using formatting::WaveFormatInfo;
using formatting::WaveHeaderReader;

namespace {

QString g_path;

int openFiles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The reader takes a path: one scratch file, in memory where the system offers it.
    const QString dir =
        QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    g_path = QStringLiteral("%1/fuzz_wave_header_reader.%2.wav").arg(dir).arg(::getpid());
    std::atexit([] { QFile::remove(g_path); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile f(g_path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const int before = openFiles();
    WaveHeaderReader reader;
    const WaveFormatInfo info = reader.ParseWaveHeader(g_path);
    if (openFiles() != before || reader.openFailed())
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
