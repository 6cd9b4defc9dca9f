#pragma once
// The work-picture operations of the studio: building the fill, key and
// combined pictures from imported pixel rows and showing them in the panes,
// the key masks, slate picture drawing, the screen picture intake and the
// bookkeeping of the last loaded file. They work on the StudioState and on the
// main window through ImagingHost.
#include "studio/imaging/ImagingHost.h"
#include "studio/model/StudioState.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace imaging {

class ImagingController {
public:
    ImagingController(StudioState& state, ImagingHost& host) : s(state), host(host) {}

    // Builds the combined picture from the fill and key and shows it in both
    // PictCombo panes.
    void CopyToDib();
    // Builds the key work picture from PixelBytes (cropped while CropToRect is
    // set) and shows it in both PictKey panes; heightAdjust is taken off
    // DibHeight for the header's height.
    void LoadDib(std::int16_t heightAdjust);
    // LoadDib for a caller that drops PixelBytes right after: the key picture
    // takes the rows without a copy where it can.
    void LoadDibTakingRows(std::int16_t heightAdjust);
    // LoadDib from an alpha in PixelBytes, one byte a pixel (rows padded to 4
    // bytes, in the order the header states): each level v is the key colour
    // (v, v, v). The rows are dropped once the key is made.
    void LoadDibFromAlphaRows(std::int16_t heightAdjust);

    // The fill work picture from PixelBytes, shown in the fill panes.
    void Copy24BitDib(std::int16_t heightAdjust);
    // The key work picture for the current fill: "Trans" from the mask colour,
    // "Full" white with a grey frame; with blankKey present (whatever its
    // value) or another mode the key is left black.
    void MakeMaskBitmaps(const QString& mode, std::optional<bool> blankKey = std::nullopt);

    // A slate picture object loaded as the fill work picture and drawn onto the
    // slate canvas (scaled down by SlatePreviewScale) or the slate render picture.
    void Copy24BitDibWithMask();
    void Copy24BitDibWithMask2();

    // Brings the window into the state of an unformatted fill with a key after
    // the studio drew a picture into the panes and work pictures itself.
    void ImportScreenPicture();

    // Mode 1: CurrentFilePath becomes the file's base name, its folder the
    // setting File/load, the base name the title. Mode 2: the title only.
    void RememberLoadFolder(std::int16_t mode);
    // The animation save: the fill image path of frame 0 of segment 0
    // (AnimSegments, AnimFillFiles) into CD1 and the logo marked formatted;
    // nothing at all when there is no such frame or file entry.
    void SetDialogFileName();
    void SetDialogFileName(const std::optional<QString>& firstFrameFillPath);

private:
    enum class SlateTarget { Editor, Renderer };
    // Steps 1 to 13 of Copy24BitDib; false when the load stopped early.
    bool loadFill(std::int16_t heightAdjust, bool crop, bool takeFileName);
    enum class KeyRows { Kept, Taken, Alpha };
    void loadKeyPicture(std::int16_t heightAdjust, KeyRows rows);
    void drawSlatePicture(SlateTarget target);
    void showMessage(const QString& text, std::int32_t code);

    StudioState& s;
    ImagingHost& host;
};

// The fill image path of frame 0 of segment 0, from tables shaped as the
// animation builder keeps them (segments of frames with FillIndex; fill file
// entries with Folder and FileName); nothing when a table lacks that entry.
template <class Segments, class FileEntries>
std::optional<QString> firstFrameFillPath(const Segments& AnimSegments, const FileEntries& AnimFillFiles)
{
    if (std::size(AnimSegments) == 0 || std::size(AnimSegments[0]) == 0)
        return std::nullopt;
    const auto index = AnimSegments[0][0].FillIndex;
    if (index < 0 || std::size_t(index) >= std::size(AnimFillFiles))
        return std::nullopt;
    const auto& entry = AnimFillFiles[std::size_t(index)];
    return QString(entry.Folder) + QString(entry.FileName);
}

} // namespace imaging
