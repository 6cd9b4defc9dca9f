// Fills and keys from BMP, TIFF, JPEG, ICO, PNG and GIF files through the
// picture decoder.
#include "studio/imaging/DibToolkit.h"
#include "studio/imaging/ImportController.h"

#include "platform/forms/MousePointer.h"
#include "platform/forms/MsgBox.h"
#include "platform/gdi/LargePages.h"
#include "studio/model/StudioLogging.h"

#include <QFileInfo>

#include <cmath>
#include <cstdlib>
#include <exception>
#include <future>
#include <limits>
#include <optional>
#include <system_error>

namespace imaging {

namespace {

const QString OnlyTrueColor =
    QStringLiteral("Only 24 and 32 Bit Color Bitmaps Supported, Contact Orvane for an Update");
const QString SizesMustMatch = QStringLiteral("Fill and Key file sizes must be the same, Key import aborted");

void message(const QString& text)
{
    forms::MsgBox(text, forms::vbOKOnly);
}

} // namespace

void ImportController::failFillImport()
{
    s.PictureLoaded = false;
    forms::setScreenMousePointer(forms::vbDefault);
    s.KeySupplied = false;
    s.KeyLoaded = false;
}

void ImportController::showKeyPane()
{
    const int element = host.CurrentLogo();
    host.PictKey(element).setVisible(true);
    host.Picture5(element).setVisible(false);
    host.PictCombo(element).setVisible(false);
}

void ImportController::readAhead(const QString& path)
{
    for (const PictureAhead& a : ahead)
        if (a.path == path)
            return;
    std::unique_ptr<ImageDecoder> decoder = decoderFactory();
    if (!decoder)
        return;
    if (ahead.size() >= kReadAhead)
        ahead.pop_front(); // its future waits for the read to end
    try {
        ahead.push_back({path, std::async(std::launch::async, [path, decoder = std::move(decoder)]() mutable {
                             ReadPicture read;
                             read.loaded = decoder->LoadFile(path);
                             read.decoder = std::move(decoder);
                             return read;
                         })});
    } catch (const std::system_error& e) {
        // No thread to be had: the import reads the file itself, as without reading ahead.
        qCDebug(lcStudioImaging) << "ImportController: no thread to read a picture ahead:" << e.what();
    }
}

void ImportController::dropReadAhead()
{
    ahead.clear();
}

std::optional<ImportController::ReadPicture> ImportController::takeReadAhead(const QString& path)
{
    for (auto a = ahead.begin(); a != ahead.end(); ++a) {
        if (a->path != path)
            continue;
        std::future<ReadPicture> read = std::move(a->read);
        ahead.erase(a);
        try {
            return read.get();
        } catch (const std::exception& e) {
            // A read that threw (no memory) is made again here, where its failure is reported.
            qCDebug(lcStudioImaging) << "ImportController: a picture read ahead failed:" << e.what();
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void ImportController::ImportFillAndKey(const QString& loadKind)
{
    try {
        const bool previous32Bit = s.Is32Bit;
        s.Is32Bit = false;
        const QString path = host.CD1FileName();
        const bool slatePicture = loadKind == QLatin1String("Graphic") || loadKind == QLatin1String("oGraphic");
        const QFileInfo info(path);
        const qint64 stamp = info.exists() ? info.lastModified().toMSecsSinceEpoch() ^ (info.size() << 40) : -1;
        DecodedPicture decoded;
        const auto cached = slatePicture ? slatePictures.find(path) : slatePictures.end();
        if (cached != slatePictures.end() && cached->second.stamp == stamp) {
            decoded = cached->second;
        } else {
            std::optional<ReadPicture> read = slatePicture ? std::nullopt : takeReadAhead(path);
            if (!read) {
                read.emplace();
                read->decoder = decoderFactory();
                if (read->decoder)
                    read->loaded = read->decoder->LoadFile(path);
            }
            const std::unique_ptr<ImageDecoder>& decoder = read->decoder;
            if (!decoder) {
                failFillImport();
                return;
            }
            if (read->loaded != 1) {
                message(refusalMessage(decoder->Refusal(), QSize(decoder->Width(), decoder->Height())));
                failFillImport();
                return;
            }
            decoded.stamp = stamp;
            decoded.depth = decoder->DepthCode();
            if (decoded.depth != kDepth24 && decoded.depth != kDepth32) {
                message(OnlyTrueColor);
                failFillImport();
                return;
            }
            decoded.width = decoder->Width();
            decoded.height = -double(decoder->Height()); // rows come top row first
            decoded.pixels = decoder->PixelData();
            if (decoded.depth == kDepth32)
                decoded.alpha = decoder->AlphaData();
            if (slatePicture && stamp != -1) {
                if (slatePictures.size() >= 16)
                    slatePictures.clear();
                slatePictures[path] = decoded;
            }
        }
        const bool is32 = decoded.depth == kDepth32;
        const double width = decoded.width;
        const double height = decoded.height;
        gdi::RowBytes pixels = std::move(decoded.pixels);
        gdi::RowBytes alpha = std::move(decoded.alpha);

        // The arrays must hold the rows they stand for; the row size and the
        // image size must fit 32 bits (overflow is a run-time failure).
        const std::int32_t stride = DibRowBytes(std::int64_t(wholeNumber(width)) * 3);
        const std::int64_t lines = std::llabs(std::int64_t(wholeNumber(height)));
        const std::int64_t imageSize = std::int64_t(stride) * lines;
        const std::int64_t alphaSize = DibRowBytes(std::int64_t(wholeNumber(width))) * lines; // a byte a pixel
        if (width <= 0 || lines <= 0 || imageSize > std::numeric_limits<std::int32_t>::max()
            || std::int64_t(pixels.size()) < imageSize || (is32 && std::int64_t(alpha.size()) < alphaSize)) {
            failFillImport();
            return;
        }

        if (loadKind == QLatin1String("Key")) {
            // The key is taken only when it has the fill's size; a refused key
            // leaves every buffer and flag as it was.
            if (s.CropToRect) {
                s.DibWidth = width;
                s.DibHeight = height;
            }
            if (width != s.DibWidth || std::abs(height) != std::abs(s.DibHeight)) {
                s.Is32Bit = previous32Bit;
                message(SizesMustMatch);
                return;
            }
            s.Is32Bit = is32;
            // Rows in the order the work picture's header states them.
            if ((height < 0) != (s.DibHeight < 0))
                reverseRows(pixels, std::size_t(stride), std::size_t(lines));
            s.PixelBytes = std::move(pixels);
            pictures.LoadDibTakingRows(0);
            gdi::releaseBytes(s.PixelBytes); // the key bitmap holds the rows now
            showKeyPane();
            pictures.CopyToDib();
            s.PictureLoaded = true;
            return;
        }

        const bool image = loadKind == QLatin1String("Image");
        if (!image && loadKind != QLatin1String("Graphic") && loadKind != QLatin1String("oGraphic")) {
            failFillImport();
            return;
        }

        s.Is32Bit = is32;
        s.DibWidth = width;
        s.DibHeight = height;
        s.PixelBytes = std::move(pixels);
        // The filters make their own key buffers: none is held for them here.
        gdi::releaseBytes(s.KeyBytes);
        gdi::releaseBytes(s.KeyBytes2);

        if (!image) {
            if (loadKind == QLatin1String("Graphic"))
                pictures.Copy24BitDibWithMask();
            else
                pictures.Copy24BitDibWithMask2();
            s.PictureLoaded = true;
            return;
        }

        pictures.Copy24BitDib(0);
        if (is32) {
            // The alpha is the key: the full key is made blank, never drawn,
            // as the alpha's key takes its place at once.
            pictures.MakeMaskBitmaps(QStringLiteral("Full"), true);
            host.enableKeyFilterMenus();
            s.PixelBytes = std::move(alpha);
            // The alpha rows are whole: a cropped fill gets its key cut from
            // the full-size picture.
            if (s.CropToRect) {
                s.DibWidth = width;
                s.DibHeight = height;
            }
            pictures.LoadDibFromAlphaRows(0);
            gdi::releaseBytes(s.PixelBytes);
            showKeyPane();
        } else {
            pictures.MakeMaskBitmaps(QStringLiteral("Full"));
        }
        pictures.CopyToDib();
        host.setPick(0, 0);
        host.SetMaskColor(0);
        host.setCurrentFilePath(host.CD1FileName());
        s.PictureLoaded = true;
    } catch (const std::exception& e) {
        qCDebug(lcStudioImaging) << "ImportController::ImportFillAndKey failed:" << e.what();
        failFillImport();
    }
}

} // namespace imaging
