#pragma once
// A saved animation taken apart by the logo file's own layout, apart from the
// studio's reader: the header, the sections walked by their lengths, the end
// marker, the placement block and the image blocks, each the placement's
// stored lines by stored pixels.
#include <QByteArray>
#include <QByteArrayView>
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

// The header and the sections up to the placement block, which is kept in
// a.placement (with the ASEQ section's body and image count); the offset of the
// first image, or -1 with a.error set.
inline qsizetype walkToImages(const QByteArray& file, SavedAnimation& a)
{
    if (file.size() < 28 || file.left(4) != QByteArray("OVL\x1a", 4)) {
        a.error = QStringLiteral("no logo header");
        return -1;
    }
    qsizetype at = 28;
    for (int sections = 0;; ++sections) {
        if (sections > 16 || at + 8 > file.size()) {
            a.error = QStringLiteral("no end marker");
            return -1;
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
        return -1;
    }
    a.placement = file.mid(at, 20);
    return at + 20;
}

// An animation (its ASEQ section's images) or, with still, a still logo (one
// image, no ASEQ section). bytesPerPixel: 6 at 525 and 625, 3 at 1080i and 720p.
inline SavedAnimation takeApartImages(const QByteArray& file, int bytesPerPixel, bool still)
{
    SavedAnimation a;
    const qsizetype at = walkToImages(file, a);
    if (at < 0)
        return a;
    if (still) {
        if (!a.sequence.isEmpty()) {
            a.error = QStringLiteral("an animation, not a still");
            return a;
        }
        a.imageCount = 1;
    }
    const qsizetype image = qsizetype(be16(a.placement, 12)) * be16(a.placement, 14) * bytesPerPixel;
    // D images, the SD writers' last once more, then padding to 8: at most 4
    // bytes after an animation, 7 after a still.
    const qsizetype blocks = file.size() - at;
    const bool again = !still && image > 0 && a.imageCount > 0 && blocks >= image * (a.imageCount + 1);
    const qsizetype stored = image * (a.imageCount + (again ? 1 : 0));
    if (a.imageCount < 1 || image == 0 || blocks < stored || blocks > stored + (still ? 7 : 4)) {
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

inline SavedAnimation takeApart(const QByteArray& file, int bytesPerPixel)
{
    return takeApartImages(file, bytesPerPixel, false);
}

// A still logo: its placement block and its one image, in images[0].
inline SavedAnimation takeApartStill(const QByteArray& file, int bytesPerPixel)
{
    return takeApartImages(file, bytesPerPixel, true);
}

// True when the still's 525 or 625 image stands in the animation's image at
// the still's first pixel, on consecutive lines (the still's may start lower).
// An SD pixel is 6 bytes: its pair's key, the chroma its neighbours filter,
// then its own key and luma. At the still's left and right edges the filter
// meets other neighbours, so there only the pixel's own key and luma count.
inline bool holdsStill(const SavedAnimation& animation, std::size_t image, const SavedAnimation& still)
{
    constexpr qsizetype bytes = 6, own = 3;
    const qsizetype aLeft = be16(animation.placement, 10), aLines = be16(animation.placement, 12),
                    aPixels = be16(animation.placement, 14);
    const qsizetype sLeft = be16(still.placement, 10), sLines = be16(still.placement, 12),
                    sPixels = be16(still.placement, 14);
    const qsizetype dx = sLeft - aLeft;
    if (dx < 0 || dx + sPixels > aPixels || sLines > aLines || sPixels < 4)
        return false;
    const QByteArray& a = animation.images[image];
    const QByteArray& s = still.images[0];
    auto lineMatches = [&](qsizetype aLine, qsizetype sLine) {
        const char* ap = a.constData() + (aLine * aPixels + dx) * bytes;
        const char* sp = s.constData() + sLine * sPixels * bytes;
        for (qsizetype x = 0; x < sPixels; ++x) {
            const bool edge = x < 2 || x == sPixels - 1;
            const qsizetype from = edge ? bytes - own : 0;
            if (QByteArrayView(ap + x * bytes + from, bytes - from)
                != QByteArrayView(sp + x * bytes + from, bytes - from))
                return false;
        }
        return true;
    };
    for (qsizetype dy = 0; dy + sLines <= aLines; ++dy) {
        bool all = true;
        for (qsizetype y = 0; y < sLines && all; ++y)
            all = lineMatches(dy + y, y);
        if (all)
            return true;
    }
    return false;
}

} // namespace savedanimation
