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

#include <cmath>
#include <exception>
#include <limits>
#include <new>
#include <utility>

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

// The bytes the header's pixels need, read in one go; empty when the file no
// longer holds them.
std::vector<std::uint8_t> readPixelsOf(const QString& path, const TgaHeader& header)
{
    const std::int64_t needed = header.pixelOffset() + header.pixelDataSize();
    std::vector<std::uint8_t> file = readFilePrefix(path, needed);
    if (std::int64_t(file.size()) < needed)
        file.clear();
    return file;
}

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

    // Every pixel must lie inside the file before anything is allocated.
    std::vector<std::uint8_t> file;
    if (tgaDataFits(header, fileSize))
        file = readPixelsOf(path, header);
    if (file.empty()) {
        message(tgamsg::ReadError);
        s.PictureLoaded = false;
        forms::setScreenMousePointer(forms::vbDefault);
        return;
    }

    s.FileBytes = tgaHeaderBytes(viewOf(head));
    s.Is32Bit = header.depth == 32;
    if (key && s.CropToRect) {
        s.DibWidth = header.width;
        s.DibHeight = header.height;
    }
    if (key)
        readTgaKey(header, std::move(file));
    else
        readTgaFill(header, std::move(file));
}

void ImportController::readTgaFill(const TgaHeader& header, std::vector<std::uint8_t> file)
{
    s.DibWidth = header.width;
    s.DibHeight = header.height;
    s.RowPadding = tgaRowPadding(header.width);
    // The pixel rows are made by the copy or the split below, straight from
    // the file's bytes, which go as soon as they are read.
    s.PixelBytes.clear();
    gdi::releaseBytes(s.KeyBytes);
    window.showLoadingStatus(QStringLiteral("Getting Logo Pixel Data"));
    s.TgaBytes = std::move(file);
    window.showProgress(header.height + 2, QStringLiteral("Loading Logo"));
    // Rows lie in file order; a file stored top row first gets a bitmap
    // header of the opposite sign.
    const auto flip = std::int16_t(header.topFirst() ? 2 * header.height : 0);
    const auto progress = [this](std::int32_t row) { window.setProgressValue(row); };

    if (header.depth == 24) {
        try {
            const bool copied = copyTga24Rows(viewOf(s.TgaBytes), header, s.RowPadding, s.PixelBytes, progress);
            gdi::releaseBytes(s.TgaBytes);
            if (!copied) {
                window.hideProgress();
                message(tgamsg::ReadError);
                s.PictureLoaded = false;
                return;
            }
            window.hideProgress();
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
            window.hideProgress();
        }
        return;
    }

    passingFailures([&] {
        cls32BitTGA split;
        split.setImageHeight(header.height);
        split.setImageWidth(header.width);
        split.setImagePadding(s.RowPadding);
        split.setPixelOffset(header.pixelOffset());
        split.setRightFirst(header.rightFirst());
        split.setProgress(progress);
        try {
            split.SperateKey(s.TgaBytes);
        } catch (const vb::VbError&) {
            window.hideProgress();
            message(tgamsg::ReadError);
            s.PictureLoaded = false;
            return;
        }
        s.PixelBytes = split.takeRGB();
        window.hideProgress();
        pictures.Copy24BitDib(flip);
        pictures.MakeMaskBitmaps(QStringLiteral("Full"));
        // The alpha rows are whole: a cropped fill gets its key cut from the
        // full-size picture.
        s.DibWidth = header.width;
        s.DibHeight = header.height;
        s.PixelBytes = split.takeAlpha();
        pictures.LoadDib(flip);
        showKeyPane();
        pictures.CopyToDib();
        host.setPick(0, 0);
        host.SetMaskColor(0);
        forms::DoEvents();
        host.setCurrentFilePath(host.CD1FileName());
        s.PictureLoaded = true;
        s.PixelBytes.clear();
    });
}

void ImportController::readTgaKey(const TgaHeader& header, std::vector<std::uint8_t> file)
{
    s.TgaBytes = std::move(file);
    // The padding of the key's own rows.
    s.RowPadding = tgaRowPadding(header.width);
    const std::size_t stride = std::size_t(header.width) * 3 + std::size_t(s.RowPadding);
    s.PixelBytes.clear();
    window.showLoadingStatus(QStringLiteral("Getting Key Signal Data"));
    window.showProgress(header.height + 2, QStringLiteral("Loading Key"));
    try {
        const bool copied = copyTga24Rows(viewOf(s.TgaBytes), header, s.RowPadding, s.PixelBytes,
                                          [this](std::int32_t row) { window.setProgressValue(row); });
        gdi::releaseBytes(s.TgaBytes);
        if (!copied) {
            window.hideProgress();
            message(tgamsg::ReadError);
            s.PictureLoaded = false;
            return;
        }
        window.hideProgress();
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
        window.hideProgress();
    }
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
    std::vector<std::uint8_t> file;
    if (tgaDataFits(header, fileSize))
        file = readPixelsOf(path, header);
    if (file.empty()) {
        message(tgamsg::ReadError);
        s.PictureLoaded = false;
        return true;
    }

    s.Is32Bit = header.depth == 32;
    const std::int32_t w = header.width;
    const std::int32_t h = header.height;
    const std::int32_t headerHeight = header.topFirst() ? -h : h;
    s.RowPadding = tgaRowPadding(w);
    s.PixelBytes.clear();
    gdi::releaseBytes(s.KeyBytes);
    s.TgaBytes = std::move(file);

    const auto draw = [&] {
        picture.resize(w + 4, h + 4);
        if (!drawFrameBitmap(w, headerHeight, picture))
            return;
        picture.refresh();
        std::vector<std::uint8_t>().swap(s.TgaBytes);
        forms::DoEvents();
        host.setCurrentFilePath(path);
        s.PictureLoaded = true;
    };

    if (header.depth == 32) {
        cls32BitTGA split;
        split.setImageHeight(h);
        split.setImageWidth(w);
        split.setImagePadding(s.RowPadding);
        split.setPixelOffset(header.pixelOffset());
        split.setRightFirst(header.rightFirst());
        // A preview shows the colour only.
        split.setColourOnly(true);
        try {
            split.SperateKey(s.TgaBytes);
        } catch (const vb::VbError&) {
            message(tgamsg::ReadError);
            s.PictureLoaded = false;
            return true;
        }
        s.PixelBytes = split.takeRGB();
        passingFailures(draw);
        return false;
    }

    try {
        const bool copied = copyTga24Rows(viewOf(s.TgaBytes), header, s.RowPadding, s.PixelBytes);
        gdi::releaseBytes(s.TgaBytes);
        if (!copied) {
            message(tgamsg::ReadError);
            s.PictureLoaded = false;
            return true;
        }
        draw();
    } catch (const std::exception& e) {
        qCDebug(lcStudioImaging) << "ImportController::LoadTgaPreview failed:" << e.what();
        frameRefusalCleanUp();
        return true;
    }
    return false;
}

} // namespace imaging
