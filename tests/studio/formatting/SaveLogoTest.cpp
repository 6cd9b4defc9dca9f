/*
 * Runs the logo save command against real files in a temporary folder, with scripted dialogs, a
 * fake host and writers that only record their call and hand back bytes. Fixture ties these
 * together: a test adjusts its state, target or failure switches, presses save, and then looks at
 * the files on disk, the message boxes and the host's recorded steps. A successful save passes the
 * format and clock checks, the file dialog and the chosen writer, then puts the padded logo and
 * any hands file in place and asks whether to send. Failures must leave the earlier files and the
 * check list untouched.
 */
#include "studio/formatting/SaveLogo.h"
#include "studio/logofile/HdLogoWriter.h"

#include "studio/model/StudioState.h"
#include "tests/support/TestSupport.h"

#include "platform/vb/VbError.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace formatting;

namespace {

// Holds the clock's switches as plain public fields, so a test sets them before saving and can
// read afterwards what the command changed. As built it offers no hands source at all: a test with
// a clock logo must turn one on for the save to succeed.
class FakeClock : public SaveClockHands {
public:
    bool AutoHands() const override { return autoHands; }
    void setAutoHands(bool on) override { autoHands = on; }
    bool GenerateAutoHands() const override { return generate; }
    void setGenerateAutoHands(bool on) override { generate = on; }
    bool customHandsChosen() const override { return custom; }
    bool handsFileImagesLoaded() const override { return images; }
    // The description is filled in even when the result is 0, so its text may reach the user only
    // when the returned number is not 0.
    int CheckHandsFiles(QString& description) override
    {
        description = QStringLiteral("Hands files missing");
        return customError;
    }
    bool autoHands = false;
    bool generate = false;
    bool custom = false;
    bool images = true;
    int customError = 0;
};

// Stands in for the window around the command. Folder bookkeeping, reading back and sending are
// logged in steps in the order they happen; check list, menu and serial settings only keep their
// last value, so their order is not recorded.
class FakeHost : public SaveLogoHost {
public:
    explicit FakeHost(StudioState& s) : state(s) {}
    forms::CommonDialog& CD1() override { return cd; }
    bool cAnni1Checked() const override { return animation; }
    // Replaces the full path in the shared state by its base name, so "/x/logo.ovl" ends as
    // "logo". A path without an extension raises an error, and since the fixture starts with plain
    // "logo", the command must have stored the chosen path before calling this.
    void RememberLoadFolder(std::int16_t mode) override
    {
        steps.push_back(QStringLiteral("remember %1").arg(mode));
        if (QFileInfo(state.CurrentFilePath).suffix().isEmpty())
            throw vb::VbError(5, QStringLiteral("RememberLoadFolder"), QStringLiteral("Invalid procedure call"));
        state.CurrentFilePath = QFileInfo(state.CurrentFilePath).completeBaseName();
    }
    void setCheckListItem(int index, int value) override { checks[index] = value; }
    void setUndoFormatEnabled(bool enabled) override { undoEnabled = enabled; }
    void setSerialSettings(const QString& settings) override { serial = settings; }
    // Reads the file from disk at the moment of the call, so readBack shows whether the finished
    // file was already in place. LogoFileLoaded is overwritten in both outcomes, which clears a
    // true left by an earlier read.
    void LoadLogoFile() override
    {
        steps.push_back(QStringLiteral("read ") + cd.fileName());
        readBack = testsupport::readFile(cd.fileName());
        state.LogoFileLoaded = readBackSucceeds;
    }
    void pressSendButton() override { steps.push_back(QStringLiteral("send")); }
    SaveClockHands* clockHands() override { return clockPresent ? &clock : nullptr; }

    StudioState& state;
    forms::CommonDialog cd;
    bool animation = false;
    // Holds only items that were set, so an empty map means the command never touched the check
    // list. Reading with [] adds an entry; use count to ask whether an item was set.
    std::map<int, int> checks;
    bool undoEnabled = true;
    QString serial;
    QStringList steps;
    QByteArray readBack;
    bool readBackSucceeds = true;
    bool clockPresent = true;
    FakeClock clock;
};

// Members are built in declaration order and that order matters: state before host, and both
// before save, which are handed references. The guards follow the doubles they install and so go
// away first. The recorders capture this, so a Fixture must not be copied or moved.
struct Fixture {
    Fixture()
        : host(state),
          save(state, host, SaveLogoWriters{recorder("sd"), recorder("hd1"), recorder("hd2"), recorder("anim")})
    {
        // The starting point is a save that works: a formatted logo, a current name and an older
        // file at the target, whose bytes tell a replaced file from an untouched one.
        state.LogoFormatted = true;
        state.CurrentFilePath = QStringLiteral("logo");
        target = dir.filePath(QStringLiteral("logo.ovl"));
        writeOld(target, QByteArray("previous logo bytes"));
    }

    // The returned function reads the fixture's fields only when it is called, so tests may change
    // output, hands or the failure switches after construction. This also lets the constructor
    // call it before those fields exist.
    LogoWriter recorder(const char* name)
    {
        return [this, name](const QString& path) {
            // Noted before the failures below, so used lists attempted writers as well as
            // successful ones.
            used.push_back(QString::fromLatin1(name));
            writtenTo = path;
            if (libraryFails)
                throw HdLibraryError(5);
            if (writerThrows)
                throw vb::VbError(SaveWriteFailed, QStringLiteral("writer"), QStringLiteral("broken"));
            return WrittenLogo{output, hands};
        };
    }

    // ASSERT_TRUE needs a function returning void and leaves only this helper, not the calling
    // test. The file is closed, and its bytes flushed, when f goes out of scope.
    static void writeOld(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Runs the command with the dialog answering the target and the send question answered.
    void run(int sendAnswer = forms::vbNo)
    {
        // The target is read here, so a test that wants another path has to change it before
        // calling run.
        dialogs.answerFile(target);
        box.script({sendAnswer});
        save.cbSave_Click();
    }

    QTemporaryDir dir;
    StudioState state;
    FakeHost host;
    SaveLogo save;
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> boxGuard{box};
    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard{dialogs};
    QString target;
    QStringList used;
    QString writtenTo;
    bool writerThrows = false;
    bool libraryFails = false;
    // Sixteen bytes are already a multiple of 8, so no padding is added and tests can compare the
    // saved file with output directly.
    QByteArray output = QByteArray(16, 'L');
    std::optional<QByteArray> hands;
};

} // namespace

TEST(SaveLogo, WriterChoiceForEveryStandardSeriesAndKind)
{
    const char* names[] = {"525", "625", "1080i", "720p"};
    for (bool animation : {false, true})
        for (std::int16_t standard = 0; standard < 4; ++standard)
            for (std::int32_t platform : {1, 2}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 series %3")
                                 .arg(animation ? "animation" : "still", names[standard])
                                 .arg(platform)
                                 .toStdString());
                const bool sd = standard < 2;
                // The series matters only for HD stills: standards 0 and 1 use the SD writers
                // whatever the platform, and HD animations have no writer on either.
                SaveWriterKind want = animation ? (sd ? SaveWriterKind::SdAnimation : SaveWriterKind::NotSupported)
                                      : sd      ? SaveWriterKind::SdStill
                                      : platform == 2 ? SaveWriterKind::HdStillWithLibrary
                                                      : SaveWriterKind::HdStill;
                EXPECT_EQ(chooseSaveWriter(animation, standard, platform), want);

                // The command runs exactly that writer, or says it has none.
                Fixture f;
                f.host.animation = animation;
                f.state.VideoStandard = standard;
                f.state.Platform = platform;
                f.run();
                const char* expected = animation ? (sd ? "anim" : nullptr) : sd ? "sd" : platform == 2 ? "hd2" : "hd1";
                if (expected) {
                    EXPECT_EQ(f.used, QStringList{QString::fromLatin1(expected)});
                    EXPECT_EQ(f.writtenTo, f.target);
                    // Being the first text also shows that no error box came before the question.
                    EXPECT_EQ(f.box.texts().first(), "Would you like to send this Logo now?");
                } else {
                    EXPECT_TRUE(f.used.isEmpty());
                    EXPECT_EQ(f.box.texts(), QStringList{"Function not supported"});
                    EXPECT_EQ(testsupport::readFile(f.target), "previous logo bytes");
                    EXPECT_TRUE(f.host.checks.empty());
                }
            }
}

TEST(SaveLogo, AMissingWriterIsNotSupported)
{
    Fixture f;
    f.state.VideoStandard = 2;
    f.state.Platform = 1;
    // Standard 2 on series 1 still selects the HD still writer, but its slot is now empty. The
    // command has to check the slot before calling it and give the same answer as for an
    // unsupported kind.
    f.save.writers().WriteHdLogo = nullptr;
    f.run();
    EXPECT_EQ(f.box.texts(), QStringList{"Function not supported"});
    EXPECT_EQ(testsupport::readFile(f.target), "previous logo bytes");
}

TEST(SaveLogo, UnformattedLogoOnlyAsksForFormatting)
{
    Fixture f;
    f.state.LogoFormatted = false;
    // Clicked directly instead of through run, since no file dialog or send question may come up:
    // the refusal has to be the only box.
    f.save.cbSave_Click();
    EXPECT_EQ(f.box.texts(), QStringList{"Please Format Logo to ensure size compliance before Save Function."});
    EXPECT_EQ(f.box.last().request.icon, 0);
    EXPECT_TRUE(f.dialogs.fileRequests().empty());
    EXPECT_TRUE(f.used.isEmpty());
}

TEST(SaveLogo, SaveDialogSettings)
{
    Fixture f;
    f.run();
    ASSERT_EQ(f.dialogs.fileRequests().size(), 1u);
    const forms::FileDialogRequest& r = f.dialogs.fileRequests()[0];
    EXPECT_EQ(r.kind, forms::FileDialogRequest::Kind::Save);
    EXPECT_EQ(r.filter, "Orvane Logo File|*.ovl");
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(r.flags, 4);
    // The proposed name is the current file name from the state, which the fixture set to "logo".
    EXPECT_EQ(r.fileName, "logo");
    EXPECT_EQ(r.title, "Save OVL");
    // With this on, Cancel reaches the command as an error raised by the dialog, which is how it
    // can stop without saving.
    EXPECT_TRUE(f.host.cd.cancelError());
}

// Every way a save can fail leaves the previous logo and hands file byte for byte.
TEST(SaveLogo, AFailedSaveLeavesThePreviousFiles)
{
    // A null message means that no box at all may appear, as after a cancel; otherwise the text
    // must be the only box and carry the critical icon.
    struct Case {
        const char* name;
        std::function<void(Fixture&)> arrange;
        const char* message;
    };
    // The texts fall into three forms: clock problems add the reason after a blank line, a library
    // error adds its number, here 5, and other failures show the general sentence alone.
    const Case cases[] = {
        {"cancelled dialog", [](Fixture& f) { f.dialogs.cancelFile(); }, nullptr}, // no error: nothing shown
        {"no clock model",
         [](Fixture& f) {
             f.state.ACLKChoosen = true;
             f.host.clockPresent = false;
         },
         "Error creating clock Logo, Please try again\n\nThere is no clock model."},
        {"no hands source", [](Fixture& f) { f.state.ACLKChoosen = true; },
         "Error creating clock Logo, Please try again\n\nAutomatic Analog Clock Hands File is not loaded."},
        {"incomplete custom hands",
         [](Fixture& f) {
             f.state.ACLKChoosen = true;
             f.host.clock.custom = true;
             // Any number but 0 stands for a failed check here; the box shows the description from
             // CheckHandsFiles, not the 7.
             f.host.clock.customError = 7;
         },
         "Error creating clock Logo, Please try again\n\nHands files missing"},
        {"name without extension", [](Fixture& f) { f.target = f.dir.filePath(QStringLiteral("logo")); },
         "Error creating Logo, Please try again"},
        {"writer fails", [](Fixture& f) { f.writerThrows = true; }, "Error creating Logo, Please try again"},
        {"YCbCr library fails", [](Fixture& f) { f.libraryFails = true; }, "Unknown Error In OVL Create:  5"},
        {"hands file cannot be written",
         [](Fixture& f) {
             // A folder in place of logo.ovh makes the second file impossible to write after the
             // writer has already succeeded. The old logo must survive this too, so a new logo may
             // not remain when its hands file fails.
             f.hands = QByteArray("new hands");
             QFile::remove(f.dir.filePath(QStringLiteral("logo.ovh")));
             QDir(f.dir.path()).mkdir(QStringLiteral("logo.ovh"));
         },
         "Error creating Logo, Please try again"},
        {"target is a folder",
         [](Fixture& f) {
             f.target = f.dir.filePath(QStringLiteral("folder.ovl"));
             QDir(f.dir.path()).mkdir(QStringLiteral("folder.ovl"));
         },
         "Error creating Logo, Please try again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const QString oldHands = f.dir.filePath(QStringLiteral("logo.ovh"));
        Fixture::writeOld(oldHands, "previous hands");
        c.arrange(f);
        // Comes after arrange because two of the cases replace the target.
        f.dialogs.answerFile(f.target); // unused after a scripted cancel
        f.save.cbSave_Click();
        if (c.message) {
            EXPECT_EQ(f.box.texts(), QStringList{QString::fromLatin1(c.message)});
            EXPECT_EQ(f.box.last().request.icon, forms::vbCritical);
        } else {
            EXPECT_TRUE(f.box.calls().empty()) << f.box.texts().join(u'|').toStdString();
        }
        EXPECT_EQ(testsupport::readFile(f.dir.filePath(QStringLiteral("logo.ovl"))), "previous logo bytes");
        // The hands file case has turned this path into a folder, so there are no old bytes left
        // to compare.
        if (QFileInfo(oldHands).isFile()) {
            EXPECT_EQ(testsupport::readFile(oldHands), "previous hands");
        }
        // Check list and sending belong to a finished save, so neither may be reached after a
        // failure.
        EXPECT_TRUE(f.host.checks.empty());
        EXPECT_FALSE(f.host.steps.contains(QStringLiteral("send")));
        // Nothing is left behind in the folder.
        for (const QString& name : QDir(f.dir.path()).entryList(QDir::Files))
            EXPECT_TRUE(name == "logo.ovl" || name == "logo.ovh") << name.toStdString();
    }
}

TEST(SaveLogo, CancelKeepsTheCurrentName)
{
    Fixture f;
    f.dialogs.cancelFile();
    f.save.cbSave_Click();
    // The chosen path may be stored only once the dialog has returned one; a cancel must not clear
    // or change the name.
    EXPECT_EQ(f.state.CurrentFilePath, "logo");
}

TEST(SaveLogo, PadsTheFileToAMultipleOf8)
{
    for (int length : {64, 67, 68, 71}) {
        SCOPED_TRACE(length);
        Fixture f;
        // The filler byte is not zero, so data and zero padding cannot be confused below.
        f.output = QByteArray(length, '\x5a');
        f.run();
        const QByteArray file = testsupport::readFile(f.target);
        // Rounds up to the next multiple of 8: 64 stays 64, while 67, 68 and 71 all become 72,
        // that is 5, 4 and 1 zero bytes added.
        const int padded = (length + 7) / 8 * 8;
        ASSERT_EQ(file.size(), padded);
        EXPECT_EQ(file.left(length), f.output); // the data bytes stay as written
        EXPECT_EQ(file.mid(length), QByteArray(padded - length, '\0'));
    }
}

TEST(SaveLogo, ReplacesAReadOnlyFileAndWritesTheHandsFile)
{
    Fixture f;
    // The old file may only be read, so opening it for writing would normally fail; the save still
    // has to replace it.
    QFile::setPermissions(f.target, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    f.hands = QByteArray("hands bytes");
    f.run();
    EXPECT_EQ(testsupport::readFile(f.target), f.output);
    EXPECT_EQ(testsupport::readFile(f.dir.filePath(QStringLiteral("logo.ovh"))), "hands bytes");
    // One box is the send question alone, so neither file caused an error message.
    EXPECT_TRUE(f.box.texts().size() == 1);
}

TEST(SaveLogo, AfterTheWriterTheCheckListAndMenu)
{
    Fixture f;
    // Items 6 and 8 get opposite values beforehand so that a change to either would show:
    // answering No may set only item 5.
    f.host.checks[6] = 0;
    f.host.checks[8] = 1;
    f.run(forms::vbNo);
    EXPECT_EQ(f.host.checks[5], 1);
    EXPECT_EQ(f.host.checks[6], 0);
    EXPECT_EQ(f.host.checks[8], 1);
    EXPECT_FALSE(f.host.undoEnabled);
    EXPECT_EQ(f.state.CurrentFilePath, "logo"); // base name after the folder bookkeeping
    EXPECT_TRUE(f.state.LogoFormatted);
    EXPECT_FALSE(f.host.steps.join(',').contains("read"));
    const forms::MsgBoxRequest& ask = f.box.last().request;
    EXPECT_EQ(ask.buttons, forms::vbYesNo);
    EXPECT_EQ(ask.icon, 0);
}

TEST(SaveLogo, SendsOnlyAfterTheNewFileReadBack)
{
    // An earlier successful read does not let a failed read-back send.
    Fixture f;
    // Starts as true on purpose: if the command trusted the old flag and ignored the failed read,
    // it would press send.
    f.state.LogoFileLoaded = true;
    f.host.readBackSucceeds = false;
    f.run(forms::vbYes);
    // The serial settings are in place even though nothing is sent afterwards.
    EXPECT_EQ(f.host.serial, "9600,n,8,2");
    EXPECT_EQ(f.box.texts().last(), "File created, but communications not established, use File Tab to transfer logo");
    EXPECT_FALSE(f.host.steps.contains(QStringLiteral("send")));
    EXPECT_EQ(f.host.checks.count(6), 0u);

    Fixture ok;
    ok.run(forms::vbYes);
    // The exact order is required: folder bookkeeping first, then reading the new file back, and
    // sending last.
    EXPECT_EQ(ok.host.steps, (QStringList{"remember 1", "read " + ok.target, "send"}));
    EXPECT_EQ(ok.host.readBack, ok.output); // read back after the padded file was in place
    EXPECT_EQ(ok.host.checks[6], 1);
    EXPECT_EQ(ok.host.checks[8], 0);
    EXPECT_EQ(ok.box.texts().size(), 1);
}

TEST(SaveLogo, ClockCheck)
{
    // Custom hand bitmaps switch the other sources off.
    Fixture custom;
    // All three sources are on at once; the custom one wins, and the command writes the change
    // back into the clock model, not just into a local choice.
    custom.state.ACLKChoosen = true;
    custom.host.clock.custom = true;
    custom.host.clock.autoHands = true;
    custom.host.clock.generate = true;
    custom.run();
    EXPECT_EQ(custom.used, QStringList{"sd"});
    EXPECT_FALSE(custom.host.clock.autoHands);
    EXPECT_FALSE(custom.host.clock.generate);

    // A hands file whose images are missing (none read, or none in it) is no source.
    struct Case {
        const char* name;
        bool autoHands, generate, images, written;
    };
    // Loaded images count only for the hands file: the generator saves without them, and having
    // them without a chosen source is not enough.
    const Case cases[] = {
        {"hands file", true, false, true, true},
        {"generator", false, true, false, true},
        {"no source", false, false, true, false},
        {"hands file without images", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.state.ACLKChoosen = true;
        f.host.clock.autoHands = c.autoHands;
        f.host.clock.generate = c.generate;
        f.host.clock.images = c.images;
        f.run();
        // An empty list shows that the clock check refuses before a writer is called.
        EXPECT_EQ(f.used, c.written ? QStringList{"sd"} : QStringList{});
        if (!c.written) {
            // The refusal says which source is missing.
            EXPECT_EQ(f.box.texts(), QStringList{"Error creating clock Logo, Please try again\n\nAutomatic Analog "
                                                 "Clock Hands File is not loaded."});
            EXPECT_EQ(testsupport::readFile(f.target), QByteArray("previous logo bytes"));
        }
    }
}

TEST(SaveLogo, HandsFileBesideTheLogo)
{
    // An existing extension is replaced, and a path without one simply gets .ovh added; the folder
    // stays the same in both cases.
    EXPECT_EQ(handsFileFor(QStringLiteral("/a/b.ovl")), "/a/b.ovh");
    EXPECT_EQ(handsFileFor(QStringLiteral("/a/b")), "/a/b.ovh");
}
