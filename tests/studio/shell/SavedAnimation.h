#pragma once
// A saved animation taken apart by the logo file's own layout, apart from the
// studio's reader: the header, the sections walked by their lengths, the end
// marker, the placement block and the image blocks, each the placement's
// stored lines by stored pixels.
#include <QByteArray>
#include <QString>

#include <vector>

namespace savedanimation {

inline quint32 be16(const QByteArray& b, qsizetype at)
{
    return quint32(quint8(b[at])) << 8 | quint8(b[at + 1]);
}
inline quint32 be32(const QByteArray& b, qsizetype at)
{
    return be16(b, at) << 16 | be16(b, at + 2);
}

struct SavedAnimation {
    QString error; // why the file could not be taken apart
    int imageCount = 0;
    QByteArray sequence;            // the ASEQ section's body
    QByteArray placement;           // the placement block
    std::vector<QByteArray> images; // the D images, without the repeated last one
    QByteArray lastAgain;           // the SD writers' block after them, before the padding
};

// bytesPerPixel: 6 at 525 and 625, 3 at 1080i and 720p.
inline SavedAnimation takeApart(const QByteArray& file, int bytesPerPixel)
{
    SavedAnimation a;
    if (file.size() < 28 || file.left(4) != QByteArray("OVL\x1a", 4)) {
        a.error = QStringLiteral("no logo header");
        return a;
    }
    qsizetype at = 28;
    for (int sections = 0;; ++sections) {
        if (sections > 16 || at + 8 > file.size()) {
            a.error = QStringLiteral("no end marker");
            return a;
        }
        const QByteArray tag = file.mid(at, 4);
        if (tag[0] == '\0') {
            at += 8;
            break;
        }
        const quint32 length = be32(file, at + 4);
        if (tag == "ASEQ" && at + 12 <= file.size()) {
            a.sequence = file.mid(at + 8, length);
            a.imageCount = int(be16(file, at + 10));
        }
        const quint32 extent = tag.startsWith("CL") ? 4 : tag.startsWith("AC") ? length + length % 4 : length;
        at += 8 + qsizetype(extent);
    }
    if (at + 20 > file.size()) {
        a.error = QStringLiteral("no placement block");
        return a;
    }
    a.placement = file.mid(at, 20);
    at += 20;
    const qsizetype image = qsizetype(be16(a.placement, 12)) * be16(a.placement, 14) * bytesPerPixel;
    // D images, the SD writers' last once more, then at most 4 bytes of padding to 8.
    const qsizetype blocks = file.size() - at;
    const bool again = image > 0 && a.imageCount > 0 && blocks >= image * (a.imageCount + 1);
    const qsizetype stored = image * (a.imageCount + (again ? 1 : 0));
    if (a.imageCount < 1 || image == 0 || blocks < stored || blocks > stored + 4) {
        a.error = QStringLiteral("%1 pixel bytes for %2 images of %3, placement %4")
                      .arg(blocks)
                      .arg(a.imageCount)
                      .arg(image)
                      .arg(QString::fromLatin1(a.placement.toHex()));
        return a;
    }
    for (int i = 0; i < a.imageCount; ++i)
        a.images.push_back(file.mid(at + i * image, image));
    if (again)
        a.lastAgain = file.mid(at + a.imageCount * image, image);
    return a;
}

} // namespace savedanimation
