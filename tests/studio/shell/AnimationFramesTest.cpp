// "Save Animation" on a real main window keeps every frame: at 525, 625 and
// 720p, on both product series, in one box and in all boxes, with mask keys and key
// pictures of their own, every image of the saved file is the image a
// one-frame save of its own frame writes at the same settings (and at 525 and
// 625 the image of the still the still writer makes of it), and images of
// frames that differ differ.
#include "tests/studio/shell/SavedAnimation.h"
#include "tests/studio/shell/ShellFixture.h"

#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include <vector>

namespace {

using savedanimation::SavedAnimation;
using savedanimation::takeApart;
using savedanimation::takeApartStill;

constexpr int kMaskRed = 7, kMaskGreen = 8, kMaskBlue = 9;

// One distinct image of an animation: a fill and its key (1 the mask colour,
// 2 or more a key picture of AnimKeyFiles).
struct FramePair {
    int fill;
    int key;
};

struct FramesCase {
    const char* standard;
    const char* platform;
    bool allBoxes;
    bool maskFirst; // the first frame keyed by the mask colour, else by a key picture
    int width, height, bytesPerPixel;
};

class AnimationFrames : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    // Fill i: colours that change with i at every pixel, the mask colour at
    // the top-left pixel (where the import picks it) and over a block that
    // moves with i. Every frame's key so reaches all four edges, and every
    // save finds the same logo rectangle.
    QString fill(int i, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB888);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelColor(
                    x, y,
                    QColor((x * 29 + i * 71 + 40) & 255, (y * 43 + i * 97 + 20) & 255, ((x ^ y) + i * 53 + 30) & 255));
        for (int y = height / 4; y < height / 2; ++y)
            for (int x = 4 + i * 6; x < 4 + i * 6 + width / 4; ++x)
                image.setPixelColor(x, y, QColor(kMaskRed, kMaskGreen, kMaskBlue));
        image.setPixelColor(0, 0, QColor(kMaskRed, kMaskGreen, kMaskBlue));
        QString path = dir.filePath(QStringLiteral("fill%1.png").arg(i));
        image.save(path, "PNG");
        return path;
    }
    // Key picture k: white over a band whose place changes with k, grey
    // elsewhere.
    QString keyPicture(int k, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(QColor(96, 96, 96));
        for (int y = 0; y < height; ++y)
            for (int x = width * k / 8 + 2; x < width * k / 8 + width / 2; ++x)
                image.setPixelColor(x, y, QColor(255, 255, 255));
        QString path = dir.filePath(QStringLiteral("key%1.png").arg(k));
        image.save(path, "PNG");
        return path;
    }

    // The files of an animation: fills 1..fills, key pictures 2..
    void files(frmStart& w, int fills, int keys, int width, int height)
    {
        StudioState& s = w.state();
        s.AnimFillFiles = {AnimFileEntry{}};
        s.AnimKeyFiles = {AnimFileEntry{}, AnimFileEntry{}};
        for (int i = 0; i < fills; ++i) {
            const QFileInfo f(fill(i, width, height));
            s.AnimFillFiles.push_back(
                AnimFileEntry{f.fileName(), f.absolutePath() + "/", kMaskRed, kMaskGreen, kMaskBlue});
        }
        for (int k = 0; k < keys; ++k) {
            const QFileInfo f(keyPicture(k, width, height));
            s.AnimKeyFiles.push_back(AnimFileEntry{f.fileName(), f.absolutePath() + "/"});
        }
    }

    // One segment of the given frames, each shown once; boxes as given.
    QByteArray save(frmStart& w, const std::vector<FramePair>& frames, bool allBoxes, const QString& name)
    {
        StudioState& s = w.state();
        s.ThumbnailsOn = false;
        s.AnimSegments = {AnimSegment{}};
        for (const FramePair& f : frames)
            s.AnimSegments[0].push_back(AnimFrame{qint16(f.fill), qint16(f.key), 1});
        s.AnimSegmentAttrs = {AnimSegmentAttr{1, 0}};
        s.MaskColor = {kMaskRed, kMaskGreen, kMaskBlue};
        for (std::size_t b = 0; b < w.sGrabHand.size(); ++b)
            w.sGrabHand[b]->setChecked(allBoxes || b == 0);
        const QString target = dir.filePath(name);
        QFile::remove(target);
        box_.clear();
        dialogs_.answerFile(target);
        box_.setDefaultAnswer(forms::vbNo);
        w.btnSAnniL->click();
        return testsupport::readFile(target);
    }

    // The frame the window holds formatted, saved as a still logo.
    QByteArray saveStill(frmStart& w, const QString& name)
    {
        const QString target = dir.filePath(name);
        QFile::remove(target);
        w.cAnni1->setChecked(false);
        dialogs_.answerFile(target);
        box_.setDefaultAnswer(forms::vbNo);
        w.cbSave->click();
        return testsupport::readFile(target);
    }

    // A save of the case's frames, each image against a one-frame save of its
    // frame and, at 525 and 625, against the still the still writer makes of
    // the frame as the save formatted it.
    void everyImageIsItsOwnFrame(const FramesCase& c)
    {
        SCOPED_TRACE(
            QStringLiteral("standard %1, series %2, %3, first key %4")
                .arg(c.standard, c.platform, c.allBoxes ? "all boxes" : "one box", c.maskFirst ? "mask" : "picture")
                .toStdString());
        // One case: a failed assertion ends this case only.
        [&] {
            put("File", "Standard", c.standard);
            put("Settings", "Platform", c.platform);
            auto w = start();
            const int standard = QByteArray(c.standard).toInt();
            if (w->state().VideoStandard != standard)
                w->selectStandard(standard);
            if (w->state().VideoStandard != standard) {
                ADD_FAILURE() << "the window does not take the standard";
                return;
            }
            files(*w, 3, 2, c.width, c.height);
            // Mask keys and key pictures of their own, one fill under two keys,
            // and a frame shown again.
            const FramePair first = c.maskFirst ? FramePair{1, 1} : FramePair{1, 2};
            const FramePair last = c.maskFirst ? FramePair{1, 2} : FramePair{1, 1};
            const std::vector<FramePair> images{first, {2, 3}, {3, 1}, last};
            std::vector<FramePair> frames = images;
            frames.insert(frames.begin() + 2, images[1]);

            const SavedAnimation all =
                takeApart(save(*w, frames, c.allBoxes, QStringLiteral("ALL.OVL")), c.bytesPerPixel);
            ASSERT_TRUE(all.error.isEmpty())
                << all.error.toStdString() << " " << box_.texts().join(" | ").toStdString();
            ASSERT_EQ(all.imageCount, int(images.size()));
            // The SD writers' last image once more; a padded file's last byte is 0.
            if (!all.lastAgain.isEmpty())
                EXPECT_TRUE(all.lastAgain.chopped(1) == all.images.back().chopped(1));
            for (std::size_t i = 0; i < images.size(); ++i) {
                SCOPED_TRACE(i);
                // An HD sample's top four bits are its key level: a blank image keys nothing.
                if (c.bytesPerPixel == 3) {
                    const QByteArray& image = all.images[i];
                    bool keyed = false;
                    for (qsizetype at = 0; at + 2 < image.size() && !keyed; at += 3)
                        keyed = (quint8(image[at]) >> 4) != 0;
                    EXPECT_TRUE(keyed) << "image " << i << " is blank, placement "
                                       << all.placement.toHex().toStdString();
                }
                const SavedAnimation one =
                    takeApart(save(*w, {images[i]}, c.allBoxes, QStringLiteral("ONE%1.OVL").arg(i)), c.bytesPerPixel);
                ASSERT_TRUE(one.error.isEmpty()) << one.error.toStdString();
                ASSERT_EQ(one.imageCount, 1);
                EXPECT_EQ(one.placement, all.placement);
                EXPECT_TRUE(one.images[0] == all.images[i]) << "image " << i << " is not its own frame";
                if (c.bytesPerPixel == 6) {
                    const SavedAnimation still =
                        takeApartStill(saveStill(*w, QStringLiteral("STILL%1.OVL").arg(i)), c.bytesPerPixel);
                    ASSERT_TRUE(still.error.isEmpty()) << still.error.toStdString();
                    // The first pixel and the size the two store.
                    EXPECT_EQ(still.placement.mid(10, 6).toHex().toStdString(),
                              all.placement.mid(10, 6).toHex().toStdString());
                    EXPECT_TRUE(still.images[0] == all.images[i]) << "image " << i << " is not the still of its frame";
                }
                for (std::size_t j = 0; j < i; ++j)
                    EXPECT_FALSE(all.images[j] == all.images[i]) << "images " << j << " and " << i << " are the same";
            }
        }();
    }

    QTemporaryDir dir;
    forms::FakeCommonDialogs dialogs_;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard_{dialogs_};
};

} // namespace

TEST_F(AnimationFrames, EveryImageIsItsOwnFrame)
{
    // 525, 625 and 720p on both series; the boxes and the first frame's key
    // alternate so that every standard and every series meets both.
    const FramesCase cases[] = {
        {"0", "7200", false, true, 96, 40, 6}, {"0", "7300", true, false, 96, 40, 6},
        {"1", "7200", true, false, 96, 48, 6}, {"1", "7300", false, true, 96, 48, 6},
        {"3", "7200", true, true, 128, 64, 3}, {"3", "7300", false, false, 128, 64, 3},
    };
    for (const FramesCase& c : cases)
        everyImageIsItsOwnFrame(c);
}

// 1080i, on settings of its own: full frames in all boxes.
TEST_F(AnimationFrames, EveryImageIsItsOwnFrameAt1080i)
{
    everyImageIsItsOwnFrame({"2", "7300", true, true, 1920, 1080, 3});
}

// 1080i with frames smaller than the picture, in one box and in all boxes, and
// in one box on the 7200 series: the stored rectangle lies on the formatted
// frame, so its images are not blank.
TEST_F(AnimationFrames, EverySmallImageIsItsOwnFrameAt1080i)
{
    everyImageIsItsOwnFrame({"2", "7300", false, true, 128, 64, 3});
    everyImageIsItsOwnFrame({"2", "7300", true, false, 128, 64, 3});
    everyImageIsItsOwnFrame({"2", "7200", false, false, 128, 64, 3});
}
