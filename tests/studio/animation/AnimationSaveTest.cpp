// Save Animation through a fake window: the writer of each standard and
// series, the padding, the file kept on failure, the send offer and the
// clean-up on every exit.
#include "studio/animation/AnimationSave.h"

#include "platform/vb/VbError.h"
#include "studio/logofile/AnimationLogoWriter.h"
#include "studio/model/StudioState.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

using animation::AnimationWriter;

// Answers the saver from public switches and records what it asks for. Three of its answers travel
// through the shared StudioState instead of a return value: the frame check and the format set
// LogoFormatted, the fill import sets PictureLoaded and the read-back sets LogoFileLoaded. The
// starting values let a save succeed at each of these steps, but savePath starts empty, which
// means a cancelled dialog.
class FakeSaveHost : public AnimationSaveHost {
public:
    explicit FakeSaveHost(StudioState& state) : s(state) {}

    QString setting(const QString& section, const QString& key, const QString& fallback) const override
    {
        // The key is lower-cased and the section is not, so a test must look up
        // "Anim/optimizeanimation" with the capital A.
        return settings.value(section + QLatin1Char('/') + key.toLower(), fallback);
    }
    void saveSetting(const QString& section, const QString& key, const QString& value) override
    {
        settings[section + QLatin1Char('/') + key.toLower()] = value;
    }
    void applyStandard() override { ++standardsApplied; }
    void setStatus(const QString& text, int) override { statuses << text; }
    void setBusyPointer(bool b) override { busy = b; }
    void message(const QString& text) override { messages << text; }
    bool askYesNo(const QString& text) override
    {
        // Questions share the list with plain messages, so a test that compares the whole list
        // also sees the send question.
        messages << text;
        return sendAnswer;
    }
    void clearCurrentLogo() override { calls << QStringLiteral("clear"); }
    // Sets the same flag as formatLogo, so a later format overwrites the result of this check. The
    // two failures are told apart by where the save ends and by its message.
    void checkFrames() override { s.LogoFormatted = framesFit; }
    void importPicture(const QString& path, const QString& kind) override
    {
        calls << kind + QLatin1Char(':') + path;
        // A "Key" import leaves PictureLoaded alone, so fillLoads decides about the fill picture
        // only.
        if (kind == QLatin1String("Image"))
            s.PictureLoaded = fillLoads;
    }
    void dropShadowOff() override {}
    void fillLoadedMenus() override {}
    void keyLoadedControls() override { calls << QStringLiteral("key controls"); }
    void makeMaskKey() override { calls << QStringLiteral("mask key"); }
    void showAsCurrentLogo() override { calls << QStringLiteral("shown"); }
    void formatLogo() override { s.LogoFormatted = formats; }
    void setAnimationChecked(bool checked) override
    {
        animationChecked = checked;
        // Latches, so a test can tell that the mode was on during the save although it is off
        // again at the end.
        if (checked)
            everChecked = true;
    }
    std::optional<QString> chooseSavePath(const QString&) override { return savePath; }
    void setDialogFileName(const QString& path) override { dialogFile = path; }
    void rememberLoadFolder() override {}
    void setWindowEnabled(bool enabled) override
    {
        windowEnabled = enabled;
        // Counts the disabling calls, because windowEnabled is true again by the time a test can
        // look.
        if (!enabled)
            ++disables;
    }
    void showAnimationFrame() override {}
    // Writes `output` as a writer does: through the atomic writer, padded when asked.
    void writeAnimation(AnimationWriter writer, const QString& path, bool padToMultipleOf8) override
    {
        writers.push_back(writer);
        pads.push_back(padToMultipleOf8);
        // Thrown after the choice of writer is recorded and before the file is committed, so the
        // target keeps its old content.
        if (writerFails)
            throw vb::VbError(5, QStringLiteral("writer"), QStringLiteral("broken"));
        formatting::commitLogoFile(path, {output, std::nullopt}, padToMultipleOf8);
    }
    void setCheckListItem(int index, int value) override { checkList[index] = value; }
    void setUndoFormatEnabled(bool) override {}
    void setSerialSettings(const QString& settings) override { serial = settings; }
    void LoadLogoFile() override
    {
        ++readBacks;
        // Overwrites the flag with the result of this read-back, whatever an earlier one left
        // there.
        s.LogoFileLoaded = readBackWorks;
    }
    void pressSendButton() override { ++sends; }

    // Held by reference: the state must be constructed before the host and outlive it.
    StudioState& s;
    QMap<QString, QString> settings;
    QStringList statuses, messages, calls;
    bool busy = false;
    bool framesFit = true, fillLoads = true, formats = true, sendAnswer = true, readBackWorks = true;
    bool writerFails = false;
    bool animationChecked = false, everChecked = false, windowEnabled = true;
    int disables = 0, standardsApplied = 0, readBacks = 0, sends = 0;
    std::optional<QString> savePath;
    QString dialogFile, serial;
    std::vector<AnimationWriter> writers;
    std::vector<bool> pads;
    // 1203 is three past a multiple of 8 (150 * 8 = 1200), so padding has to add five bytes to
    // reach 1208.
    QByteArray output = QByteArray(1203, 'w');
    QMap<int, int> checkList;
};

class AnimationSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Entry 0 of the fills stands for no selection, so the first file has index 1. The keys
        // have two such leading entries, which puts k001.bmp at index 2. The single frame uses
        // fill 1 and no key.
        s.AnimFillFiles = {AnimFileEntry{}, AnimFileEntry{"f001.bmp", dir.path() + "/", 1, 2, 3}};
        s.AnimKeyFiles = {AnimFileEntry{}, AnimFileEntry{}, AnimFileEntry{"k001.bmp", dir.path() + "/"}};
        s.AnimSegments = {AnimSegment{AnimFrame{1, 0, 1}}};
        target = dir.filePath("anim.ovl");
        host.savePath = target;
    }
    // Builds a new AnimationSave for each save, so two saves in one test share nothing but the
    // state, the host and the files on disk.
    void save() { AnimationSave(s, host).btnSAnniL_Click(); }
    QTemporaryDir dir;
    StudioState s;
    FakeSaveHost host{s};
    QString target;
};

} // namespace

// Standards 0 and 1 choose the writer by series: 2 gives AnimationLogo and 1 gives FromFiles.
// Standards 2 and 3 use FromFilesWithLibrary for either series. Whether the window is disabled
// depends on the standard alone: 0 and 2 disable it, 1 and 3 do not.
TEST(AnimationSaveChoice, WriterByStandardAndSeries)
{
    struct Case {
        qint16 standard;
        qint32 series;
        AnimationWriter writer;
        bool disables;
    };
    const Case cases[] = {
        {0, 2, AnimationWriter::AnimationLogo, true},         {0, 1, AnimationWriter::FromFiles, true},
        {1, 2, AnimationWriter::AnimationLogo, false},        {1, 1, AnimationWriter::FromFiles, false},
        {2, 1, AnimationWriter::FromFilesWithLibrary, true},  {2, 2, AnimationWriter::FromFilesWithLibrary, true},
        {3, 1, AnimationWriter::FromFilesWithLibrary, false}, {3, 2, AnimationWriter::FromFilesWithLibrary, false},
    };
    for (const Case& c : cases) {
        StudioState s;
        s.AnimFillFiles = {AnimFileEntry{}, AnimFileEntry{"f.bmp", "/tmp/"}};
        s.AnimSegments = {AnimSegment{AnimFrame{1, 0, 1}}};
        s.VideoStandard = c.standard;
        s.Platform = c.series;
        QTemporaryDir dir;
        // A fresh host in each round starts the counters at zero, so the checks below see this one
        // save.
        FakeSaveHost host(s);
        host.savePath = dir.filePath("a.ovl");
        // Answering No ends the save once the file is written, with no read-back or sending.
        host.sendAnswer = false;
        AnimationSave(s, host).btnSAnniL_Click();
        ASSERT_EQ(host.writers.size(), 1u) << c.standard << "/" << c.series;
        EXPECT_EQ(host.writers[0], c.writer) << c.standard << "/" << c.series;
        EXPECT_EQ(host.pads[0], c.standard == 2) << c.standard; // only 1080i is padded
        EXPECT_EQ(host.disables, c.disables ? 1 : 0) << c.standard;
        EXPECT_TRUE(host.windowEnabled);
        EXPECT_EQ(host.standardsApplied, c.standard == 2 ? 1 : 0);
    }
}

TEST(AnimationSaveChoice, FirstFrameLeftAndElapsedTime)
{
    // 525: d = 24; the first band marker that holds the pane.
    EXPECT_EQ(animation::firstFrameLeft(0, 100, {50, 200, 400}), 38);  // (200 + 24 - 100) / 2 - 24
    // The pane of 51 just misses the band at 50, so 200 is taken: (200 - 51) / 2 = 74.5, cut to
    // 74. Nothing is subtracted for an offset here, unlike the 24 above.
    EXPECT_EQ(animation::firstFrameLeft(1, 51, {50, 200, 400}), 74);   // Int(74.5)
    EXPECT_EQ(animation::firstFrameLeft(2, 900, {50, 200, 400}), 510); // wider than every band: (2048 - 900) / 2 - 64
    EXPECT_EQ(animation::elapsedText(7000), "00:00:07");
    // 3723000 ms is 3723 s, which is 3600 + 2 * 60 + 3.
    EXPECT_EQ(animation::elapsedText(3723000), "01:02:03");
}

TEST_F(AnimationSaveTest, HdOutputIsPaddedAndOthersStayAsWritten)
{
    // The padded standard goes first, so the second save replaces a longer file: a size of 1203
    // also shows that none of its 1208 bytes stayed behind.
    for (const auto& [standard, expected] : {std::pair{2, 1208}, std::pair{1, 1203}}) {
        s.VideoStandard = qint16(standard);
        host.sendAnswer = false;
        save();
        const QByteArray file = testsupport::readFile(target);
        ASSERT_EQ(file.size(), expected) << standard;
        EXPECT_EQ(file.left(1203), host.output); // the writer's bytes intact before the padding
        // The added bytes are zeros: five for 1208. Without padding mid() is empty and the count
        // is 0.
        EXPECT_EQ(file.mid(1203).count('\0'), expected - 1203);
        EXPECT_EQ(host.settings.value("Anim/optimizeanimation"), QStringLiteral("0"));
    }
    // 1200 bytes stay 1200 with 1080i.
    s.VideoStandard = 2;
    // A length that is already a multiple of 8 gets no extra block of eight.
    host.output = QByteArray(1200, 'x');
    save();
    EXPECT_EQ(testsupport::readFile(target).size(), 1200);
}

TEST_F(AnimationSaveTest, FailingWriterLeavesThePreviousFile)
{
    {
        // The inner block closes the file, which flushes the text, before the permissions change.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous logo");
    }
    // Read-only matters for the second half of the test, where the save must still put its new
    // file under this name.
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner));
    host.writerFails = true;
    save();
    EXPECT_EQ(testsupport::readFile(target), QByteArray("previous logo"));
    // The mode was switched on for the writing and is off again although the writer threw; the
    // window and the pointer are restored on the same path.
    EXPECT_TRUE(host.everChecked);
    EXPECT_FALSE(host.animationChecked);
    EXPECT_TRUE(host.windowEnabled);
    EXPECT_FALSE(host.busy);
    // The exception's own text "broken" does not reach the user, and no send question follows a
    // failed write.
    EXPECT_EQ(host.messages, QStringList{"Error creating Logo, Please try again"});

    // A read-only file of the name is replaced once the writer succeeds.
    host.writerFails = false;
    host.sendAnswer = false;
    save();
    EXPECT_EQ(testsupport::readFile(target), host.output);
}

TEST_F(AnimationSaveTest, SendOfferFollowsTheReadBack)
{
    // This read-back fails although an earlier one worked: nothing is sent.
    s.LogoFileLoaded = true;
    host.readBackWorks = false;
    save();
    EXPECT_EQ(host.readBacks, 1);
    EXPECT_EQ(host.sends, 0);
    EXPECT_EQ(host.messages.back(), "File created, but communications not established, use File Tab to transfer logo");
    EXPECT_FALSE(host.animationChecked);

    host.readBackWorks = true;
    host.messages.clear();
    save();
    // The counters run on through the whole test, unlike the messages cleared above: this is the
    // first send, after two read-backs.
    EXPECT_EQ(host.sends, 1);
    EXPECT_EQ(host.serial, "9600,n,8,2");
    EXPECT_EQ(host.dialogFile, target);
    EXPECT_EQ(host.checkList.value(5), 1);
    EXPECT_EQ(host.checkList.value(6), 1);
    EXPECT_EQ(host.checkList.value(8), 0);
    // A successful send adds no message after the question.
    EXPECT_EQ(host.messages, QStringList{"Would you like to send this Logo now?"});
    // The last digit is left open, so a save of up to nine seconds passes on a slow machine.
    EXPECT_TRUE(host.statuses.back().startsWith("Time expired = 00:00:0"));

    // No: nothing read back or sent.
    host.sendAnswer = false;
    save();
    // Still two, so the read-back belongs to the Yes branch and not to the writing.
    EXPECT_EQ(host.readBacks, 2);
    EXPECT_EQ(host.sends, 1);
}

TEST_F(AnimationSaveTest, EarlyEndsWriteNothing)
{
    struct Case {
        const char* what;
        // Spoils one condition of a save that would otherwise succeed, so the end reached can be
        // put down to that condition.
        std::function<void(FakeSaveHost&, StudioState&)> set;
        // Compared as the complete list; an empty one means that the save ends silently, as after
        // a refused fill or a cancelled dialog.
        QStringList messages;
    };
    const std::vector<Case> cases{
        {"frames do not fit",
         [](FakeSaveHost& h, StudioState&) { h.framesFit = false; },
         {"Error with Bitmap or assigned frame graphics. Save aborted."}},
        {"only the placeholder",
         [](FakeSaveHost&, StudioState& st) { st.AnimSegments[0][0].FillIndex = 0; },
         {"Error with Bitmap or assigned frame graphics. Save aborted."}},
        {"fill refused", [](FakeSaveHost& h, StudioState&) { h.fillLoads = false; }, {}},
        {"format failed",
         [](FakeSaveHost& h, StudioState&) { h.formats = false; },
         {"Please Format Logo to ensure size compliance before Save Function."}},
        {"dialog cancelled", [](FakeSaveHost& h, StudioState&) { h.savePath.reset(); }, {}},
    };
    for (const Case& c : cases) {
        StudioState st;
        st.AnimFillFiles = s.AnimFillFiles;
        st.AnimSegments = s.AnimSegments;
        FakeSaveHost h(st);
        h.savePath = target;
        c.set(h, st);
        AnimationSave(st, h).btnSAnniL_Click();
        EXPECT_EQ(h.messages, c.messages) << c.what;
        EXPECT_TRUE(h.writers.empty()) << c.what;
        // The cases share one target in a directory new to this test, so a file written by one
        // case would fail the later ones as well.
        EXPECT_FALSE(QFile::exists(target)) << c.what;
        EXPECT_FALSE(h.animationChecked) << c.what;
        EXPECT_TRUE(h.windowEnabled) << c.what;
        EXPECT_FALSE(h.busy) << c.what;
    }
}

TEST_F(AnimationSaveTest, FirstFrameKeys)
{
    host.sendAnswer = false;
    // A 32-bit fill carries its own key: no key picture is loaded.
    s.AnimFillFiles[1].Is32Bit = true;
    // Points at k001.bmp, so the zero expected below is a change the save makes in the model and
    // not the value it started with.
    s.AnimSegments[0][0].KeyIndex = 2;
    save();
    EXPECT_EQ(s.AnimSegments[0][0].KeyIndex, 0);
    EXPECT_FALSE(host.calls.join(",").contains("Key:"));
    EXPECT_EQ(s.AnimCurSegment, kAnimNotPlaying);

    // A key file is loaded as the key.
    s.AnimFillFiles[1].Is32Bit = false;
    // Has to be set again, because the save above reset it to 0.
    s.AnimSegments[0][0].KeyIndex = 2;
    host.calls.clear();
    save();
    EXPECT_TRUE(host.calls.contains("Key:" + dir.path() + "/k001.bmp"));
    EXPECT_TRUE(host.calls.contains("key controls"));

    // "Key Signal": the entry takes the current mask colour, then the key is made from it.
    s.AnimSegments[0][0].KeyIndex = 1;
    // Differs from the 1, 2, 3 given to the entry in SetUp, so the checks below can't pass on old
    // values.
    s.MaskColor = {7, 8, 9};
    host.calls.clear();
    save();
    EXPECT_EQ(s.AnimFillFiles[1].MaskRed, 7);
    EXPECT_EQ(s.AnimFillFiles[1].MaskGreen, 8);
    EXPECT_EQ(s.AnimFillFiles[1].MaskBlue, 9);
    EXPECT_TRUE(host.calls.contains("mask key"));
}
