/*
 * Converts an animation workspace to the bytes of a playlist file and back, and copies the
 * workspace's model part from and to the studio state. encodePlaylist appends fields to an Image
 * in a fixed order and decodePlaylist takes them off a Fields reader in that same order, so a
 * change to one needs its match in the other. Each catches its own exception type: Overflow
 * becomes an empty result, Refused a message with a blank workspace. Numbers are stored
 * big-endian.
 */
#include "studio/animation/PlaylistFile.h"

#include "library/PathNames.h"
#include "platform/charset/Charset.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/ByteReader.h"
#include "platform/fs/ByteWriter.h"
#include "platform/vb/Vb.h"
#include "studio/model/StudioLogging.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace animation {

namespace {

constexpr char kMagic[] = "OVAP";
// Everything up to and including the segment count: 9 bytes from the magic to the quick select,
// then five 16-bit values.
constexpr int kHeaderSize = 19;

struct Overflow {};

// Image builder: every value must fit its bytes, or the whole image is refused.
class Image {
public:
    void byte(std::int64_t v)
    {
        if (v < 0 || v > 255)
            throw Overflow{};
        w.u8(std::uint8_t(v));
    }
    void u16(std::int64_t v)
    {
        if (v < 0 || v > 65535)
            throw Overflow{};
        w.u16be(std::uint16_t(v));
    }
    // A 16-bit value held as a floating-point number: its whole part.
    void u16(double v) { u16(std::int64_t(vb::RoundHalfEven(v))); }
    // Writes the length as two 16-bit halves, the upper one zero, which the reader takes as one
    // 32-bit number. A path over 65535 bytes is therefore refused, as is text that ANSI cannot
    // hold.
    void path(const QString& text)
    {
        if (!charset::isAnsi(text))
            throw Overflow{};
        const QByteArray bytes = charset::toAnsi(text);
        u16(std::int64_t(0));
        u16(std::int64_t(bytes.size()));
        w.bytes(bytes);
    }
    void raw(QByteArrayView b) { w.bytes(b); }
    QByteArray take() { return w.take(); }

private:
    fs::ByteWriter w;
};

struct Refused {
    QString message;
};

// Reader that turns a short read into the reader's own message.
class Fields {
public:
    explicit Fields(QByteArrayView d) : r(d) {}
    // Checks ahead without consuming anything, so the decoder can test a whole block before it
    // makes room for it.
    void need(qsizetype n) const
    {
        if (!r.canRead(n))
            throw Refused{playlistmsg::TooSmall};
    }
    std::uint8_t u8()
    {
        need(1);
        return r.u8();
    }
    std::uint16_t u16()
    {
        need(2);
        return r.u16be();
    }
    std::uint32_t u32()
    {
        need(4);
        return r.u32be();
    }
    QByteArrayView view(qsizetype n)
    {
        need(n);
        return r.view(n);
    }
    qsizetype size() const { return r.size(); }

private:
    fs::ByteReader r;
};

QString storedPath(const AnimFileEntry& e)
{
    return e.Folder + e.FileName;
}

// The logo Left as two bytes that the format's decoding, (b2 - 100) * 256 + (b3 - 100), gives back.
void writeLeft(Image& image, double left)
{
    const std::int64_t l = std::int64_t(vb::RoundHalfEven(left));
    // Brings the remainder into -100 to 155, so that adding 100 fits a byte. For 200, r goes from
    // 200 to -56 and the bytes are 101 and 44, which decode to 256 - 56 = 200; for -1 they are 100
    // and 99.
    std::int64_t r = ((l % 256) + 256) % 256;
    if (r > 155)
        r -= 256;
    // l - r is a multiple of 256, so the division is exact. A Left outside -25700 to 39835
    // overflows this byte.
    image.byte((l - r) / 256 + 100);
    image.byte(r + 100);
}

} // namespace

bool splitStoredPath(const QString& path, QString* folder, QString* fileName)
{
    // Whichever separator comes last splits the path. Without one, or with nothing after it, both
    // outputs stay untouched.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    if (cut < 0 || cut == path.size() - 1)
        return false;
    *fileName = orvanetalun::fileNameOf(path);
    QString parent = orvanetalun::parentFolderOf(path);
    if (!parent.endsWith(QLatin1Char('/')))
        parent += QLatin1Char('/');
    *folder = parent;
    return !fileName->isEmpty();
}

PlaylistWorkspace playlistWorkspaceOf(const StudioState& s)
{
    PlaylistWorkspace w;
    w.VideoStandard = s.VideoStandard;
    w.segments = s.AnimSegments;
    w.attrs = s.AnimSegmentAttrs;
    w.attrs.resize(w.segments.size());
    w.fillFiles = s.AnimFillFiles;
    w.keyFiles = s.AnimKeyFiles;
    // Frame indices count from the placeholders, so these must exist even when the studio's lists
    // are empty: fill 1 is the first real fill, key 2 the first real key.
    if (w.fillFiles.empty())
        w.fillFiles.resize(1);
    if (w.keyFiles.size() < 2)
        w.keyFiles.resize(2);
    return w;
}

void applyPlaylistWorkspace(StudioState& s, const PlaylistWorkspace& w)
{
    s.VideoStandard = w.VideoStandard;
    s.AnimSegments = w.segments;
    s.AnimSegmentAttrs = w.attrs;
    s.AnimFillFiles = w.fillFiles;
    s.AnimKeyFiles = w.keyFiles;
}

std::optional<QByteArray> encodePlaylist(const PlaylistWorkspace& w)
{
    try {
        Image image;
        image.raw(QByteArrayView(kMagic, 4));
        image.byte(1);
        image.byte(0);
        image.byte(w.VideoStandard);
        image.byte(w.gpi);
        image.byte(w.quickSelect);
        // Effect values are stored as their distance from 600, so a fade of 560 becomes 40. A
        // value above 600 would go negative and overflows.
        image.u16(std::int64_t(600 - w.fadeIn));
        image.u16(std::int64_t(600 - w.fadeOut));
        image.u16(std::int64_t(600 - w.hold));
        // Intensity reduction: (100 - M) * 2048 / 100, high byte rounded down, low byte rounded.
        const double x = (100.0 - w.maxIntens) * 2048.0 / 100.0;
        // For 50 percent x is 1024, written as 4 and 0; for 99 it is 20.48, written as 0 and 20.
        // Above 100 percent x is negative, and the high byte, rounded down to -1 or less, is
        // refused.
        image.byte(std::int64_t(std::floor(x / 256)));
        const std::int64_t low = std::int64_t(vb::RoundHalfEven(x));
        if (low < 0)
            throw Overflow{};
        image.byte(low % 256);
        if (w.segments.empty() || w.segments.size() > std::size_t(kAnimMaxSegments))
            throw Overflow{};
        image.byte(0);
        image.byte(std::int64_t(w.segments.size()));
        for (std::size_t i = 0; i < w.segments.size(); ++i) {
            const AnimSegment& segment = w.segments[i];
            const AnimSegmentAttr attr = i < w.attrs.size() ? w.attrs[i] : AnimSegmentAttr{};
            image.u16(std::int64_t(attr.TransLevel));
            image.u16(attr.RepeatCount);
            image.u16(std::int64_t(segment.size()));
            for (const AnimFrame& f : segment) {
                image.u16(std::int64_t(f.FillIndex));
                image.u16(std::int64_t(f.KeyIndex));
                image.u16(std::int64_t(f.RepeatCount));
            }
        }
        // Entry 0 is the placeholder and stays out of the file, so a list of three writes two. An
        // empty list gives -1, which is stored as 0 and skips the loop.
        const std::int64_t fills = std::int64_t(w.fillFiles.size()) - 1;
        image.u16(std::max<std::int64_t>(fills, 0));
        for (std::int64_t i = 1; i <= fills; ++i) {
            const AnimFileEntry& e = w.fillFiles[std::size_t(i)];
            image.path(storedPath(e));
            image.byte(e.MaskRed);
            image.byte(e.MaskGreen);
            image.byte(e.MaskBlue);
        }
        const std::int64_t keys = std::int64_t(w.keyFiles.size()) - 2;
        image.u16(std::max<std::int64_t>(keys, 0));
        for (std::int64_t i = 2; i < std::int64_t(w.keyFiles.size()); ++i)
            image.path(storedPath(w.keyFiles[std::size_t(i)]));
        const std::int64_t top = std::int64_t(vb::RoundHalfEven(w.logoTop));
        if (top < 0)
            throw Overflow{};
        image.byte(top / 256);
        image.byte(top % 256);
        writeLeft(image, w.logoLeft);
        return image.take();
    } catch (const Overflow&) {
        qCDebug(lcStudioAnimation) << "encodePlaylist: a value does not fit its field";
        return std::nullopt;
    }
}

PlaylistReadResult decodePlaylist(QByteArrayView file, const PlaylistWorkspace& placeholders)
{
    PlaylistReadResult result;
    PlaylistWorkspace& w = result.workspace;
    try {
        Fields in(file);
        if (in.view(4) != QByteArrayView(kMagic, 4))
            throw Refused{playlistmsg::BadId};
        const int version = in.u8();
        const int revision = in.u8();
        if (version != 1 || revision != 0)
            throw Refused{playlistmsg::BadVersion};
        const int standard = in.u8();
        const int gpi = in.u8();
        if (gpi > 4)
            throw Refused{playlistmsg::BadGpi};
        const int quick = in.u8();
        if (quick > 10)
            throw Refused{playlistmsg::BadQuickSelect};
        // Nine bytes are read by now and ten remain. Their presence is tested before the standard
        // is judged, so a cut-off header is reported as too small even when its standard is wrong
        // too.
        in.need(kHeaderSize - 9);
        if (standard > 3)
            throw Refused{playlistmsg::BadStandard};
        w.VideoStandard = qint16(standard);
        w.gpi = gpi;
        w.quickSelect = quick;
        w.fadeIn = std::max(0, 600 - int(in.u16()));
        w.fadeOut = std::max(0, 600 - int(in.u16()));
        w.hold = std::max(0, 600 - int(in.u16()));
        const int xs = in.u16();
        // Reverses the reduction: 1024 gives 100 - 50 = 50, and 20 gives 100 - 1 = 99. Stored
        // values over 2048 end at 0.
        w.maxIntens = std::clamp(100 - int(vb::RoundHalfEven(xs * 100.0 / 2048.0)), 0, 100);
        const int segments = in.u16();
        if (segments < 1 || segments > kAnimMaxSegments)
            throw Refused{playlistmsg::BadSegments};
        w.segments.assign(std::size_t(segments), AnimSegment{});
        w.attrs.assign(std::size_t(segments), AnimSegmentAttr{});
        for (int i = 0; i < segments; ++i) {
            in.need(6);
            AnimSegmentAttr& attr = w.attrs[std::size_t(i)];
            attr.TransLevel = qint16(std::min<int>(in.u16(), 100));
            attr.RepeatCount = in.u16();
            const int frames = in.u16();
            if (frames < 1)
                throw Refused{playlistmsg::BadFrames};
            // Each frame takes six bytes. Testing for all of them here refuses a large count in a
            // short file before the vector grows.
            in.need(qsizetype(6) * frames);
            AnimSegment& segment = w.segments[std::size_t(i)];
            segment.resize(std::size_t(frames));
            for (AnimFrame& f : segment) {
                const int fill = in.u16();
                const int key = in.u16();
                // The indices are unsigned in the file but qint16 in the model. A larger one would
                // turn negative and pass the check against the lists at the end.
                if (fill > 32767 || key > 32767)
                    throw Refused{playlistmsg::BadFrames};
                f.FillIndex = qint16(fill);
                f.KeyIndex = qint16(key);
                f.RepeatCount = in.u16();
            }
            if (AnimSegmentSteps(segment) > kAnimMaxSegmentSteps)
                throw Refused{playlistmsg::BadFrames};
        }
        auto readPath = [&in](AnimFileEntry& e) {
            const std::uint32_t length = in.u32();
            const QString path = charset::fromAnsi(in.view(qsizetype(length)));
            if (!splitStoredPath(path, &e.Folder, &e.FileName))
                throw Refused{playlistmsg::BadPath};
        };
        const int fills = in.u16();
        w.fillFiles.assign(1, placeholders.fillFiles.empty() ? AnimFileEntry{} : placeholders.fillFiles[0]);
        w.fillFiles.resize(std::size_t(fills) + 1);
        for (int i = 1; i <= fills; ++i) {
            AnimFileEntry& e = w.fillFiles[std::size_t(i)];
            readPath(e);
            e.MaskRed = in.u8();
            e.MaskGreen = in.u8();
            e.MaskBlue = in.u8();
        }
        const int keys = in.u16();
        w.keyFiles.assign(placeholders.keyFiles.begin(),
                          placeholders.keyFiles.begin()
                              + std::ptrdiff_t(std::min<std::size_t>(2, placeholders.keyFiles.size())));
        w.keyFiles.resize(std::size_t(keys) + 2);
        for (int i = 2; i < keys + 2; ++i)
            readPath(w.keyFiles[std::size_t(i)]);
        const int b0 = in.u8();
        const int b1 = in.u8();
        const int b2 = in.u8();
        const int b3 = in.u8();
        w.logoTop = b0 * 256 + b1;
        w.logoLeft = (b2 - 100) * 256 + (b3 - 100);
        // Every frame must point into its lists.
        for (const AnimSegment& segment : w.segments)
            for (const AnimFrame& f : segment)
                if (f.FillIndex > fills || f.KeyIndex > keys + 1)
                    throw Refused{playlistmsg::BadFrames};
        // Set last, once the frames have been checked. With two stored fills the highest valid
        // index is 2; with two stored keys it is 3, because key files have two placeholders.
        result.ok = true;
    } catch (const Refused& refused) {
        result.ok = false;
        result.message = refused.message;
        // Drops the fields decoded before the refusal, so a failed result does not carry half a
        // file.
        result.workspace = PlaylistWorkspace{};
    }
    return result;
}

bool writePlaylistFile(const QString& path, QByteArrayView image, QString* error)
{
    // A read-only playlist is replaced without a question and stays read-only.
    return fs::writeFileAtomically(path, image, error, fs::ReadOnlyTarget::ReplaceKeepingMode);
}

} // namespace animation
