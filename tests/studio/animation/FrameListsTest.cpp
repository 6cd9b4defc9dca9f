// The fill and key frame lists built from picture files made by ImageMagick,
// through a fake animation page.
#include "FakeAnimationHost.h"
#include "studio/animation/AnimationController.h"
#include "studio/animation/FrameMask.h"
#include "studio/model/StudioState.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A 6 x 4 BMP whose pixel (0, 0) has the given colour and whose other pixels are grey.
bool makeBmp(const QString& path, int r, int g, int b, bool alpha = false)
{
    QStringList args{QStringLiteral("-size"),
                     QStringLiteral("6x4"),
                     QStringLiteral("xc:rgb(90,90,90)"),
                     QStringLiteral("-fill"),
                     QStringLiteral("rgb(%1,%2,%3)").arg(r).arg(g).arg(b),
                     QStringLiteral("-draw"),
                     QStringLiteral("point 0,0")};
    if (alpha)
        args << QStringLiteral("-alpha") << QStringLiteral("set") << QStringLiteral("-channel") << QStringLiteral("A")
             << QStringLiteral("-evaluate") << QStringLiteral("set") << QStringLiteral("50%")
             << QStringLiteral("+channel") << QStringLiteral("-define") << QStringLiteral("bmp:format=bmp4")
             << QStringLiteral("BMP:") + path;
    else
        args << QStringLiteral("BMP3:") + path;
    return QProcess::execute(QStringLiteral("convert"), args) == 0;
}

class FrameLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        s.AnimFillFiles = {AnimFileEntry{QStringLiteral("Not Selected"), {}}};
        s.AnimKeyFiles = {AnimFileEntry{QStringLiteral("None"), {}}, AnimFileEntry{QStringLiteral("Key Signal"), {}}};
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    QString folder() const { return QDir(dir.path()).absolutePath() + QLatin1Char('/'); }

    QTemporaryDir dir;
    StudioState s;
    FakeAnimationHost host{s};
    AnimationController animation{s, host};
};

} // namespace

TEST_F(FrameLists, ThreeNewFillsEndReversedWithTheirOwnMaskColours)
{
    for (bool preview : {true, false}) {
        SetUp();
        host.fills = QStringList{"Not Selected"};
        host.fillIndex = 0;
        s.ImagePreviewOn = preview;
        const QString sub = QStringLiteral("p%1/").arg(preview);
        QDir(dir.path()).mkpath(sub);
        ASSERT_TRUE(makeBmp(file(sub + "a.bmp"), 10, 20, 30));
        ASSERT_TRUE(makeBmp(file(sub + "b.bmp"), 40, 50, 60));
        ASSERT_TRUE(makeBmp(file(sub + "c.bmp"), 70, 80, 90));
        animation.addFillPictures({file(sub + "a.bmp"), file(sub + "b.bmp"), file(sub + "c.bmp")});

        ASSERT_EQ(s.AnimFillFiles.size(), 4u);
        EXPECT_EQ(s.AnimFillFiles[1].FileName, QStringLiteral("c.bmp"));
        EXPECT_EQ(s.AnimFillFiles[2].FileName, QStringLiteral("b.bmp"));
        EXPECT_EQ(s.AnimFillFiles[3].FileName, QStringLiteral("a.bmp"));
        EXPECT_EQ(host.fills, (QStringList{"Not Selected", "c.bmp", "b.bmp", "a.bmp"}));
        EXPECT_EQ(s.AnimSegments[0][0].FillIndex, 1);
        for (std::size_t i = 1; i < 4; ++i) {
            const AnimFileEntry& e = s.AnimFillFiles[i];
            const std::optional<animation::FrameColour> own = animation::framePixel00(AnimFilePath(e));
            ASSERT_TRUE(own);
            EXPECT_EQ(e.MaskRed, own->red) << e.FileName.toStdString() << " preview " << preview;
            EXPECT_EQ(e.MaskGreen, own->green);
            EXPECT_EQ(e.MaskBlue, own->blue);
        }
        EXPECT_EQ(s.AnimFillFiles[1].MaskRed, 70);
        EXPECT_EQ(s.AnimFillFiles[3].MaskBlue, 30);

        // The same three again: nothing is added and the frame points at "Not Selected".
        animation.addFillPictures({file(sub + "a.bmp"), file(sub + "b.bmp"), file(sub + "c.bmp")});
        EXPECT_EQ(s.AnimFillFiles.size(), 4u);
        EXPECT_EQ(s.AnimSegments[0][0].FillIndex, 0);
    }
}

TEST_F(FrameLists, ThirtyTwoBitPictureAndSingleChoices)
{
    ASSERT_TRUE(makeBmp(file("alpha.bmp"), 1, 2, 3, true));
    ASSERT_TRUE(makeBmp(file("plain.bmp"), 4, 5, 6));
    animation.addFillPictures({file("alpha.bmp")});
    ASSERT_EQ(s.AnimFillFiles.size(), 2u);
    EXPECT_TRUE(s.AnimFillFiles[1].Is32Bit);
    EXPECT_EQ(host.mask, (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(host.settings.value("File/load"), folder());

    animation.addFillPictures({file("plain.bmp")});
    EXPECT_FALSE(s.AnimFillFiles[2].Is32Bit);
    EXPECT_EQ(s.AnimSegments[0][0].FillIndex, 2);
    // Choosing a listed picture again adds nothing and samples its colour again.
    s.AnimFillFiles[1].MaskRed = 200;
    animation.addFillPictures({file("alpha.bmp")});
    EXPECT_EQ(s.AnimFillFiles.size(), 3u);
    EXPECT_EQ(s.AnimSegments[0][0].FillIndex, 1);
    EXPECT_EQ(s.AnimFillFiles[1].MaskRed, 1);
}

TEST_F(FrameLists, RefusedPicturesInBatches)
{
    for (const char* name : {"k1.bmp", "k2.bmp", "k3.bmp", "f1.bmp", "f2.bmp", "f3.bmp"})
        ASSERT_TRUE(makeBmp(file(name), 9, 9, 9));
    host.refuse = {"f2.bmp", "k2.bmp"};
    animation.addFillPictures({file("f1.bmp"), file("f2.bmp"), file("f3.bmp")});
    EXPECT_EQ(host.messages, QStringList{"File f2.bmp not entered. File not correct."});
    EXPECT_EQ(s.AnimFillFiles.size(), 3u);

    // A refused key ends a key batch; the key before it stays, the frame keeps its key.
    s.AnimSegments[0][0].KeyIndex = 1;
    animation.addKeyPictures({file("k1.bmp"), file("k2.bmp"), file("k3.bmp")});
    EXPECT_EQ(s.AnimKeyFiles.size(), 3u);
    EXPECT_EQ(s.AnimSegments[0][0].KeyIndex, 1);

    // The loader's key batch says why it stopped, as the fill batch does.
    host.messages.clear();
    animation::clsFiles keys;
    for (int i = 0; i < 2; ++i) {
        auto f = std::make_shared<animation::clsFileInfo>();
        f->FilePath = folder();
        f->FileBaseName = i == 0 ? QStringLiteral("k3.bmp") : QStringLiteral("k2.bmp");
        keys.Add(f, animation::frameKey(i));
    }
    s.AnimSegments[0].resize(2);
    s.AnimStartFrame = 0;
    animation.KeyAnimationCombo(keys);
    EXPECT_EQ(host.messages, QStringList{"File k2.bmp not entered. File not correct."});
    EXPECT_EQ(s.AnimSegments[0][0].KeyIndex, 3);
}

TEST_F(FrameLists, BatchesFillConsecutiveFramesAndCollectKeys)
{
    animation::clsFiles files;
    for (int i = 1; i <= 3; ++i) {
        const QString name = QStringLiteral("MyFill%1.bmp").arg(i, 3, 10, QLatin1Char('0'));
        ASSERT_TRUE(makeBmp(file(name), i, i, i, i == 2));
        auto f = std::make_shared<animation::clsFileInfo>();
        f->FilePath = folder();
        f->FileBaseName = name;
        files.Add(f, animation::frameKey(i - 1));
    }
    s.AnimSegments = {AnimSegment(3), AnimSegment(3)};
    s.AnimSegmentAttrs.resize(2);
    s.AnimStartFrame = 0;
    animation.FillAnimationCombo(files, false);
    EXPECT_EQ(host.fills, (QStringList{"Not Selected", "MyFill001.bmp", "MyFill002.bmp", "MyFill003.bmp"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.AnimSegments[0][i].FillIndex, i + 1);

    // The same batch into the second segment, with the fills carrying their key.
    host.fields[2] = 2;
    animation.FillAnimationCombo(files, true);
    EXPECT_EQ(s.AnimFillFiles.size(), 4u);
    EXPECT_EQ(s.AnimSegments[1][2].FillIndex, 3);
    EXPECT_EQ(s.AnimSegments[1][2].KeyIndex, 1);

    // Keys: none, key signal on a 24-bit fill, key signal on the 32-bit fill, a key file.
    s.AnimKeyFiles.push_back(AnimFileEntry{QStringLiteral("k.bmp"), folder()});
    s.AnimSegments = {{AnimFrame{1, 0, 1}, AnimFrame{1, 1, 1}, AnimFrame{2, 1, 1}, AnimFrame{3, 2, 1}}};
    const animation::clsFiles keys = animation.CollectKeyFrameFiles();
    ASSERT_EQ(keys.Count(), 2);
    EXPECT_EQ(keys.Item(1)->FileName, folder() + "MyFill002.bmp");
    EXPECT_EQ(keys.Item(2)->FileName, folder() + "k.bmp");
    EXPECT_EQ(keys.Item(2)->FileExtension, QStringLiteral("bmp"));
}

// The mask colour of a frame comes from its top-left pixel: a frame cut inside
// its pixel data has none, whatever the memory held.
TEST(FrameMask, ACutFrameHasNoMaskColour)
{
    const QString whole = QStringLiteral(ORVANE_TEST_DATA_DIR "/imaging/rgb100.bmp");
    QFile in(whole);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    ASSERT_EQ(bytes.size(), 30054);
    // The picture's top row is the last in the file: its first pixel is blue, green, red there.
    const qsizetype top = 54 + 99 * 300;
    const std::optional<animation::FrameColour> own = animation::framePixel00(whole);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->blue, std::uint8_t(bytes[top]));
    EXPECT_EQ(own->green, std::uint8_t(bytes[top + 1]));
    EXPECT_EQ(own->red, std::uint8_t(bytes[top + 2]));

    QTemporaryDir dir;
    const QString cut = dir.filePath(QStringLiteral("cut.bmp"));
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(bytes.size() * 60 / 100));
    out.close();
    EXPECT_FALSE(animation::framePixel00(cut));
}
