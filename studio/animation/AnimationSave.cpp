/*
 * Saves the animation in one run: the frames are checked, the first is imported and formatted as
 * the current logo, a path is chosen and written, and on request the file is read back and sent.
 * The click handler turns exceptions into messages, while a guard object restores the window.
 * Several host calls return nothing and report through flags in the shared StudioState, such as
 * LogoFormatted and LogoFileLoaded, so a flag has to be cleared before its call and tested after
 * it.
 */
#include "studio/animation/AnimationSave.h"

#include "library/clsFileSystem.h"
#include "platform/vb/VbError.h"
#include "studio/formatting/SaveMessages.h"
#include "studio/logofile/AnimationLogoWriter.h"
#include "studio/logofile/HdLogoWriter.h"
#include "studio/model/StudioLogging.h"
#include "studio/model/StudioState.h"

#include <QElapsedTimer>

#include <cmath>
#include <exception>

namespace animation {

namespace {

constexpr qint16 k525 = 0;
constexpr qint16 k1080i = 2;
constexpr qint16 k720p = 3;

} // namespace

// The standard decides first; platform counts only for the remaining standards, where anything but
// 1 gives AnimationLogo. Standard 3 with platform 1 therefore still gives FromFilesWithLibrary.
AnimationWriter chooseAnimationWriter(qint16 videoStandard, qint32 platform)
{
    if (videoStandard == k1080i || videoStandard == k720p)
        return AnimationWriter::FromFilesWithLibrary;
    return platform == 1 ? AnimationWriter::FromFiles : AnimationWriter::AnimationLogo;
}

bool writerDisablesWindow(qint16 videoStandard)
{
    return videoStandard == k525 || videoStandard == k1080i;
}

// Centres the pane in the first band, in array order, whose left edge plus the margin d can hold
// it; 2048 stands in when none can. With standard 0, width 700 and a first band at 720, the result
// is (720 + 24 - 700) / 2 - 24 = -2, so negative edges are normal for a pane nearly as wide as its
// band. floor keeps rounding downwards there, where a plain cast would round towards zero.
int firstFrameLeft(qint16 videoStandard, double width, const std::array<double, 3>& bandLefts)
{
    const double d = videoStandard == k525 ? 24 : videoStandard == k1080i ? 64 : 0;
    for (const double e : bandLefts)
        if (width <= e + d)
            return int(std::floor((e + d - width) / 2 - d));
    return int(std::floor((2048 - width) / 2 - d));
}

// Part seconds are dropped: 3725999 ms is 3725 s and gives "01:02:05". Hours are not wrapped, so
// they grow past two digits from 100 on.
QString elapsedText(qint64 milliseconds)
{
    const qint64 seconds = milliseconds / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace animation

namespace {

// Whatever way the save ends: cAnni1 unticked, the window enabled, the default pointer.
class SaveEnd {
public:
    explicit SaveEnd(AnimationSaveHost& host) : host_(host) {}
    // Runs on a plain return as well as after an exception, so the early returns in run need no
    // clean-up of their own.
    ~SaveEnd()
    {
        host_.dropFramesReadAhead();
        host_.setAnimationChecked(false);
        host_.setWindowEnabled(true);
        host_.setBusyPointer(false);
    }
    SaveEnd(const SaveEnd&) = delete;
    SaveEnd& operator=(const SaveEnd&) = delete;

private:
    AnimationSaveHost& host_;
};

// The save stops without a message of its own (cancel, or a refusal already shown).
struct SaveStopped {};

const QString kSaveAborted = QStringLiteral("Error with Bitmap or assigned frame graphics. Save aborted.");
using formatting::kFormatBeforeSave;
using formatting::kLogoWriteFailed;
using formatting::kNoCommunications;
using formatting::kSendLogoNow;

} // namespace

void AnimationSave::btnSAnniL_Click()
{
    // Declared outside the try block, so it is destroyed only after a handler has shown its
    // message. That is why the handlers with a message reset the pointer themselves first.
    SaveEnd end(host_);
    try {
        run();
    } catch (const SaveStopped&) {
        qCDebug(lcStudioAnimation) << "AnimationSave::btnSAnniL_Click: stopped, no file chosen";
    } catch (const HdLibraryError& e) {
        host_.setBusyPointer(false);
        host_.message(e.description());
    } catch (const vb::VbError& e) {
        host_.setBusyPointer(false);
        // A frame that failed was named in the writer's own message.
        if (e.number() != AnimationFrameFailed)
            host_.message(kLogoWriteFailed);
    } catch (const std::exception&) {
        host_.setBusyPointer(false);
        host_.message(kLogoWriteFailed);
    }
}

// Needs segment 0 to have a frame whose FillIndex lies inside AnimFillFiles; run checks this
// before the call. Returns false when the fill did not load. LogoFormatted is left cleared for the
// formatting that follows.
bool AnimationSave::loadFirstFrame()
{
    StudioState& s = s_;
    AnimFrame& frame0 = s.AnimSegments[0][0];
    const AnimFileEntry fill = s.AnimFillFiles[std::size_t(frame0.FillIndex)];
    s.LogoFormatted = false;
    host_.setDialogFileName(AnimFilePath(fill));
    host_.setStatus(QStringLiteral("Getting Logo"), 3);
    host_.setBusyPointer(true);
    s.KeyLoaded = false;
    host_.importPicture(AnimFilePath(fill), QStringLiteral("Image"));
    host_.setStatus(QStringLiteral("Logo Retrieved"), 2);
    // Cleared again so that nothing the import did to the flag survives; it is set below once the
    // fill is known to be loaded.
    s.KeyLoaded = false;
    host_.dropShadowOff();
    if (!s.PictureLoaded)
        return false; // the importer has said why
    host_.fillLoadedMenus();
    s.KeyLoaded = true;
    host_.dropShadowOff();

    // frame0 refers to the model, so the changed index outlasts this call. Index 0 also skips both
    // key branches below.
    if (fill.Is32Bit)
        frame0.KeyIndex = 0; // the picture carries its own key
    // Indexes from 2 up name a key file, and 1 makes a key from the mask colour. With four entries
    // in AnimKeyFiles, index 3 is imported, while 4 matches neither branch and no key is fetched.
    if (frame0.KeyIndex >= 2 && std::size_t(frame0.KeyIndex) < s.AnimKeyFiles.size()) {
        const QString key = AnimFilePath(s.AnimKeyFiles[std::size_t(frame0.KeyIndex)]);
        host_.setStatus(QStringLiteral("Getting Key"), 3);
        host_.setDialogFileName(key);
        host_.importPicture(key, QStringLiteral("Key"));
        host_.setStatus(QStringLiteral("Key Retrieved"), 2);
        host_.keyLoadedControls();
        s.KeyLoaded = true;
    } else if (frame0.KeyIndex == 1) {
        // A reference this time, unlike the copy in fill: the mask colours must reach the model's
        // entry, and they are set before the key is made.
        AnimFileEntry& entry = s.AnimFillFiles[std::size_t(frame0.FillIndex)];
        entry.MaskRed = s.MaskColor.red;
        entry.MaskGreen = s.MaskColor.green;
        entry.MaskBlue = s.MaskColor.blue;
        host_.makeMaskKey();
    }
    host_.showAsCurrentLogo();
    return true;
}

// Returns early when a message has been shown or the user declines to send, and throws SaveStopped
// on cancel. Exceptions from the writer pass through to the click handler.
void AnimationSave::run()
{
    StudioState& s = s_;
    // The first frame's files and the next pair's are read while the first is loaded and formatted.
    if (!s.AnimSegments.empty() && !s.AnimSegments[0].empty()) {
        const bool library = animation::chooseAnimationWriter(s.VideoStandard, s.Platform)
                             == animation::AnimationWriter::FromFilesWithLibrary;
        const std::vector<animationwriter::AnimFramePair> pairs = animationwriter::AnimFramePairs(s.AnimSegments);
        // The first frame's 32-bit fill keeps its own key whatever the writer (loadFirstFrame).
        for (std::size_t index = 0; index < 2; ++index)
            for (const QString& path :
                 animationPairFiles(s.AnimFillFiles, s.AnimKeyFiles, pairs, index, library || index == 0))
                host_.readFrameAhead(path);
    }
    if (s.VideoStandard == 2) {
        host_.saveSetting(QStringLiteral("File"), QStringLiteral("Zoom"), QStringLiteral("0"));
        host_.applyStandard();
    }
    // Every frame is imported whole.
    host_.saveSetting(QStringLiteral("Anim"), QStringLiteral("OptimizeAnimation"), QStringLiteral("0"));
    s.OptimizeAnimation = false;
    s.CropToRect = false;
    s.AnimOptimized = false;
    host_.setBusyPointer(true);
    host_.setStatus(QStringLiteral("Analyzing Frames"), 3);
    host_.setBusyPointer(false);
    host_.setStatus(QStringLiteral("Frames Analyzed"), 1);
    // The clock runs until the write is done, so the time shown at the end includes the wait in
    // the file dialog.
    QElapsedTimer started;
    started.start();
    s.AnimCurSegment = kAnimNotPlaying;
    s.AnimCurFrame = kAnimNotPlaying;

    s.PictureLoaded = false;
    host_.clearCurrentLogo();
    // Cleared so that the test below sees the verdict of checkFrames and not that of an earlier
    // logo.
    s.LogoFormatted = false;
    host_.checkFrames();
    // Index 0 does not count as a picture, and the upper bound protects the unchecked indexing in
    // loadFirstFrame.
    const bool frame0Named = !s.AnimSegments.empty() && !s.AnimSegments[0].empty() && s.AnimSegments[0][0].FillIndex > 0
                             && std::size_t(s.AnimSegments[0][0].FillIndex) < s.AnimFillFiles.size();
    if (!s.LogoFormatted || !frame0Named) {
        host_.message(kSaveAborted);
        return;
    }
    if (!loadFirstFrame())
        return;

    host_.formatLogo();
    host_.setAnimationChecked(true);
    // loadFirstFrame cleared this flag, so the earlier verdict of checkFrames cannot pass for a
    // successful format.
    if (!s.LogoFormatted) {
        host_.message(kFormatBeforeSave);
        return;
    }

    s.LoadFolder = orvanetalun::AddTrailingBackslash(
        host_.setting(QStringLiteral("File"), QStringLiteral("Load"), s.AppDataFolder + QLatin1Char('/')));
    const std::optional<QString> chosen = host_.chooseSavePath(s.LoadFolder);
    // Cancelling leaves CurrentFilePath as it was, since the path is stored only after this test.
    if (!chosen)
        throw SaveStopped{};
    const QString& path = *chosen;
    s.CurrentFilePath = path;
    host_.setDialogFileName(path);
    host_.rememberLoadFolder();

    const animation::AnimationWriter writer = animation::chooseAnimationWriter(s.VideoStandard, s.Platform);
    const bool disable = animation::writerDisablesWindow(s.VideoStandard);
    if (disable) {
        host_.setWindowEnabled(false);
        host_.showAnimationFrame();
    }
    // Units take a 1080i file only when its length is a multiple of 8; the
    // other standards keep the writer's length.
    host_.writeAnimation(writer, path, s.VideoStandard == 2);
    // Enabled here already, ahead of the question below; if the writer throws, the guard in the
    // click handler does it instead.
    if (disable)
        host_.setWindowEnabled(true);
    host_.setDialogFileName(path);
    host_.setCheckListItem(5, 1);
    host_.setUndoFormatEnabled(false);
    host_.setStatus(QStringLiteral("Time expired = ") + animation::elapsedText(started.elapsed()), 2);

    host_.setBusyPointer(false);
    // The file is complete by now, so answering No ends the command without undoing anything.
    if (!host_.askYesNo(kSendLogoNow))
        return;
    // A refused send changes nothing: not the port, not the file to send.
    if (!host_.maySendStart())
        return;
    host_.setSerialSettings(QStringLiteral("9600,n,8,2"));
    host_.setDialogFileName(path);
    s.CurrentFilePath = path;
    host_.rememberLoadFolder();
    // Only a read-back of this file lets the send start.
    s.LogoFileLoaded = false;
    host_.LoadLogoFile();
    if (!s.LogoFileLoaded) {
        host_.message(kNoCommunications);
        return;
    }
    host_.setCheckListItem(6, 1);
    host_.setCheckListItem(8, 0);
    // Comes last because the port settings, file name and check list must be in place before the
    // send begins.
    host_.pressSendButton();
}
