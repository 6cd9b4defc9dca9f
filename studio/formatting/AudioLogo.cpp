#include "studio/formatting/AudioLogo.h"

#include "studio/formatting/SaveLogo.h"

#include "common/logofile/LogoSections.h"

#include <QFile>
#include <QFileInfo>

namespace formatting {

namespace {

// The chunk reader's view of the open file: reads checked against its length.
class Riff {
public:
    explicit Riff(QFile& file) : file_(file), size_(file.size()) {}

    qint64 remaining() const { return size_ - file_.pos(); }
    bool read(char* into, qint64 n) { return n <= remaining() && file_.read(into, n) == n; }
    bool skip(qint64 n) { return n <= remaining() && file_.seek(file_.pos() + n); }

private:
    QFile& file_;
    qint64 size_;
};

std::uint16_t le16(const char* p)
{
    return std::uint16_t(std::uint8_t(p[0]) | (std::uint8_t(p[1]) << 8));
}

std::uint32_t le32(const char* p)
{
    return std::uint32_t(le16(p)) | (std::uint32_t(le16(p + 2)) << 16);
}

} // namespace

WaveFormatInfo WaveHeaderReader::ParseWaveHeader(const QString& fileName)
{
    error_.clear();
    openFailed_ = false;
    const QString name = QFileInfo(fileName).fileName();
    auto refuse = [&](const QString& reason) {
        error_ = QStringLiteral("Not a Valid Wave File, or File Corrupt: %1 %2").arg(name, reason);
        return WaveFormatInfo{};
    };

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("Unable to open the Wave File %1: %2").arg(name, file.errorString());
        openFailed_ = true;
        return {};
    }
    Riff riff(file);

    char head[20];
    if (!riff.read(head, 20))
        return refuse(QStringLiteral("is too short for a wave header."));
    if (QByteArrayView(head, 4) != "RIFF" || QByteArrayView(head + 8, 4) != "WAVE")
        return refuse(QStringLiteral("is not a RIFF WAVE file."));
    const std::uint32_t formatSize = le32(head + 16);
    if (formatSize < 16 || formatSize > 0x7fffffffu)
        return refuse(QStringLiteral("has a format chunk shorter than 16 bytes."));

    char format[16];
    if (!riff.read(format, 16) || !riff.skip(qint64(formatSize - 16) + (formatSize & 1)))
        return refuse(QStringLiteral("ends inside its format chunk."));

    for (;;) {
        char chunk[8];
        if (!riff.read(chunk, 8))
            return refuse(QStringLiteral("has no data chunk."));
        if (QByteArrayView(chunk, 4) == "data")
            break;
        const std::uint32_t size = le32(chunk + 4);
        if (!riff.skip(qint64(size) + (size & 1)))
            return refuse(QStringLiteral("has a chunk that runs past the end of the file."));
    }

    WaveFormatInfo info;
    info.FormatTag = std::int16_t(le16(format));
    info.Channels = std::int16_t(le16(format + 2));
    info.SamplesPerSec = std::int32_t(le32(format + 4));
    info.AvgBytesPerSec = std::int32_t(le32(format + 8));
    info.BlockAlign = std::int16_t(le16(format + 12));
    info.BitsPerSample = std::int16_t(le16(format + 14));
    return info;
}

void WriteAudioLogo(const QString& path)
{
    commitLogoFile(path, WrittenLogo{logofile::audioLogoFileBytes(), std::nullopt});
}

} // namespace formatting
