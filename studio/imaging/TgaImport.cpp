// TGA fills, keys and frame previews through our own TGA reader.
#include "studio/imaging/BinaryFile.h"
#include "studio/imaging/DibToolkit.h"
#include "studio/imaging/ImportController.h"

#include "platform/forms/DoEvents.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/MsgBox.h"
#include "platform/gdi/GdiError.h"
#include "platform/gdi/LargePages.h"
#include "platform/gdi/Raster.h"
#include "platform/vb/VbError.h"
#include "studio/model/StudioLogging.h"

#include "library/PathNames.h"
#include "platform/fs/BoundedRead.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace imaging {

namespace {

void message(const QString& text)
{
    forms::MsgBox(text, forms::vbOKOnly);
}

QByteArrayView viewOf(const std::vector<std::uint8_t>& bytes)
{
    return QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// The pixels of a TGA file whose header was checked, read through one open a
// piece at a time, never whole: only the piece being split is held. The open
// is a regular file's that never blocks; its header must still be the one
// checked, and a read that comes short (the file cut or changed meanwhile)
// gives no more pixels.
class TgaFilePixels {
public:
    TgaFilePixels(const QString& path, const std::vector<std::uint8_t>& head, const TgaHeader& header)
    {
        if (fs::openRegularFile(orvanetalun::existingPathForm(path), file_, QIODevice::ReadOnly | QIODevice::Unbuffered,
                                nullptr)
            != fs::WholeFileStatus::Read)
            return;
        const std::int64_t offset = header.pixelOffset();
        if (file_.size() < offset + header.pixelDataSize())
            return;
        buffer_.resize(std::size_t(offset));
        if (!fill(0, std::size_t(offset)) || head.size() > buffer_.size()
            || !std::equal(head.begin(), head.end(), buffer_.begin()))
            return;
        used_ = std::size_t(offset);
        ok_ = true;
    }

    bool ok() const { return ok_; }

    // The next `bytes` pixel bytes (TgaPixels).
    const std::uint8_t* next(std::size_t bytes)
    {
        if (!ok_)
            return nullptr;
        const std::size_t held = buffer_.size() - used_;
        if (held < bytes) {
            std::memmove(buffer_.data(), buffer_.data() + used_, held);
            used_ = 0;
            buffer_.resize(std::max(bytes, kPiece));
            ok_ = fill(held, bytes);
            if (!ok_)
                return nullptr;
        }
        const std::uint8_t* p = buffer_.data() + used_;
        used_ += bytes;
        return p;
    }

    TgaPixels source()
    {
        return [this](std::size_t bytes) { return next(bytes); };
    }

private:
    static constexpr std::size_t kPiece = std::size_t(1) << 20;

    // Reads into the buffer from `from` to its end; false unless at least
    // `needed` bytes are then held. The buffer is cut to what came.
    bool fill(std::size_t from, std::size_t needed)
    {
        std::size_t at = from;
        while (at < buffer_.size()) {
            pictureReadHook(file_.pos(), file_.size());
            const qint64 got = file_.read(reinterpret_cast<char*>(buffer_.data() + at), qint64(buffer_.size() - at));
            if (got <= 0)
                break;
            at += std::size_t(got);
        }
        buffer_.resize(at);
        return at >= needed;
    }

    QFile file_;
    std::vector<std::uint8_t> buffer_;
    std::size_t used_ = 0;
    bool ok_ = false;
};

// Run-time failures passed to the caller are the run-time's own errors.
template <class Work>
void passingFailures(Work&& work)
{
    try {
        work();
    } catch (const vb::VbError&) {
        throw;
    } catch (const std::bad_alloc&) {
        vb::raise(vb::ErrOutOfMemory, QStringLiteral("ImportTga"));
    } catch (const std::exception&) {
        vb::raise(vb::ErrInvalidCall, QStringLiteral("ImportTga"));
    }
}

// The import's progress window, shown for the reading of the rows and taken down when they are
// read or the reading fails in any way (a refusal, a cut file, an error raised).
class ShownProgress {
public:
    ShownProgress(ImportHost& window, std::int32_t maximum, const QString& caption) : window_(window)
    {
        window_.showProgress(maximum, caption);
    }
    ~ShownProgress() { hide(); }
    ShownProgress(const ShownProgress&) = delete;
    ShownProgress& operator=(const ShownProgress&) = delete;

    void hide()
    {
        if (std::exchange(shown_, false))
            window_.hideProgress();
    }

private:
    ImportHost& window_;
    bool shown_ = true;
};

} // namespace

void ImportController::tgaRefusalCleanUp()
{
    s.PictureLoaded = false;
    s.KeySupplied = false;
    s.KeyLoaded = false;
    forms::setScreenMousePointer(forms::vbDefault);
}

void ImportController::ImportTga(const QString& kind)
{
    s.Is32Bit = false;
    const QString path = host.CD1FileName();
    std::int64_t fileSize = 0;
    const std::vector<std::uint8_t> head = readFilePrefix(path, kTgaHeaderSize, &fileSize);
    const TgaHeader header = parseTgaHeader(viewOf(head));

    const bool key = kind == QLatin1String("Key");
    const QString refusal = tgaHeaderRefusal(header, key ? TgaUse::Key : TgaUse::Fill);
    if (!refusal.isEmpty()) {
        message(refusal);
        tgaRefusalCleanUp();
        return;
    }
    if (!key && kind != QLatin1String("Image")) {
        tgaRefusalCleanUp();
        return;
    }
    if (key) {
        // In crop mode the work picture takes the key's size, so any key fits.
        // Sizes compare whatever the row order of either picture.
        const double fillWidth = s.CropToRect ? double(header.width) : s.DibWidth;
        const double fillHeight = s.CropToRect ? double(header.height) : s.DibHeight;
        if (header.width != fillWidth) {
            message(tgamsg::KeyWidth);
            tgaRefusalCleanUp();
            return;
        }
        if (header.height != std::abs(fillHeight)) {
            message(tgamsg::KeyHeight);
            tgaRefusalCleanUp();
            return;
        }
    }

    // Every pixel must lie inside the file before anything is allocated, and
    // every row must come before anything is changed: a file cut while it is
    // read leaves the pictures and their sizes as they were (the refusal clears
    // PictureLoaded, as every refusal here does).
    const auto refuseRead = [&] {
        message(tgamsg::ReadError);
        s.PictureLoaded = false;
        forms::setScreenMousePointer(forms::vbDefault);
    };
    std::optional<TgaFilePixels> pixels;
    if (tgaDataFits(header, fileSize))
        pixels.emplace(path, head, header);
    if (!pixels || !pixels->ok()) {
        refuseRead();
        return;
    }
    const bool read = key ? readTgaKey(header, head, pixels->source()) : readTgaFill(header, head, pixels->source());
    if (!read)
        refuseRead();
}

bool ImportController::readTgaFill(const TgaHeader& header, const std::vector<std::uint8_t>& head,
                                   const TgaPixels& pixels)
{
    const std::int32_t padding = tgaRowPadding(header.width);
    window.showLoadingStatus(QStringLiteral("Getting Logo Pixel Data"));
    ShownProgress shown(window, header.height + 2, QStringLiteral("Loading Logo"));
    const auto progress = [this](std::int32_t row) { window.setProgressValue(row); };
    // The rows, straight from the file's pieces as they are read.
    gdi::RowBytes colour;
    gdi::RowBytes alpha;
    bool read = false;
    if (header.depth == 24) {
        try {
            read = copyTga24Rows(pixels, header, padding, colour, progress);
        } catch (const std::exception& e) {
            qCDebug(lcStudioImaging) << "ImportController::readTgaFill failed:" << e.what();
            // A failure once the copy has begun ends the load without a message.
            return true;
        }
    }
    passingFailures([&] {
        if (header.depth == 24)
            return;
        cls32BitTGA split;
        split.setImageHeight(header.height);
        split.setImageWidth(header.width);
        split.setImagePadding(padding);
        split.setPixelOffset(header.pixelOffset());
        split.setRightFirst(header.rightFirst());
        split.setProgress(progress);
        read = split.split(pixels);
        colour = split.takeRGB();
        alpha = split.takeAlpha();
    });
    shown.hide();
    if (!read)
        return false;

    s.FileBytes = tgaHeaderBytes(viewOf(head));
    s.Is32Bit = header.depth == 32;
    s.DibWidth = header.width;
    s.DibHeight = header.height;
    s.RowPadding = padding;
    gdi::releaseBytes(s.KeyBytes);
    s.PixelBytes = std::move(colour);
    // Rows lie in file order; a file stored top row first gets a bitmap
    // header of the opposite sign.
    const auto flip = std::int16_t(header.topFirst() ? 2 * header.height : 0);

    if (header.depth == 24) {
        try {
            pictures.Copy24BitDib(flip);
            pictures.MakeMaskBitmaps(QStringLiteral("Full"));
            pictures.CopyToDib();
            host.setPick(0, 0);
            host.SetMaskColor(0);
            forms::DoEvents();
            host.setCurrentFilePath(host.CD1FileName());
            s.PictureLoaded = true;
        } catch (const std::exception& e) {
            qCDebug(lcStudioImaging) << "ImportController::readTgaFill failed:" << e.what();
            // A failure once the copy has begun ends the load without a message.
        }
        return true;
    }

    passingFailures([&] {
        pictures.Copy24BitDib(flip);
        // The alpha is the key: the full key is made blank, never drawn, as
        // the alpha's key takes its place at once.
        pictures.MakeMaskBitmaps(QStringLiteral("Full"), true);
        host.enableKeyFilterMenus();
        // The alpha rows are whole: a cropped fill gets its key cut from the
        // full-size picture.
        s.DibWidth = header.width;
        s.DibHeight = header.height;
        s.PixelBytes = std::move(alpha);
        pictures.LoadDibFromAlphaRows(flip);
        showKeyPane();
        pictures.CopyToDib();
        host.setPick(0, 0);
        host.SetMaskColor(0);
        forms::DoEvents();
        host.setCurrentFilePath(host.CD1FileName());
        s.PictureLoaded = true;
        s.PixelBytes.clear();
    });
    return true;
}

bool ImportController::readTgaKey(const TgaHeader& header, const std::vector<std::uint8_t>& head,
                                  const TgaPixels& pixels)
{
    // The padding of the key's own rows.
    const std::int32_t padding = tgaRowPadding(header.width);
    const std::size_t stride = std::size_t(header.width) * 3 + std::size_t(padding);
    window.showLoadingStatus(QStringLiteral("Getting Key Signal Data"));
    ShownProgress shown(window, header.height + 2, QStringLiteral("Loading Key"));
    gdi::RowBytes rows;
    bool read = false;
    try {
        read = copyTga24Rows(pixels, header, padding, rows, [this](std::int32_t row) { window.setProgressValue(row); });
    } catch (const std::exception& e) {
        qCDebug(lcStudioImaging) << "ImportController::readTgaKey failed:" << e.what();
        return true;
    }
    shown.hide();
    if (!read)
        return false;
    s.FileBytes = tgaHeaderBytes(viewOf(head));
    s.Is32Bit = false;
    if (s.CropToRect) {
        s.DibWidth = header.width;
        s.DibHeight = header.height;
    }
    s.RowPadding = padding;
    s.PixelBytes = std::move(rows);
    try {
        // Rows in the order the work picture's header states them, so that a
        // key of either row order fits a fill of either row order.
        if (header.topFirst() != (s.DibHeight < 0))
            reverseRows(s.PixelBytes, stride, std::size_t(header.height));
        pictures.LoadDib(0);
        showKeyPane();
        pictures.CopyToDib();
        forms::DoEvents();
        s.PictureLoaded = true;
    } catch (const std::exception& e) {
        qCDebug(lcStudioImaging) << "ImportController::readTgaKey failed:" << e.what();
    }
    return true;
}

bool ImportController::drawFrameBitmap(std::int32_t width, std::int32_t headerHeight, gdi::PictureSurface& picture)
{
    if (s.FillDC)
        ReleaseDib(s.FillDC, s.FillBitmap, s.FillOldBitmap);
    s.FillDC = gdi::createCompatibleDC();
    s.DibRowStride = DibRowBytes(std::int64_t(width) * 3);
    const std::int32_t lines = headerHeight < 0 ? -headerHeight : headerHeight;
    const std::int64_t imageSize = std::int64_t(s.DibRowStride) * lines;
    if (imageSize > std::numeric_limits<std::int32_t>::max())
        vb::raise(vb::ErrOverflow);
    s.WorkBitmapInfo = gdi::makeBitmapInfo(width, headerHeight, 24);
    s.WorkBitmapInfo.header.sizeImage = std::uint32_t(imageSize);
    s.FillBitmap = gdi::createDIBSection(s.WorkBitmapInfo);
    s.FillOldBitmap = gdi::selectObject(s.FillDC.get(), s.FillBitmap);
    gdi::gdiFlush();

    s.GdiResult = s.FillBitmap ? gdi::setDIBits(*s.FillBitmap, 0, lines, std::move(s.PixelBytes), s.WorkBitmapInfo) : 0;
    if (s.GdiResult == 0)
        s.GdiLastError = gdi::getLastError();
    gdi::releaseBytes(s.PixelBytes);
    if (s.GdiResult == 0)
        return false;

    s.GdiResult = gdi::bitBlt(&picture.hdc(), 0, 0, width, lines, s.FillDC.get(), 0, 0, gdi::SrcCopy);
    if (s.GdiResult == 0) {
        s.GdiLastError = gdi::getLastError();
        message(QStringLiteral("DIB copy Error, Contact Orvane with Error ") + errorNumberText(s.GdiLastError));
        return false;
    }
    return true;
}

bool ImportController::LoadTgaPreview(const QString& path, gdi::PictureSurface& picture)
{
    s.Is32Bit = false;
    std::int64_t fileSize = 0;
    const std::vector<std::uint8_t> head = readFilePrefix(path, kTgaHeaderSize, &fileSize);
    const TgaHeader header = parseTgaHeader(viewOf(head));
    const QString refusal = tgaHeaderRefusal(header, TgaUse::Preview);
    if (!refusal.isEmpty()) {
        message(refusal);
        frameRefusalCleanUp();
        return true;
    }
    std::optional<TgaFilePixels> pixels;
    if (tgaDataFits(header, fileSize))
        pixels.emplace(path, head, header);
    if (!pixels || !pixels->ok()) {
        message(tgamsg::ReadError);
        s.PictureLoaded = false;
        return true;
    }

    const std::int32_t w = header.width;
    const std::int32_t h = header.height;
    const std::int32_t headerHeight = header.topFirst() ? -h : h;
    const std::int32_t padding = tgaRowPadding(w);
    // The rows first: a file cut while it is read changes nothing.
    gdi::RowBytes rows;
    bool read = false;
    try {
        if (header.depth == 32) {
            cls32BitTGA split;
            split.setImageHeight(h);
            split.setImageWidth(w);
            split.setImagePadding(padding);
            split.setPixelOffset(header.pixelOffset());
            split.setRightFirst(header.rightFirst());
            // A preview shows the colour only.
            split.setColourOnly(true);
            read = split.split(pixels->source());
            rows = split.takeRGB();
        } else {
            read = copyTga24Rows(pixels->source(), header, padding, rows);
        }
    } catch (const std::exception& e) {
        qCDebug(lcStudioImaging) << "ImportController::LoadTgaPreview failed:" << e.what();
        frameRefusalCleanUp();
        return true;
    }
    if (!read) {
        message(tgamsg::ReadError);
        s.PictureLoaded = false;
        return true;
    }

    s.Is32Bit = header.depth == 32;
    s.RowPadding = padding;
    gdi::releaseBytes(s.KeyBytes);
    s.PixelBytes = std::move(rows);

    const auto draw = [&] {
        picture.resize(w + 4, h + 4);
        if (!drawFrameBitmap(w, headerHeight, picture))
            return;
        picture.refresh();
        forms::DoEvents();
        host.setCurrentFilePath(path);
        s.PictureLoaded = true;
    };
    if (header.depth == 32) {
        passingFailures(draw);
        return false;
    }
    try {
        draw();
    } catch (const std::exception& e) {
        qCDebug(lcStudioImaging) << "ImportController::LoadTgaPreview failed:" << e.what();
        frameRefusalCleanUp();
        return true;
    }
    return false;
}

} // namespace imaging
