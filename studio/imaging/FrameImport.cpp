// The checks of candidate animation frames and keys, and the frame preview
// loaders they measure with.
#include "studio/imaging/BinaryFile.h"
#include "studio/imaging/DibToolkit.h"
#include "studio/imaging/ImportController.h"

#include "platform/forms/DoEvents.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Twips.h"
#include "platform/gdi/LargePages.h"
#include "studio/model/StudioLogging.h"

#include <cmath>
#include <exception>
#include <limits>

namespace imaging {

namespace {

const QString OnlyTrueColor =
    QStringLiteral("Only 24 and 32 Bit Color Bitmaps Supported, Contact Orvane for an Update");
const QString TooHigh = QStringLiteral("Animation must be less than 257 lines high.");
const QString TooWide = QStringLiteral("Animation must be less than 769 samples wide.");
const QString TooManyPixels = QStringLiteral("Animation Height * Width can not exceed 65536 total pixels.");
const QString LogoFirst = QStringLiteral("Please load at least 1 Logo before loading Keys.");
const QString FrameHeights = QStringLiteral("All logo frame heights must match.");
const QString FrameWidths = QStringLiteral("All logo frame widths must match.");
const QString KeyHeight = QStringLiteral("Key file height must match Logo file height.");
const QString KeyWidth = QStringLiteral("Key file width must match Logo file width.");

void message(const QString& text)
{
    forms::MsgBox(text, forms::vbOKOnly);
}

// The view borrows the vector's memory, so the vector has to live as long as the view is used.
// Passing a temporary works only while it is consumed within the same full expression, as the
// header parsing in measureFrame does.
QByteArrayView viewOf(const std::vector<std::uint8_t>& bytes)
{
    return QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

enum class FrameLoader { None, Decoder, Tga };

// The loader of a file by its last four characters, compared without regard to case.
FrameLoader loaderFor(const QString& path)
{
    // Four characters include the dot, so "A.TIF" gives ".tif" and is decoded, while a name ending
    // in ".tiff" gives "tiff" and has no loader.
    const QString extension = path.right(4).toLower();
    for (const char* decoded : {".bmp", ".tif", ".jpg", ".png", ".ico", ".gif"}) {
        if (extension == QLatin1String(decoded))
            return FrameLoader::Decoder;
    }
    return extension == QLatin1String(".tga") ? FrameLoader::Tga : FrameLoader::None;
}

// The animation limits of the 525 standard; the first one broken, shown.
bool breaks525Limits(std::int64_t width, std::int64_t height)
{
    // Each limit catches what the others miss. A frame of 768 x 256 passes the height and width
    // tests but has 196608 pixels and fails the third; 256 x 256 is exactly 65536 and passes. The
    // 64-bit arguments keep the product from overflowing for 32-bit sizes.
    if (height > 256) {
        message(TooHigh);
        return true;
    }
    if (width > 768) {
        message(TooWide);
        return true;
    }
    if (height * width > 65536) {
        message(TooManyPixels);
        return true;
    }
    return false;
}

} // namespace

// Puts the flags into the state of a refused frame and restores the mouse pointer. Pixel buffers,
// dimensions and Is32Bit are left as they are, so callers that need those changed must do it
// themselves.
void ImportController::frameRefusalCleanUp()
{
    s.PictureLoaded = false;
    forms::setScreenMousePointer(forms::vbDefault);
    s.KeySupplied = false;
    s.KeyLoaded = false;
    s.FrameAccepted = false;
}

// Returns true when the frame is refused, which callers test as a failure. A drawing that fails
// returns false, like success, but leaves PictureLoaded and the current path unset by this call.
bool ImportController::ImportAnimationFrames(const QString& path, gdi::PictureSurface& picture)
{
    try {
        // Cleared before decoding, so that a 24-bit or refused picture does not inherit the flag
        // from an earlier 32-bit one.
        s.Is32Bit = false;
        std::unique_ptr<ImageDecoder> decoder = decoderFactory();
        if (!decoder) {
            frameRefusalCleanUp();
            return true;
        }
        if (decoder->LoadFile(path) != 1) {
            message(refusalMessage(decoder->Refusal(), QSize(decoder->Width(), decoder->Height())));
            frameRefusalCleanUp();
            return true;
        }
        const std::int32_t depth = decoder->DepthCode();
        if (depth != kDepth24 && depth != kDepth32) {
            message(OnlyTrueColor);
            frameRefusalCleanUp();
            return true;
        }
        const bool is32 = depth == kDepth32;
        const std::int32_t width = decoder->Width();
        const std::int32_t height = decoder->Height();
        // PixelData hands the buffer over instead of copying it. Depth, width and height have to
        // be read before the reset below, which frees whatever the decoder still holds.
        gdi::RowBytes pixels = decoder->PixelData();
        decoder.reset();

        // A size refusal changes nothing else.
        if (window.standard525Selected() && breaks525Limits(width, height))
            return true;

        // Three bytes a pixel holds for 32-bit pictures too, because the decoder keeps alpha in a
        // separate buffer.
        const std::int32_t stride = DibRowBytes(std::int64_t(width) * 3);
        const std::int64_t imageSize = std::int64_t(stride) * height;
        // The size is computed in 64 bits and tested before any narrowing or drawing. A buffer
        // shorter than the stated rows would otherwise be read past its end when drawn.
        if (width <= 0 || height <= 0 || imageSize > std::numeric_limits<std::int32_t>::max()
            || std::int64_t(pixels.size()) < imageSize) {
            frameRefusalCleanUp();
            return true;
        }

        // From here the shared frame state is overwritten. Every refusal above happens earlier, so
        // the previous frame's pixels and dimensions survive it.
        s.DibWidth = width;
        s.DibHeight = -double(height); // rows come top row first
        s.PixelBytes = std::move(pixels);
        // The size is read from the destination after the move, so the zeroed key buffer matches
        // the new pixels byte for byte.
        s.KeyBytes.assign(s.PixelBytes.size(), 0);
        if (is32) {
            // Filled only for 32-bit pictures. For others it keeps its former contents, and
            // Is32Bit tells whether it belongs to the current frame.
            s.KeyBytes2.assign(std::size_t(imageSize), 0);
            s.Is32Bit = true;
        }
        // The surface is four pixels larger each way, so 640 x 480 gives 644 x 484. measureFrame
        // adds the same four, which keeps drawn and merely measured frames comparable; change both
        // together.
        picture.resize(width + 4, height + 4);
        if (!drawFrameBitmap(width, -height, picture))
            return false;
        picture.refresh();
        // Pending window events are handled here, before the path and PictureLoaded are set, so
        // their handlers still see the earlier values of both.
        forms::DoEvents();
        host.setCurrentFilePath(path);
        s.PictureLoaded = true;
        return false;
    } catch (const std::exception& e) {
        qCDebug(lcStudioImaging) << "ImportController::ImportAnimationFrames failed:" << e.what();
        frameRefusalCleanUp();
        return true;
    }
}

// True means only that a loader refused the file. With previews off or an extension without a
// loader, the result is false and the picture keeps its old contents and size.
bool ImportController::LoadPreviewByExtension(const QString& path, gdi::PictureSurface& picture)
{
    if (!s.ImagePreviewOn)
        return false;
    switch (loaderFor(path)) {
    case FrameLoader::Decoder: return ImportAnimationFrames(path, picture);
    case FrameLoader::Tga: return LoadTgaPreview(path, picture);
    case FrameLoader::None: break;
    }
    return false;
}

// Has three outcomes: a size; no size with refused set, after a message was shown; or no size with
// refused clear, when no loader knows the extension. frameSize relies on the last to fall back on
// the picture's present size.
std::optional<ImportController::FrameSize> ImportController::measureFrame(const QString& path, bool& refused)
{
    refused = false;
    switch (loaderFor(path)) {
    case FrameLoader::Decoder: {
        PictureRefusal why = PictureRefusal::None;
        QSize stated;
        // Decoded whole, previewed or not: a broken frame is refused where it is picked.
        const std::optional<QSize> size = checkPicture(path, &why, &stated);
        if (!size) {
            message(refusalMessage(why, stated));
            refused = true;
            return std::nullopt;
        }
        if (window.standard525Selected() && breaks525Limits(size->width(), size->height())) {
            refused = true;
            return std::nullopt;
        }
        return FrameSize{double(size->width()) + 4, double(size->height()) + 4};
    }
    case FrameLoader::Tga: {
        // Only the header is read, but the file's full length comes back with it, so tgaDataFits
        // can find a truncated file without loading its pixels.
        std::int64_t fileSize = 0;
        const TgaHeader header = parseTgaHeader(viewOf(readFilePrefix(path, kTgaHeaderSize, &fileSize)));
        const QString refusal = tgaHeaderRefusal(header, TgaUse::Preview);
        if (!refusal.isEmpty() || !tgaDataFits(header, fileSize)) {
            // An empty refusal here means that the header was acceptable and the data did not fit,
            // so the general read error is shown instead.
            message(refusal.isEmpty() ? tgamsg::ReadError : refusal);
            refused = true;
            return std::nullopt;
        }
        return FrameSize{double(header.width) + 4, double(header.height) + 4};
    }
    case FrameLoader::None: break;
    }
    return std::nullopt;
}

// Loads the file into the given picture when previews are on and only measures it otherwise. After
// a refusal the returned size is just that of the picture as it stands, so callers must look at
// refused first.
ImportController::FrameSize ImportController::frameSize(const QString& path, gdi::PictureSurface& picture,
                                                        bool& refused)
{
    if (s.ImagePreviewOn) {
        refused = LoadPreviewByExtension(path, picture);
        return {picture.width(), picture.height()};
    }
    // Without previews nothing is drawn, but the file is still measured.
    if (const std::optional<FrameSize> measured = measureFrame(path, refused))
        return *measured;
    return {picture.width(), picture.height()};
}

bool ImportController::hasLogoFrame() const
{
    // Entry 0 of the fill list is never a frame.
    return s.AnimFillFiles.size() >= 2;
}

// Call only when hasLogoFrame is true, since entry 1 is taken without a check. The two parts are
// joined with no separator, so Folder has to end with its own.
QString ImportController::firstLogoFramePath() const
{
    const AnimFileEntry& first = s.AnimFillFiles[1];
    return first.Folder + first.FileName;
}

// Measures the candidate on picture 2 and the first logo frame on picture 1, then compares. The
// margins are equal on both sides and cancel out. With previews on, each decoded load overwrites
// the shared pixels and current path, and the reference is loaded last.
bool ImportController::matchesFirstLogoFrame(const QString& path, const QString& heightMessage,
                                             const QString& widthMessage)
{
    bool refused = false;
    const FrameSize candidate = frameSize(path, window.pAnniLogo(2), refused);
    if (refused) {
        s.FrameAccepted = false;
        return false;
    }
    // Only a refusal of the candidate ends the check: a first frame that can
    // no longer be loaded is compared by the size its picture already has.
    bool referenceRefused = false;
    const FrameSize reference = frameSize(firstLogoFramePath(), window.pAnniLogo(1), referenceRefused);
    // Has to follow the reference load: if that load is refused, its clean-up clears
    // FrameAccepted, although the candidate itself is still in order.
    s.FrameAccepted = true;
    // Height goes first, so a frame that differs in both is reported for its height only. The
    // doubles come from whole pixel counts, which makes exact comparison sound.
    const QString* mismatch = candidate.height != reference.height ? &heightMessage
                              : candidate.width != reference.width ? &widthMessage
                                                                   : nullptr;
    if (mismatch) {
        s.FrameAccepted = false;
        message(*mismatch);
        return false;
    }
    return true;
}

// Delivers its verdict through s.FrameAccepted and returns nothing. A key is only compared; an
// image is compared when an earlier frame exists, then previewed or measured, and that second step
// can only withdraw the acceptance.
void ImportController::checkLogoFrame(const QString& kind)
{
    const QString path = host.CD1FileName();
    const bool compare = hasLogoFrame();

    if (kind == QLatin1String("Key")) {
        // A key is measured against the first logo frame and not previewed.
        if (!compare) {
            s.FrameAccepted = false;
            message(LogoFirst);
            return;
        }
        // The result can be dropped because the call has already recorded it in FrameAccepted.
        matchesFirstLogoFrame(path, KeyHeight, KeyWidth);
        return;
    }

    if (compare) {
        if (!matchesFirstLogoFrame(path, FrameHeights, FrameWidths))
            return;
    } else {
        // Accepted provisionally, as there is nothing to match; the loader's checks below may
        // still clear it.
        s.FrameAccepted = true;
    }

    // Picture 0 shows the chosen image, apart from the pictures used for comparing. Loading it
    // after the match also puts the chosen frame's data back in the shared state that the
    // reference load replaced.
    gdi::PictureSurface& preview = window.pAnniLogo(0);
    if (s.ImagePreviewOn) {
        if (LoadPreviewByExtension(path, preview))
            s.FrameAccepted = false;
    } else if (!compare) {
        // The first frame is still held to its loader's checks.
        bool refused = false;
        measureFrame(path, refused);
        if (refused)
            s.FrameAccepted = false;
    }
    // The container is resized even after a refused preview, and then follows whatever size the
    // picture has, with eight pixels added each way.
    window.setAnniContainSize(forms::pixelsToTwips(preview.width() + 8), forms::pixelsToTwips(preview.height() + 8));
    host.refreshWindow();
}

// Other kinds are ignored without touching any state. An exception that escapes the check ends as
// a refusal rather than reaching the caller.
void ImportController::ImportLogoFrames(const QString& kind)
{
    if (kind != QLatin1String("Image") && kind != QLatin1String("Key"))
        return;
    try {
        checkLogoFrame(kind);
    } catch (const std::exception& e) {
        qCDebug(lcStudioImaging) << "ImportController::ImportLogoFrames: checkLogoFrame failed:" << e.what();
        frameRefusalCleanUp();
    }
}

// Checks the TGA header and records its facts, then leaves size matching and preview to
// ImportLogoFrames. That call comes last because it gives the final verdict.
void ImportController::ImportTgaAnimation(const QString& kind)
{
    if (kind != QLatin1String("Image") && kind != QLatin1String("Key"))
        return;
    s.Is32Bit = false;
    const std::vector<std::uint8_t> head = readFilePrefix(host.CD1FileName(), kTgaHeaderSize);
    const TgaHeader header = parseTgaHeader(viewOf(head));
    const QString refusal = tgaHeaderRefusal(header, TgaUse::Frame);
    if (!refusal.isEmpty()) {
        message(refusal);
        s.PictureLoaded = false;
        forms::setScreenMousePointer(forms::vbDefault);
        s.KeySupplied = false;
        s.KeyLoaded = false;
        s.FrameAccepted = false;
        return;
    }
    // Stored only once the header is accepted, so a refused file leaves the earlier header bytes
    // in place.
    s.FileBytes = tgaHeaderBytes(viewOf(head));
    s.Is32Bit = header.depth == 32;
    // A key does not set the dimensions here, since it has to fit the logo's size rather than
    // define one.
    if (kind == QLatin1String("Image")) {
        s.DibWidth = header.width;
        s.DibHeight = header.height;
    }
    ImportLogoFrames(kind);
}

} // namespace imaging
