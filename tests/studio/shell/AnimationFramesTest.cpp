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

#include "studio/imaging/ImageDecoder.h"

#include <atomic>
#include <set>
#include <thread>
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

// Every frame's files, fills and key pictures, are read on threads of their
// own ahead of their turn, while the window keys and formats the frames
// before them; the images stay their own frames (above).
TEST_F(AnimationFrames, EveryFramesFilesAreReadAheadOffTheWindowsThread)
{
    for (const char* standard : {"1", "2"}) {
        SCOPED_TRACE(standard);
        put("File", "Standard", standard);
        auto w = start();
        if (w->state().VideoStandard != QByteArray(standard).toInt())
            w->selectStandard(QByteArray(standard).toInt());
        ASSERT_EQ(w->state().VideoStandard, QByteArray(standard).toInt());
        files(*w, 4, 1, 128, 64);
        // Four fills keyed by the mask colour, the third by key picture 2 as well.
        const std::vector<FramePair> frames{{1, 1}, {2, 1}, {3, 2}, {4, 1}, {3, 2}};
        const int distinctFiles = 5;
        const std::thread::id window = std::this_thread::get_id();
        std::atomic<int> elsewhere{0};
        imaging::setPictureReadHook([&](qint64 done, qint64) {
            if (done == 0 && std::this_thread::get_id() != window)
                ++elsewhere;
        });
        const QByteArray saved = save(*w, frames, false, QStringLiteral("AHEAD.OVL"));
        imaging::setPictureReadHook({});
        ASSERT_FALSE(saved.isEmpty()) << box_.texts().join(" | ").toStdString();
        EXPECT_EQ(elsewhere, distinctFiles);
    }
}

// The first frame's fill carries its own key (32 bits): the key file it names is not imported,
// so it is not read ahead either.
TEST_F(AnimationFrames, TheKeyAFirstThirtyTwoBitFillNamesIsNotReadAhead)
{
    put("File", "Standard", "1");
    auto w = start();
    files(*w, 3, 1, 128, 64);
    w->state().AnimFillFiles[1].Is32Bit = true;
    const std::thread::id window = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    imaging::setPictureReadHook([&](qint64 done, qint64) {
        if (done == 0 && std::this_thread::get_id() != window)
            ++elsewhere;
    });
    const QByteArray saved = save(*w, {{1, 2}, {2, 1}, {3, 1}}, false, QStringLiteral("OWNKEY.OVL"));
    imaging::setPictureReadHook({});
    ASSERT_FALSE(saved.isEmpty()) << box_.texts().join(" | ").toStdString();
    EXPECT_EQ(elsewhere, 3); // the three fills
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

namespace {

// The key of an SD pixel group itself (bits 23 to 12 of its 6 bytes).
int ownKey(const QByteArray& image, qsizetype pixel)
{
    const qsizetype at = pixel * 6;
    return int(quint8(image[at + 3])) << 4 | int(quint8(image[at + 4])) >> 4;
}

struct WidthCase {
    const char* standard;
    const char* platform;
    int width, height;
};

} // namespace

// Frames of every width mod 4, at odd and even places in the picture: every
// image keeps all of its frame's columns. Each image is checked against the
// still the window saves of that frame, and against a model of the layout: the
// frames are keyed by key pictures (grey with a white band), so each of the
// frame's lines holds one run of exactly `width` keyed pixels, white over the
// band, and nothing keyed beside it.
TEST_F(AnimationFrames, EveryColumnOfFramesOfEveryWidth)
{
    const WidthCase cases[] = {
        {"0", "7300", 97, 40},  {"0", "7300", 98, 40},  {"0", "7300", 99, 40},  {"0", "7300", 100, 40},
        {"0", "7300", 101, 40}, {"0", "7300", 102, 40}, {"0", "7300", 250, 40}, {"0", "7300", 302, 40},
        {"1", "7300", 97, 48},  {"1", "7300", 98, 48},  {"1", "7300", 99, 48},  {"1", "7300", 103, 48},
        {"1", "7300", 250, 48}, {"1", "7300", 302, 48}, {"0", "7200", 98, 40},  {"1", "7200", 99, 48},
    };
    std::set<std::pair<int, int>> places; // (width mod 4, first keyed pixel mod 2) met
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("standard %1, series %2, %3 x %4")
                         .arg(c.standard, c.platform)
                         .arg(c.width)
                         .arg(c.height)
                         .toStdString());
        [&] {
            put("File", "Standard", c.standard);
            put("Settings", "Platform", c.platform);
            auto w = start();
            const int standard = QByteArray(c.standard).toInt();
            if (w->state().VideoStandard != standard)
                w->selectStandard(standard);
            ASSERT_EQ(w->state().VideoStandard, standard);
            files(*w, 2, 2, c.width, c.height);
            const std::vector<FramePair> images{{1, 2}, {2, 3}};
            const SavedAnimation all = takeApart(save(*w, images, false, QStringLiteral("WIDE.OVL")), 6);
            ASSERT_TRUE(all.error.isEmpty())
                << all.error.toStdString() << " " << box_.texts().join(" | ").toStdString();
            ASSERT_EQ(all.imageCount, 2);
            const qsizetype lines = savedanimation::be16(all.placement, 12);
            const qsizetype pixels = savedanimation::be16(all.placement, 14);
            EXPECT_EQ(pixels % 4, 0);
            for (std::size_t i = 0; i < images.size(); ++i) {
                SCOPED_TRACE(i);
                // The model: key picture k = images[i].key - 2 is white from
                // width * k / 8 + 2 up to width * k / 8 + width / 2.
                const int k = images[i].key - 2;
                const int bandFrom = c.width * k / 8 + 2, bandTo = c.width * k / 8 + c.width / 2;
                const QByteArray& image = all.images[i];
                int keyedLines = 0;
                for (qsizetype y = 0; y < lines; ++y) {
                    qsizetype first = -1, last = -1, keyed = 0;
                    for (qsizetype x = 0; x < pixels; ++x)
                        if (ownKey(image, y * pixels + x) > 0) {
                            if (first < 0)
                                first = x;
                            last = x;
                            ++keyed;
                        }
                    if (keyed == 0)
                        continue;
                    ++keyedLines;
                    EXPECT_EQ(keyed, c.width) << "line " << y << " keeps " << keyed << " of the frame's " << c.width
                                              << " columns, placement " << all.placement.toHex().toStdString();
                    EXPECT_EQ(last - first + 1, keyed) << "line " << y << " has a gap";
                    for (qsizetype x = first; x <= last; ++x) {
                        const bool white = x - first >= bandFrom && x - first < bandTo;
                        const int key = ownKey(image, y * pixels + x);
                        if (white ? key != 2048 : key >= 2048) {
                            ADD_FAILURE() << "line " << y << " column " << x - first << " key " << key;
                            break;
                        }
                    }
                    places.insert({c.width % 4, int((savedanimation::be16(all.placement, 10) + first) % 2)});
                }
                EXPECT_EQ(keyedLines, c.height);
                // The window's own still of the frame keeps every column: the
                // animation stores the same rectangle and pixels.
                const SavedAnimation one =
                    takeApart(save(*w, {images[i]}, false, QStringLiteral("ONE%1.OVL").arg(i)), 6);
                ASSERT_TRUE(one.error.isEmpty()) << one.error.toStdString();
                EXPECT_TRUE(one.images[0] == image) << "image " << i << " is not its own frame";
                const SavedAnimation still = takeApartStill(saveStill(*w, QStringLiteral("STILL%1.OVL").arg(i)), 6);
                ASSERT_TRUE(still.error.isEmpty()) << still.error.toStdString();
                EXPECT_EQ(still.placement.mid(10, 6).toHex().toStdString(),
                          all.placement.mid(10, 6).toHex().toStdString());
                EXPECT_TRUE(still.images[0] == image) << "image " << i << " is not the still of its frame";
            }
        }();
    }
    // The save puts each frame in its band, at a place whose parity follows
    // from its width: the table meets every width mod 4 and both parities
    // (every width at every place mod 4 is the placement table's).
    std::set<int> residues, parities;
    for (const auto& [residue, odd] : places) {
        residues.insert(residue);
        parities.insert(odd);
    }
    EXPECT_EQ(residues.size(), 4u);
    EXPECT_EQ(parities.size(), 2u);
}
