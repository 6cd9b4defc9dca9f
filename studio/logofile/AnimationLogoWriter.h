#pragma once
// The animation logo writers. Each writes the animation that the animation
// builder holds (AnimSegments, AnimSegmentAttrs, AnimFillFiles, AnimKeyFiles in
// the StudioState) as one logo file with an ASEQ section and the image data of
// every distinct (fill, key) pair:
//
// - WriteAnimationLogo: 525 and 625 on the 7300 series; D + 1 images, the last
//   pair twice; a thumbnail section when thumbnails are on.
// - WriteAnimationFromFiles: 525 and 625 on the 7200 series; N + 1 images; no
//   thumbnail.
// - WriteAnimationFromFilesWithLibrary: 1080i and 720p; the CLSP section and
//   N images converted by the YCbCr layer; a thumbnail when thumbnails are on.
//
// On entry the formatted pictures hold the first frame of the first segment
// (pair 0). The writer takes the segments and the fill and key file lists when
// it starts: a change to them while it runs (a click served meanwhile) changes
// nothing it writes. Every further pair is loaded and formatted in the main window
// through AnimationFrameHost, so it gets the same formatting and key processing
// as a still logo. The file goes through the atomic writer: any failure throws
// vb::VbError and leaves the previous file of that name as it was. Every image
// but the last is made and appended on a second thread while the next pair is
// loaded and formatted, from copies of the formatted pictures that share their
// pixels: a write to those pictures meanwhile leaves the image as formatted.
// The last image is made by both threads, half its lines each. The files of
// the frame after the next are read ahead (AnimationFrameHost::readFrameAhead)
// while the next loads, and those not loaded are let go when the write ends. A frame file
// that is missing or cannot be loaded, or a frame that cannot be formatted,
// stops the write after a message naming the file (error AnimationFrameFailed).
#include "studio/logofile/AnimationSequence.h"
#include "studio/logofile/EffectsValues.h"
#include "studio/logofile/LogoPixelReader.h"
#include "studio/model/AnimationModel.h"
#include "studio/model/LogoPixelRecord.h"
#include "studio/model/LogoPlacement.h"

#include "common/logofile/LogoSections.h"
#include "platform/fs/ByteWriter.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace gdi {
class DeviceContext;
}
struct StudioState;

// What the writers need of the main window to bring a frame into the
// formatted pictures. The main window implements it; tests use a fake.
class AnimationFrameHost {
public:
    virtual ~AnimationFrameHost() = default;

    // CD1's file name becomes `path` and the picture is imported as the fill of
    // a new logo (by its extension, as CheckFileType "Image" does), with
    // Picture5(0) kept in its place and Picture5(CurrentLogo) made visible.
    // False when the importer refused the file or does not read its kind.
    virtual bool loadFrameFill(const QString& path) = 0;
    // CD1's file name becomes `path` and the picture is loaded as the key of
    // the current fill (CheckFileType "Key"), then mnuKeyOnly enabled, the key
    // marked present and cDropShad cleared and disabled. False when refused.
    virtual bool loadFrameKey(const QString& path) = 0;
    // The key made from the fill by the mask colour: the key button of
    // Toolbar1(3) pressed and ChangeKey run.
    virtual void makeMaskKey() = 0;
    // The format step (cbTrim). False when the frame could not be formatted.
    virtual bool formatFrame() = 0;
    // The formatted fill and key (FormattedFillDC, FormattedKeyDC); null when none.
    virtual gdi::DeviceContext* formattedFillDC() = 0;
    virtual gdi::DeviceContext* formattedKeyDC() = 0;

    // The picture file at `path` is loaded soon, as a fill or a key: its read
    // may start now, on another thread. Nothing by default.
    virtual void readFrameAhead(const QString& path) { (void)path; }
    // Lets go of every file read ahead and not loaded. Nothing by default.
    virtual void dropFramesReadAhead() {}

    virtual void setCD1FileName(const QString& path) = 0;
    // Status bar: panel 3 text and image `image` of ImageList1 in panel 2, repainted.
    virtual void setStatus(const QString& text, int image) = 0;
    // An OK-only message box with the program's title.
    virtual void msgBox(const QString& text) = 0;
};

// What the writers read of the main window besides the animation model.
struct AnimationWriterInput {
    QString outputPath; // CD1's file name on entry
    // Zero bytes up to a multiple of 8 go at the end of the file before it
    // replaces the old one (1080i units take no other length).
    bool padToMultipleOf8 = false;

    PaneGeometry unformattedPane;  // Picture5(CurrentLogo)
    PaneGeometry unformattedPane0; // Picture5(0)
    PaneGeometry formattedPane;    // PictPixnew(CurrentLogo)
    PaneGeometry formattedPane0;   // PictPixnew(0)
    // Key pane size, panes and text element choices for ReadLogoPixels.
    LogoPixelReaderInput reader;

    EffectSliderPositions effects;
    std::array<bool, 4> gpi{};    // mnuGPIA(0..3) checked
    std::array<bool, 10> quick{}; // mnuQS1..mnuQS10 checked

    // Writes the THMB section (WriteLogoThumbnail with Picture1 and
    // PictPixnewCombo(0)) from the placement already in `fields`. Used when
    // thumbnails are on (StudioState::ThumbnailsOn) by the writers that store one.
    std::function<void(fs::ByteWriter& out, const logofile::LogoHeaderFields& fields)> writeThumbnail;
};

// What a write leaves behind; the same values are kept in the StudioState
// (LogoHeaderFields, LogoPlacement, LogoPixelRows, AnimUniqueFrames).
struct AnimationWriterResult {
    logofile::LogoHeaderFields fields;
    LogoPlacementRect placement;
    std::vector<animationwriter::AnimFramePair> pairs; // AnimFramePairs / AnimFrameImages
    logofile::AnimationSequence sequence;
    qsizetype imageCount = 0; // images written
    qsizetype fileSize = 0;   // bytes written (unpadded)
};

// A frame that could not be loaded or formatted stopped the write; its
// message has been shown.
inline constexpr int AnimationFrameFailed = 1003;

// Step 1 of each writer: the stored rectangle from the reader's rectangle and
// the fill pane (exposed for tests). Where the rectangle is the pane's, it
// holds every column of the frame: from an even first pixel, in whole groups
// of 4 pixels grown to the right and moved left at the formatted picture's
// right edge (`pictureWidth`), as the reader aligns a still's rectangle.
LogoPlacementRect animationLogoPlacement(LogoPlacementRect reader, const PaneGeometry& fillPane, double pictureWidth);
LogoPlacementRect animationFromFilesPlacement(LogoPlacementRect reader, const PaneGeometry& fillPane,
                                              double pictureWidth);
// `reader` is ignored (all zero) when `optimized` is set.
LogoPlacementRect animationWithLibraryPlacement(LogoPlacementRect reader, const PaneGeometry& fillPane0, bool optimized,
                                                double pictureWidth);

// The picture files pair `index` of `pairs` loads, in the order it loads them:
// its fill, then the key file it names (none for a 32-bit fill under the
// library writer, which keeps the fill's own key); none for an index past the
// list or an entry the lists do not hold.
QStringList animationPairFiles(const std::vector<AnimFileEntry>& fills, const std::vector<AnimFileEntry>& keys,
                               const std::vector<animationwriter::AnimFramePair>& pairs, std::size_t index,
                               bool libraryWriter);

AnimationWriterResult WriteAnimationLogo(StudioState& state, AnimationWriterInput& input, AnimationFrameHost& host);
AnimationWriterResult WriteAnimationFromFiles(StudioState& state, AnimationWriterInput& input,
                                              AnimationFrameHost& host);
AnimationWriterResult WriteAnimationFromFilesWithLibrary(StudioState& state, AnimationWriterInput& input,
                                                         AnimationFrameHost& host);
