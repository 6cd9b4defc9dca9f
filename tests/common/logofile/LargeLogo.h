#pragma once
// Animation logos over 64 MiB, laid out as the HD animation writer lays them out (header,
// FAD4, ASEQ, CLSP, end marker, placement block, one 1080i full-frame image per frame),
// written a block at a time into a test's own folder, so that no test holds one whole.
#include "common/logofile/LogoFile.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

namespace sample {

// A 1080i full frame of 3-byte samples.
inline constexpr qsizetype FullFrame1080iBytes = qsizetype(1920) * 1080 * 3;

// The sections of an animation of `frames` full frames, without its pixel data.
inline logofile::LogoFileContents hdAnimationHead(int frames)
{
    using namespace logofile;
    LogoFileContents c;
    c.header.Logo_Type = 2;
    c.fad4->Logo_FadIn = 30;
    c.fad4->Logo_MaxLevel = 1024;
    c.fad4->Logo_Hold = 600;
    c.fad4->Logo_FadeOut = 45;
    AnimationSequence seq;
    seq.Seq_ImageCount = std::uint16_t(frames);
    AnimationSegment segment{0, 0, {}};
    for (int i = 0; i < frames; ++i)
        segment.Seq_Steps.push_back(std::uint16_t(i));
    seq.segments.push_back(segment);
    c.sequence = seq;
    c.clsp = ClspSection{};
    *c.placement = PlacementBlock{0, 539, 0, 1920, 0, 0, 1080, 1920, 0, 0};
    return c;
}

// Writes the head, then `frames` images of imageBytes each, a 1 MiB block at a time; each
// block starts with its own number so that a block sent twice or out of order shows.
// Returns the file's size, or -1 when it could not be written.
inline qint64 writeLargeLogo(const QString& path, const logofile::LogoFileContents& head, int frames,
                             qsizetype imageBytes = FullFrame1080iBytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    const QByteArray bytes = logofile::serializeLogoFile(head);
    if (f.write(bytes) != bytes.size())
        return -1;
    constexpr qsizetype Block = 1024 * 1024;
    QByteArray block(Block, Qt::Uninitialized);
    for (qsizetype i = 0; i < Block; ++i)
        block[i] = char((i * 131 + 17) % 251);
    qint64 left = qint64(frames) * imageBytes;
    for (std::uint32_t n = 0; left > 0; ++n) {
        for (int b = 0; b < 4; ++b)
            block[b] = char(n >> (8 * b));
        const qint64 now = std::min<qint64>(left, Block);
        if (f.write(block.constData(), now) != now)
            return -1;
        left -= now;
    }
    return f.size();
}

// SHA-256 of a file's bytes [from, from + length) (to its end for a negative length).
inline QByteArray fileHash(const QString& path, qint64 from = 0, qint64 length = -1)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(from))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 left = length < 0 ? f.size() - from : length;
    while (left > 0) {
        const QByteArray part = f.read(std::min<qint64>(left, 1024 * 1024));
        if (part.isEmpty())
            return {};
        hash.addData(part);
        left -= part.size();
    }
    return hash.result();
}

// SHA-256 of a file's first and last 64 KiB with its size: what a read or an edit of a
// damaged file would have written (its header, its sections, its placement block).
inline QByteArray fileEndsHash(const QString& path)
{
    const qint64 size = QFile(path).size();
    constexpr qint64 End = 64 * 1024;
    return QByteArray::number(size) + fileHash(path, 0, std::min(size, End))
           + fileHash(path, std::max<qint64>(0, size - End));
}

// A file of `size` bytes whose leading bytes are `bytes`, and the reason a reader gives for it.
struct HostileLogo {
    const char* name;
    QByteArray bytes;
    qint64 size;
    QString reason;
};

// Heads whose first section (ASEQ) claims more than the file holds or is cut in its header;
// the files are 64 MiB and 4 bytes long where a length is claimed, sparse past the head.
inline std::vector<HostileLogo> hostileSectionHeads(const QByteArray& head)
{
    constexpr qint64 Big = 64 * 1024 * 1024 + 4;
    const qsizetype aseq = logofile::SectionsOffset;
    const auto lengthAt = [&](std::uint32_t length) {
        QByteArray bytes = head;
        for (int i = 0; i < 4; ++i)
            bytes[aseq + 4 + i] = char(length >> (24 - 8 * i));
        return bytes;
    };
    const QString pastTheEnd = QStringLiteral("The ASEQ section of the Logo File runs past the end of the file.");
    return {
        {"past the end", lengthAt(std::uint32_t(Big)), Big, pastTheEnd},
        {"4 GB claim", lengthAt(0xFFFFFFF0u), Big, pastTheEnd},
        {"cut in a section header", head.left(aseq + 6), aseq + 6,
         QStringLiteral("The Logo File ends inside the length of its ASEQ section.")},
    };
}

} // namespace sample
