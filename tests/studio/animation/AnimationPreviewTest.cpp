// The preview playback through a fake animation page: the speed slider, the
// visible sequence of frames and passes, stopping, the start buttons' errors
// and the event loop running between steps.
#include "studio/animation/AnimationPreview.h"
#include "FakeAnimationHost.h"
#include "studio/model/StudioState.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class AnimationPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        s.ImagePreviewOn = true;
        s.AnimFillFiles = {AnimFileEntry{}};
        for (int i = 1; i <= 4; ++i) {
            const QString name = QStringLiteral("f%1.bmp").arg(i);
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            s.AnimFillFiles.push_back(AnimFileEntry{name, dir.path() + QLatin1Char('/')});
        }
        host.speed = 1;
    }
    // Runs single steps until the playback ends or `limit` steps were made.
    int stepAll(int limit = 1000)
    {
        int steps = 0;
        while (preview.playing() && steps < limit) {
            preview.tAnni_Timer();
            ++steps;
        }
        return steps;
    }
    // A segment of frames 1..n with the given holds.
    static AnimSegment frames(std::initializer_list<int> holds, int firstFill = 1)
    {
        AnimSegment seg;
        int fill = firstFill;
        for (int h : holds)
            seg.push_back(AnimFrame{qint16(fill++), 0, h});
        return seg;
    }
    QTemporaryDir dir;
    StudioState s;
    FakeAnimationHost host{s};
    AnimationPreview preview{s, host};
};

} // namespace

TEST(AnimationPreviewSpeed, SliderSnapsAndNamesTheSpeed)
{
    const std::vector<std::tuple<int, int, const char*>> table{
        {15, 15, "Fast 37.5fps"},     {22, 15, "Fast 37.5fps"},     {23, 30, "Normal 30fps"}, {40, 45, "Slow 22.5fps"},
        {53, 60, "Very Slow  15fps"}, {60, 60, "Very Slow  15fps"}, {61, 61, "Slow Motion"},  {120, 120, "Slow Motion"},
    };
    for (const auto& [value, snapped, caption] : table) {
        const animation::PreviewSpeed p = animation::snapPreviewSpeed(value);
        EXPECT_EQ(p.value, snapped) << value;
        EXPECT_EQ(p.caption, QString::fromLatin1(caption)) << value;
    }
    StudioState s;
    FakeAnimationHost host(s);
    AnimationPreview preview(s, host);
    host.onSpeedChange = [&] { preview.setSSlider(); };
    host.setPreviewSpeed(40);
    EXPECT_EQ(host.speed, 45);
    EXPECT_EQ(host.speedCaption, "Slow 22.5fps");
}

TEST_F(AnimationPreviewTest, PlaySegmentShowsHoldsAndPassesThenTheEditorsFrame)
{
    s.AnimSegments = {frames({1}), frames({2, 1, 3})};
    s.AnimSegmentAttrs = {AnimSegmentAttr{1, 0}, AnimSegmentAttr{2, 0}};
    host.fields[2] = 2; // current segment 2
    host.fields[3] = 1;
    preview.btnPlaySeg_Click();
    EXPECT_TRUE(preview.PlaySegmentOnly());
    EXPECT_EQ(preview.PreviewLastSegment(), 1);
    EXPECT_EQ(s.AnimCurSegment, 1);
    EXPECT_EQ(preview.timer().interval(), AnimationPreview::kFirstTick);
    stepAll();
    EXPECT_FALSE(preview.playing());
    // First the start button's frame, then two passes of 2 + 1 + 3 steps, then the editor's frame 1.
    const QStringList once{"f1.bmp", "f1.bmp", "f2.bmp", "f3.bmp", "f3.bmp", "f3.bmp"};
    EXPECT_EQ(host.shown, QStringList{"f1.bmp"} + once + once + QStringList{"f1.bmp"});
    // Each picture was decoded once.
    EXPECT_EQ(host.previews, (QStringList{"f1.bmp", "f2.bmp", "f3.bmp"}));
    EXPECT_EQ(host.positions.first(), " 2/ 0");
    EXPECT_EQ(host.positions[1], " 2/ 1");
}

TEST_F(AnimationPreviewTest, EndlessSegmentsAndLoop)
{
    s.AnimSegments = {frames({1}, 1), frames({1}, 2), frames({1}, 3)};
    s.AnimSegmentAttrs = {AnimSegmentAttr{1, 0}, AnimSegmentAttr{0, 0}, AnimSegmentAttr{1, 0}};
    // Fade In: the endless second segment repeats and the third is never reached.
    preview.btnAnniPrev_Click();
    EXPECT_FALSE(preview.PlaySegmentOnly());
    EXPECT_EQ(preview.PreviewLastSegment(), 2);
    EXPECT_EQ(stepAll(200), 200);
    EXPECT_TRUE(preview.playing());
    EXPECT_FALSE(host.shown.contains("f3.bmp"));
    // A change of the model stops it at the next step.
    s.AnimCurSegment = kAnimNotPlaying;
    s.AnimCurFrame = kAnimNotPlaying;
    EXPECT_EQ(stepAll(), 1);

    // Play Segment on that segment passes it once.
    host.fields[2] = 2;
    preview.btnPlaySeg_Click();
    EXPECT_EQ(stepAll(), 2);

    // "Loop Segment" repeats a Play Segment until stopped, but not a Fade In.
    host.loopSegment = true;
    host.fields[2] = 1;
    preview.btnPlaySeg_Click();
    EXPECT_EQ(stepAll(100), 100);
    preview.btnAnniPrev_Click();
    EXPECT_EQ(stepAll(100), 100); // the endless segment again, not the loop
    EXPECT_EQ(s.AnimCurSegment, 1);

    // Fade Out moves on to the next segment.
    s.AnimSegmentAttrs[1].RepeatCount = 5;
    preview.btnFadeOut_Click();
    EXPECT_EQ(s.AnimCurSegment, 2);
    host.shown.clear();
    stepAll();
    EXPECT_TRUE(host.shown.contains("f3.bmp"));
    EXPECT_FALSE(preview.playing());
}

TEST_F(AnimationPreviewTest, FirstFrameProblems)
{
    s.AnimSegments = {frames({1})};
    s.AnimSegmentAttrs = {AnimSegmentAttr{1, 0}};
    ASSERT_TRUE(QFile::remove(dir.filePath("f1.bmp")));
    preview.btnAnniPrev_Click();
    EXPECT_FALSE(preview.playing());
    EXPECT_EQ(host.messages, QStringList{"File " + dir.path() + "/f1.bmp corrupt or missing."});
    EXPECT_EQ(host.shown.back(), QString());

    s.AnimFillFiles[1].Folder = dir.path() + "/gone/";
    preview.btnAnniPrev_Click();
    EXPECT_EQ(host.messages.back(),
              "Problem loading file, Path Not Valid, Please Create the following path and move the file! " + dir.path()
                  + "/gone/f1.bmp");
    EXPECT_FALSE(preview.playing());
    EXPECT_EQ(animation::previewLoadMessage(7, "x"), "Error  7Contact Orvane.");

    // No fill: the preview is emptied and the playback starts; so it does with Image Preview off.
    s.AnimSegments[0][0].FillIndex = 0;
    preview.btnAnniPrev_Click();
    EXPECT_TRUE(preview.playing());
    s.AnimSegments[0][0].FillIndex = 2;
    s.ImagePreviewOn = false;
    host.previews.clear();
    preview.btnAnniPrev_Click();
    EXPECT_TRUE(preview.playing());
    stepAll();
    EXPECT_TRUE(host.previews.isEmpty());
}

TEST_F(AnimationPreviewTest, RightPressStopsAndPopsUpTheMenu)
{
    s.AnimSegments = {frames({1})};
    s.AnimCurSegment = 0;
    host.fillIndex = 0;
    preview.pAnniLogo_MouseDown(2, 3, 4);
    EXPECT_EQ(host.popUps, 0);
    EXPECT_EQ(s.AnimCurSegment, 0);
    host.fillIndex = 1;
    preview.pAnniLogo_MouseDown(1, 3, 4);
    EXPECT_EQ(host.popUps, 0);
    preview.pAnniLogo_MouseDown(2, 3, 4);
    EXPECT_EQ(host.popUps, 1);
    EXPECT_EQ(s.AnimCurSegment, kAnimNotPlaying);
    EXPECT_EQ(s.MouseStartX, 3);
    EXPECT_EQ(s.MouseStartY, 4);
}

TEST_F(AnimationPreviewTest, EventLoopAnswersWhilePlayingAndAStopEndsItWithinAStep)
{
    // One long segment: 60000 steps of 2 ms would take two minutes.
    s.AnimSegments = {frames({60000})};
    s.AnimSegmentAttrs = {AnimSegmentAttr{1, 0}};
    host.speed = 2;
    preview.btnAnniPrev_Click();
    // The event loop answers between the steps: a probe every 5 ms sees a few steps (of 2 ms)
    // since the one before, however late a busy machine runs both, never a run of them.
    int probes = 0;
    qsizetype mostStepsBetweenProbes = 0;
    qsizetype stepsAtProbe = host.positions.size();
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        mostStepsBetweenProbes = std::max(mostStepsBetweenProbes, host.positions.size() - stepsAtProbe);
        stepsAtProbe = host.positions.size();
        if (++probes == 20) {
            // A field change writes 9999.
            s.AnimCurSegment = kAnimNotPlaying;
            s.AnimCurFrame = kAnimNotPlaying;
        }
    });
    probe.start(5);
    const auto before = host.positions.size();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !preview.playing(); }));
    EXPECT_GE(probes, 20);
    EXPECT_LE(mostStepsBetweenProbes, 10);
    EXPECT_GT(host.positions.size(), before);
    // Stopped within one step of the change.
    const auto stepsAfterStop = host.positions.size();
    testsupport::pumpUntil([] { return false; }, 30);
    EXPECT_EQ(host.positions.size(), stepsAfterStop);
}
