/*
 * Plays the animation in the preview picture, driven by a timer. start() resets the counters,
 * shows the first frame and arms the timer; each tick then shows the current frame, counts its
 * repeats, closes a pass at the segment's end and arms the timer again, until nextPlayable() finds
 * nothing left and finish() brings back the editor's own frame. The position lives in StudioState,
 * so it can be moved between ticks. Loaded pictures are cached for one playback.
 */
#include "studio/animation/AnimationPreview.h"

#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"
#include "studio/model/StudioLogging.h"
#include "studio/model/StudioState.h"

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <limits>

namespace animation {

// Each snapped value lies in its own band, so snapping twice changes nothing, and setSSlider()
// depends on that. A value of 20 gives 15; one outside 15 to 60 is kept.
PreviewSpeed snapPreviewSpeed(int value)
{
    if (value >= 15 && value <= 22)
        return {15, QStringLiteral("Fast 37.5fps")};
    if (value >= 23 && value <= 37)
        return {30, QStringLiteral("Normal 30fps")};
    if (value >= 38 && value <= 52)
        return {45, QStringLiteral("Slow 22.5fps")};
    if (value >= 53 && value <= 60)
        return {60, QStringLiteral("Very Slow  15fps")};
    return {value, QStringLiteral("Slow Motion")};
}

QString previewLoadMessage(int error, const QString& path)
{
    if (error == 53)
        return QStringLiteral("File ") + path + QStringLiteral(" corrupt or missing.");
    if (error == 76)
        return QStringLiteral(
                   "Problem loading file, Path Not Valid, Please Create the following path and move the file! ")
               + path;
    return QStringLiteral("Error ") + vb::Str(error) + QStringLiteral("Contact Orvane.");
}

std::optional<int> missingPictureError(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return std::nullopt;
    return info.absoluteDir().exists() ? 53 : 76;
}

} // namespace animation

AnimationPreview::AnimationPreview(StudioState& state, AnimationHost& host) : s_(state), host_(host)
{
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { tAnni_Timer(); });
}

AnimationPreview::~AnimationPreview() = default;

void AnimationPreview::btnAnniPrev_Click()
{
    start(0, int(s_.AnimSegments.size()) - 1, false);
}

void AnimationPreview::btnPlaySeg_Click()
{
    const int segment = host_.animationField(2) - 1;
    start(segment, segment, true);
}

// During playback the next tick carries on in the following segment, or ends when that lies past
// lastSegment_.
void AnimationPreview::btnFadeOut_Click()
{
    // With no playback running the value only grows; nothing shows it.
    if (s_.AnimCurSegment < std::numeric_limits<qint32>::max())
        ++s_.AnimCurSegment;
}

bool AnimationPreview::start(int segment, int lastSegment, bool segmentOnly)
{
    playSegmentOnly_ = segmentOnly;
    s_.AnimCurFrame = 0;
    lastSegment_ = qint16(lastSegment);
    s_.AnimCurSegment = segment;
    shown_ = 1;
    passes_ = 1;
    cache_.clear();
    cacheBytes_ = 0;
    if (segment < 0 || std::size_t(segment) >= s_.AnimSegments.size() || s_.AnimSegments[std::size_t(segment)].empty())
        return false;
    const qint16 fill = s_.AnimSegments[std::size_t(segment)][0].FillIndex;
    if (fill > 0 && std::size_t(fill) < s_.AnimFillFiles.size()) {
        const QString path = AnimFilePath(s_.AnimFillFiles[std::size_t(fill)]);
        // A missing file or an exception is reported here and cancels the start; tAnni_Timer()
        // only logs a later exception and plays on.
        std::optional<int> error = animation::missingPictureError(path);
        if (!error) {
            try {
                showFill(fill);
            } catch (const vb::VbError& e) {
                error = e.number();
            } catch (const std::exception&) {
                error = 5;
            }
        }
        if (error) {
            host_.animationMessage(animation::previewLoadMessage(*error, path));
            host_.clearFramePreview();
            return false;
        }
    } else {
        host_.clearFramePreview();
    }
    timer_.start(kFirstTick);
    return true;
}

void AnimationPreview::showFill(qint16 fillIndex)
{
    if (fillIndex <= 0 || std::size_t(fillIndex) >= s_.AnimFillFiles.size()) {
        host_.clearFramePreview();
        return;
    }
    // Leaves before the cache is touched, so no file is marked as failed while the preview is off.
    if (!s_.ImagePreviewOn)
        return; // the preview loader loads nothing
    const QString path = AnimFilePath(s_.AnimFillFiles[std::size_t(fillIndex)]);
    const auto cached = cache_.constFind(path);
    if (cached != cache_.constEnd()) {
        // A picture that could not be read leaves the previous one.
        if (*cached)
            host_.showFramePreviewPicture(*cached);
        return;
    }
    cache_.insert(path, nullptr); // a file that fails is tried once
    // The loader draws into a picture of its own, so the kept ones stay as they are.
    const gdi::DibPtr previous = host_.framePreviewPicture();
    host_.freshFramePreview();
    if (!host_.loadFramePreview(path)) {
        if (previous)
            host_.showFramePreviewPicture(previous);
        return;
    }
    const gdi::DibPtr picture = host_.framePreviewPicture();
    // A 24-bit picture of 640 by 480 has a stride of 1920 bytes and counts as 921600.
    const qint64 bytes = picture ? qint64(picture->stride()) * picture->absHeight() : 0;
    if (cacheBytes_ + bytes <= kCacheLimit) {
        cache_.insert(path, picture);
        cacheBytes_ += bytes;
    } else {
        // The null entry has to go, because it would mark a readable picture as failed.
        cache_.remove(path); // loaded again at each step
    }
}

// passes_ starts at 1 and is raised before the test: with a repeat of 2 it becomes 2 after the
// first pass, which plays the segment again, and 3 after the second, which moves on. The caller
// must have checked that AnimCurSegment is a valid index.
void AnimationPreview::endOfPass()
{
    const qint32 segment = s_.AnimCurSegment;
    s_.AnimCurFrame = 0;
    ++passes_;
    const double repeat =
        std::size_t(segment) < s_.AnimSegmentAttrs.size() ? s_.AnimSegmentAttrs[std::size_t(segment)].RepeatCount : 1;
    const bool loop = host_.loopSegmentChecked() && playSegmentOnly_;
    // A repeat of 0 is endless only when the playback extends to the table's last segment. The
    // first of three segments, played alone with repeat 0 and no loop ticked, ends after one pass
    // because 2 > 0.
    const bool endless = repeat == 0 && lastSegment_ == qint16(s_.AnimSegments.size() - 1);
    if (!loop && !endless && passes_ > repeat) {
        ++s_.AnimCurSegment;
        passes_ = 1;
    }
}

// Needs at most two rounds: endOfPass() sets the frame to 0, and the next round either finds a
// frame there or returns false.
bool AnimationPreview::nextPlayable()
{
    for (;;) {
        const qint32 segment = s_.AnimCurSegment;
        if (segment > lastSegment_ || segment < 0 || std::size_t(segment) >= s_.AnimSegments.size())
            return false;
        const AnimSegment& frames = s_.AnimSegments[std::size_t(segment)];
        if (s_.AnimCurFrame < 0 || frames.empty())
            return false;
        if (std::size_t(s_.AnimCurFrame) < frames.size())
            return true;
        endOfPass(); // the frame lies past a segment that changed meanwhile
    }
}

void AnimationPreview::tAnni_Timer()
{
    if (!nextPlayable()) {
        finish();
        return;
    }
    // Taken as a copy, because the model may change while the picture loads and a reference could
    // then dangle.
    const AnimFrame frame = s_.AnimSegments[std::size_t(s_.AnimCurSegment)][std::size_t(s_.AnimCurFrame)];
    try {
        showFill(frame.FillIndex);
    } catch (const std::exception& e) {
        qCDebug(lcStudioAnimation) << "AnimationPreview::tAnni_Timer: showFill failed:" << e.what();
        // A picture that fails leaves the previous one; the playback goes on.
    }
    // The loader may have let a stop or a model change in.
    if (!nextPlayable()) {
        finish();
        return;
    }
    const AnimSegment& frames = s_.AnimSegments[std::size_t(s_.AnimCurSegment)];
    // shown_ starts at 1, so a repeat count of 3 holds the frame for three ticks (2, 3, then 4 >
    // 3); a count of 0 or 1 gives one tick.
    if (++shown_ > frame.RepeatCount) {
        ++s_.AnimCurFrame;
        shown_ = 1;
    }
    // Has to come before endOfPass(), which sets the frame back to 0: after the last of 5 frames
    // the box reads 5.
    host_.showPreviewPosition(vb::Str(s_.AnimCurSegment + 1), vb::Str(s_.AnimCurFrame));
    if (std::size_t(s_.AnimCurFrame) >= frames.size())
        endOfPass();
    // The slider is read again at each tick, so a new speed counts from the next step. The wait
    // stays at 1 ms or more, since a QTimer at 0 fires as fast as the event loop allows.
    timer_.start(std::max(1, host_.previewSpeed()));
}

void AnimationPreview::finish()
{
    timer_.stop();
    // The editor's own frame again.
    const int segment = host_.animationField(2) - 1;
    const int frame = host_.animationField(3) - 1;
    if (segment >= 0 && std::size_t(segment) < s_.AnimSegments.size()) {
        const AnimSegment& frames = s_.AnimSegments[std::size_t(segment)];
        if (frame >= 0 && std::size_t(frame) < frames.size()) {
            try {
                showFill(frames[std::size_t(frame)].FillIndex);
            } catch (const std::exception& e) {
                qCDebug(lcStudioAnimation) << "AnimationPreview::finish: showFill failed:" << e.what();
            }
        }
    }
    // Emptied only after showFill() above, which may still find the editor's picture in the cache.
    cache_.clear();
    cacheBytes_ = 0;
}

void AnimationPreview::setSSlider()
{
    const animation::PreviewSpeed speed = animation::snapPreviewSpeed(host_.previewSpeed());
    // Setting the slider runs its change notification, which may lead back here; by then the value
    // equals its snapped one, so it is not set again.
    if (speed.value != host_.previewSpeed())
        host_.setPreviewSpeed(speed.value);
    host_.setPreviewSpeedCaption(speed.caption);
}

void AnimationPreview::pAnniLogo_MouseDown(int button, float x, float y)
{
    constexpr int vbRightButton = 2;
    if (button != vbRightButton || host_.animationListIndex(AnimationList::Fill) == 0)
        return;
    s_.AnimCurSegment = kAnimNotPlaying;
    s_.AnimCurFrame = kAnimNotPlaying;
    s_.MouseStartX = x;
    s_.MouseStartY = y;
    host_.popUpLogoControl();
}
