// The 525 size check of "Save Animation" on a real main window, with the
// frame loaded in the animation preview as a user's window has it: the check
// measures the frame, not the preview's box around it.
#include "tests/studio/shell/ShellFixture.h"

#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class AnimationSizeCheck : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        put("File", "Standard", "0");
        put("Settings", "Platform", "7300");
    }

    // n distinct frames of width x height, each keyed by the mask colour; the
    // first one loaded in the preview.
    void animation(frmStart& w, int n, int width, int height)
    {
        StudioState& s = w.state();
        s.AnimFillFiles = {AnimFileEntry{}};
        s.AnimKeyFiles = {AnimFileEntry{}, AnimFileEntry{}};
        s.AnimSegments = {AnimSegment{}};
        s.AnimSegmentAttrs = {AnimSegmentAttr{1, 0}};
        QString first;
        for (int i = 0; i < n; ++i) {
            QImage image(width, height, QImage::Format_RGB888);
            image.fill(QColor(40 + i * 20, 90, 160));
            image.setPixelColor(0, 0, QColor(7, 8, 9));
            const QString path = dir.filePath(QStringLiteral("frame%1.png").arg(i));
            ASSERT_TRUE(image.save(path, "PNG"));
            if (first.isEmpty())
                first = path;
            const QFileInfo f(path);
            s.AnimFillFiles.push_back(AnimFileEntry{f.fileName(), f.absolutePath() + "/", 7, 8, 9});
            s.AnimSegments[0].push_back(AnimFrame{qint16(i + 1), 1, 1});
        }
        s.ImagePreviewOn = true;
        ASSERT_TRUE(w.loadFramePreview(first));
    }

    QTemporaryDir dir;
    forms::FakeCommonDialogs dialogs_;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard_{dialogs_};
};

} // namespace

TEST_F(AnimationSizeCheck, TheFrameIsMeasuredNotThePreviewBox)
{
    // Blocks of 64 lines by 256 samples, 127 in all: 8 frames of 256 x 256
    // take 4 each, 32 = 25.2 %; one frame of 720 x 64 takes 3, 2.36 %; one
    // of 256 x 64 takes 1, 0.79 %.
    const struct {
        int frames, width, height;
        const char* share;
    } cases[] = {{8, 256, 256, "25.2"}, {1, 720, 64, "2.36"}, {1, 256, 64, "0.79"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.width).arg(c.height).toStdString());
        auto w = start();
        ASSERT_EQ(w->state().VideoStandard, 0);
        animation(*w, c.frames, c.width, c.height);
        box_.clear();
        const std::size_t requests = dialogs_.fileRequests().size();
        dialogs_.cancelFile(); // the check passed: the save stops at its file dialog
        w->btnSAnniL->click();
        const QStringList texts = box_.texts();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.first(), QStringLiteral("This Animation will use %1% of on-screen memory.").arg(c.share))
            << texts.join(" | ").toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("Error with Bitmap or assigned frame graphics. Save aborted.")))
            << texts.join(" | ").toStdString();
        EXPECT_EQ(dialogs_.fileRequests().size(), requests + 1) << texts.join(" | ").toStdString();
    }
}
