// What a unit's work ends with, as the explorer shows it on fake units: the reason of a
// failure with the unit's address, kept on the unit's picture and tool tip past the logout
// that follows until the unit's next action succeeds, and the results of the logo commands.
#include "tests/manager/explorer/ExplorerWindowFixtures.h"

#include "manager/engine/modActions.h"
#include "manager/explorer/ExplorerCommands.h"
#include "manager/units/clsProgress.h"
#include "tests/peers/FtpPeer.h"

#include <QFile>

#include <algorithm>
#include <functional>

using namespace explorertest;
using testpeers::waitUntil;

namespace {

struct Reports : manager::ExplorerReports {
    QStringList texts;
    int indicator = Green;
    std::function<void(const QString&)> onText; // called as each text is shown
    void setStatusText(const QString& text) override
    {
        texts << text;
        if (onText)
            onText(text);
    }
    int IndicatorColor() const override { return indicator; }
    void setIndicatorColor(int value) override
    {
        indicator = value;
        if (onLamp)
            onLamp(value);
    }
    std::function<void(int)> onLamp; // called as each lamp is set
    void SetToReady() override
    {
        indicator = Green;
        texts << QStringLiteral("Ready");
    }
    void StartErrorIndication() override {}
    void AddUpgradeInfo(const QString&) override {}
    void SetUpgradeNodeDone(const QString&) override {}
    void SetUpgradeNodeError(const QString&) override {}
    int countOf(const QString& part) const
    {
        return int(std::count_if(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(part); }));
    }
};

orvanetalun::clsEntryInfoPtr fileEntry(const QString& name, const QString& folder = QString())
{
    auto e = orvanetalun::clsEntryInfo::create();
    e->setEntryType(orvanetalun::eEntryType::tFile);
    e->setSourceFileName(name);
    e->setDestFileName(name);
    e->setDestFilePath(folder);
    return e;
}

} // namespace

class ExplorerOutcomes : public ExplorerWindowTest {
protected:
    static constexpr int kFirst = 91;
    static QString unit(int n) { return QStringLiteral("127.0.0.%1").arg(kFirst + n); }
    // Unit 0 is plain, unit 1 wants another password, unit 2 refuses its first store,
    // unit 3 refuses every fade in and every store of REFUSED.OVL, and unit 4 has no room for
    // another client.
    static constexpr int kUnits = 5;
    static void SetUpTestSuite()
    {
        testpeers::FtpPeerOptions o;
        for (int n = 0; n < kUnits; ++n) {
            testpeers::FtpUnit u;
            u.address = unit(n);
            if (n == 1)
                u.password = QStringLiteral("another");
            if (n == 2)
                u.faults.push_back({QStringLiteral("STOR"),
                                    {},
                                    QStringLiteral("reply"),
                                    QStringLiteral("553 Could not create file."),
                                    0,
                                    0,
                                    0,
                                    1});
            if (n == 3) {
                u.faults.push_back(
                    {QStringLiteral("SITE FADEIN"), {}, QStringLiteral("reply"), QStringLiteral("550 No such logo.")});
                u.faults.push_back({QStringLiteral("STOR"), QStringLiteral("REFUSED.OVL"), QStringLiteral("reply"),
                                    QStringLiteral("553 Could not create file.")});
            }
            if (n == 4)
                u.faults.push_back({QStringLiteral("PASS"),
                                    {},
                                    QStringLiteral("reply"),
                                    QStringLiteral("530 Sorry, the maximum number of clients (1) from your host are "
                                                   "already connected.")});
            o.units.push_back(u);
        }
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
        std::vector<UnitRow> rows;
        rows.reserve(kUnits);
        for (int n = 0; n < kUnits; ++n)
            rows.push_back({unit(n), QStringLiteral("Unit %1").arg(n)});
        writeUnits(rows);
        auto s = setup();
        s.connectionHooks.reset();
        s.ftpPort = peer_->port();
        s.reports = &reports;
        ASSERT_TRUE(load(std::move(s)));
    }
    void TearDown() override
    {
        if (peer_ && window && window->DeviceManager()) {
            manager::LogoutAllUnits(*window);
            waitUntil([&] { return window->DeviceManager()->FTPConnections().Count() == 0; },
                      testsupport::kEventWaitMs);
        }
    }
    // Every queue worked off and every unit logged out.
    bool settled()
    {
        return waitUntil(
            [&] { return !ftp().DeviceManager()->Busy() && ftp().DeviceManager()->FTPConnections().Count() == 0; },
            testsupport::kEventWaitMs);
    }
    QString picture(int n) { return tree().NodePicture(unit(n)); }
    QString tip(int n) { return tree().node(manager::MakeControlKey(unit(n)))->toolTip(0); }
    orvanetalun::clsEntries units(std::initializer_list<int> numbers)
    {
        orvanetalun::clsEntries out;
        for (int n : numbers)
            out.Add(manager::UnitsManager->GetUnitInfo(unit(n)));
        return out;
    }
    QString unitLog(int n)
    {
        QFile f(QDir(data.path()).filePath(QStringLiteral("Logs/") + unit(n) + QStringLiteral(".log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    static inline testpeers::FtpPeer* peer_ = nullptr;
    Reports reports;
};

TEST_F(ExplorerOutcomes, AFailedUnitKeepsItsReasonUntilItsNextActionSucceeds)
{
    const QString logo = data.filePath(QStringLiteral("LOGO.OVL"));
    {
        QFile f(logo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("logo bytes");
    }
    Dropper{ftp()}.onNode(manager::clsFTPTree::kUnitsKey, Dropper::files({logo}));
    ASSERT_TRUE(settled());
    EXPECT_EQ(picture(0), QStringLiteral("HardwareNotConnected"));
    EXPECT_TRUE(tip(0).isEmpty());
    struct Failed {
        int unit;
        QString reason;
    };
    for (const Failed& f : {Failed{1, QStringLiteral(" refused the login: Error Login: #530 ")},
                            Failed{2, QStringLiteral("LOGO.OVL - #553 Could not create file.")}}) {
        SCOPED_TRACE(f.unit);
        EXPECT_EQ(picture(f.unit), QStringLiteral("HardwareWarning"));
        EXPECT_TRUE(tip(f.unit).startsWith(QStringLiteral("Unit ") + unit(f.unit))) << tip(f.unit).toStdString();
        EXPECT_TRUE(tip(f.unit).contains(f.reason)) << tip(f.unit).toStdString();
        // Shown when it came, and again first of all when a later one gave way or a success followed.
        EXPECT_GE(reports.countOf(tip(f.unit)), 1) << reports.texts.join(u'\n').toStdString();
        EXPECT_EQ(int32_t(manager::UnitsManager->GetUnitInfo(unit(f.unit))->StateIcon()),
                  int32_t(orvanetalun::eStateIcon::tWarning));
    }
    EXPECT_EQ(reports.indicator, manager::ExplorerReports::Red);
    // A server with no room for another client is no refusal of the password: its reason is
    // shown as it gives it.
    EXPECT_TRUE(tip(4).startsWith(QStringLiteral("Unit ") + unit(4) + QStringLiteral(" turned the session away: ")))
        << tip(4).toStdString();
    EXPECT_TRUE(
        tip(4).contains(QStringLiteral("the maximum number of clients (1) from your host are already connected.")))
        << tip(4).toStdString();
    EXPECT_FALSE(tip(4).contains(QStringLiteral("refused the login"))) << tip(4).toStdString();

    // The store refused only once: unit 2's next upload succeeds and clears it.
    Dropper{ftp()}.onNode(manager::clsFTPTree::kUnitsKey, Dropper::files({logo}));
    ASSERT_TRUE(settled());
    EXPECT_EQ(picture(2), QStringLiteral("HardwareNotConnected"));
    EXPECT_TRUE(tip(2).isEmpty());
    EXPECT_EQ(picture(1), QStringLiteral("HardwareWarning"));
}

TEST_F(ExplorerOutcomes, LogoCommandsShowTheirResultAndARefusal)
{
    using Queue = void (*)(manager::clsDeviceManager&, const orvanetalun::clsEntries&, const orvanetalun::clsEntries&);
    const std::pair<Queue, QString> commands[] = {{manager::QueueFadeIn, QStringLiteral("Fade In")},
                                                  {manager::QueueFadeOut, QStringLiteral("Fade Out")},
                                                  {manager::QueueCue, QStringLiteral("Cue")}};
    orvanetalun::clsEntries files;
    files.Add(fileEntry(QStringLiteral("LOGO1")));
    // The unit's picture as each result is shown.
    QStringList shownWith;
    reports.onText = [&](const QString& text) {
        if (text.contains(QStringLiteral(" done on ")))
            shownWith << picture(0);
    };
    for (const auto& [queue, name] : commands) {
        SCOPED_TRACE(name.toStdString());
        shownWith.clear();
        queue(*ftp().DeviceManager(), units({0}), files);
        ASSERT_TRUE(settled());
        EXPECT_EQ(reports.countOf(name + QStringLiteral(" done on Unit 0 (") + unit(0) + QStringLiteral(").")), 1)
            << reports.texts.join(u'\n').toStdString();
        EXPECT_EQ(shownWith, QStringList{QStringLiteral("Hardware")}) << "connected, with no warning";
        EXPECT_EQ(picture(0), QStringLiteral("HardwareNotConnected")) << "logged out, with no warning";
        EXPECT_TRUE(tip(0).isEmpty()) << tip(0).toStdString();
        EXPECT_TRUE(unitLog(0).contains(name + QStringLiteral(" done: LOGO1 - 200"))) << unitLog(0).toStdString();
        EXPECT_FALSE(unitLog(0).contains(QStringLiteral("**Error"))) << unitLog(0).toStdString();
    }
    manager::QueueFadeIn(*ftp().DeviceManager(), units({3}), files);
    ASSERT_TRUE(settled());
    const QString refusal =
        QStringLiteral("Unit ") + unit(3) + QStringLiteral(": Error Fade In: LOGO1 - #550 No such logo.");
    EXPECT_EQ(reports.countOf(refusal), 1) << reports.texts.join(u'\n').toStdString();
    EXPECT_EQ(reports.countOf(QStringLiteral("Fade In done on Unit 3")), 0);
    EXPECT_EQ(picture(3), QStringLiteral("HardwareWarning")) << "kept past the logout";
    EXPECT_TRUE(tip(3).contains(QStringLiteral("#550 No such logo."))) << tip(3).toStdString();
    EXPECT_TRUE(unitLog(3).contains(QStringLiteral("**Error Fade In: LOGO1 - #550 No such logo.")))
        << unitLog(3).toStdString();
    EXPECT_FALSE(unitLog(3).contains(QStringLiteral("Fade In done"))) << unitLog(3).toStdString();
    reports.onText = nullptr;
}

TEST_F(ExplorerOutcomes, ADownloadThatCannotBeWrittenNamesTheFileAndWhy)
{
    ASSERT_TRUE(peer_->putUnitFile(unit(0), QStringLiteral("A.OVL"), "logo"));
    // A folder below a plain file cannot be made, whoever runs the test.
    const QString plain = data.filePath(QStringLiteral("plain"));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    orvanetalun::clsEntries files;
    files.Add(fileEntry(QStringLiteral("A.OVL"), plain + QStringLiteral("/in")));
    manager::QueueDownload(*ftp().DeviceManager(), units({0}), files);
    const QString expected =
        QStringLiteral("Unit ") + unit(0) + QStringLiteral(": Error Downloading file: A.OVL - #12003 ");
    ASSERT_TRUE(waitUntil([&] { return reports.countOf(expected) > 0; }, testsupport::kEventWaitMs))
        << reports.texts.join(u'\n').toStdString();
    EXPECT_EQ(reports.countOf(expected), 1);
    EXPECT_EQ(reports.countOf(plain + QStringLiteral("/in/A.OVL: ")), 1) << reports.texts.join(u'\n').toStdString();
    // The failure ends the unit's queue entry at once: a download keeps its session open (no
    // logout follows it), idle, with nothing queued and no progress window left.
    manager::clsFTPConnections& connections = ftp().DeviceManager()->FTPConnections();
    auto idle = [&] {
        return !ftp().DeviceManager()->Busy() && connections.ItemExists(unit(0)) && !connections.Item(unit(0))->Busy()
               && connections.Item(unit(0))->Actions().Count() == 0;
    };
    EXPECT_TRUE(waitUntil(idle));
    EXPECT_EQ(ftp().ProgressManager()->Progresses().Count(), 0);
    EXPECT_TRUE(tip(0).contains(QStringLiteral("A.OVL - #12003"))) << tip(0).toStdString();
    // A listing is no download: the failure stands.
    manager::QueueList(*ftp().DeviceManager(), unit(0));
    EXPECT_TRUE(waitUntil(
        [&] {
            const QStringList log = peer_->commands(unit(0));
            return std::any_of(log.begin(), log.end(), [](const QString& l) { return l.startsWith(u"LIST"); })
                   && idle();
        },
        testsupport::kEventWaitMs));
    EXPECT_EQ(picture(0), QStringLiteral("HardwareWarning"));
    // The same session downloads the file again, and that ends the failure.
    const qsizetype logins = peer_->commands(unit(0)).count(QStringLiteral("USER Orvane"));
    orvanetalun::clsEntries good;
    good.Add(fileEntry(QStringLiteral("A.OVL"), data.path()));
    manager::QueueDownload(*ftp().DeviceManager(), units({0}), good);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(data.filePath(QStringLiteral("A.OVL"))) && idle(); },
                          testsupport::kEventWaitMs));
    EXPECT_EQ(ftp().ProgressManager()->Progresses().Count(), 0);
    EXPECT_EQ(peer_->commands(unit(0)).count(QStringLiteral("USER Orvane")), logins) << "no new login";
    EXPECT_TRUE(tip(0).isEmpty()) << tip(0).toStdString();
    EXPECT_EQ(picture(0), QStringLiteral("Hardware"));
}

// A file dropped on a folder the list does not show: the status line says how its upload
// ended, for a file too small to blink the lamp as for one large enough to, and the
// progress window is gone either way.
TEST_F(ExplorerOutcomes, AnUploadToAFolderNotShownSaysHowItEndedWhateverItsSize)
{
    manager::clsFTPConnections& connections = ftp().DeviceManager()->FTPConnections();
    auto idle = [&](int n) {
        return !ftp().DeviceManager()->Busy() && connections.ItemExists(unit(n)) && !connections.Item(unit(n))->Busy()
               && connections.Item(unit(n))->Actions().Count() == 0;
    };
    auto openUnit = [&](int n) {
        tree().setCurrentNode(node(unit(n)));
        ftp().FTPTree_NodeClicked(node(unit(n)));
        return waitUntil([&] { return bool(node(unit(n) + QStringLiteral("[boot]"))) && idle(n); },
                         testsupport::kEventWaitMs);
    };
    struct Case {
        QString name;
        int size;
    };
    for (const Case& c : {Case{QStringLiteral("SMALL.OVL"), 300}, Case{QStringLiteral("LARGE.OVL"), 8000000}}) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_TRUE(openUnit(0));
        const QString local = data.filePath(c.name);
        {
            QFile f(local);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // a logo of no sections (header, end marker), then its placement and data
            f.write(QByteArray("OVL\x1A", 4) + QByteArray(12, '\0') + QByteArray(c.size - 16, 'x'));
        }
        reports.texts.clear();
        Dropper{ftp()}.onNode(unit(0) + QStringLiteral("[boot]"), Dropper::files({local}));
        ASSERT_TRUE(waitUntil(
            [&] {
                return QFileInfo(peer_->unitPath(unit(0), QStringLiteral("[boot]/") + c.name)).size() == c.size
                       && idle(0);
            },
            testsupport::kEventWaitMs));
        ASSERT_FALSE(reports.texts.isEmpty());
        EXPECT_EQ(reports.texts.back(), QStringLiteral("Uploaded file: ") + c.name + QStringLiteral(" to Unit 0 (")
                                            + unit(0) + QStringLiteral(")."))
            << reports.texts.join(u'\n').toStdString();
        EXPECT_EQ(reports.indicator, manager::ExplorerReports::Green);
        EXPECT_EQ(ftp().ProgressManager()->Progresses().Count(), 0);
    }

    // A refused one says why, and no success follows it.
    ASSERT_TRUE(openUnit(3));
    const QString local = data.filePath(QStringLiteral("REFUSED.OVL"));
    {
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("logo bytes");
    }
    reports.texts.clear();
    Dropper{ftp()}.onNode(unit(3) + QStringLiteral("[boot]"), Dropper::files({local}));
    ASSERT_TRUE(waitUntil([&] { return reports.countOf(QStringLiteral("553 Could not create file.")) > 0; },
                          testsupport::kEventWaitMs))
        << reports.texts.join(u'\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return idle(3); }, testsupport::kEventWaitMs));
    EXPECT_TRUE(reports.texts.back().contains(QStringLiteral("REFUSED.OVL - #553 Could not create file.")))
        << reports.texts.join(u'\n').toStdString();
    EXPECT_EQ(reports.countOf(QStringLiteral("Uploaded file: ")), 0);
}

// Failures of several units at once: the status text, the lamp and Clear Warnings tell the truth
// about all of them. Unit 0 refuses the first store of BETA.OVL, units 1 and 3 every store of
// it; unit 2 closes every session before its greeting.
class ExplorerStandingFailures : public ExplorerWindowTest {
protected:
    static QString unit(int n) { return QStringLiteral("127.0.0.%1").arg(131 + n); }
    static void SetUpTestSuite()
    {
        testpeers::FtpPeerOptions o;
        for (int n = 0; n < 4; ++n) {
            testpeers::FtpUnit u;
            u.address = unit(n);
            if (n == 2) { // closes every session before its greeting
                testpeers::FtpFault close;
                close.command = QStringLiteral("CONNECT");
                close.action = QStringLiteral("close");
                u.faults.push_back(close);
                o.units.push_back(u);
                continue;
            }
            testpeers::FtpFault refuse;
            refuse.command = QStringLiteral("STOR");
            refuse.argument = QStringLiteral("BETA.OVL");
            refuse.reply = QStringLiteral("553 Could not create file.");
            refuse.times = n == 0 ? 1 : 0;
            u.faults.push_back(refuse);
            o.units.push_back(u);
        }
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
        writeUnits({{unit(0), QStringLiteral("U0")},
                    {unit(1), QStringLiteral("U1")},
                    {unit(2), QStringLiteral("U2")},
                    {unit(3), QStringLiteral("U3")}});
        auto s = setup();
        s.connectionHooks.reset();
        s.ftpPort = peer_->port();
        s.reports = &reports;
        ASSERT_TRUE(load(std::move(s)));
        for (const QString& name : {QStringLiteral("ALPHA.OVL"), QStringLiteral("BETA.OVL")}) {
            QFile f(data.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(name.toLatin1());
        }
    }
    void TearDown() override
    {
        if (peer_ && window && window->DeviceManager()) {
            manager::LogoutAllUnits(*window);
            waitUntil([&] { return window->DeviceManager()->FTPConnections().Count() == 0; },
                      testsupport::kEventWaitMs);
        }
    }
    bool settled()
    {
        return waitUntil(
            [&] { return !ftp().DeviceManager()->Busy() && ftp().DeviceManager()->FTPConnections().Count() == 0; },
            testsupport::kEventWaitMs);
    }
    void drop(int n, const QStringList& names)
    {
        QStringList paths;
        for (const QString& name : names)
            paths << data.filePath(name);
        Dropper{ftp()}.onNode(unit(n), Dropper::files(paths));
    }
    orvanetalun::clsEntries units(int n)
    {
        orvanetalun::clsEntries out;
        out.Add(manager::UnitsManager->GetUnitInfo(unit(n)));
        return out;
    }
    QString tip(int n) { return tree().node(manager::MakeControlKey(unit(n)))->toolTip(0); }
    QString shown() const { return reports.texts.isEmpty() ? QString() : reports.texts.back(); }

    static inline testpeers::FtpPeer* peer_ = nullptr;
    Reports reports;
};

TEST_F(ExplorerStandingFailures, NoSuccessHidesAnotherUnitsFailureAndRedoingTheFailedFilesEndsIt)
{
    const QString alpha = QStringLiteral("ALPHA.OVL");
    const QString beta = QStringLiteral("BETA.OVL");
    drop(1, {alpha, beta});
    ASSERT_TRUE(settled());
    const QString failed1 = tip(1);
    ASSERT_TRUE(failed1.contains(QStringLiteral("1 of 2 files were stored"))) << failed1.toStdString();
    drop(0, {alpha, beta});
    ASSERT_TRUE(settled());
    ASSERT_TRUE(tip(0).contains(QStringLiteral("1 of 2 files were stored"))) << tip(0).toStdString();
    EXPECT_EQ(shown(), tip(0));
    EXPECT_EQ(reports.indicator, manager::ExplorerReports::Red);

    // BETA alone, done again on unit 0: that was its failure, which ends; unit 1's stands and
    // comes first in the status text.
    drop(0, {beta});
    ASSERT_TRUE(settled());
    EXPECT_EQ(peer_->unitFileBytes(unit(0), beta), QByteArray("BETA.OVL"));
    EXPECT_TRUE(tip(0).isEmpty()) << tip(0).toStdString();
    EXPECT_EQ(tip(1), failed1);
    EXPECT_TRUE(shown().startsWith(failed1)) << shown().toStdString();
    EXPECT_TRUE(shown().contains(QStringLiteral("Uploaded file: BETA.OVL to U0 (") + unit(0) + u')'))
        << shown().toStdString();
    EXPECT_EQ(reports.indicator, manager::ExplorerReports::Red);

    // A logo command done on unit 0 says so after the failure that stands.
    orvanetalun::clsEntries files;
    files.Add(fileEntry(alpha));
    manager::QueueFadeIn(*ftp().DeviceManager(), units(0), files);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(shown().startsWith(failed1)) << shown().toStdString();
    EXPECT_TRUE(shown().contains(QStringLiteral("Fade In done on U0 (") + unit(0) + QStringLiteral(").")))
        << shown().toStdString();
    EXPECT_EQ(reports.indicator, manager::ExplorerReports::Red);

    // Clear Warnings: none stands.
    ftp().ClearErrorLogos();
    EXPECT_EQ(shown(), QStringLiteral("Ready"));
    EXPECT_EQ(reports.indicator, manager::ExplorerReports::Green);
    EXPECT_TRUE(tip(1).isEmpty());
}

TEST_F(ExplorerStandingFailures, TheLampStaysRedWhileAFailureStandsWhateverElseRuns)
{
    drop(1, {QStringLiteral("ALPHA.OVL"), QStringLiteral("BETA.OVL")});
    ASSERT_TRUE(settled());
    ASSERT_EQ(reports.indicator, manager::ExplorerReports::Red);
    std::vector<int> lamps;
    // Every lamp the user sees from here: through a thumbnail, a Fade In, a login and a logout.
    reports.onText = [&](const QString&) { lamps.push_back(reports.indicator); };
    int yellow = 0; // the lamp never blinks yellow beside the red failure
    reports.onLamp = [&](int lamp) { yellow += lamp == manager::ExplorerReports::Yellow; };
    orvanetalun::clsEntries files;
    files.Add(fileEntry(QStringLiteral("ALPHA.OVL")));
    files.Item(1)->setSize(QStringLiteral("9"));
    manager::QueueThumbnail(*ftp().DeviceManager(), units(1), files, 1);
    // A thumbnail's session stays open for the next one.
    const auto idle = [&] {
        return waitUntil([&] {
            manager::clsFTPConnections& c = ftp().DeviceManager()->FTPConnections();
            return !ftp().DeviceManager()->Busy()
                   && (!c.ItemExists(unit(1)) || (!c.Item(unit(1))->Busy() && c.Item(unit(1))->Actions().Count() == 0));
        });
    };
    ASSERT_TRUE(idle());
    EXPECT_EQ(reports.indicator, manager::ExplorerReports::Red) << "after the thumbnail";
    manager::QueueFadeIn(*ftp().DeviceManager(), units(1), files);
    ASSERT_TRUE(idle());
    EXPECT_EQ(reports.indicator, manager::ExplorerReports::Red) << "after a Fade In";
    manager::QueueLogin(*ftp().DeviceManager(), unit(1));
    ASSERT_TRUE(idle());
    manager::QueueLogout(*ftp().DeviceManager(), unit(1));
    ASSERT_TRUE(settled());
    EXPECT_EQ(reports.indicator, manager::ExplorerReports::Red) << "after a login and a logout";
    for (const int lamp : lamps)
        EXPECT_EQ(lamp, manager::ExplorerReports::Red);
    EXPECT_EQ(yellow, 0);
    reports.onText = nullptr;
    reports.onLamp = nullptr;
}

// Three units failed at once: the latest failure is the text, each unit's stands in its own
// tip, and the lamp stays red through another success until Clear Warnings ends them all.
TEST_F(ExplorerStandingFailures, ThreeFailedUnitsStandThroughAnotherSuccessUntilCleared)
{
    const QString alpha = QStringLiteral("ALPHA.OVL");
    const QString beta = QStringLiteral("BETA.OVL");
    for (const int n : {1, 3, 2}) {
        drop(n, {alpha, beta});
        ASSERT_TRUE(settled());
    }
    const QString failed1 = tip(1);
    const QString failed3 = tip(3);
    const QString failed2 = tip(2);
    EXPECT_TRUE(failed1.contains(QStringLiteral("1 of 2 files were stored"))) << failed1.toStdString();
    EXPECT_TRUE(failed3.contains(QStringLiteral("1 of 2 files were stored"))) << failed3.toStdString();
    EXPECT_TRUE(failed2.contains(QStringLiteral("0 of 2 files were stored"))) << failed2.toStdString();
    EXPECT_EQ(shown(), failed2);
    EXPECT_EQ(reports.indicator, manager::ExplorerReports::Red);

    // ALPHA done again on unit 1 was not its failure, which stands with the other two; the
    // latest is first in the text, the success after it.
    const QString alphaOn1 = QStringLiteral("Uploaded file: ALPHA.OVL to U1 (") + unit(1) + u')';
    drop(1, {alpha});
    ASSERT_TRUE(settled());
    EXPECT_EQ(tip(1), failed1);
    EXPECT_TRUE(shown().startsWith(failed2)) << shown().toStdString();
    EXPECT_TRUE(shown().contains(alphaOn1)) << shown().toStdString();
    EXPECT_EQ(reports.indicator, manager::ExplorerReports::Red);
    EXPECT_EQ(tip(3), failed3);

    // Clear Warnings ends all three.
    ftp().ClearErrorLogos();
    EXPECT_EQ(shown(), QStringLiteral("Ready"));
    EXPECT_EQ(reports.indicator, manager::ExplorerReports::Green);
    for (const int n : {1, 2, 3})
        EXPECT_TRUE(tip(n).isEmpty()) << n;
}

TEST_F(ExplorerStandingFailures, ALoginThatFailsNamesTheUploadItStopped)
{
    drop(2, {QStringLiteral("ALPHA.OVL"), QStringLiteral("BETA.OVL")});
    ASSERT_TRUE(settled());
    EXPECT_TRUE(tip(2).contains(QStringLiteral("Error Login: #10053"))) << tip(2).toStdString();
    EXPECT_TRUE(tip(2).contains(QStringLiteral("Not sent: ALPHA.OVL, BETA.OVL. 0 of 2 files were stored.")))
        << tip(2).toStdString();
}
