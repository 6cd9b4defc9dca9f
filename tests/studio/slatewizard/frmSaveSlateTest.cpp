// The slate save dialog: the format into fill, key and combined picture, the
// logo file it writes, the send and its refusals.
#include "tests/studio/slatewizard/FakeSlateWizardHost.h"
#include "tests/studio/slatewizard/SlateSample.h"

#include "studio/slatewizard/frmSaveSlate.h"

#include "library/clsOrvansRegistry.h"
#include "tests/support/TestSupport.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// Gives a test a one-text slate named "Promo", a temporary folder for its files, settings of its
// own, and a message box that answers from a script.
class SaveSlate : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Counts up over the tests of one run, so a choice remembered by one test does not reach
        // the next.
        static int n = 0;
        settings->setAppName(QStringLiteral("TessalineSaveSlate%1").arg(++n));
        s.SettingsRegistry = settings;
        s.AppDataFolder = dir.path();
        // The load folder and the application data folder are both the temporary one, so the logo
        // files are found there and vanish with it.
        settings->SaveSetting(QStringLiteral("File"), QStringLiteral("load"), dir.path());
        s.CurrentFilePath = QStringLiteral("Promo");
        // Lands behind the placeholder already in the list, as index 1. The colour 16777215 is
        // white, against a canvas that is black in the host.
        s.SlateObjects.push_back(sampleSlateText(36, 16777215));
        // The writer hands back the bytes and touches no disk, so any file found later was written
        // by the dialog. The count shows whether the dialog got as far as asking for them.
        host.writers.WriteSdLogo = [this](const QString&) {
            ++writes;
            return formatting::WrittenLogo{written, std::nullopt};
        };
    }
    void TearDown() override { settings->DeleteSetting(QStringLiteral("Slate")); }

    // Fetches the open dialog or makes one. After a dialog has closed, events must be processed
    // before this is called again, so that the old one is gone.
    frmSaveSlate& dialog() { return frmSaveSlate::instance(s, host); }
    QString setting(const char* key) const
    {
        // The default differs from any stored value, so a missing setting is not mistaken for an
        // empty one.
        return settings->GetSetting(QStringLiteral("Slate"), QLatin1String(key), QStringLiteral("<none>"));
    }

    // The order matters, as members are destroyed from last to first: the guard goes before the
    // box it refers to, and the host deletes its windows while the state and settings still exist.
    QTemporaryDir dir;
    std::shared_ptr<orvanetalun::clsOrvansRegistry> settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    StudioState s;
    FakeSlateWizardHost host{s};
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard{box};
    // An odd length on purpose: 13 is not a multiple of 8, so the padding must show.
    QByteArray written = QByteArray("OVL\x1A", 4) + QByteArray("thirteen!", 9); // 13 bytes
    int writes = 0;
};

bool differs(const gdi::Dib& fill, int x, int y, gdi::ColorRef back)
{
    return fill.pixel(x, y) != back;
}

} // namespace

TEST_F(SaveSlate, FormatsA525SlateIntoFillKeyAndCombo)
{
    frmSaveSlate& d = dialog();
    ASSERT_TRUE(d.sFormatSlate());

    std::array<bool, 16> expected{};
    // The same object and result as the first worked case of the selection test: rows 0 and 2,
    // columns 0 to 2.
    for (int k : {0, 1, 2, 8, 9, 10})
        expected[std::size_t(k)] = true;
    EXPECT_EQ(s.SegUsed, expected);
    // The host's tick boxes have to show the same choice as the state.
    EXPECT_EQ(host.boxes, expected);
    EXPECT_EQ(s.SegRowMask, 5);
    EXPECT_EQ(s.SegColumnMask, 7);
    ASSERT_TRUE(s.FormattedFillDib && s.FormattedKeyDib);
    const gdi::Dib& fill = *s.FormattedFillDib;
    const gdi::Dib& key = *s.FormattedKeyDib;
    // Three columns of 256 wide, and rows 0 to 2 of 160 high, the unticked row 1 included.
    EXPECT_EQ(fill.width(), 768);
    EXPECT_EQ(fill.absHeight(), 480);
    // The pane is moved to the selection's left edge, 24 left of the picture.
    EXPECT_EQ(host.pictPixnew[0].left(), -24);
    EXPECT_EQ(host.pictPixnew[0].top(), 0);
    EXPECT_TRUE(s.LogoFormatted);
    EXPECT_EQ(host.statuses.back(), std::make_pair(QStringLiteral("Slate Created"), 2));

    // Key 255 exactly where the fill is not the background, 0 elsewhere; the text is there.
    int shown = 0;
    for (int y = 0; y < fill.absHeight(); ++y)
        for (int x = 0; x < fill.width(); ++x) {
            const bool text = differs(fill, x, y, gdi::Black);
            shown += text;
            ASSERT_EQ(key.pixel(x, y), text ? gdi::White : gdi::Black) << x << "," << y;
        }
    // Without this, an empty fill with an all-black key would pass the loop above.
    EXPECT_GT(shown, 100);
    // The text starts at the object's place in the picture: 100 + 24 in, 100 down.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < fill.width(); ++x)
            ASSERT_FALSE(differs(fill, x, y, gdi::Black));

    // The combined picture is ImageMagick's Multiply of fill and key, within one level.
    const QString fillPng = dir.filePath(QStringLiteral("fill.png"));
    const QString keyPng = dir.filePath(QStringLiteral("key.png"));
    const QString outPng = dir.filePath(QStringLiteral("multiply.png"));
    ASSERT_TRUE(fill.toImage().save(fillPng));
    ASSERT_TRUE(key.toImage().save(keyPng));
    // Needs the convert program on the path. If it cannot be started, execute returns a negative
    // code and the test fails rather than being skipped.
    ASSERT_EQ(QProcess::execute(QStringLiteral("convert"),
                                {fillPng, keyPng, QStringLiteral("-compose"), QStringLiteral("Multiply"),
                                 QStringLiteral("-composite"), outPng}),
              0);
    // Both pictures are brought to one format, so that the channels can be compared directly.
    const QImage multiply = QImage(outPng).convertToFormat(QImage::Format_RGB32);
    const QImage combo = host.pictPixnewCombo[0].image().convertToFormat(QImage::Format_RGB32);
    // Has to come before the loop, which reads fixed positions; an output that did not load has no
    // size and stops here.
    ASSERT_EQ(multiply.size(), QSize(768, 480));
    int worst = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 768; ++x) {
            const QRgb a = multiply.pixel(x, y), b = combo.pixel(x, y);
            // Keeps the largest difference found in any channel of any pixel, so one bad pixel is
            // enough to fail.
            worst = std::max(
                {worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(worst, 1);
}

TEST_F(SaveSlate, SlateBackgroundKeyHasTheSoftBorderAndTheFiltersRunWhenTicked)
{
    host.slateBackground = true;
    // The two filters are ticked differently, so a mix-up of their flags would show:
    // CreateSoftKey2 must be absent and LowPassFilter2 present.
    host.autoKeys = false;
    host.autoColour = true;
    ASSERT_TRUE(dialog().sFormatSlate());
    const gdi::Dib& key = *s.FormattedKeyDib;
    const int w = key.width(), h = key.absHeight();
    EXPECT_EQ(w, 768);
    EXPECT_EQ(h, 480);
    // The same border values as in the 8 by 6 key test, now at full size and through the dialog.
    EXPECT_EQ(gdi::redOf(key.pixel(0, 10)), 85);
    EXPECT_EQ(gdi::redOf(key.pixel(w - 1, 10)), 85);
    EXPECT_EQ(gdi::redOf(key.pixel(10, 0)), 127);
    EXPECT_EQ(gdi::redOf(key.pixel(10, h - 1)), 127);
    EXPECT_EQ(gdi::redOf(key.pixel(1, 10)), 170);
    EXPECT_EQ(gdi::redOf(key.pixel(w - 2, 10)), 170);
    EXPECT_EQ(gdi::redOf(key.pixel(300, 300)), 255);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("softKeyMenus 1")));
    EXPECT_FALSE(host.calls.contains(QStringLiteral("CreateSoftKey2")));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("LowPassFilter2")));
}

TEST_F(SaveSlate, SendWritesAPaddedLogoReadsItBackAndSends)
{
    frmSaveSlate& d = dialog();
    EXPECT_EQ(d.tSlateName->text(), QStringLiteral("Promo"));
    // With no mLast stored the first button is the default.
    EXPECT_TRUE(d.oSaveSlate[0]->isChecked()); // nothing remembered: Send Slate
    d.bSaveSlateOK_Click();

    const QString path = QDir(dir.path()).filePath(QStringLiteral("Promo.ovl"));
    const QByteArray file = testsupport::readFile(path);
    // 13 bytes are filled up to 16, the next multiple of 8. The size is asserted first, so the
    // look at the tail below is meaningful.
    ASSERT_EQ(file.size(), 16);
    EXPECT_TRUE(file.startsWith(written)); // the writer's bytes, then zeros to a multiple of 8
    EXPECT_EQ(file.mid(13), QByteArray(3, '\0'));
    EXPECT_EQ(host.cd1, path);
    EXPECT_EQ(host.serial, QStringLiteral("9600,n,8,2"));
    EXPECT_EQ(host.readBacks, 1);
    EXPECT_EQ(host.sends, 1);
    EXPECT_EQ(host.checkList[5], 1);
    EXPECT_EQ(host.checkList[6], 1);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("undo 0")));
    // The stored choice is the button's index plus one: button 0 is kept as 1.
    EXPECT_EQ(setting("mLast"), QStringLiteral("1"));
    // 0 means that the dialog asks next time; 1 makes it act without being shown.
    EXPECT_EQ(setting("mPrompt"), QStringLiteral("0"));
    // Sent in ask mode: the file stays.
    host.sendFinished(true);
    // A transfer reported as successful removes the file in don't-ask mode, but not here.
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(box.calls().empty());
}

TEST_F(SaveSlate, RefusalsWriteAndSendNothing)
{
    // A slate with nothing on it cannot be formatted: no file, no read-back, no send.
    s.SlateObjects.resize(1);
    // Just the placeholder is left, so both masks are 0 and the rectangle is refused with the SD
    // message for columns.
    dialog().bSaveSlateOK_Click();
    ASSERT_EQ(box.texts(),
              QStringList{QStringLiteral("Selection error, Restart Tessaline, if problem persists contact Orvane.")});
    // The refusal has to come before the writer is asked, not merely before the file is saved.
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(host.readBacks, 0);
    EXPECT_EQ(host.sends, 0);
    EXPECT_FALSE(s.LogoFormatted);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    box.clear();

    // Names that are not a plain file name.
    QCoreApplication::processEvents(); // the unloaded dialog goes
    // A path to another folder, an empty name, the parent folder, a backslash, a control character
    // and a character outside Latin script.
    for (const QString& name : {QStringLiteral("../x"), QString(), QStringLiteral(".."), QStringLiteral("a\\b"),
                                QStringLiteral("tab\there"), QStringLiteral("\u4e2d")}) {
        // Nothing closes the dialog between rounds, so the names are tried one after another on
        // the same one.
        frmSaveSlate& d = dialog();
        d.tSlateName->setText(name);
        EXPECT_FALSE(d.MakeTempOvl()) << name.toStdString();
    }
    // One message for each of the six names; the earlier refusal was cleared from the list.
    EXPECT_EQ(box.calls().size(), 6u);
    EXPECT_EQ(writes, 0);
    // The first name would have landed beside the temporary folder, where the check for an empty
    // folder cannot see it.
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("../x.ovl"))));
}

TEST_F(SaveSlate, AnExistingFileOfTheNameIsKeptWhenTheUserSaysNo)
{
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Promo.ovl"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own logo");
    }
    // The answer has to be queued before the send, because the question is asked in the middle of
    // it.
    box.script({forms::vbNo});
    frmSaveSlate& d = dialog();
    ASSERT_TRUE(d.sFormatSlate());
    EXPECT_FALSE(d.sSendSlate());
    EXPECT_EQ(testsupport::readFile(path), QByteArray("the user's own logo"));
    // The question comes before the writer is called, so a No costs no work and leaves the old
    // bytes untouched.
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(host.sends, 0);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_TRUE(box.last().request.text.contains(QStringLiteral("already exists")));

    // Yes replaces it; a file this dialog wrote is replaced without asking.
    box.script({forms::vbYes});
    EXPECT_TRUE(d.sSendSlate());
    // No answer is scripted for this one: the dialog knows the file as its own and does not ask.
    EXPECT_TRUE(d.sSendSlate());
    // One question from the No and one from the Yes; the third send added none.
    EXPECT_EQ(box.calls().size(), 2u);
    // The refused attempt did not write, so just the two later sends count.
    EXPECT_EQ(writes, 2);
    EXPECT_TRUE(testsupport::readFile(path).startsWith(written));
}

TEST_F(SaveSlate, DontAskModeSendDeletesItsFileOnlyOnceTheUnitHasIt)
{
    settings->SaveSetting(QStringLiteral("Slate"), QStringLiteral("mPrompt"), QStringLiteral("1"));
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Promo.ovl"));
    frmSaveSlate& d = dialog();
    // With mPrompt at 1 this formats, writes and sends at once, using the default action since
    // mLast is not set.
    d.showForSend();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(host.sends, 1);
    // The callback has not run yet. Deleting the file as soon as the button is pressed would take
    // it away from a running transfer.
    ASSERT_TRUE(QFile::exists(path)); // still there while the transfer runs
    host.sendFinished(false);         // a failed transfer keeps it
    EXPECT_TRUE(QFile::exists(path));

    // The name is set afresh before each further send, so the file is Promo.ovl whatever the last
    // send left in the state.
    s.CurrentFilePath = QStringLiteral("Promo");
    d.showForSend();
    EXPECT_EQ(host.sends, 2);
    host.sendFinished(true);
    EXPECT_FALSE(QFile::exists(path));

    // No read-back: the message, no send, and the file kept for the File tab.
    host.readBackSucceeds = false;
    s.CurrentFilePath = QStringLiteral("Promo");
    d.showForSend();
    // Still the count from before: with LogoFileLoaded false the send button is not pressed, so no
    // callback arrives that could delete the file.
    EXPECT_EQ(host.sends, 2);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(
        box.last().request.text,
        QStringLiteral("File Slate.ovl created, but communications not established, use File Tab to transfer logo"));
}

TEST_F(SaveSlate, AskModeRemembersTheChoiceAndDontAskAgainRepeatsIt)
{
    settings->SaveSetting(QStringLiteral("Slate"), QStringLiteral("mLast"), QStringLiteral("2"));
    {
        frmSaveSlate& d = dialog();
        d.showForSend();
        EXPECT_TRUE(d.isVisible());
        // The stored 2 is button index 1.
        EXPECT_TRUE(d.oSaveSlate[1]->isChecked());
        // This button is not an action of its own: it repeats the remembered one, here 2, and
        // turns the question off.
        d.oSaveSlate[3]->setChecked(true);
        d.bSaveSlateOK_Click(); // repeats "Save as Logo" and stops asking
    }
    EXPECT_EQ(host.saves, 1);
    // Both the stored setting and the host's menu tick must change, or the two would disagree
    // about asking.
    EXPECT_EQ(setting("mPrompt"), QStringLiteral("1"));
    EXPECT_FALSE(host.savePrompt);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("repaintSlate")));
    QCoreApplication::processEvents();
    // The closed dialog must leave the window list, so that the next dialog() call builds a new
    // one.
    EXPECT_EQ(host.windows.count(QStringLiteral("frmSaveSlate")), 0u);

    // A remembered value that names no action: formatted, nothing done.
    settings->SaveSetting(QStringLiteral("Slate"), QStringLiteral("mLast"), QStringLiteral("7"));
    // mPrompt is still 1 from the step above, so the dialog acts on the stored 7 without being
    // shown.
    dialog().showForSend();
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(host.sends, 0);
    EXPECT_TRUE(s.LogoFormatted);
}

TEST_F(SaveSlate, HdStandardsWriteThroughTheLibraryWriter)
{
    int hdWrites = 0;
    // Counts through a reference to a local, so this writer must not be called once the test body
    // has ended.
    host.writers.WriteHdLogoWithLibrary = [&](const QString&) {
        ++hdWrites;
        // Eight bytes, already a multiple of 8, so the file must come out without padding, as the
        // size check below confirms.
        return formatting::WrittenLogo{QByteArray("OVL\x1A", 4) + QByteArray(4, 'h'), std::nullopt};
    };
    s.VideoStandard = 3;
    // Slate positions are doubled for this standard: left 100 becomes 200 in column 0 and right
    // 600 becomes 1200 in column 2, so three columns of 512 give 1536.
    s.StandardScale = 2;
    frmSaveSlate& d = dialog();
    ASSERT_TRUE(d.sFormatSlate());
    EXPECT_EQ(s.FormattedFillDib->width(), 1536); // columns 0 to 2 of 720p
    EXPECT_TRUE(d.MakeTempOvl());
    EXPECT_EQ(hdWrites, 1);
    // The SD writer is still set in the host, so a wrong choice of writer would show up here.
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(testsupport::readFile(QDir(dir.path()).filePath(QStringLiteral("Promo.ovl"))).size(), 8);

    // A standard without a writer writes nothing.
    s.VideoStandard = 7;
    // The standard is changed after the format, so the formatted pictures are in place and what
    // stops the write is the lack of a writer for 7.
    EXPECT_FALSE(d.MakeTempOvl());
    EXPECT_EQ(box.last().request.text, QStringLiteral("Function not supported"));
}
