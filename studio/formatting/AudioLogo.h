#pragma once
// Audio logos: the format fields of a WAV file, shown in the audio window, and
// the audio logo file, whose content is fixed (the 28 opening bytes of a logo
// file widened to 16-bit words, then 8000 zero words; nothing of the WAV file).
#include <QString>

#include <cstdint>

namespace formatting {

// The format fields of a WAV file as the audio window shows them.
struct WaveFormatInfo {
    std::int32_t AvgBytesPerSec = 0;
    std::int32_t Extra = 0; // always 0
    std::int32_t SamplesPerSec = 0;
    std::int16_t BitsPerSample = 0;
    std::int16_t BlockAlign = 0;
    std::int16_t Channels = 0;
    std::int16_t FormatTag = 0; // any code is accepted
    std::int16_t Size = 0;      // always 0
    friend bool operator==(const WaveFormatInfo&, const WaveFormatInfo&) = default;
};

// Reads the RIFF WAVE header of a file: the "RIFF"/"WAVE" head, a format chunk
// of at least 16 bytes, then chunks up to the "data" chunk (identifiers
// compared byte for byte, chunks word-aligned). Every chunk is checked against
// the file's length and the file is closed before it returns.
class WaveHeaderReader {
public:
    // The fields of the file, or all fields 0 with hasError() set and the reason
    // in errorString().
    WaveFormatInfo ParseWaveHeader(const QString& fileName);

    bool hasError() const { return !error_.isEmpty(); }
    // The file could not be opened at all (no fields were read).
    bool openFailed() const { return openFailed_; }
    QString errorString() const { return error_; }

private:
    QString error_;
    bool openFailed_ = false;
};

// Size of every audio logo file.
inline constexpr qsizetype AudioLogoFileSize = 16056;

// Writes the audio logo to path through the atomic writer (a read-only file of
// that name is replaced). Throws vb::VbError on failure; the previous file is
// then as it was.
void WriteAudioLogo(const QString& path);

} // namespace formatting
