// The firmware upgrade window: the header of a file made by Python, the files
// it refuses, the action it queues, and whole upgrades of fake units.
#include "manager/units/frmFirmwareUpgrade.h"
#include "tests/support/EventWait.h"

#include "library/clsOrvansRegistry.h"
#include "manager/engine/Actions.h"
#include "manager/engine/clsDeviceManager.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "tests/peers/FtpPeer.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>

using namespace manager;
using orvanetalun::clsEntries;
using orvanetalun::clsEntryInfoPtr;
using testpeers::FtpPeer;
using testpeers::FtpPeerOptions;
using testpeers::FtpUnit;
using testpeers::waitUntil;

namespace {

// A firmware file written by Python: the 107-byte header, then `image` bytes of firmware.
bool makeBin(const QString& path, const QString& model, int major, int minor, int image = 4000,
             const QString& revision = QStringLiteral("R2"))
{
    // Each format code is a byte string or a single byte, so struct adds no padding: 31 + 31 + 6 +
    // 1 + 1 + 11 + 26 = 107. Strings shorter than their field are filled up with zero bytes. Under
    // "-c", sys.argv[0] is "-c" itself, so the path is argv[1] and the model argv[2]. The body
    // runs 3, 10, 17 and so on, modulo 256, so each run yields the same bytes.
    const QString script = QStringLiteral(
        "import sys, struct\n"
        "model, major, minor, image, revision = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), "
        "sys.argv[6]\n"
        "head = struct.pack('31s31s6sBB11s26s', model.encode('latin-1'), b'CORE', b'LOC', major, minor,\n"
        "                   revision.encode('latin-1'), b'Mon Jan 01 2024')\n"
        "assert len(head) == 107\n"
        "body = bytes((i * 7 + 3) % 256 for i in range(image))\n"
        "open(sys.argv[1], 'wb').write(head + body)\n");
    QProcess p;
    p.start(testpeers::pythonPath(), {QStringLiteral("-c"), script, path, model, QString::number(major),
                                      QString::number(minor), QString::number(image), revision});
    // waitForFinished is false on a timeout and also when Python cannot start. The exit status
    // comes before the exit code because the code means nothing after a crash. A failed assert in
    // the script gives a nonzero code.
    return p.waitForFinished(testsupport::kEventWaitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray sha256Of(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Device-manager hooks that record the steps queued on each connection and never go on line.
struct Recorder {
    std::vector<std::pair<QString, clsActionPtr>> steps;
    ConnectionHooks hooks()
    {
        ConnectionHooks h;
        // Item counts from 1, so the item at Count() is the newest action, the one just queued.
        // Recording replaces starting the connection, and the steps therefore stand in the order
        // they were queued, across all units.
        h.start = [this](clsFTPConnection& c) {
            steps.push_back({c.IPAddress(), c.Actions().Item(c.Actions().Count())});
        };
        // Reporting every connection as closed keeps the engine from treating one as already on
        // line.
        h.state = [](clsFTPConnection&) { return qint32(ConnectionClosed); };
        return h;
    }
};

// Tests call open() or openLive() themselves, since they differ in hooks and port. The window
// reaches the device manager through a function that reads dm at the moment of the call, so a test
// may destroy or move dm after the window is built and the window will notice.
class FirmwareWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        UnitsManager = std::make_shared<clsVirudeUnitsManager>();
        for (const QString& ip : units)
            UnitsManager->HardwareList()->Add(
                makeUnitEntry(ip, QStringLiteral("Unit ") + ip, QStringLiteral("Orvane"), QStringLiteral("pw")), ip);
        QDir(data.path()).mkpath(QStringLiteral("Logs"));
        QDir(data.path()).mkpath(QStringLiteral("DailyLogs"));
    }
    void TearDown() override
    {
        // The window goes before the manager it asks for. If it has already deleted itself on
        // closing, the QPointer is null and the delete does nothing.
        delete window.data();
        dm.reset();
        UnitsManager.reset();
    }
    void open(ConnectionHooks hooks, quint16 port = 0)
    {
        dm = std::make_unique<clsDeviceManager>(data.path(), std::move(hooks));
        // Port 0 means the manager keeps its own default port.
        if (port)
            dm->setFtpPort(port);
        window = new frmFirmwareUpgrade({settings, [this] { return dm.get(); }});
    }
    // Without hooks the manager makes real connections, here to the fake units listening on the
    // given port.
    void openLive(quint16 port)
    {
        dm = std::make_unique<clsDeviceManager>(data.path());
        dm->setFtpPort(port);
        window = new frmFirmwareUpgrade({settings, [this] { return dm.get(); }});
    }
    QString bin(const QString& name, const QString& model = QStringLiteral("zu7310voa"), int major = 1, int minor = 6)
    {
        QString path = files.filePath(name);
        EXPECT_TRUE(makeBin(path, model, major, minor));
        return path;
    }
    // Ticks through AddCheckedUnits with the stored entries rather than through clicks, so the
    // login and name of each unit come from UnitsManager.
    void tick(const QStringList& ips)
    {
        clsEntries list;
        for (const QString& ip : ips)
            list.Add(UnitsManager->GetUnitInfo(ip), ip);
        window->AddCheckedUnits(&list);
    }

    // All lie in the loopback range, so the fake units can share one port and be told apart by
    // address.
    QStringList units{QStringLiteral("127.0.0.31"), QStringLiteral("127.0.0.32"), QStringLiteral("127.0.0.33")};
    QTemporaryDir data;
    QTemporaryDir files;
    // Shared by every window a test opens, which lets a second window read the position the first
    // one saved.
    std::shared_ptr<orvanetalun::clsOrvansRegistry> settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    std::unique_ptr<clsDeviceManager> dm;
    // Becomes null by itself when the window is deleted on closing, which the placement test
    // relies on.
    QPointer<frmFirmwareUpgrade> window;
    forms::FakeMessageBox box;
    // Each guard is declared after the fake it refers to, so it is destroyed first and never
    // outlives that fake.
    forms::ServiceGuard<forms::MessageBoxService> boxGuard{box};
    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard{dialogs};
};

} // namespace

TEST_F(FirmwareWindow, ShowsTheHeaderWithBoldLabelsAndPlainValues)
{
    Recorder rec;
    open(rec.hooks());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Firmware Upgrade"));
    EXPECT_EQ(window->tvUnits->topLevelItemCount(), 1);
    EXPECT_EQ(window->tvUnits->topLevelItem(0)->childCount(), 3);

    const QString path = files.filePath(QStringLiteral("FW.bin"));
    // The revision is written as HTML so that the test can tell inserted plain text from parsed
    // markup: parsed, it would show as a bare "r".
    ASSERT_TRUE(makeBin(path, QStringLiteral("zu7310voa"), 1, 6, 100, QStringLiteral("<b>r</b>")));
    dialogs.answerFile(path);
    window->cmdOpenFile_Click();
    ASSERT_EQ(dialogs.fileRequests().size(), 1u);
    EXPECT_EQ(dialogs.fileRequests()[0].title, QStringLiteral("Get Bin File"));
    EXPECT_EQ(dialogs.fileRequests()[0].filter, QStringLiteral("Orvane Virude Firmware (*.bin)|*.bin;*.x_bin"));
    EXPECT_TRUE(dialogs.fileRequests()[0].flags & forms::cdlOFNHideReadOnly);
    EXPECT_TRUE(box.calls().empty());
    ASSERT_TRUE(window->BinFile());

    const QStringList lines = window->rtbFileInfo->toPlainText().split(u'\n');
    // The model written in lower case is shown in upper case, and the minor version is padded to
    // two digits: major 1 and minor 6 read 1.06.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("File Name:- ") + path, QStringLiteral("Product Name:- ZU7310VOA"),
                                  QStringLiteral("Product Type:- HD"), QStringLiteral("Version:- 1.06"),
                                  QStringLiteral("Revision:- <b>r</b>"), // plain text, never markup
                                  QStringLiteral("Creation Date:- Mon Jan 01 2024")}));
    for (QTextBlock block = window->rtbFileInfo->document()->begin(); block.isValid(); block = block.next()) {
        const qsizetype marker = block.text().indexOf(QStringLiteral(":-"));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const bool bold = f.charFormat().fontWeight() == QFont::Bold;
            // A fragment is a run of text in one format, and it counts as a label if it ends at or
            // before the marker. In "Version:- 1.06" the marker is at 7: "Version" ends at 7 and
            // must be bold, while ":- 1.06" ends at 14 and must not be. A bold run that took in
            // the ":-" would fail too.
            const bool label = f.position() - block.position() + f.length() <= marker;
            EXPECT_EQ(bold, label) << f.text().toStdString();
        }
    }
    // The caret is back at the top, and although the first label there is bold, the current format
    // is not.
    EXPECT_EQ(window->rtbFileInfo->textCursor().position(), 0);
    EXPECT_NE(window->rtbFileInfo->currentCharFormat().fontWeight(), QFont::Bold);
}

TEST_F(FirmwareWindow, RefusesWrongAndShortFiles)
{
    Recorder rec;
    open(rec.hooks());
    const QString good = bin(QStringLiteral("GOOD.X_BIN"));
    // The content is a valid firmware file, so only the extension can be the reason for refusing
    // it.
    const QString wrong = bin(QStringLiteral("GOOD.txt"));
    const QString shortBin = files.filePath(QStringLiteral("SHORT.bin"));
    {
        // The block closes the file, which flushes its 50 bytes before the window reads it. They
        // fall short of the 107-byte header, while the extension is a proper one.
        QFile f(shortBin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(50, 'z'));
    }

    dialogs.answerFile(good); // an upper-case extension is taken
    window->cmdOpenFile_Click();
    ASSERT_TRUE(window->BinFile());
    EXPECT_TRUE(box.calls().empty());
    const QString shown = window->rtbFileInfo->toPlainText();

    dialogs.answerFile(wrong); // refused: the open file and its header stay
    window->cmdOpenFile_Click();
    ASSERT_EQ(box.texts(), QStringList{QStringLiteral("Invalid Firmware File")});
    EXPECT_EQ(box.last().request.icon, forms::vbCritical);
    ASSERT_TRUE(window->BinFile());
    EXPECT_EQ(window->BinFile()->BinFileName, good);
    EXPECT_EQ(window->rtbFileInfo->toPlainText(), shown);

    dialogs.cancelFile(); // nothing changes, nothing is said
    window->cmdOpenFile_Click();
    EXPECT_EQ(box.calls().size(), 1u);
    EXPECT_TRUE(window->BinFile());

    dialogs.answerFile(shortBin); // no whole header: refused, and no file is open
    window->cmdOpenFile_Click();
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("Invalid Firmware File"), QStringLiteral("Invalid Firmware File")}));
    EXPECT_FALSE(window->BinFile());
    EXPECT_TRUE(window->rtbFileInfo->toPlainText().isEmpty());

    // With a unit ticked, the missing file is the only thing left to refuse.
    tick({units[0]});
    window->cmdUpgrade_Click();
    EXPECT_EQ(box.last().request.text, QStringLiteral("Open a valid Orvane Firmware file to upgrade selected units"));
    EXPECT_TRUE(rec.steps.empty());
}

TEST_F(FirmwareWindow, ARefusedUpgradeLeavesTheTreeAsItWas)
{
    Recorder rec;
    open(rec.hooks());
    const QString path = bin(QStringLiteral("FW.bin"));
    // The three flags are the conditions an upgrade needs. Each case leaves exactly one of them
    // out, so the message shown can be traced to that condition.
    struct Case {
        const char* name;
        bool tick;
        bool file;
        bool explorer;
        QString message;
    };
    const Case cases[] = {
        {"nothing ticked", false, true, true, QStringLiteral("No unit is selected for Firmware Upgrade")},
        {"no firmware file", true, false, true,
         QStringLiteral("Open a valid Orvane Firmware file to upgrade selected units")},
        {"no explorer", true, true, false,
         QStringLiteral("The units explorer is not open, so no unit can be upgraded.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window starts unticked, unlocked and without a file, so no case inherits state
        // from the one before. The old window is deleted before open() replaces the manager it
        // asks for.
        delete window.data();
        open(rec.hooks());
        box.clear();
        if (c.file) {
            dialogs.answerFile(path);
            window->cmdOpenFile_Click();
            ASSERT_TRUE(window->BinFile());
        }
        if (c.tick)
            tick({units[0]});
        std::unique_ptr<clsDeviceManager> kept;
        // Moving the manager out makes the window's lookup return null while the manager itself
        // stays alive.
        if (!c.explorer)
            kept = std::move(dm);
        // Locking a tree gives it a tooltip, so an unchanged one is a second sign that the refusal
        // came before any lock.
        const QString tipBefore = window->tvUnits->toolTip();

        window->cmdUpgrade_Click();
        EXPECT_EQ(box.texts(), QStringList{c.message});
        EXPECT_FALSE(window->UnitsTree()->LockTree());
        EXPECT_EQ(window->tvUnits->toolTip(), tipBefore);
        EXPECT_TRUE(rec.steps.empty());
        window->cmdCheckAll_Click(); // unlocked: every unit can be ticked
        EXPECT_EQ(window->UnitsTree()->CheckedNodes()->Count(), 3);
        // Handed back so that the manager is not destroyed with this iteration's local while the
        // window still exists.
        if (kept)
            dm = std::move(kept);
    }
}

TEST_F(FirmwareWindow, AStartedUpgradeLocksTheTreeUntilResetAll)
{
    Recorder rec;
    open(rec.hooks());
    dialogs.answerFile(bin(QStringLiteral("FW.bin")));
    window->cmdOpenFile_Click();
    tick({units[0]});
    window->cmdUpgrade_Click();
    EXPECT_TRUE(box.calls().empty());
    EXPECT_TRUE(window->UnitsTree()->LockTree());
    EXPECT_FALSE(rec.steps.empty());
    window->cmdCheckAll_Click(); // locked: ticks nothing more
    EXPECT_EQ(window->UnitsTree()->CheckedNodes()->Count(), 1);

    // Puts two lines into the list so that ResetAll has something to clear.
    window->cmdTestLines_Click();
    EXPECT_EQ(window->lstUpgradeInfo->count(), 2);
    window->cmdResetAll_Click();
    EXPECT_EQ(window->lstUpgradeInfo->count(), 0);
    EXPECT_FALSE(window->UnitsTree()->LockTree());
    window->cmdCheckAll_Click();
    EXPECT_EQ(window->UnitsTree()->CheckedNodes()->Count(), 3);
}

// Here the manager is really destroyed after the window was built, where the table of refusals
// above only moves it aside. The window must look it up anew at each click and not keep the
// pointer it could have had at the start.
TEST_F(FirmwareWindow, WithoutADeviceManagerTheUpgradeIsRefusedAloud)
{
    Recorder rec;
    open(rec.hooks());
    dm.reset(); // the explorer has closed
    dialogs.answerFile(bin(QStringLiteral("FW.bin")));
    window->cmdOpenFile_Click();
    tick({units[0]});
    window->cmdUpgrade_Click();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("The units explorer is not open, so no unit can be upgraded.")});
}

TEST_F(FirmwareWindow, OneUnitIsAskedAboutAMismatchSeveralAreNot)
{
    Recorder rec;
    open(rec.hooks());
    const QString path = bin(QStringLiteral("FW.bin"));
    dialogs.answerFile(path);
    window->cmdOpenFile_Click();
    ASSERT_TRUE(window->BinFile());

    // One round with a single unit, then one with two. The file is opened only once, so it also
    // has to survive ResetAll.
    for (const QStringList& ticked : {QStringList{units[0]}, QStringList{units[1], units[2]}}) {
        rec.steps.clear();
        // Without this, units[0] would still be ticked from the first round and would be upgraded
        // along with the other two.
        window->cmdResetAll_Click();
        tick(ticked);
        window->cmdUpgrade_Click();
        EXPECT_TRUE(window->UnitsTree()->LockTree());
        QStringList upgraded, loggedOut;
        for (const auto& [ip, step] : rec.steps) {
            if (step->Action == ActionFirmwareUpgrade) {
                upgraded << ip;
                ASSERT_EQ(step->Files()->Count(), 1);
                const clsEntryInfoPtr file = step->Files()->Item(1);
                // With one unit the flag is false, which leaves room for a question about a
                // mismatch. With two it is true, so the run does not stop to ask.
                EXPECT_EQ(file->SilentFirmwareUpgrade(), ticked.size() > 1);
                EXPECT_EQ(file->SourceFilePath(), path);
                EXPECT_EQ(file->SourceFileName(), path);
                EXPECT_EQ(file->DestFileName(), QStringLiteral("app"));
                EXPECT_EQ(file->EntryText(), QStringLiteral("app"));
                EXPECT_EQ(orvanetalun::toInt(file->BinFileType()), 2);
            } else if (step->Action == ActionLogout) {
                loggedOut << ip;
            }
        }
        // Comparing whole lists checks number and order as well: every ticked unit gets one
        // upgrade step and one logout step, in the order the units were ticked. Other kinds of
        // step are passed over.
        EXPECT_EQ(upgraded, ticked);
        EXPECT_EQ(loggedOut, ticked);
    }
}

TEST_F(FirmwareWindow, KeepsItsPlaceUnlessClosedMinimised)
{
    Recorder rec;
    open(rec.hooks());
    window->move(40, 60);
    window->close();
    // Deferred deletes are not run by a plain function call, and the test has no event loop
    // running, so they are sent by hand. Until then the window would still exist and the QPointer
    // would not be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    // Positions are stored as pixels times 15: 40 gives 600 and 60 gives 900. The second window
    // divides back and lands on 40, 60.
    EXPECT_EQ(settings->GetSetting(QStringLiteral("FirmwareUpgrade"), QStringLiteral("FirmwareUpgradeLeft")),
              QStringLiteral("600"));
    EXPECT_EQ(settings->GetSetting(QStringLiteral("FirmwareUpgrade"), QStringLiteral("FirmwareUpgradeTop")),
              QStringLiteral("900"));

    window = new frmFirmwareUpgrade({settings, [this] { return dm.get(); }});
    EXPECT_EQ(window->pos(), QPoint(40, 60));
    window->showMinimized();
    // Saved, this position would read 4500. The setting must still hold 600, because a minimised
    // window does not store its place.
    window->move(300, 300);
    window->close();
    EXPECT_EQ(settings->GetSetting(QStringLiteral("FirmwareUpgrade"), QStringLiteral("FirmwareUpgradeLeft")),
              QStringLiteral("600"));
}

TEST_F(FirmwareWindow, MatchingUnitsGetTheFirmwareAndRebootAnUnknownModelDoesNot)
{
    FtpPeerOptions o;
    for (const QString& ip : units) {
        FtpUnit u;
        u.address = ip;
        // The file names its model in lower case and two units report it in upper case, so the
        // match has to ignore case. The third unit reports a model that the firmware is not for.
        u.model = ip == units[2] ? QStringLiteral("XQ9999") : QStringLiteral("ZU7310VOA");
        o.units.push_back(u);
    }
    FtpPeer peer(o);
    // A peer that will not start says nothing about the window, so the test is skipped and not
    // failed.
    if (!peer.start())
        GTEST_SKIP() << "the fake units did not start";
    openLive(peer.port());
    const QString path = bin(QStringLiteral("FW.bin"));
    dialogs.answerFile(path);
    window->cmdOpenFile_Click();
    // Three units are ticked, so the upgrade is silent and the mismatching unit is passed over
    // without a question.
    window->cmdCheckAll_Click();
    window->cmdUpgrade_Click();
    ASSERT_TRUE(box.calls().empty());

    auto rebooted = [&](const QString& ip) {
        return peer.commands(ip).contains(QStringLiteral("SITE reboot reboot reboot"));
    };
    // Waiting for the connection count to reach 0 matters for the third unit: its session is over
    // by then, so the checks below that it got nothing cannot pass merely because they ran too
    // early.
    ASSERT_TRUE(waitUntil([&] { return rebooted(units[0]) && rebooted(units[1]) && dm->FTPConnections().Count() == 0; },
                          testsupport::kEventWaitMs));
    // The hash covers the whole file, header included, since the unit must receive the file
    // unchanged: 107 + 4000 = 4107 bytes.
    const QByteArray image = sha256Of(fileBytes(path));
    EXPECT_EQ(sha256Of(peer.unitFileBytes(units[0], QStringLiteral("[boot]/app"))), image);
    EXPECT_EQ(sha256Of(peer.unitFileBytes(units[1], QStringLiteral("[boot]/app"))), image);
    EXPECT_FALSE(QFile::exists(peer.unitPath(units[2], QStringLiteral("[boot]/app"))));
    EXPECT_FALSE(rebooted(units[2]));
    // Shows that the third unit was reached and answered, so the missing upload is a decision
    // about its model and not a failed connection.
    EXPECT_TRUE(peer.commands(units[2]).filter(QStringLiteral("PROD_INFO")).size() > 0); // it was asked
    for (const QString& line : peer.commands(units[2]))
        EXPECT_FALSE(line.startsWith(QStringLiteral("STOR"))) << line.toStdString();
}
