#pragma once
// The picture importers: fills and keys through the picture decoder, TGA
// fills, keys and previews through our own TGA reader, and the checks of
// animation frames and keys. The file to read is the one named by the main
// window's file dialog (CD1), except for the preview loaders, which take a
// path. A refused file shows its message and leaves the work pictures and
// their sizes as they were.
//
// A picture read ahead (readAhead) is read and decoded on a thread of its own;
// the next "Image" or "Key" import of that path takes that decode, the file as
// it was opened and read then, in place of reading the file again, and shows
// the same messages. Callers: the animation save (its first frames) and the
// animation writers (each frame two ahead of the one loading), through the
// main window's hosts.
#include "studio/imaging/ImageDecoder.h"
#include "studio/imaging/ImagingController.h"
#include "studio/imaging/ImagingHost.h"
#include "studio/imaging/ImportHost.h"
#include "studio/imaging/TgaReader.h"
#include "studio/model/StudioState.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace imaging {

class ImportController {
public:
    ImportController(StudioState& state, ImagingController& pictures, ImagingHost& host, ImportHost& window)
        : s(state), pictures(pictures), host(host), window(window)
    {}
    ImportController(const ImportController&) = delete;
    ImportController& operator=(const ImportController&) = delete;
    ~ImportController() { dropReadAhead(); }

    // Replaces the picture decoder (tests).
    void setDecoderFactory(ImageDecoderFactory factory) { decoderFactory = std::move(factory); }

    // A BMP, TIFF, JPEG, ICO, PNG or GIF file as "Image" (the fill of a new
    // logo; an alpha channel becomes its key), "Key" (the key of the current
    // fill), "Graphic" or "oGraphic" (a slate picture object). Never raises.
    void ImportFillAndKey(const QString& loadKind);

    // Starts reading and decoding the picture file at `path` on a thread of its
    // own for a later "Image" or "Key" import of it (see the head). A path
    // already read ahead is not read again; at most kReadAhead pictures are
    // held, the oldest dropped for a new one.
    void readAhead(const QString& path);
    // Drops every picture read ahead and not imported, once its read has ended.
    void dropReadAhead();
    static constexpr std::size_t kReadAhead = 4;

    // An uncompressed 24- or 32-bit TGA file as "Image" or a 24-bit TGA as
    // "Key". A file that cannot be opened or read, and a run-time failure of a
    // 32-bit fill, raise vb::VbError to the caller.
    void ImportTga(const QString& kind);

    // Draws a TGA file into the picture (at its own size plus 4 pixels) and
    // makes it the fill work bitmap; DibWidth and DibHeight are not touched.
    // True when the file was refused. A file that cannot be opened raises.
    bool LoadTgaPreview(const QString& path, gdi::PictureSurface& picture);

    // Loads a picture into the picture and into the fill work bitmap, with the
    // animation size limits of the 525 standard. True when it was refused.
    bool ImportAnimationFrames(const QString& path, gdi::PictureSurface& picture);

    // While the image preview option is on, loads the file into the picture
    // by its extension (".bmp", ".tif", ".jpg", ".png", ".ico", ".gif",
    // ".tga", any case); anything else loads nothing. True when the loader
    // refused the file.
    bool LoadPreviewByExtension(const QString& path, gdi::PictureSurface& picture);

    // The checks of a candidate animation frame ("Image") or key frame ("Key")
    // against the first logo frame; the verdict goes to FrameAccepted. Other
    // kinds do nothing. ImportLogoFrames never raises; ImportTgaAnimation
    // raises when the candidate cannot be opened.
    void ImportLogoFrames(const QString& kind);
    void ImportTgaAnimation(const QString& kind);

private:
    // A slate picture as decoded, kept by path with the file's stamp
    // (modification time and size): the slate redraws its pictures at every
    // edit, and decoding is the slow part.
    struct DecodedPicture {
        qint64 stamp = 0;
        std::int32_t depth = 0;
        double width = 0;
        double height = 0;
        gdi::RowBytes pixels;
        gdi::RowBytes alpha;
    };
    std::map<QString, DecodedPicture> slatePictures;

    // A decoder that has read its file, and what its LoadFile returned.
    struct ReadPicture {
        std::unique_ptr<ImageDecoder> decoder;
        std::int16_t loaded = 0;
    };
    struct PictureAhead {
        QString path;
        std::future<ReadPicture> read;
    };
    std::deque<PictureAhead> ahead;
    // The decoder of path's picture read ahead, taken from the list; none when
    // it was not read ahead.
    std::optional<ReadPicture> takeReadAhead(const QString& path);

    struct FrameSize {
        double width = 0;
        double height = 0;
    };

    void failFillImport();
    void tgaRefusalCleanUp();
    void frameRefusalCleanUp();
    void showKeyPane();
    // Read the rows from pixels, then build the pictures; false, with nothing
    // changed, when a row did not come (a file cut while read).
    bool readTgaFill(const TgaHeader& header, const std::vector<std::uint8_t>& head, const TgaPixels& pixels);
    bool readTgaKey(const TgaHeader& header, const std::vector<std::uint8_t>& head, const TgaPixels& pixels);
    // Makes the fill work bitmap from PixelBytes (width x headerHeight) and
    // copies it into the picture; false when nothing was drawn.
    bool drawFrameBitmap(std::int32_t width, std::int32_t headerHeight, gdi::PictureSurface& picture);
    // The size a frame file would give its picture (image plus 4 pixels each
    // way), read without drawing, with the loaders' checks and messages;
    // nothing when no loader serves the file or (refused set) it was refused.
    std::optional<FrameSize> measureFrame(const QString& path, bool& refused);
    // The size to compare for a frame file: the picture's size after loading
    // it, or while the preview option is off its measured size.
    FrameSize frameSize(const QString& path, gdi::PictureSurface& picture, bool& refused);
    // Loads or measures the candidate and the first logo frame and compares
    // their sizes, heights first; false (FrameAccepted cleared) when the
    // candidate was refused or its size differs.
    bool matchesFirstLogoFrame(const QString& path, const QString& heightMessage, const QString& widthMessage);
    void checkLogoFrame(const QString& kind);
    QString firstLogoFramePath() const;
    bool hasLogoFrame() const;

    StudioState& s;
    ImagingController& pictures;
    ImagingHost& host;
    ImportHost& window;
    ImageDecoderFactory decoderFactory = createImageDecoder;
};

} // namespace imaging
