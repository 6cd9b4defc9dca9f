// File kinds, attributes and the parsing of dropped files and drag text.
#include "library/clsFileSys.h"
#include "tests/library/FontFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>

using namespace orvanetalun;

namespace {

// Flags not named in an expectation stay false, so each call of expectFlags also demands that the
// remaining ones are off.
struct Flags {
    bool invalid = false, folder = false, normal = false, readOnly = false, hidden = false, system = false,
         archive = false, link = false, ovl = false;
};

// The values are matched to the members of Flags by position, so their order here must follow the
// struct.
Flags flagsOf(const clsFileSys& f)
{
    return {f.IsInvalidFile(), f.IsFolder(),      f.IsNormalFile(), f.IsReadOnlyFile(), f.IsHiddenFile(),
            f.IsSystemFile(),  f.IsArchiveFile(), f.IsLink(),       f.IsOVLFile()};
}

// One check for each flag, so a failure names the flag that is wrong.
void expectFlags(const clsFileSys& f, const Flags& e)
{
    const Flags g = flagsOf(f);
    EXPECT_EQ(g.invalid, e.invalid);
    EXPECT_EQ(g.folder, e.folder);
    EXPECT_EQ(g.normal, e.normal);
    EXPECT_EQ(g.readOnly, e.readOnly);
    EXPECT_EQ(g.hidden, e.hidden);
    EXPECT_EQ(g.system, e.system);
    EXPECT_EQ(g.archive, e.archive);
    EXPECT_EQ(g.link, e.link);
    EXPECT_EQ(g.ovl, e.ovl);
}

// Each test gets a temporary folder of its own, removed with its contents when the fixture goes.
class FileSysTest : public ::testing::Test {
protected:
    // Uses EXPECT because ASSERT returns without a value and cannot stand in a function that
    // returns one.
    QString make(const QString& name, const QByteArray& bytes = "x")
    {
        QString path = dir.filePath(name);
        EXPECT_TRUE(fontfixtures::writeFile(path, bytes));
        return path;
    }
    // Opening a pipe for reading waits until someone writes, so code under test that opened this
    // one would hang instead of failing.
    QString makeFifo(const QString& name)
    {
        QString path = dir.filePath(name);
        EXPECT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    }
    // The caller owns the data. In the tests it is gone after the parse call, so the entries
    // checked later must not depend on it.
    static std::unique_ptr<QMimeData> drop(const QStringList& paths)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        data->setUrls(urls);
        return data;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(FileSysTest, ClassifiesPaths)
{
    clsFileSys f;
    // The extension alone sets nothing: for a missing file the ovl flag stays off too. The same
    // object is used for the paths below, so each new path must also clear the flags of the one
    // before.
    f.setFilePath(dir.filePath("absent.ovl"));
    SCOPED_TRACE("missing");
    expectFlags(f, {.invalid = true});
    EXPECT_EQ(f.FileName(), "");
    EXPECT_EQ(f.attributes(), clsFileSys::kInvalid);

    f.setFilePath(make("logo.ovl"));
    expectFlags(f, {.normal = true, .ovl = true});
    EXPECT_EQ(f.FileName(), "logo.ovl");
    EXPECT_FALSE(f.IsImage());

    f.setFilePath(make("LOGO2.OVL"));
    expectFlags(f, {.normal = true, .ovl = true});

    f.setFilePath(make("desk.LnK"));
    expectFlags(f, {.normal = true, .link = true});

    const QString hidden = make(".secret.ovl");
    f.setFilePath(hidden);
    // A leading dot makes the file hidden, and a hidden file no longer counts as normal.
    expectFlags(f, {.hidden = true, .ovl = true});

    const QString readOnly = make("fixed.bmp");
    ASSERT_EQ(chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    f.setFilePath(readOnly);
    // Read-only takes the place of normal in the same way.
    expectFlags(f, {.readOnly = true});
    EXPECT_TRUE(f.IsImage());

    // A folder keeps its name out of FileName and IsImage as it was.
    QDir(dir.path()).mkdir(".hidden-folder");
    f.setFilePath(dir.filePath(".hidden-folder"));
    expectFlags(f, {.folder = true, .hidden = true});
    // The name was "fixed.bmp" before, so it is emptied, while IsImage still holds the answer for
    // that bitmap.
    EXPECT_EQ(f.FileName(), "");
    EXPECT_TRUE(f.IsImage());
    f.setFilePath(dir.filePath("nothing-here"));
    EXPECT_TRUE(f.IsImage());

    // A pipe carries only the system bit and is never opened.
    f.setFilePath(makeFifo("pipe.bmp"));
    expectFlags(f, {.system = true});

    // Links follow their target; a dangling one names nothing.
    ASSERT_TRUE(QFile::link(dir.filePath("logo.ovl"), dir.filePath("alias.ovl")));
    f.setFilePath(dir.filePath("alias.ovl"));
    expectFlags(f, {.normal = true, .ovl = true});
    // The flags come from the target, but the name is that of the link.
    EXPECT_EQ(f.FileName(), "alias.ovl");
    ASSERT_TRUE(QFile::link(dir.filePath("gone"), dir.filePath("dangling.ovl")));
    f.setFilePath(dir.filePath("dangling.ovl"));
    expectFlags(f, {.invalid = true});

    // A stored path with "\" separators finds the same file.
    QString stored = dir.filePath("logo.ovl");
    stored.replace('/', '\\');
    f.setFilePath(stored);
    expectFlags(f, {.normal = true, .ovl = true});
    EXPECT_EQ(f.FileName(), "logo.ovl");

    // The settable flags.
    f.setIsArchiveFile(true);
    EXPECT_TRUE(f.IsArchiveFile());
    // Reading the attributes again takes them from the disk, so a flag set by hand is lost.
    f.GetAttributes();
    EXPECT_FALSE(f.IsArchiveFile());
}

TEST_F(FileSysTest, ImageExtensions)
{
    // The files hold a single byte that is no picture, so the name alone decides. Case does not
    // matter, but the longer spellings "jpeg" and "tiff" are not in the accepted set.
    const struct {
        const char* name;
        bool image;
    } cases[] = {
        {"a.tif", true}, {"a.BMP", true}, {"a.tga", true},   {"a.JPG", true},   {"a.jpg", true},  {"a.gif", true},
        {"a.png", true}, {"a.ico", true}, {"a.jpeg", false}, {"a.tiff", false}, {"a.wav", false}, {"a", false},
    };
    for (const auto& c : cases) {
        // A new object for each name, since IsImage can carry over from an earlier path.
        clsFileSys f;
        f.setFilePath(make(QString::fromLatin1(c.name)));
        EXPECT_EQ(f.IsImage(), c.image) << c.name;
    }
}

TEST_F(FileSysTest, PathHelpers)
{
    clsFileSys f;
    // A marker value: the helpers work on the path they are given and must leave the object's own
    // file name alone.
    const QString before = "unchanged";
    f.setFileName(before);
    EXPECT_EQ(f.GetFileName("/home/op/logo.ovl"), "logo.ovl");
    EXPECT_EQ(f.GetFileExtension("/home/op/logo.OVL"), "OVL");
    // The dot belongs to a folder here and must not be taken for the start of an extension.
    EXPECT_EQ(f.GetFileExtension("/home/op.d/logo"), "");
    EXPECT_EQ(f.GetFilePath("/home/op/logo.ovl"), "/home/op");
    // Backslashes come back as "/".
    EXPECT_EQ(f.GetFilePath("C:\\Logos\\logo.ovl"), "C:/Logos");
    EXPECT_EQ(f.GetFilePath("logo.ovl"), "");
    EXPECT_EQ(f.GetFilePath("/"), "");
    EXPECT_EQ(f.FileName(), before);
}

TEST_F(FileSysTest, ParseFiles)
{
    const QString logo = make("one.ovl");
    const QString text = make("two.txt");
    QDir(dir.path()).mkdir("folder");
    const QString fifo = makeFifo("three.ovl");
    const QString shortcut = make("four.lnk");

    clsFileSys f;
    // Six paths go in and two stay: the folder, the pipe, the ".lnk" file and the missing path are
    // passed over, the pipe in spite of its ".ovl" name.
    f.ParseFiles(drop({logo, dir.filePath("folder"), text, fifo, shortcut, dir.filePath("missing.ovl")}).get());
    clsEntriesPtr files = f.Files();
    // Stops the test here, because reading a position that does not exist would raise an error in
    // the loop below.
    ASSERT_EQ(files->Count(), 2);
    const struct {
        QString path;
        const char* name;
        eFileType type;
    } expected[] = {{logo, "one.ovl", eFileType::tOVL}, {text, "two.txt", eFileType::tNotOVL}};
    for (int i = 0; i < 2; ++i) {
        // The collection counts from 1, the array from 0.
        const clsEntryInfoPtr e = files->Item(i + 1);
        EXPECT_EQ(e->SourceFilePath(), expected[i].path);
        EXPECT_EQ(e->SourceFileName(), expected[i].name);
        EXPECT_EQ(e->DestFileName(), expected[i].name);
        EXPECT_EQ(e->EntryType(), eEntryType::tFile);
        EXPECT_EQ(e->FileType(), expected[i].type);
        // Path and Key are left empty here, whereas ParseImages fills Path.
        EXPECT_EQ(e->Path(), "");
        EXPECT_EQ(e->Key(), "");
    }

    // A second drop appends; a drop without a file list adds nothing.
    f.ParseFiles(drop({logo}).get());
    // Seen through the pointer fetched before the second drop, so the parser must add to the same
    // collection and not start a new one.
    EXPECT_EQ(files->Count(), 3);
    QMimeData textOnly;
    // A valid path given as plain text is not taken for a dropped file.
    textOnly.setText(logo);
    f.ParseFiles(&textOnly);
    f.ParseFiles(nullptr);
    EXPECT_EQ(files->Count(), 3);

    // Remote addresses are not files of this machine.
    QMimeData remote;
    remote.setUrls({QUrl("ftp://10.0.0.5/logo.ovl")});
    f.ParseFiles(&remote);
    EXPECT_EQ(files->Count(), 3);

    // The collection can be replaced by reference, and one is made again when none is held.
    auto mine = std::make_shared<clsEntries>();
    f.setFiles(mine);
    f.ParseFiles(drop({text}).get());
    EXPECT_EQ(mine->Count(), 1);
    f.setFiles(nullptr);
    EXPECT_EQ(f.Files()->Count(), 0);
}

TEST_F(FileSysTest, ParseImages)
{
    const QString bitmap = make("frame.bmp");
    const QString sound = make("beep.wav");
    const QString fifo = makeFifo("pipe.png");
    clsFileSys f;
    // Only the bitmap passes: the sound has no image extension, the pipe is no regular file in
    // spite of its ".png" name, and the last path is a folder.
    f.ParseImages(drop({bitmap, sound, fifo, dir.path()}).get());
    ASSERT_EQ(f.Files()->Count(), 1);
    const clsEntryInfoPtr e = f.Files()->Item(1);
    EXPECT_EQ(e->SourceFilePath(), bitmap);
    EXPECT_EQ(e->Path(), bitmap);
    EXPECT_EQ(e->SourceFileName(), "frame.bmp");
    EXPECT_EQ(e->DestFileName(), "frame.bmp");
    EXPECT_EQ(e->FileType(), eFileType::tNotOVL);
}

TEST_F(FileSysTest, ParseText)
{
    // The marker must stand at the very start and match in case; what follows it is the payload.
    // Otherwise the result is empty, the same as for a marker with nothing behind it.
    const struct {
        const char* text;
        const char* payload;
    } cases[] = {
        {"**OrvaneFTP**10.0.0.5|/logos/a.ovl", "10.0.0.5|/logos/a.ovl"},
        {"**OrvaneFTP**", ""},
        {"**orvaneftp**payload", ""},
        {" **OrvaneFTP**payload", ""},
        {"payload**OrvaneFTP**", ""},
        {"", ""},
    };
    clsFileSys f;
    for (const auto& c : cases) {
        QMimeData data;
        data.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(f.ParseText(&data), QString::fromUtf8(c.payload)) << c.text;
    }
    // A drop without text gives empty text, not an error.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/x.ovl")});
    EXPECT_EQ(f.ParseText(&files), "");
    EXPECT_EQ(f.ParseText(nullptr), "");
    // Reading text adds no entries to the collection.
    EXPECT_EQ(f.Files()->Count(), 0);
}
