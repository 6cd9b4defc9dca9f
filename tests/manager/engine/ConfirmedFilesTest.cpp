// Work that follows an upload or a download acts only on what the unit confirmed: the device
// manager against fake units of tests/peers (another process) that refuse or cut transfers.
#include "manager/engine/clsDeviceManager.h"
#include "manager/engine/modActions.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "tests/peers/FtpPeer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace manager;
using orvanetalun::clsEntries;
using orvanetalun::clsEntryInfo;
using orvanetalun::clsEntryInfoPtr;
using orvanetalun::eEntryType;
using testpeers::FtpFault;
using testpeers::FtpPeer;
using testpeers::FtpPeerOptions;
using testpeers::FtpUnit;
using testpeers::waitUntil;

namespace {

const QString kUploads = QStringLiteral("127.0.0.4"); // refuses or cuts some stores
const QString kSource = QStringLiteral("127.0.0.5");  // refuses or cuts some retrievals
const QString kTarget = QStringLiteral("127.0.0.6");
const QString kIdle = QStringLiteral("127.0.0.7"); // ends idle sessions with 421
const QString kDown = QStringLiteral("127.0.0.98");

FtpFault peerFault(const QString& command, const QString& pattern, const QString& action, const QString& reply = {},
                   int times = 0)
{
    FtpFault f;
    f.command = command;
    f.argument = pattern;
    f.action = action;
    f.reply = reply;
    f.bytes = 1000;
    f.times = times;
    return f;
}

clsEntryInfoPtr confirmedUnit(const QString& ip)
{
    return manager::makeUnitEntry(ip, QStringLiteral("Unit ") + ip, QStringLiteral("Orvane"), QStringLiteral("pw"));
}

class Confirmed : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        FtpPeerOptions o;
        FtpUnit uploads;
        uploads.address = kUploads;
        uploads.faults = {peerFault(QStringLiteral("STOR"), QStringLiteral("REFUSED*"), QStringLiteral("reply"),
                                    QStringLiteral("552 Disk full.")),
                          peerFault(QStringLiteral("STOR"), QStringLiteral("CUT*"), QStringLiteral("cut-226")),
                          peerFault(QStringLiteral("STOR"), QStringLiteral("ONCE.OVL"), QStringLiteral("reply"),
                                    QStringLiteral("552 Disk full."), 1),
                          peerFault(QStringLiteral("STOR"), QStringLiteral("RETRY.OVL"), QStringLiteral("reply"),
                                    QStringLiteral("552 Disk full."), 1)};
        FtpUnit source;
        source.address = kSource;
        source.faults = {peerFault(QStringLiteral("RETR"), QStringLiteral("GONE*"), QStringLiteral("reply"),
                                   QStringLiteral("550 No such file.")),
                         peerFault(QStringLiteral("RETR"), QStringLiteral("HALF*"), QStringLiteral("cut-226"))};
        FtpUnit target;
        target.address = kTarget;
        FtpUnit idle;
        idle.address = kIdle;
        idle.idle = 2.0;
        o.units = {uploads, source, target, idle};
        peer_ = testpeers::startedPeer(o);
    }
    static void TearDownTestSuite()
    {
        delete peer_;
        peer_ = nullptr;
    }
    void SetUp() override
    {
        if (!peer_)
            GTEST_SKIP() << "the fake units did not start";
        QDir(data.path()).mkpath(QStringLiteral("Logs"));
        QDir(data.path()).mkpath(QStringLiteral("DailyLogs"));
        QDir(data.path()).mkpath(QStringLiteral("Temp"));
        dm.reset(new clsDeviceManager(data.path()));
        dm->setFtpPort(peer_->port());
        QObject::connect(dm.get(), &clsDeviceManager::FTPError,
                         [this](const QString& ip, qint32, const QString& text) { errors << ip + u' ' + text; });
    }
    bool idle(int timeoutMs = 20000)
    {
        return waitUntil([&] { return dm->FTPConnections().Count() == 0; }, timeoutMs);
    }
    // A local file of the name, its entry for every kind of action: uploaded from the
    // local folder, downloaded into it.
    clsEntryInfoPtr file(const QString& name, int size = 20000)
    {
        QFile f(local.filePath(name));
        if (!QFile::exists(f.fileName()) && f.open(QIODevice::WriteOnly)) {
            f.write(testsupport::randomBytes(size, quint32(name.size())));
            f.close();
        }
        auto e = clsEntryInfo::create();
        e->setEntryType(eEntryType::tFile);
        e->setSourceFileName(name);
        e->setDestFileName(name);
        e->setSourceFilePath(local.filePath(name));
        e->setDestFilePath(data.filePath(QStringLiteral("Temp")));
        return e;
    }
    // The commands the unit received that name the file.
    QStringList commandsOn(const QString& ip, const QString& name) const
    {
        QStringList out;
        for (const QString& line : peer_->commands(ip)) {
            if (!line.startsWith(QLatin1String("TRANSFER")) && line.endsWith(u' ' + name))
                out << line;
        }
        return out;
    }
    // A logout of the unit, as the Send queues one for a unit it logged in to itself.
    void queueLogout(const QString& ip)
    {
        auto a = std::make_shared<clsAction>();
        a->Action = ActionLogout;
        clsEntryInfoPtr u = confirmedUnit(ip);
        a->Units()->Add(u);
        dm->Actions().Add(a);
        dm->SetNextAction();
    }
    QStringList errorsNaming(const QString& text) const
    {
        QStringList out;
        for (const QString& e : errors) {
            if (e.contains(text))
                out << e;
        }
        return out;
    }

    static FtpPeer* peer_;
    QTemporaryDir data;
    QTemporaryDir local;
    std::unique_ptr<clsDeviceManager> dm;
    QStringList errors;
};
FtpPeer* Confirmed::peer_ = nullptr;

// Every action the explorer or a crawl window may queue behind an upload of the same file.
struct FollowUp {
    void (*queue)(clsDeviceManager&, const clsEntries&, const clsEntries&);
    QString command; // as the unit receives it, less the file name
    QString notDone; // what the error says was not done
};

void queueDownload(clsDeviceManager& dm, const clsEntries& u, const clsEntries& f)
{
    QueueDownload(dm, u, f);
}

void queueThumbnail(clsDeviceManager& dm, const clsEntries& u, const clsEntries& f)
{
    QueueThumbnail(dm, u, f, 0);
}

const FollowUp kFollowUps[] = {
    {&QueueFadeIn, QStringLiteral("SITE FADEIN"), QStringLiteral("not faded in")},
    {&QueueCue, QStringLiteral("SITE CUE"), QStringLiteral("not cued")},
    {&QueueScheduleEnable, QStringLiteral("SITE SCHEDULE_ENABLE"), QStringLiteral("not scheduled")},
    {&queueDownload, QStringLiteral("RETR"), QStringLiteral("not downloaded")},
    {&queueThumbnail, QStringLiteral("RETR"), QStringLiteral("not read")},
};

TEST_F(Confirmed, NothingQueuedBehindAFailedOrCutUploadActsOnItsFile)
{
    // A refused store leaves the unit's old file; a cut one a file of 1,000 bytes. Either
    // way nothing that follows may air it or read it back; a confirmed store lets all run.
    struct Case {
        QString name;
        bool stored;
        QString why; // the upload's failure, named again by every refused follow-up
    };
    const Case cases[] = {
        {QStringLiteral("REFUSED.OVL"), false, QStringLiteral("#552 Disk full.")},
        {QStringLiteral("CUT.OVL"), false, QStringLiteral("Only 1000 of 20000 bytes were stored")},
        {QStringLiteral("GOOD.OVL"), true, QString()},
    };
    clsEntries units;
    clsEntryInfoPtr u = confirmedUnit(kUploads);
    units.Add(u);
    for (const Case& c : cases) {
        errors.clear();
        clsEntries files;
        clsEntryInfoPtr f = file(c.name);
        files.Add(f);
        QueueUpload(*dm, units, files);
        for (const FollowUp& next : kFollowUps)
            next.queue(*dm, units, files);
        ASSERT_TRUE(idle()) << c.name.toStdString();
        const QStringList sent = commandsOn(kUploads, c.name);
        for (const FollowUp& next : kFollowUps) {
            const qsizetype times = sent.filter(QRegularExpression(u'^' + next.command + u' ')).size();
            // The download and the thumbnail both read with RETR.
            const qsizetype expected = c.stored ? (next.command == u"RETR" ? 2 : 1) : 0;
            EXPECT_EQ(times, expected) << c.name.toStdString() << ' ' << next.command.toStdString();
            if (c.stored)
                continue;
            const QStringList said = errorsNaming(c.name + QStringLiteral(" - ") + next.notDone);
            ASSERT_EQ(said.size(), 1) << next.notDone.toStdString() << '\n' << errors.join(u'\n').toStdString();
            EXPECT_TRUE(said[0].contains(QStringLiteral("the unit did not confirm its upload: ")))
                << said[0].toStdString();
            EXPECT_TRUE(said[0].contains(c.why)) << said[0].toStdString();
        }
        // One error for the upload, one for each follow-up; none when all was confirmed.
        EXPECT_EQ(errors.size(), c.stored ? 0 : 1 + qsizetype(std::size(kFollowUps)))
            << errors.join(u'\n').toStdString();
    }
}

TEST_F(Confirmed, ACrawlSendWithFadeInAirsOnlyAConfirmedUpload)
{
    // The Send road with Fade In, step by step: the logo's state, the upload, the crawl's
    // state and the fade in. The store is refused once; the second Send goes through.
    clsEntries units;
    clsEntryInfoPtr u = confirmedUnit(kUploads);
    units.Add(u);
    clsEntries files;
    clsEntryInfoPtr f = file(QStringLiteral("ONCE.OVL"));
    files.Add(f);
    auto send = [&] {
        QueueLogoState(*dm, units, files);
        QueueUpload(*dm, units, files);
        QueueCrawlState(*dm, units);
        QueueFadeIn(*dm, units, files);
        queueLogout(kUploads);
    };
    send();
    ASSERT_TRUE(idle());
    EXPECT_TRUE(commandsOn(kUploads, QStringLiteral("ONCE.OVL")).filter(QStringLiteral("FADEIN")).isEmpty());
    ASSERT_EQ(errorsNaming(QStringLiteral("ONCE.OVL - not faded in")).size(), 1) << errors.join(u'\n').toStdString();
    errors.clear();
    send();
    ASSERT_TRUE(idle());
    EXPECT_EQ(commandsOn(kUploads, QStringLiteral("ONCE.OVL")).filter(QStringLiteral("SITE FADEIN")).size(), 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(Confirmed, ARetriedUploadInTheSameQueueLetsTheFollowUpRun)
{
    clsEntries units;
    clsEntryInfoPtr u = confirmedUnit(kUploads);
    units.Add(u);
    clsEntries files;
    clsEntryInfoPtr f = file(QStringLiteral("RETRY.OVL"));
    files.Add(f);
    // The first store is refused, the second confirmed: the cue behind both runs.
    QueueUpload(*dm, units, files);
    QueueUpload(*dm, units, files);
    QueueCue(*dm, units, files);
    ASSERT_TRUE(idle());
    EXPECT_EQ(commandsOn(kUploads, QStringLiteral("RETRY.OVL")).filter(QStringLiteral("STOR")).size(), 2);
    EXPECT_EQ(commandsOn(kUploads, QStringLiteral("RETRY.OVL")).filter(QStringLiteral("SITE CUE")).size(), 1);
    EXPECT_TRUE(errorsNaming(QStringLiteral("not cued")).isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(Confirmed, ACopyOrMoveWhoseDownloadFailsEndsWithAnErrorNamingTheTarget)
{
    struct Case {
        QString source;
        QString name;
        qint32 kind;
        QString why;
    };
    const Case cases[] = {
        {kSource, QStringLiteral("GONE.OVL"), ActionRemoteCopy, QStringLiteral("No such file")},
        {kSource, QStringLiteral("HALF.OVL"), ActionRemoteMove, QStringLiteral("1000 bytes were received")},
        {kDown, QStringLiteral("DOWN.OVL"), ActionRemoteMove, QStringLiteral("Could not connect")},
    };
    const QString temp = data.filePath(QStringLiteral("Temp"));
    for (const Case& c : cases) {
        errors.clear();
        if (c.source == kSource) {
            ASSERT_TRUE(peer_->putUnitFile(kSource, c.name, testsupport::randomBytes(20000, 3)));
        }
        // A stale copy of the file in the local folder must not be uploaded in its place.
        {
            QFile stale(temp + u'/' + c.name);
            ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
            stale.write("stale");
        }
        clsEntries su, sf, tu, tf;
        clsEntryInfoPtr s = confirmedUnit(c.source), t = confirmedUnit(kTarget);
        su.Add(s);
        tu.Add(t);
        auto down = clsEntryInfo::create();
        down->setEntryType(eEntryType::tFile);
        down->setSourceFileName(c.name);
        down->setDestFileName(c.name);
        down->setDestFilePath(temp);
        sf.Add(down);
        auto up = clsEntryInfo::create();
        up->setEntryType(eEntryType::tFile);
        up->setSourceFileName(c.name);
        up->setDestFileName(c.name);
        up->setSourceFilePath(temp + u'/' + c.name);
        up->setIPAddress(kTarget);
        tf.Add(up);
        QueueRemoteTransfer(*dm, c.kind, su, sf, tu, tf);
        const QString said =
            QStringLiteral("%1 Unit %1: %2 was not %3 from %4, its download failed")
                .arg(kTarget, c.name, c.kind == ActionRemoteMove ? QStringLiteral("moved") : QStringLiteral("copied"),
                     c.source);
        ASSERT_TRUE(waitUntil([&] { return !errorsNaming(said).isEmpty(); }, testsupport::kEventWaitMs))
            << c.name.toStdString() << '\n'
            << errors.join(u'\n').toStdString();
        // The source's session stays logged in, as after any download; nothing is left to run.
        ASSERT_TRUE(waitUntil([&] {
            for (const clsFTPConnectionPtr& c : dm->FTPConnections())
                if (c->Busy() || c->Actions().Count() > 0)
                    return false;
            return true;
        }));
        EXPECT_FALSE(dm->FTPConnections().ItemExists(kTarget));
        EXPECT_EQ(errorsNaming(said).size(), 1);
        EXPECT_TRUE(errorsNaming(said)[0].contains(c.why)) << errorsNaming(said)[0].toStdString();
        EXPECT_EQ(dm->PendingActions().Count(), 0);
        EXPECT_FALSE(QFile::exists(peer_->unitPath(kTarget, c.name))) << c.name.toStdString();
        if (c.source == kSource) {
            EXPECT_EQ(peer_->unitFileBytes(kSource, c.name).size(), 20000) << "the source keeps its file";
        }
    }
}

TEST_F(Confirmed, AnIdleSessionTheUnitEndsWith421IsAQuietDisconnect)
{
    clsEntries units;
    clsEntryInfoPtr u = confirmedUnit(kIdle);
    units.Add(u);
    QStringList logouts, ends;
    QObject::connect(dm.get(), &clsDeviceManager::LogoutComplete, [&](const QString& ip) { logouts << ip; });
    QObject::connect(dm.get(), &clsDeviceManager::SessionEnded, [&](const QString& ip) { ends << ip; });
    // A login, as a click on the unit queues it; then nothing.
    auto login = std::make_shared<clsAction>();
    login->Action = ActionLogin;
    clsEntryInfoPtr lu = confirmedUnit(kIdle);
    login->Units()->Add(lu);
    dm->Actions().Add(login);
    dm->SetNextAction();
    ASSERT_TRUE(
        waitUntil([&] { return dm->FTPConnections().ItemExists(kIdle) && !dm->FTPConnections().Item(kIdle)->Busy(); }));
    // The unit ends the session after two seconds without a command.
    ASSERT_TRUE(waitUntil([&] { return !ends.isEmpty(); }, testsupport::kEventWaitMs));
    EXPECT_TRUE(logouts.isEmpty()) << "no logout was asked for";
    EXPECT_FALSE(dm->FTPConnections().ItemExists(kIdle));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // The next action logs in again.
    clsEntries files;
    clsEntryInfoPtr f = file(QStringLiteral("AFTER.OVL"));
    files.Add(f);
    bool uploaded = false;
    QObject::connect(dm.get(), &clsDeviceManager::UploadComplete, [&](const QString&) { uploaded = true; });
    QueueUpload(*dm, units, files);
    ASSERT_TRUE(waitUntil([&] { return uploaded; }));
    EXPECT_EQ(peer_->unitFileBytes(kIdle, QStringLiteral("AFTER.OVL")).size(), 20000);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

} // namespace
