#pragma once
// The animation page's preview playback (tAnni): a timer-driven stepper that
// shows one step per tick at the speed slider's interval. A frame with repeat
// n stays for n steps; a segment with repeat n is passed n times, an endless
// one (0) once unless the play range reaches the last segment; "Loop Segment"
// repeats the segment of a Play Segment. Writing 9999 to AnimCurSegment (any
// change of the model does) stops it at the next step. Between steps the
// event loop runs, so the window stays usable throughout.
//
// Each fill picture is decoded once per playback by the preview loader; its
// picture is kept and shown again as it is, up to kCacheLimit bytes of
// pictures (about 60 HD frames); frames beyond are loaded at every step.
#include "studio/animation/AnimationHost.h"

#include "platform/gdi/Dib.h"

#include <QHash>
#include <QString>
#include <QTimer>

#include <optional>

struct StudioState;

namespace animation {

// The speed slider's snap and caption for a slider value.
struct PreviewSpeed {
    int value;       // where the slider is set
    QString caption; // lSpeed
};
PreviewSpeed snapPreviewSpeed(int value);

// The message for a first frame that could not be shown: 53 file not found,
// 76 path not found, any other number.
QString previewLoadMessage(int error, const QString& path);
// The error a missing picture gives: 76 when its folder is missing, 53 when
// only the file is, nothing when it exists.
std::optional<int> missingPictureError(const QString& path);

} // namespace animation

class AnimationPreview {
public:
    // Interval of the timer's first tick after a start, in milliseconds.
    static constexpr int kFirstTick = 33;
    // Bytes of decoded pictures a playback keeps.
    static constexpr qint64 kCacheLimit = qint64(512) << 20;

    AnimationPreview(StudioState& state, AnimationHost& host);
    ~AnimationPreview();
    AnimationPreview(const AnimationPreview&) = delete;
    AnimationPreview& operator=(const AnimationPreview&) = delete;

    // "Fade In": plays the whole animation from its first frame.
    void btnAnniPrev_Click();
    // "Play Segment": plays the current segment from its first frame.
    void btnPlaySeg_Click();
    // "Fade Out": moves a running playback on to the next segment.
    void btnFadeOut_Click();
    // One step of the playback (the timer's tick).
    void tAnni_Timer();
    // Snaps the slider and names its speed (the slider's change notification).
    void setSSlider();
    // A press on the preview picture: a right press while a fill entry is
    // chosen stops the playback and pops up the logo control menu.
    void pAnniLogo_MouseDown(int button, float x, float y);

    bool playing() const { return timer_.isActive(); }
    bool PlaySegmentOnly() const { return playSegmentOnly_; }
    qint16 PreviewLastSegment() const { return lastSegment_; }
    const QTimer& timer() const { return timer_; }

private:
    bool start(int segment, int lastSegment, bool segmentOnly);
    // Moves past the ends of passes; false when the playback is over.
    bool nextPlayable();
    // After the last frame of a pass: the segment again or the next one.
    void endOfPass();
    void finish();
    // Shows the fill of a frame: from the cache, or loaded once.
    void showFill(qint16 fillIndex);

    StudioState& s_;
    AnimationHost& host_;
    QTimer timer_;
    bool playSegmentOnly_ = false;
    qint16 lastSegment_ = 0;
    qint32 shown_ = 1;                  // steps shown of the current frame
    qint32 passes_ = 1;                 // passes made of the current segment
    QHash<QString, gdi::DibPtr> cache_; // null: the file could not be shown
    qint64 cacheBytes_ = 0;
};
