/*
 * Turns a picture file into rows of blue, green and red bytes with an optional separate alpha
 * plane, or just finds its size. The file is read whole into memory, its format is recognised from
 * the bytes rather than the name, and the format's reader runs first for the size and then, if
 * needed, for the pixels. A refusal found on the way travels back with the result, and
 * refusalMessage turns it into text for the user. File reads report their progress to one hook
 * shared by the whole process.
 */
#include "studio/imaging/ImageDecoder.h"
#include "studio/imaging/PictureBytes.h"

#include "library/PathNames.h"
#include "platform/gdi/LargePages.h"

#include "studio/model/StudioLogging.h"

#include "studio/imaging/PictureReaders.h"

#include <QFile>
#include <QImage>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace imaging {

namespace {

// A function-local static is built on first use, so it does not depend on initialisation order
// between source files. Access to the function is not locked: set the hook while no read is
// running.
std::function<void(qint64, qint64)>& readHook()
{
    static std::function<void(qint64, qint64)> hook;
    return hook;
}

// The file's bytes, read whole through checked reads a piece at a time (never
// mapped: a file another program cuts meanwhile would fault a mapping's
// reader). Only a regular file is read; one that holds fewer bytes than its
// size at the open is cut and refused as corrupt.
class FileBytes {
public:
    // The view stays empty unless every byte was read, so callers test for emptiness and then ask
    // for the refusal. Each early return must close the descriptor itself.
    explicit FileBytes(const QString& path)
    {
        const QByteArray native = QFile::encodeName(orvanetalun::existingPathForm(path));
        // Not blocking: a FIFO's open would wait for a writer.
        const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return;
        struct stat st {};
        // The open descriptor is examined, not the path, so the file checked is the one read.
        // Directories, devices and empty files keep the initial NotPicture.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
            ::close(fd);
            return;
        }
        const qint64 size = st.st_size;
        // The size comes from the file system and may exceed the memory available. Catching the
        // failure here closes the descriptor and turns it into an ordinary refusal.
        try {
            copy_.resize(qsizetype(size));
        } catch (const std::bad_alloc&) {
            ::close(fd);
            refusal_ = PictureRefusal::TooLarge;
            return;
        }
        qint64 done = 0;
        while (done < size) {
            // Called before each attempt with the bytes read so far, so it starts at 0 and never
            // reports done equal to size. An interrupted read repeats the call with the same
            // numbers.
            if (const auto& hook = readHook())
                hook(done, size);
            const std::size_t want = std::size_t(std::min<qint64>(size - done, kPictureReadPiece));
            const ssize_t got = ::read(fd, copy_.data() + done, want);
            if (got < 0 && errno == EINTR)
                continue;
            // Zero is an end of file earlier than expected and a negative value is a read error;
            // both leave done below size and are refused as corrupt below.
            if (got <= 0)
                break;
            done += got;
        }
        ::close(fd);
        // Only a shortfall counts. If the file grows during the read, the bytes beyond its size at
        // the open are ignored.
        if (done < size) {
            qCDebug(lcStudioImaging) << "picture: file cut while read" << path << done << "of" << size;
            copy_ = {};
            refusal_ = PictureRefusal::Corrupt;
            return;
        }
        view_ = QByteArrayView(copy_);
    }

    QByteArrayView bytes() const { return view_; }
    // Why no bytes: a cut file (Corrupt), no memory (TooLarge), else NotPicture.
    PictureRefusal refusal() const { return refusal_; }

private:
    QByteArray copy_;
    // Points into copy_, so the bytes may be used only while this object lives.
    QByteArrayView view_;
    PictureRefusal refusal_ = PictureRefusal::NotPicture;
};

// The name that pictureBytesComplete is asked with. An empty one, as for ICO and TIFF, makes
// readPicture skip that check.
QByteArray checkName(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Bmp: return "bmp";
    case PictureFormat::Png: return "png";
    case PictureFormat::Jpeg: return "jpeg";
    case PictureFormat::Gif: return "gif";
    default: return {};
    }
}

// Reads or measures the file through the reader of its format.
PictureRead readPicture(QByteArrayView file, bool measureOnly)
{
    PictureRead out;
    const PictureFormat format = pictureFormatOf(file);
    if (format == PictureFormat::Unknown) {
        out.refuse(PictureRefusal::NotPicture, QStringLiteral("no picture format the decoder serves"));
        return out;
    }
    // Both passes write to the same out, so a refusal in either one is what the caller gets.
    const auto read = [&](bool sizeOnly) {
        switch (format) {
        case PictureFormat::Bmp: return readBmp(file, out, sizeOnly);
        case PictureFormat::Ico: return readIco(file, out, sizeOnly);
        case PictureFormat::Png: return readPng(file, out, sizeOnly);
#ifdef ORVANE_PICTURE_MODULES
        case PictureFormat::Jpeg:
        case PictureFormat::Tiff:
        case PictureFormat::Gif: return readThroughModule(format, file, out, sizeOnly);
#else
        case PictureFormat::Jpeg: return readJpeg(file, out, sizeOnly);
        case PictureFormat::Tiff: return readTiff(file, out, sizeOnly);
        case PictureFormat::Gif: return readGif(file, out, sizeOnly);
#endif
        case PictureFormat::Unknown: break;
        }
        return false;
    };
    // The header first: a picture beyond the size limit is refused for its
    // size, whatever its bytes hold.
    if (!read(true))
        return out;
    // This runs between the passes, so a file short of its stated pixels is refused before any are
    // decoded, and a mere measurement refuses it as well.
    const QByteArray name = checkName(format);
    if (!name.isEmpty() && !pictureBytesComplete(file, name)) {
        out.refuse(PictureRefusal::Corrupt, QStringLiteral("the file does not hold the pixels its header states"));
        return out;
    }
    // A JPEG without its end marker may be cut inside its last scan, which only
    // a decode finds: it is measured by one.
    const bool endMarker =
        file.size() >= 2 && std::uint8_t(file[file.size() - 2]) == 0xFF && std::uint8_t(file[file.size() - 1]) == 0xD9;
    if (!measureOnly) {
        // The return value is not needed, because a failed decode leaves its refusal in out.
        read(false);
    } else if (format == PictureFormat::Jpeg && !endMarker) {
        PictureRead decoded;
        // The reader writes to out, so the measured result is set aside while an empty one takes
        // the decode. The second swap restores the measurement, and only a refusal is carried
        // over; the decoded pixels are freed at the end of the block.
        std::swap(decoded, out);
        read(false);
        std::swap(decoded, out);
        if (decoded.refusal != PictureRefusal::None)
            out.refuse(decoded.refusal, decoded.reason);
    }
    return out;
}

// Holds one picture at a time. Each load starts by replacing the whole object with a fresh one, so
// a refused file never leaves the size or pixels of the one before.
class LibraryImageDecoder : public ImageDecoder {
public:
    std::int16_t LoadFile(const QString& path) override
    {
        *this = LibraryImageDecoder();
        const FileBytes file(path);
        if (file.bytes().isEmpty()) {
            refusal_ = file.refusal();
            return 0;
        }
        PictureRead read = readPicture(file.bytes(), false);
        if (read.refusal != PictureRefusal::None) {
            qCDebug(lcStudioImaging) << "picture refused:" << path << read.reason;
            refusal_ = read.refusal;
            // The size is kept for this refusal alone, since its message states it; after any
            // other refusal width and height remain 0.
            if (read.refusal == PictureRefusal::TooLarge) {
                width_ = read.width;
                height_ = read.height;
            }
            return 0;
        }
        width_ = read.width;
        height_ = read.height;
        // The depth code tells only whether alpha exists. The colour rows hold three bytes a pixel
        // either way.
        depth_ = read.alpha ? kDepth32 : kDepth24;
        pixels_ = std::move(read.colour);
        alpha_ = std::move(read.alphaRows);
        return 1;
    }

    std::int32_t Width() const override { return width_; }
    std::int32_t Height() const override { return height_; }
    std::int32_t DepthCode() const override { return depth_; }
    // Gives the buffer away and leaves an empty one behind, so a second call for the same picture
    // returns no bytes. AlphaData works alike.
    gdi::RowBytes PixelData() override { return std::exchange(pixels_, {}); }
    gdi::RowBytes AlphaData() override { return std::exchange(alpha_, {}); }
    PictureRefusal Refusal() const override { return refusal_; }

private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t depth_ = 0;
    PictureRefusal refusal_ = PictureRefusal::None;
    gdi::RowBytes pixels_;
    gdi::RowBytes alpha_;
};

} // namespace

// The size matters only for TooLarge. Reasons without a test of their own, such as Corrupt and
// NotPicture, share the last text.
QString refusalMessage(PictureRefusal why, QSize size)
{
    if (why == PictureRefusal::TooLarge)
        return QStringLiteral("The picture is too large: %1 x %2 pixels; the largest taken is 8192 x 4096 pixels")
            .arg(size.width())
            .arg(size.height());
    if (why == PictureRefusal::Unsupported)
        return QStringLiteral("Only 24 and 32 Bit Color Bitmaps Supported, Contact Orvane for an Update");
    if (why == PictureRefusal::ColourSpace)
        return QStringLiteral("CIE L*a*b* Color Bitmaps not Supported, Contact Orvane for an Update");
    if (why == PictureRefusal::NoReader)
        return QStringLiteral("This kind of picture cannot be read here: its reader is not installed");
    return QStringLiteral("Not a Valid Graphics, or File Corrupt");
}

namespace {

// Blue, green and red of four pixels: twelve bytes.
void colourOfFour(const QRgb* p, std::uint8_t* out)
{
    // Masking drops alpha, and little-endian order puts blue first: 0xFF112233 becomes the bytes
    // 33 22 11. The third pixel straddles the words, with its blue and green ending the first and
    // its red starting the second.
    const std::uint64_t low =
        std::uint64_t(p[0] & 0xFFFFFF) | std::uint64_t(p[1] & 0xFFFFFF) << 24 | std::uint64_t(p[2] & 0xFFFF) << 48;
    const std::uint32_t high = ((p[2] >> 16) & 0xFF) | (p[3] & 0xFFFFFF) << 8;
    std::memcpy(out, &low, 8);
    std::memcpy(out + 8, &high, 4);
}

// The alpha of four pixels: four bytes.
void alphaOfFour(const QRgb* p, std::uint8_t* out)
{
    const std::uint32_t four = (p[0] >> 24) | (p[1] >> 24) << 8 | (p[2] >> 24) << 16 | (p[3] >> 24) << 24;
    std::memcpy(out, &four, 4);
}

} // namespace

// The image must hold 32-bit QRgb pixels, because its lines are read as such without conversion.
// Alpha is split off unchanged and colour is not scaled by it; pass null when no alpha is wanted.
void splitPictureRows(const QImage& image, gdi::RowBytes& colour, gdi::RowBytes* alpha)
{
    static_assert(std::endian::native == std::endian::little, "pixels are packed as little-endian words");
    const int width = image.width();
    const int height = image.height();
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 colour bytes and takes
    // 16, and 5 alpha bytes take 8. These strides must agree with the buffers allocated just
    // below.
    const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    const std::size_t alphaStride = (std::size_t(width) + 3) & ~std::size_t(3);
    colour = pictureRows(width, height);
    if (alpha)
        *alpha = alphaRows(width, height);
    // For a width of 10 this is 8: two groups of four, then pixels 8 and 9 singly. Each group
    // writes exactly twelve colour bytes, so it cannot run into the next row.
    const int whole = width & ~3; // pixels taken four at a time
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* c = colour.data() + stride * std::size_t(y);
        std::uint8_t* k = alpha ? alpha->data() + alphaStride * std::size_t(y) : nullptr;
        for (int x = 0; x < whole; x += 4) {
            colourOfFour(line + x, c + 3 * std::size_t(x));
            if (k)
                alphaOfFour(line + x, k + std::size_t(x));
        }
        for (int x = whole; x < width; ++x) {
            const QRgb p = line[x];
            std::uint8_t* to = c + 3 * std::size_t(x);
            to[0] = std::uint8_t(p);
            to[1] = std::uint8_t(p >> 8);
            to[2] = std::uint8_t(p >> 16);
            if (k)
                k[x] = std::uint8_t(p >> 24);
        }
    }
}

std::unique_ptr<ImageDecoder> createImageDecoder()
{
    return std::make_unique<LibraryImageDecoder>();
}

namespace {

// Fills why and stated, where given, on success and on refusal alike, so a caller can name the
// size of a picture that was refused. Decoded pixels are dropped on return.
std::optional<QSize> pictureSize(const QString& path, bool measureOnly, PictureRefusal* why, QSize* stated)
{
    const FileBytes file(path);
    PictureRead read;
    if (file.bytes().isEmpty())
        read.refusal = file.refusal();
    else
        read = readPicture(file.bytes(), measureOnly);
    if (why)
        *why = read.refusal;
    if (stated)
        *stated = QSize(read.width, read.height);
    if (read.refusal != PictureRefusal::None)
        return std::nullopt;
    return QSize(read.width, read.height);
}

} // namespace

// Goes by the header and the completeness check, decoding only a JPEG without an end marker.
// Damaged pixel data can therefore pass here and still fail in checkPicture.
std::optional<QSize> measurePicture(const QString& path, PictureRefusal* why, QSize* stated)
{
    return pictureSize(path, true, why, stated);
}

// Decodes the whole picture just to learn whether it can be, so it costs as much as a load.
std::optional<QSize> checkPicture(const QString& path, PictureRefusal* why, QSize* stated)
{
    return pictureSize(path, false, why, stated);
}

// An empty function turns the reports off, as each call tests the hook first.
void setPictureReadHook(std::function<void(qint64, qint64)> hook)
{
    readHook() = std::move(hook);
}

// Lets reading code outside FileBytes report to the same hook.
void pictureReadHook(qint64 done, qint64 size)
{
    if (const auto& hook = readHook())
        hook(done, size);
}

} // namespace imaging
