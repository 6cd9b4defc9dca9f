// The picture table (pictures written by outside tools, the pixels an
// independent decoder or the source gives them) through the real main
// window's roads: Get Logo, Get Key after a fill of the same size, and the
// animation frame and key checks with Image Preview on and off. A taken picture
// is the work picture exactly, its alpha the key; a refused one shows the
// importer's message and is taken nowhere.
#include "tests/studio/imaging/PictureTable.h"
#include "tests/studio/shell/ShellFixture.h"

#include "tests/support/TestSupport.h"

#include <QAction>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

namespace {

const QString NotValid = QStringLiteral("Not a Valid Graphics, or File Corrupt");

// The message a refused picture of the table shows.
QString refusal(const picturetable::Case& c)
{
    return picturetable::refusalText(c);
}
const QString KeyPrompt = QStringLiteral("Is there an associated Key file for this graphic");

QImage colourOf(const picturetable::Expected& e)
{
    QImage image(e.width, e.height, QImage::Format_RGB32);
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x)
            image.setPixel(x, y, qRgb(e.red(x, y), e.green(x, y), e.blue(x, y)));
    return image;
}

QImage alphaOf(const picturetable::Expected& e)
{
    QImage image(e.width, e.height, QImage::Format_RGB32);
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x)
            image.setPixel(x, y, qRgb(e.alphaAt(x, y), e.alphaAt(x, y), e.alphaAt(x, y)));
    return image;
}

// Pixels that differ in colour; -1 when the sizes differ.
int differences(const gdi::DibPtr& bitmap, const QImage& truth)
{
    if (!bitmap)
        return -1;
    const QImage shown = bitmap->toImage();
    if (shown.size() != truth.size())
        return -1;
    int count = 0;
    for (int y = 0; y < truth.height(); ++y)
        for (int x = 0; x < truth.width(); ++x)
            count += (shown.pixel(x, y) & 0xFFFFFF) != (truth.pixel(x, y) & 0xFFFFFF);
    return count;
}

class PictureTableRoads : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        table = picturetable::cases();
        ASSERT_GT(table.size(), 40u) << "the picture table was not made";
        w = start();
        ASSERT_FALSE(w->unloaded());
    }
    static QString name(const picturetable::Case& c)
    {
        return QFileInfo(c.file).fileName() + QStringLiteral(": ") + c.note;
    }
    // A plain 24-bit fill of the size given, for a key to follow.
    QString fillOfSize(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(qRgb(90, 60, 30));
        QString path = dir.filePath(QStringLiteral("fill_%1x%2.png").arg(width).arg(height));
        if (!image.save(path, "PNG"))
            ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }

    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard{dialogs};
    QTemporaryDir dir;
    std::vector<picturetable::Case> table;
    std::unique_ptr<frmStart> w;
};

} // namespace

TEST_F(PictureTableRoads, GetLogoTakesEachPictureExactlyAndRefusesTheBrokenOnes)
{
    for (const picturetable::Case& c : table) {
        SCOPED_TRACE(name(c).toStdString());
        box_.clear();
        box_.setDefaultAnswer(forms::vbNo); // no key file
        w->state().PictureLoaded = false;
        dialogs.answerFile(c.file);
        w->mnuGetLogo->trigger();
        if (!c.taken) {
            EXPECT_EQ(box_.texts(), QStringList{refusal(c)});
            EXPECT_FALSE(w->state().PictureLoaded);
            continue;
        }
        const picturetable::Expected e = picturetable::expected(c.file);
        ASSERT_TRUE(w->state().PictureLoaded);
        EXPECT_FALSE(box_.texts().contains(NotValid));
        EXPECT_EQ(w->state().DibWidth, e.width);
        EXPECT_EQ(std::abs(w->state().DibHeight), e.height);
        EXPECT_EQ(differences(w->state().FillBitmap, colourOf(e)), 0);
        // A picture with alpha brings its key; any other is asked for one.
        EXPECT_EQ(w->state().KeyFromFile, e.alpha);
        EXPECT_EQ(box_.texts().contains(KeyPrompt), !e.alpha);
        if (e.alpha) {
            EXPECT_EQ(differences(w->state().KeyBitmap, alphaOf(e)), 0);
        }
    }
}

TEST_F(PictureTableRoads, GetKeyTakesEachPictureAsTheKeyExactly)
{
    for (const picturetable::Case& c : table) {
        SCOPED_TRACE(name(c).toStdString());
        const picturetable::Expected e = picturetable::expected(c.file);
        if (c.taken && e.alpha)
            continue; // a fill with alpha is never asked for a key
        const int width = c.taken ? e.width : 37, height = c.taken ? e.height : 21;
        box_.clear();
        box_.script({forms::vbYes});
        box_.setDefaultAnswer(forms::vbOK);
        dialogs.answerFile(fillOfSize(width, height));
        dialogs.answerFile(c.file);
        w->mnuGetLogo->trigger();
        ASSERT_TRUE(w->state().PictureLoaded);
        if (!c.taken) {
            EXPECT_TRUE(box_.texts().contains(refusal(c))) << box_.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_FALSE(w->state().KeyFromFile);
            continue;
        }
        EXPECT_FALSE(box_.texts().contains(NotValid));
        EXPECT_TRUE(w->state().KeyFromFile);
        EXPECT_EQ(differences(w->state().KeyBitmap, colourOf(e)), 0);
    }
}

// The animation checks: the first frame is each picture, previewed or only
// measured; a key frame of its size follows it.
TEST_F(PictureTableRoads, AnimationFramesAndKeysAreTakenWithAndWithoutImagePreview)
{
    for (const bool preview : {true, false}) {
        for (const picturetable::Case& c : table) {
            SCOPED_TRACE(
                (name(c) + (preview ? QStringLiteral(", preview on") : QStringLiteral(", preview off"))).toStdString());
            StudioState& s = w->state();
            s.ImagePreviewOn = preview;
            AnimFileEntry placeholder;
            placeholder.FileName = QStringLiteral("Not Selected");
            s.AnimFillFiles = {placeholder};
            box_.clear();
            box_.setDefaultAnswer(forms::vbOK);
            w->CD1.setFileName(c.file);
            w->CheckFileType(QStringLiteral("Annimation"));
            if (!c.taken) {
                // Previewed or not, a broken frame is refused where it is picked.
                EXPECT_FALSE(s.FrameAccepted);
                EXPECT_EQ(box_.texts(), QStringList{refusal(c)});
                continue;
            }
            const picturetable::Expected e = picturetable::expected(c.file);
            EXPECT_TRUE(s.FrameAccepted) << box_.texts().join(QLatin1Char('|')).toStdString();
            if (!s.FrameAccepted)
                continue;
            EXPECT_TRUE(box_.texts().isEmpty());
            if (preview) {
                EXPECT_EQ(differences(s.FillBitmap, colourOf(e)), 0);
            }
            // The same picture as the key of a logo frame of its size.
            const QFileInfo first(fillOfSize(e.width, e.height));
            s.AnimFillFiles.push_back(AnimFileEntry{first.fileName(), first.absolutePath() + QLatin1Char('/')});
            box_.clear();
            w->CD1.setFileName(c.file);
            w->CheckFileType(QStringLiteral("AnimationKey"));
            EXPECT_TRUE(s.FrameAccepted) << box_.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(box_.texts().isEmpty());
        }
    }
}

// A picture another program cuts to half while the studio reads it (an editor
// saving over it truncates first) is refused as corrupt on every road, with
// nothing taken: Get Logo, Get Key, and the animation frame and key checks with
// Image Preview on and off. Before, the file was mapped and the studio died of
// a bus error.
TEST_F(PictureTableRoads, APictureCutByAnotherProgramWhileReadIsRefusedOnEveryRoad)
{
    const QStringList large = picturetable::largePictures();
    ASSERT_EQ(large.size(), 5) << "the large pictures were not made";
    for (const QString& picture : large) {
        SCOPED_TRACE(QFileInfo(picture).fileName().toStdString());
        {
            SCOPED_TRACE("Get Logo");
            picturetable::CutWhileRead cut(picture, dir.path());
            box_.clear();
            box_.setDefaultAnswer(forms::vbNo);
            w->state().PictureLoaded = false;
            dialogs.answerFile(cut.path());
            w->mnuGetLogo->trigger();
            EXPECT_EQ(cut.cuts(), 1);
            EXPECT_EQ(box_.texts(), QStringList{NotValid});
            EXPECT_FALSE(w->state().PictureLoaded);
        }
        {
            SCOPED_TRACE("Get Key");
            const QString fill = fillOfSize(64, 48);
            picturetable::CutWhileRead cut(picture, dir.path());
            box_.clear();
            box_.script({forms::vbYes});
            box_.setDefaultAnswer(forms::vbOK);
            dialogs.answerFile(fill);
            dialogs.answerFile(cut.path());
            w->mnuGetLogo->trigger();
            EXPECT_EQ(cut.cuts(), 1);
            ASSERT_TRUE(w->state().PictureLoaded);
            EXPECT_TRUE(box_.texts().contains(NotValid)) << box_.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_FALSE(w->state().KeyFromFile);
        }
        for (const bool preview : {true, false}) {
            for (const char* kind : {"Annimation", "AnimationKey"}) {
                SCOPED_TRACE(std::string(kind) + (preview ? ", preview on" : ", preview off"));
                StudioState& s = w->state();
                s.ImagePreviewOn = preview;
                AnimFileEntry placeholder;
                placeholder.FileName = QStringLiteral("Not Selected");
                s.AnimFillFiles = {placeholder};
                if (QLatin1String(kind) == QLatin1String("AnimationKey")) {
                    const QFileInfo first(fillOfSize(1024, 768));
                    s.AnimFillFiles.push_back(AnimFileEntry{first.fileName(), first.absolutePath() + QLatin1Char('/')});
                }
                picturetable::CutWhileRead cut(picture, dir.path());
                box_.clear();
                box_.setDefaultAnswer(forms::vbOK);
                w->CD1.setFileName(cut.path());
                w->CheckFileType(QLatin1String(kind));
                EXPECT_EQ(cut.cuts(), 1);
                EXPECT_FALSE(s.FrameAccepted);
                EXPECT_EQ(box_.texts(), QStringList{NotValid});
            }
        }
    }
}
