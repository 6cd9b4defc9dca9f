// The unit playlist: its 56 bytes, the names it refuses, and the dialog that
// writes it and sends it to a fake unit of tests/peers.
#include "manager/units/UnitPlaylist.h"
#include "manager/units/frmCreatePlayList.h"
#include "tests/support/EventWait.h"

#include "manager/engine/clsDeviceManager.h"
#include "manager/engine/modActions.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "tests/peers/FtpPeer.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace manager;
using testpeers::FtpPeer;
using testpeers::FtpPeerOptions;
using testpeers::FtpUnit;
using testpeers::waitUntil;

namespace {

// Returns whatever the program printed. One that hangs is killed and then waited for, so that no
// process is left running when p is destroyed. A program that cannot start gives an empty string,
// which the callers' checks then reject.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(testsupport::kEventWaitMs)) {
        p.kill();
        p.waitForFinished();
    }
    return QString::fromLatin1(p.readAllStandardOutput());
}

// Hidden and system files are listed too, so a leftover temporary file would be noticed.
// Subfolders are not, which lets the data folder count as empty although it holds Logs, DailyLogs
// and Playlists.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

TEST(PlaylistFile, FieldsAndLengths)
{
    // The layout adds up to 56: a 16-byte header, two name fields of 16 bytes at offsets 16 and
    // 32, and 8 zero bytes at the end.
    const QByteArray full = UnitPlaylistBytes(QStringLiteral("ABCDEFGHIJKLMNOP"), QStringLiteral("é.wav"));
    ASSERT_EQ(full.size(), kPlaylistFileSize);
    EXPECT_EQ(full.left(16).toHex(' '), QByteArray("4f 4b 50 1a 00 01 00 01 53 4e 4c 41 00 00 00 20"));
    EXPECT_EQ(full.mid(16, 16), QByteArray("ABCDEFGHIJKLMNOP"));                   // 16 characters: no terminator
    EXPECT_EQ(full.mid(32, 16), QByteArray("\xe9.wav", 5) + QByteArray(11, '\0')); // one ANSI byte a character
    EXPECT_EQ(full.right(8), QByteArray(8, '\0'));

    const QByteArray empty = UnitPlaylistBytes(QString(), QString());
    ASSERT_EQ(empty.size(), kPlaylistFileSize);
    // Empty names leave both fields and the tail zero: 16 + 16 + 8 = 40 bytes.
    EXPECT_EQ(empty.mid(16), QByteArray(40, '\0'));
}

TEST(PlaylistFile, NamesThatCannotNameTheFile)
{
    // " .. " is refused like "..", so spaces around a name do not hide it. " spaced " and "...x"
    // pass below: outer spaces and leading dots are no fault in themselves.
    for (const char* bad : {"../x", "a/b", "a\\b", ".", "..", " .. ", "tab\there", "line\nbreak"})
        EXPECT_FALSE(PlaylistNameProblem(QString::fromLatin1(bad)).isEmpty()) << bad;
    EXPECT_FALSE(PlaylistNameProblem(QStringLiteral("\u03a9mega")).isEmpty()); // outside the code page
    for (const QString& good :
         {QStringLiteral("PLAY1"), QStringLiteral(" spaced "), QStringLiteral("caf\u00e9.pl"), QStringLiteral("...x")})
        EXPECT_TRUE(PlaylistNameProblem(good).isEmpty()) << good.toStdString();

    // The limit sits exactly here: 16 characters fit, 17 do not. The extension counts towards the
    // length.
    EXPECT_TRUE(PlaylistFilesProblem(QStringLiteral("ABCDEFGHIJKLMNOP"), QString()).isEmpty());
    EXPECT_FALSE(PlaylistFilesProblem(QStringLiteral("ABCDEFGHIJKLMNOPQ"), QString()).isEmpty());
    EXPECT_FALSE(PlaylistFilesProblem(QString(), QStringLiteral("ABCDEFGHIJKLMNOPQ.WAV")).isEmpty());

    // A character outside the code page is refused and named, in either field.
    const struct {
        // named is the part of the message that quotes the offending character. In the second case
        // the euro sign is in the code page and is passed over, so the character after it is the
        // one named. The emoji takes two UTF-16 units, and the message must show it whole, not
        // half of it.
        QString logo, wave, named;
    } outside[] = {
        {QStringLiteral("\u03a9mega.ovl"), QString(),
         QStringLiteral("logo file name \"\u03a9mega.ovl\" holds \"\u03a9\"")},
        {QStringLiteral("L.OVL"), QStringLiteral("s\u20ac\u4e2d.wav"),
         QStringLiteral("wave file name \"s\u20ac\u4e2d.wav\" holds \"\u4e2d\"")},
        {QStringLiteral("\U0001F600.ovl"), QString(), QStringLiteral("holds \"\U0001F600\"")},
    };
    for (const auto& c : outside) {
        const QString problem = PlaylistFilesProblem(c.logo, c.wave);
        EXPECT_TRUE(problem.contains(c.named)) << problem.toStdString();
    }
    // The euro sign and the oe ligature are not in Latin-1 but are in Windows-1252, so these names
    // tell the two code pages apart.
    EXPECT_TRUE(PlaylistFilesProblem(QStringLiteral("caf\u00e9\u20ac.ovl"), QStringLiteral("\u0153.wav")).isEmpty());

    // A name holding "%1", "%2" or "%L1" is quoted as it stands, and the field's length is said.
    for (const QString& name : {QStringLiteral("%1%2%3%4%5%6%7%8%9.ovl"), QStringLiteral("%L1 and %L2 and %3.ovl")}) {
        // Both names are 22 characters long. If the message were built with chained QString::arg
        // calls, a later call could replace a marker inside the name already inserted, so the
        // whole sentence is compared.
        EXPECT_EQ(PlaylistFilesProblem(name, QString()),
                  QStringLiteral("The logo file name \"") + name
                      + QStringLiteral("\" is longer than 16 characters, which a playlist cannot hold."));
        EXPECT_EQ(PlaylistFilesProblem(QString(), name),
                  QStringLiteral("The wave file name \"") + name
                      + QStringLiteral("\" is longer than 16 characters, which a playlist cannot hold."));
    }

    // The writer refuses them too, and leaves the old file as it was.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PL"));
    ASSERT_TRUE(WriteUnitPlaylist(path, QStringLiteral("OLD.OVL"), QString()));
    // The lambda closes its file on return, so nothing holds the playlist open when the writer is
    // called again.
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QString error;
    // The refusal has to come before the old file is opened for writing, since opening would
    // already have emptied it.
    EXPECT_FALSE(WriteUnitPlaylist(path, QStringLiteral("\u03a9.OVL"), QString(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("\u03a9"))) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

namespace {

class PlaylistDialog : public ::testing::Test {
protected:
    // One peer serves all tests of the suite. The pointer can be null when the peer did not start,
    // and both SetUp and the upload test check for that, so the tests that need no unit still run.
    static void SetUpTestSuite()
    {
        FtpPeerOptions o;
        FtpUnit u;
        u.address = QStringLiteral("127.0.0.21");
        o.units = {u};
        peer_ = testpeers::startedPeer(o);
    }
    static void TearDownTestSuite()
    {
        delete peer_;
        peer_ = nullptr;
    }
    void SetUp() override
    {
        QDir(data.path()).mkpath(QStringLiteral("Logs"));
        QDir(data.path()).mkpath(QStringLiteral("DailyLogs"));
        QDir(data.path()).mkpath(QStringLiteral("Playlists"));
        playlists = data.filePath(QStringLiteral("Playlists"));
        UnitsManager = std::make_shared<clsVirudeUnitsManager>();
        unit = makeUnitEntry(kUnit, QStringLiteral("Studio A"), QStringLiteral("Orvane"), QStringLiteral("pw"));
        // The explicit copy leaves the member pointing at the same entry, which setFTPUnit needs a
        // few lines further down.
        UnitsManager->HardwareList()->Add(orvanetalun::clsEntryInfoPtr(unit), kUnit); // Add takes its argument
        dm = std::make_unique<clsDeviceManager>(data.path());
        // Must follow the creation of the manager and come before any connection is made, or the
        // login would go to the default port.
        if (peer_)
            dm->setFtpPort(peer_->port());
        window = new frmCreatePlayList(*dm, playlists);
        window->setFTPFiles({QStringLiteral("LOGO1.OVL"), QStringLiteral("SOUND.WAV")});
        window->setFTPUnit(unit);
        window->show();
    }
    void TearDown() override
    {
        // The window is built on *dm, so it has to go first. After a successful upload it is
        // already gone and the pointer is null.
        delete window.data();
        dm.reset();
        UnitsManager.reset();
    }

    inline static const QString kUnit = QStringLiteral("127.0.0.21");
    static FtpPeer* peer_;
    QTemporaryDir data;
    QString playlists;
    orvanetalun::clsEntryInfoPtr unit;
    std::unique_ptr<clsDeviceManager> dm;
    QPointer<frmCreatePlayList> window;
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard{box};
};
FtpPeer* PlaylistDialog::peer_ = nullptr;

} // namespace

TEST_F(PlaylistDialog, ShowsTheUnitAndItsFiles)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Playlist Editor"));
    EXPECT_EQ(window->txtIP->text(), kUnit);
    EXPECT_EQ(window->txtUnitName->text(), QStringLiteral("Studio A"));
    ASSERT_EQ(window->cmbLogoFile->count(), 2);
    EXPECT_EQ(window->cmbLogoFile->currentText(), QStringLiteral("LOGO1.OVL"));
    // Both boxes get the same list, not sorted out by extension, and start on its first entry. The
    // wave box therefore shows the logo file until the user picks another.
    EXPECT_EQ(window->cmbWaveFile->currentText(), QStringLiteral("LOGO1.OVL"));
    window->setFTPFiles({}); // an empty list leaves the boxes
    EXPECT_EQ(window->cmbWaveFile->count(), 2);
}

TEST_F(PlaylistDialog, RefusedNamesWriteAndSendNothing)
{
    struct Case {
        QString name;
        QString logo;
        QString message; // a prefix of the message shown
    };
    // One value is bad in each case. Three spaces count as no name at all, and "ABCDEFGHIJKLM.OVL"
    // has 13 + 4 = 17 characters, one more than the field holds.
    const Case cases[] = {
        {QStringLiteral("   "), QStringLiteral("LOGO1.OVL"), QStringLiteral("Enter a file name.")},
        {QStringLiteral("../x"), QStringLiteral("LOGO1.OVL"), QStringLiteral("The playlist name must be")},
        {QStringLiteral("a/b"), QStringLiteral("LOGO1.OVL"), QStringLiteral("The playlist name must be")},
        {QStringLiteral("PL"), QStringLiteral("ABCDEFGHIJKLM.OVL"), QStringLiteral("The logo file name")},
        {QStringLiteral("PL"), QStringLiteral("\u03a9.OVL"), QStringLiteral("The logo file name \"\u03a9.OVL\"")},
    };
    for (const Case& c : cases) {
        window->txtFileName->setText(c.name);
        window->cmbLogoFile->setEditText(c.logo);
        window->Command2_Click();
        ASSERT_FALSE(box.calls().empty()) << c.name.toStdString();
        EXPECT_TRUE(box.last().request.text.startsWith(c.message)) << box.last().request.text.toStdString();
        EXPECT_EQ(box.last().request.icon, forms::vbCritical);
        // An assertion that stops the test, because the next line would use a null pointer if the
        // window had closed.
        ASSERT_TRUE(window) << "the window stays open";
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_TRUE(filesIn(playlists).isEmpty());
    // The name "../x" would put its file one level above the playlists, in the data folder, so
    // that folder is checked as well.
    EXPECT_TRUE(filesIn(data.path()).isEmpty());
    EXPECT_FALSE(QFile::exists(data.filePath(QStringLiteral("x"))));
    // Nothing was queued and no connection was opened, so the refusal came before the sending
    // step.
    EXPECT_EQ(dm->Actions().Count(), 0);
    EXPECT_EQ(dm->FTPConnections().Count(), 0);
}

TEST_F(PlaylistDialog, WrittenFileReachesTheUnitThenAListing)
{
    if (!peer_)
        GTEST_SKIP() << "the fake units did not start";
    // The explorer lists the files of a unit it is logged in to.
    bool loggedIn = false;
    QObject::connect(dm.get(), &clsDeviceManager::LoginComplete, [&](const QString&) { loggedIn = true; });
    QueueLogin(*dm, kUnit);
    ASSERT_TRUE(waitUntil([&] { return loggedIn; }, testsupport::kEventWaitMs));

    window->txtFileName->setText(QStringLiteral("MORNING"));
    // Entry 1 is SOUND.WAV. The logo box stays on entry 0, LOGO1.OVL.
    window->cmbWaveFile->setCurrentIndex(1);
    window->Command2_Click();
    EXPECT_TRUE(box.calls().empty());
    // Closing only schedules the deletion. Sending the deferred events here carries it out, and
    // the upload must go on without the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()); // closed, and gone
    const QString local = playlists + QStringLiteral("/MORNING");
    ASSERT_TRUE(QFile::exists(local));

    // The upload, then a listing of the unit.
    ASSERT_TRUE(waitUntil([&] {
        const QStringList log = peer_->commands(kUnit);
        const qsizetype stor = log.indexOf(QRegularExpression(QStringLiteral("^STOR MORNING$")));
        // The search for LIST starts at the STOR entry, so a listing made earlier, at login, does
        // not count. The first test also keeps a missing STOR, -1, from being used as a start
        // position, which Qt would take to mean the last entry.
        return stor >= 0 && log.indexOf(QRegularExpression(QStringLiteral("^LIST")), stor) > stor;
    })) << peer_->commands(kUnit).join(u'|').toStdString();
    const QString remote = peer_->unitPath(kUnit, QStringLiteral("MORNING"));
    // xxd prints 16 bytes a row, so each row matches one part of the layout: the header at 00, the
    // logo at 10, the wave file at 20. LOGO1.OVL fills 9 bytes of its row and 7 zeros follow. The
    // row at hexadecimal 30, which is 48, holds the last 8 zero bytes and brings the file to 56.
    const QString hex = run(QStringLiteral("xxd"), {QStringLiteral("-g"), QStringLiteral("2"), remote});
    EXPECT_TRUE(hex.startsWith(QStringLiteral("00000000: 4f4b 501a 0001 0001 534e 4c41 0000 0020")))
        << hex.toStdString();
    EXPECT_TRUE(hex.contains(QStringLiteral("00000010: 4c4f 474f 312e 4f56 4c00 0000 0000 0000  LOGO1.OVL")))
        << hex.toStdString();
    EXPECT_TRUE(hex.contains(QStringLiteral("00000020: 534f 554e 442e 5741 5600 0000 0000 0000  SOUND.WAV")))
        << hex.toStdString();
    EXPECT_TRUE(hex.contains(QStringLiteral("00000030: 0000 0000 0000 0000 "))
                && !hex.contains(QStringLiteral("00000038")))
        << hex.toStdString();
    // sha256sum prints a line for each file it can read, so a missing file shows up as a wrong
    // count before the lines are indexed. The first 64 characters are the hash, and cutting there
    // drops the two differing paths.
    const QString sums = run(QStringLiteral("sha256sum"), {local, remote});
    const QStringList lines = sums.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].left(64), lines[1].left(64));
}
