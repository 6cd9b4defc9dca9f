// Deleting objects, and the new, get and save slate commands, over a fake host
// and real files.
#include "studio/model/StudioState.h"
#include "studio/slate/SlateController.h"
#include "studio/slate/SlateFile.h"

#include "library/clsOrvansRegistry.h"
#include "tests/studio/slate/FakeSlateHost.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fills in what a text object needs to be saved and drawn; its position, colours and locks keep
// their defaults.
SlateObject text(const QString& t, qint16 layer)
{
    SlateObject o;
    o.Layer = layer;
    o.FontName = QStringLiteral("DejaVu Sans");
    o.PointSize = 12;
    o.Text = t;
    o.Align = QStringLiteral("Left");
    return o;
}

// Runs the controller against a temporary folder and its own settings name, so saved files and
// remembered folders do not reach other tests.
class SlateCommands : public ::testing::Test {
protected:
    SlateCommands()
    {
        static int n = 0;
        settings->setAppName(QStringLiteral("TessalineSlateCommands%1").arg(++n));
        s.SettingsRegistry = settings;
        s.AppDataFolder = dir.path();
    }

    // Slot 0 gets the empty placeholder and slots 1 to 3 the objects. Slot order and layer order
    // are separate, which the callers use by passing layers out of sequence.
    void three(qint16 a, qint16 b, qint16 c)
    {
        s.SlateObjects = {SlateObject{}, text("one", a), text("two", b), text("three", c)};
    }
    QStringList texts() const
    {
        QStringList t;
        // Starts at 1 to pass over the placeholder.
        for (size_t i = 1; i < s.SlateObjects.size(); ++i)
            t << s.SlateObjects[i].Text;
        return t;
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    std::shared_ptr<orvanetalun::clsOrvansRegistry> settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    StudioState s;
    FakeSlateHost host;
    // Declared last because it is built from s and host, which must exist first and outlive it.
    SlateController slate{s, host};
};

} // namespace

TEST_F(SlateCommands, DeleteKeepsLayersContiguous)
{
    host.entryEnabled = false; // no drawing: the deletion flag stays for the next one
    // Removing slot 2 moves "three" from slot 3 to slot 2 and lowers its layer from 3 to 2. The
    // current index stays 2 and so now means the object that moved in.
    three(1, 2, 3);
    s.CurSlateObject = 2;
    slate.DeleteSlateObject();
    EXPECT_EQ(texts(), (QStringList{"one", "three"}));
    EXPECT_EQ(s.SlateObjects[2].Layer, 2);
    EXPECT_EQ(s.CurSlateObject, 2);
    EXPECT_FALSE(host.entryVisible);
    EXPECT_FALSE(host.handlesVisible);
    EXPECT_TRUE(s.SlateObjectDeleted);

    // The removed object holds the top layer 3, so the layers 1 and 2 of the others are already
    // contiguous and must not be lowered.
    three(3, 1, 2);
    s.CurSlateObject = 1;
    slate.DeleteSlateObject();
    EXPECT_EQ(texts(), (QStringList{"two", "three"}));
    EXPECT_EQ(s.SlateObjects[1].Layer, 1);
    EXPECT_EQ(s.SlateObjects[2].Layer, 2);
    EXPECT_EQ(s.CurSlateObject, 1);

    // The last object: the new last one becomes current; the only one leaves 0.
    three(1, 2, 3);
    s.CurSlateObject = 3;
    slate.DeleteSlateObject();
    EXPECT_EQ(s.CurSlateObject, 2);
    s.SlateObjects = {SlateObject{}, text("only", 1)};
    s.CurSlateObject = 1;
    slate.DeleteSlateObject();
    EXPECT_EQ(s.SlateObjects.size(), 1u);
    EXPECT_EQ(s.CurSlateObject, 0);

    // No real object current: nothing is removed, the placeholder stays.
    for (qint16 cur : {qint16(-1), qint16(0), qint16(4)}) {
        three(1, 2, 3);
        s.CurSlateObject = cur;
        slate.DeleteSlateObject();
        EXPECT_EQ(texts().size(), 3) << cur;
        EXPECT_EQ(s.SlateObjects[0].Text, QString()) << cur;
    }
}

TEST_F(SlateCommands, NewSlateEmptiesEverything)
{
    three(1, 2, 3);
    s.CurSlateObject = 2;
    s.CurrentFilePath = QStringLiteral("Title");
    slate.bNewSlate_Click();
    EXPECT_EQ(s.SlateObjects.size(), 1u);
    EXPECT_EQ(s.CurSlateObject, -1);
    EXPECT_EQ(s.CurrentFilePath, "unsaved");
    EXPECT_TRUE(host.entryEnabled);
    EXPECT_FALSE(host.entryVisible);
    EXPECT_FALSE(host.handlesVisible);
    // The exact list also shows that nothing else was asked of the host among the calls it
    // records.
    EXPECT_EQ(host.calls, QStringList{"RememberLoadFolder 2"});
}

TEST_F(SlateCommands, SaveRefusesAnEmptySlate)
{
    slate.bSaveSlate_Click();
    EXPECT_EQ(host.messages, QStringList{"You must first create a slate."});
    // The check comes before the file dialog, so the user is not asked for a name in vain.
    EXPECT_TRUE(host.dialogs.isEmpty());
}

TEST_F(SlateCommands, SaveThenGetRestoresSlateAndEditorState)
{
    // The layers differ from the slot numbers, so a load that renumbered them would show: slot 1
    // must come back with layer 2.
    three(2, 3, 1);
    // The proposed name is built from this path plus the extension, giving "unsaved.ovv".
    s.CurrentFilePath = QStringLiteral("unsaved");
    s.VideoStandard = 3;
    // These values belong to the editor and not to an object; each is wiped before the load so
    // that only the file can bring it back.
    host.canvasBack = 0x204060;
    host.gpi[1] = true;
    host.quick[9] = true;
    host.effects = EffectSliderPositions{100, 200, 300, 40};
    host.dialogAnswer = path(QStringLiteral("Title.ovv"));
    slate.bSaveSlate_Click();
    EXPECT_EQ(host.dialogs, QStringList{"save|unsaved.ovv|Save Slate"});
    EXPECT_EQ(host.status, "Slate File Saved");
    EXPECT_EQ(host.calls, QStringList{"RememberLoadFolder 1"});
    ASSERT_TRUE(QFile::exists(host.dialogAnswer));

    // A different slate and state, then the file again.
    s.SlateObjects = {SlateObject{}, text("other", 1)};
    host.gpi = {};
    host.quick = {};
    host.canvasBack = 0;
    host.effects = {};
    host.calls.clear();
    host.dialogs.clear();
    // The stored folder ends in two slashes, yet the dialog below is expected to get the folder
    // with a single one before the pattern.
    settings->SaveSetting("File", "Load", dir.path() + "//");
    // bGetSlate_Click reaches the load through the host's file type check; the fake passes that on
    // to GoSlateCrazy, which reads the slate.
    host.onCheckFileType = [this] { slate.GoSlateCrazy(); };
    slate.bGetSlate_Click();
    EXPECT_EQ(host.dialogs, QStringList{"open|" + dir.path() + "/*.ovv|Get Slate"});
    EXPECT_EQ(texts(), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(s.SlateObjects[1].Layer, 2);
    EXPECT_EQ(host.selectedStandard, 3);
    EXPECT_EQ(host.canvasBack, 0x204060);
    EXPECT_EQ(host.gpi, (std::array<bool, 4>{false, true, false, false}));
    EXPECT_TRUE(host.quick[9]);
    EXPECT_EQ(host.effects, (EffectSliderPositions{100, 200, 300, 40}));
    EXPECT_EQ(s.CurSlateObject, 1); // the placeholder was current; the repaint takes object 1
    EXPECT_TRUE(host.entryEnabled);
    EXPECT_EQ(host.status, "Slate Retrieved");
    EXPECT_EQ(host.calls.last(), "RememberLoadFolder 1");
    EXPECT_EQ(s.CurrentFilePath, host.dialogAnswer);
}

TEST_F(SlateCommands, SaveReplacesAReadOnlyFile)
{
    const QString target = path(QStringLiteral("ro.ovv"));
    {
        // The block ends the life of the QFile, which closes it and puts its bytes on disk before
        // the permissions change.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // The owner may read but not write the file, while the folder stays writable. Saving therefore
    // has to replace the file instead of depending on its write permission.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup));
    three(1, 2, 3);
    host.dialogAnswer = target;
    slate.bSaveSlate_Click();
    EXPECT_EQ(host.status, "Slate File Saved");
    EXPECT_TRUE(testsupport::readFile(target).startsWith("OVSL"));
}

TEST_F(SlateCommands, FailedWriteKeepsTheOldFile)
{
    const QString target = path(QStringLiteral("keep.ovv"));
    // The old content is a real slate file, kept in memory for a comparison byte by byte after
    // each refused save.
    const QByteArray old = slatefile::writeSlateFile({}, {SlateObject{}, text("old", 1)}, nullptr);
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    // 400 characters take at least 400 bytes, so this slate cannot fit under the limit of 200 set
    // below.
    s.SlateObjects = {SlateObject{}, text(QString(400, QLatin1Char('x')), 1)};
    host.dialogAnswer = target;
    s.CurrentFilePath = QStringLiteral("before");

    // A file size limit makes the write fail, whoever runs the tests.
    ASSERT_TRUE(testsupport::underFileSizeLimit(200, [&] { slate.bSaveSlate_Click(); }));

    EXPECT_EQ(testsupport::readFile(target), old);
    EXPECT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.status, "Slate File Not Saved");
    // A failed save must leave the path and the remembered folder alone, or the editor would point
    // at a file that was never written.
    EXPECT_EQ(s.CurrentFilePath, "before");
    EXPECT_TRUE(host.calls.isEmpty());

    // A value the file cannot hold is refused before anything is written.
    host.messages.clear();
    // No size limit applies to this second save, so the refusal comes from Left alone.
    s.SlateObjects[1].Left = 50000;
    slate.bSaveSlate_Click();
    EXPECT_EQ(host.messages, QStringList{slatefile::kOutOfRange});
    EXPECT_EQ(testsupport::readFile(target), old);
}

TEST_F(SlateCommands, RefusedFileKeepsTheCurrentSlate)
{
    const QString bad = path(QStringLiteral("bad.ovv"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The signature is right but what follows it is not a version the reader knows, so the
        // refusal comes from the version and not from a foreign file type.
        f.write(QByteArray("OVSL\x02\x42") + QByteArray(40, '\0'));
    }
    three(1, 2, 3);
    s.CurrentFilePath = QStringLiteral("mine");
    host.dialogAnswer = bad;
    host.onCheckFileType = [this] { slate.GoSlateCrazy(); };
    slate.bGetSlate_Click();
    EXPECT_EQ(host.messages, QStringList{slatefile::kUnknownVersion});
    EXPECT_EQ(texts(), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(s.CurrentFilePath, "mine");
    EXPECT_EQ(host.statusImage, 1);
    EXPECT_NE(host.status, "Slate Retrieved");

    // A file that breaks off after its first object replaces the slate with
    // that object, with the corrupt message and a failure status.
    const QByteArray two = slatefile::writeSlateFile({}, {SlateObject{}, text("kept", 1), text("lost", 2)}, nullptr);
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Dropping the last five bytes cuts into the record of "lost" and leaves the one of "kept"
        // whole.
        f.write(two.first(two.size() - 5));
    }
    host.messages.clear();
    slate.bGetSlate_Click();
    EXPECT_EQ(texts(), QStringList{"kept"});
    EXPECT_EQ(host.messages, QStringList{slatefile::kCorrupt});
    EXPECT_EQ(host.statusImage, 1);
}

TEST_F(SlateCommands, OlderLayoutClearsSlateBackgroundAndSelectsTheLast)
{
    const QString old = path(QStringLiteral("old.ovv"));
    QByteArray rec;
    // Writes a string as a four-byte length, low byte first, followed by its characters. "last"
    // becomes 4, 0, 0, 0 and then the four letters. One byte holds the length, so this suits short
    // strings only.
    auto str = [&rec](const QByteArray& b) { rec += char(b.size()) + QByteArray(3, '\0') + b; };
    for (const char* t : {"first", "last"}) {
        str("DejaVu Sans");
        // The widths must be exact, since nothing separates the fields or the records. The first
        // record takes 15 bytes for the font, 17 here, 9 for the text and 9 after it, 50 in all.
        rec += char(12) + QByteArray(6, '\0') + QByteArray(10, '\0');
        str(t);
        rec += QByteArray(5, '\0') + QByteArray(4, '\0');
    }
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(rec);
    }
    host.backgroundChecked = true;
    host.dialogAnswer = old;
    host.onCheckFileType = [this] { slate.GoSlateCrazy(); };
    slate.bGetSlate_Click();
    EXPECT_EQ(texts(), (QStringList{"first", "last"}));
    EXPECT_FALSE(host.backgroundChecked);
    // Two objects were read, so index 2 is the last one, and the entry box shows its text.
    EXPECT_EQ(s.CurSlateObject, 2);
    EXPECT_EQ(host.entryText, "last");
    // This layout brings no video standard, so none is selected.
    EXPECT_EQ(host.selectedStandard, -1);
    EXPECT_EQ(host.status, "Slate Retrieved");
}
