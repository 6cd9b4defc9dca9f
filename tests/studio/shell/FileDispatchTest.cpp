// The file-kind dispatch and the open-file dialog of the main window.
#include "tests/studio/shell/ShellFixture.h"

#include "platform/forms/MousePointer.h"
#include "platform/vb/VbError.h"
#include "studio/imaging/ImageDecoder.h"
#include "studio/link/frmProgress.h"
#include "studio/shell/clsSmartDialog.h"

#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <new>

namespace {

QString writePicture(const QTemporaryDir& dir, const QString& name, int w, int h, const char* format)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(200, 40, 10));
    QString path = dir.filePath(name);
    EXPECT_TRUE(img.save(path, format));
    return path;
}

// An uncompressed 24- or 32-bit TGA, rows bottom first.
QString writeTga(const QTemporaryDir& dir, const QString& name, int w, int h, int depth = 24)
{
    QByteArray bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = char(w & 0xff);
    bytes[13] = char(w >> 8);
    bytes[14] = char(h & 0xff);
    bytes[15] = char(h >> 8);
    bytes[16] = char(depth);
    bytes[17] = char(depth == 32 ? 8 : 0); // alpha bits
    bytes.append(QByteArray(w * h * (depth / 8), char(0x40)));
    QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

class DispatchTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        w = start();
        ASSERT_TRUE(dir.isValid());
    }
    void load(const QString& path, const char* kind)
    {
        w->CD1.setFileName(path);
        w->CheckFileType(QLatin1String(kind));
    }
    std::unique_ptr<frmStart> w;
    QTemporaryDir dir;
};

} // namespace

TEST_F(DispatchTest, ExtensionsInAnyCaseReachTheirImporter)
{
    struct Case {
        const char* name;
        const char* format;
        const char* type;
        const char* index;
    } cases[] = {
        {"a.BMP", "BMP", ".bmp", "2"},
        {"b.png", "PNG", ".png", "4"},
        {"c.GIF", "PNG", ".gif", "0"}, // the decoder reads by content; the name decides the dispatch
        {"d.tga", nullptr, "*.tga", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box_.clear();
        w->state().PictureLoaded = false;
        const QString path = c.format ? writePicture(dir, QLatin1String(c.name), 24, 16, c.format)
                                      : writeTga(dir, QLatin1String(c.name), 24, 16);
        load(path, "Image");
        EXPECT_TRUE(w->state().PictureLoaded);
        EXPECT_EQ(w->state().DibWidth, 24);
        EXPECT_EQ(get("File", "Type"), QLatin1String(c.type));
        EXPECT_EQ(get("File", "Index"), QLatin1String(c.index));
        EXPECT_EQ(forms::screenMousePointer(), forms::vbDefault);
        // The readouts start at the work area's corner.
        EXPECT_TRUE(w->lIT->text().startsWith(QStringLiteral("Top: Line  ")));
    }
}

TEST_F(DispatchTest, UnknownExtensionsAndKindsLoadNothing)
{
    const QString path = writePicture(dir, QStringLiteral("pic.jpeg"), 8, 8, "JPG");
    load(path, "Image");
    EXPECT_FALSE(w->state().PictureLoaded);
    ASSERT_EQ(box_.calls().size(), 1u);
    EXPECT_EQ(box_.last().request.text, QStringLiteral("File Extension not Recognized, or under construction"));
    EXPECT_EQ(get("File", "Type"), QStringLiteral("<none>"));
    box_.clear();
    load(writePicture(dir, QStringLiteral("x.bmp"), 8, 8, "BMP"), "image");
    EXPECT_FALSE(w->state().PictureLoaded);
    EXPECT_TRUE(box_.calls().empty());
    load(dir.filePath(QStringLiteral("x.ovl")), "OVL");
    EXPECT_TRUE(box_.calls().empty());
    load(dir.filePath(QStringLiteral("x.ovv")), "OVL");
    ASSERT_EQ(box_.calls().size(), 1u);
    EXPECT_TRUE(box_.last().request.text.startsWith(QStringLiteral("Only Orvane Logo Files")));
    bool slateRead = false;
    w->GoSlateCrazy = [&] { slateRead = true; };
    load(dir.filePath(QStringLiteral("s.OVV")), "Slate");
    EXPECT_TRUE(slateRead);
}

TEST_F(DispatchTest, KeyFlagsFollowOnlyAnImportThatSucceeded)
{
    load(writePicture(dir, QStringLiteral("fill.bmp"), 24, 16, "BMP"), "Image");
    ASSERT_TRUE(w->state().PictureLoaded);
    w->state().KeyLoaded = false;
    w->state().KeySupplied = false;
    // A key of another size is refused: the flags stay clear.
    load(writePicture(dir, QStringLiteral("key.bmp"), 10, 10, "BMP"), "Key");
    EXPECT_FALSE(w->state().KeyLoaded);
    EXPECT_FALSE(w->state().KeySupplied);
    EXPECT_EQ(forms::screenMousePointer(), forms::vbDefault);
    // So is a TGA key that cannot be read.
    QFile bad(dir.filePath(QStringLiteral("bad.tga")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("xx");
    bad.close();
    try {
        load(bad.fileName(), "Key");
    } catch (const vb::VbError&) {
    }
    EXPECT_FALSE(w->state().KeyLoaded);
    EXPECT_EQ(forms::screenMousePointer(), forms::vbDefault);
    // A key of the fill's size is taken.
    load(writePicture(dir, QStringLiteral("key2.PNG"), 24, 16, "PNG"), "Key");
    EXPECT_TRUE(w->state().KeyLoaded);
    EXPECT_TRUE(w->state().KeySupplied);
    // A 24-bit fill after that: the imported-key flag clears, the key stays.
    load(writePicture(dir, QStringLiteral("fill2.bmp"), 24, 16, "BMP"), "Image");
    EXPECT_FALSE(w->state().KeySupplied);
}

TEST_F(DispatchTest, FileDialogRemembersTheFilterAndPassesCancelOn)
{
    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> guard{dialogs};
    const QString file = writePicture(dir, QStringLiteral("f.bmp"), 24, 16, "BMP");
    dialogs.answerFile(file, 2);
    const QString chosen = ShowFileDialog(w->CD1, w->state().SettingsRegistry.get(), dir.path(), QStringLiteral("Get"));
    EXPECT_EQ(chosen, file);
    ASSERT_EQ(dialogs.fileRequests().size(), 1u);
    EXPECT_EQ(dialogs.fileRequests()[0].filterIndex, 8); // first use: "Supported Formats"
    EXPECT_EQ(dialogs.fileRequests()[0].filter, clsSmartDialog::StandardFilter);
    EXPECT_EQ(dialogs.fileRequests()[0].initDir, dir.path());
    EXPECT_EQ(get("File", "LongIndex"), QStringLiteral("2"));
    // Cancel: the error reaches the caller, the setting stays.
    dialogs.cancelFile();
    try {
        ShowFileDialog(w->CD1, w->state().SettingsRegistry.get(), dir.path(), QStringLiteral("Get"));
        ADD_FAILURE() << "no cancel error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number(), forms::cdlCancel);
    }
    EXPECT_EQ(dialogs.fileRequests().back().filterIndex, 2);
    EXPECT_EQ(get("File", "LongIndex"), QStringLiteral("2"));
    // A stored index that is no number counts as 8.
    put("File", "LongIndex", "abc");
    dialogs.answerFiles({dir.filePath(QStringLiteral("a.bmp")), dir.filePath(QStringLiteral("b.bmp"))});
    const QString several =
        ShowFileDialog(w->CD1, w->state().SettingsRegistry.get(), dir.path(), QStringLiteral("Get"), kMultiSelectFlags);
    EXPECT_EQ(dialogs.fileRequests().back().filterIndex, 8);
    EXPECT_EQ(dialogs.fileRequests().back().flags, kMultiSelectFlags);
    EXPECT_EQ(several, dir.path() + QChar(0) + QStringLiteral("a.bmp") + QChar(0) + QStringLiteral("b.bmp"));
    // The menu command runs the dialog and the dispatch (No to the key prompt).
    dialogs.answerFile(file, 2);
    box_.script({forms::vbNo});
    w->mnuGetLogo->trigger();
    EXPECT_TRUE(w->state().PictureLoaded);
    EXPECT_EQ(w->CD1.fileName(), file);
}

// Memory that runs out while Get Logo reads a 32-bit TGA's rows (a piece's read fails to
// allocate): the command ends there, and the "Loading Logo" progress window goes with it.
TEST_F(DispatchTest, AnAllocationThatFailsInTheSplitOfA32BitTgaTakesTheProgressDown)
{
    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> guard{dialogs};
    const QString file = writeTga(dir, QStringLiteral("alpha.tga"), 24, 16, 32);
    int failedReads = 0;
    bool shownWhenFailed = false;
    // The header's piece is read before the progress is shown; the pixels' after.
    imaging::setPictureReadHook([&](qint64 done, qint64) {
        if (done > 0) {
            ++failedReads;
            shownWhenFailed = w->progressWindow().isVisible();
            throw std::bad_alloc();
        }
    });
    dialogs.answerFile(file, 2);
    box_.script({forms::vbNo});
    w->mnuGetLogo->trigger();
    imaging::setPictureReadHook({});
    EXPECT_EQ(failedReads, 1);
    EXPECT_TRUE(shownWhenFailed);
    EXPECT_FALSE(w->progressWindow().isVisible());
    EXPECT_FALSE(w->state().PictureLoaded);
    EXPECT_EQ(forms::screenMousePointer(), forms::vbDefault);
}
