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
const QString TooLarge =
    QStringLiteral("The picture is too large: 8193 x 4096 pixels; the largest taken is 8192 x 4096 pixels");

// The message a refused picture of the table shows.
QString refusal(const picturetable::Case& c)
{
    return c.tooLarge ? TooLarge : NotValid;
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
                // Without a preview a frame is only measured: one whose header
                // and byte count are whole is taken here and refused when saved.
                if (preview || c.tooLarge || !s.FrameAccepted) {
                    EXPECT_FALSE(s.FrameAccepted);
                    EXPECT_EQ(box_.texts(), QStringList{refusal(c)});
                }
                continue;
            }
            const picturetable::Expected e = picturetable::expected(c.file);
            ASSERT_TRUE(s.FrameAccepted) << box_.texts().join(QLatin1Char('|')).toStdString();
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
