// The device manager: fan-out of actions to recording connections, its
// events, and whole roads against the fake units of tests/peers.
#include "manager/engine/clsDeviceManager.h"
#include "manager/engine/modActions.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "tests/peers/FtpPeer.h"
#include "tests/support/Acknowledged.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <map>

using namespace manager;
using orvanetalun::clsEntries;
using orvanetalun::clsEntryInfo;
using orvanetalun::clsEntryInfoPtr;
using orvanetalun::eEntryType;
using testpeers::FtpPeer;
using testpeers::FtpPeerOptions;
using testpeers::FtpUnit;
using testpeers::waitUntil;

namespace {

clsEntryInfoPtr unitEntry(const QString& ip)
{
    return manager::makeUnitEntry(ip, QStringLiteral("Unit ") + ip, QStringLiteral("Orvane"), QStringLiteral("pw"));
}

// Source and destination names are the same and no paths are set. That is enough for recorded
// steps; tests that move real bytes set the paths themselves.
clsEntryInfoPtr fileEntry(const QString& name)
{
    auto e = clsEntryInfo::create();
    e->setEntryType(eEntryType::tFile);
    e->setSourceFileName(name);
    e->setDestFileName(name);
    return e;
}

struct Step {
    QString ip;
    qint32 code;
    qint32 id;
};

// Connections that record the steps queued on them and never go on line.
struct Recorder {
    std::map<QString, qint32> states; // by address; absent: closed
    std::vector<Step> steps;
    // The hooks capture this, so a Recorder must outlive every manager built from them and must
    // not be moved.
    ConnectionHooks hooks()
    {
        ConnectionHooks h;
        // Collections count from 1, so Item(Count()) is the action queued last. Recording works
        // because the hook runs after each step is added. Nothing is taken off the queue here, so
        // a connection keeps the steps of earlier dispatches.
        h.start = [this](clsFTPConnection& c) {
            const clsActionPtr last = c.Actions().Item(c.Actions().Count());
            steps.push_back({c.IPAddress(), last->Action, last->ActionID});
        };
        // A connection the manager makes for itself has no entry in states and reads as closed, so
        // later work for it starts with a fresh login.
        h.state = [this](clsFTPConnection& c) {
            auto it = states.find(c.IPAddress());
            return it == states.end() ? qint32(ConnectionClosed) : it->second;
        };
        return h;
    }
};

// An id left at -99 counts as unset and the manager numbers the action at dispatch. Any other id,
// such as 77, is carried through to the steps. Each action gets one file, even for codes that have
// no use for one.
clsActionPtr actionFor(qint32 code, const std::vector<QString>& ips, qint32 id = -99)
{
    auto a = std::make_shared<clsAction>();
    a->Action = code;
    a->ActionID = id;
    for (const QString& ip : ips) {
        clsEntryInfoPtr u = unitEntry(ip);
        a->Units()->Add(u);
    }
    clsEntryInfoPtr f = fileEntry(QStringLiteral("A.OVL"));
    a->Files()->Add(f);
    return a;
}

class Fanout : public ::testing::Test {
protected:
    QTemporaryDir data;
    // Declared before dm so that it is destroyed after it; the manager's hooks point into this
    // recorder.
    Recorder rec;
    std::unique_ptr<clsDeviceManager> dm;
    std::vector<QString> debug;
    void SetUp() override
    {
        QDir(data.path()).mkpath(QStringLiteral("DailyLogs"));
        dm = std::make_unique<clsDeviceManager>(data.path(), rec.hooks());
        dm->setDebugMode(true);
        QObject::connect(dm.get(), &clsDeviceManager::FTPDebug, [this](const QString& t) { debug.push_back(t); });
    }
    // A stored connection for the address in the given state.
    void existing(const QString& ip, qint32 state)
    {
        // The collection is keyed by address, and the state goes into the recorder because the
        // state hook, not the connection itself, answers the manager.
        auto c = clsFTPConnection::create(dm->LogFilesFolder());
        c->setIPAddress(ip);
        dm->FTPConnections().Add(c, ip);
        rec.states[ip] = state;
    }
    // Filters by address but keeps the order of queueing, so the result can be compared with an
    // expected sequence of code and identifier pairs.
    std::vector<std::pair<qint32, qint32>> stepsOf(const QString& ip) const
    {
        std::vector<std::pair<qint32, qint32>> out;
        for (const Step& s : rec.steps)
            if (s.ip == ip)
                out.push_back({s.code, s.id});
        return out;
    }
};

TEST_F(Fanout, EveryCodeAgainstNoConnectionConnectedAndConnecting)
{
    const qint32 L = ActionLogin, O = ActionLogout;
    // The three lists are the expected steps when no connection is stored, when a connected one
    // is, and when one is still connecting.
    struct Row {
        qint32 code;
        std::vector<qint32> none, connected, connecting;
    };
    // X stands for the code itself.
    constexpr qint32 X = -1;
    // A unit without a connection gets a login first, and some codes also close the session behind
    // them: upload gives login, upload, logout, while list stops after the list. A connected unit
    // gets the bare step. While connecting, every code but login and upload gets another login
    // ahead of it.
    const std::vector<Row> rows = {
        {ActionLogin, {L}, {L}, {L}},
        {ActionUpload, {L, X, O}, {X}, {X}},
        {ActionList, {L, X}, {X}, {L, X}},
        {ActionScheduleEnable, {L, X, O}, {X}, {L, X}},
        {ActionScheduleDisable, {L, X, O}, {X}, {L, X}},
        {ActionReboot, {L, X, O}, {X}, {L, X}},
        {ActionFadeIn, {L, X, O}, {X}, {L, X}},
        {ActionFadeOut, {L, X, O}, {X}, {L, X}},
        {ActionCue, {L, X, O}, {X}, {L, X}},
        {ActionDownload, {L, X}, {X}, {L, X}},
        {ActionDelete, {L, X}, {X}, {L, X}},
        {ActionChangeFolder, {L, X}, {X}, {L, X}},
        {ActionFolderUp, {L, X}, {X}, {L, X}},
        {ActionThumbnail, {L, X}, {X}, {L, X}},
        {ActionState, {L, X}, {X}, {L, X}},
        {ActionProductInfo, {L, X}, {X}, {L, X}},
        {ActionCrawlState, {L, X}, {X}, {L, X}},
        {ActionFirmwareUpgrade, {L, X}, {X}, {L, X}},
    };
    int n = 1;
    for (const Row& row : rows) {
        const std::vector<qint32>* cases[] = {&row.none, &row.connected, &row.connecting};
        // -1 stands for no stored connection and skips existing() below; the order matches that of
        // cases.
        const qint32 states[] = {-1, ConnectionConnected, ConnectionConnecting};
        for (int k = 0; k < 3; ++k) {
            const QString ip = QStringLiteral("127.0.1.%1").arg(n++);
            if (states[k] >= 0)
                existing(ip, states[k]);
            dm->Actions().Add(actionFor(row.code, {ip}, 77));
            dm->SetNextAction();
            std::vector<std::pair<qint32, qint32>> want;
            // Login steps carry identifier 0, while the work and its logout carry the action's
            // own. Upload without a connection thus becomes (login, 0), (upload, 77), (logout,
            // 77).
            for (qint32 c : *cases[k]) {
                const qint32 code = c == X ? row.code : c;
                want.push_back({code, code == ActionLogin ? 0 : 77});
            }
            EXPECT_EQ(stepsOf(ip), want) << "code " << row.code << " case " << k;
            // Holds even where a logout was queued: the recorder runs nothing, so no session ends
            // and the connection stays stored.
            EXPECT_TRUE(dm->FTPConnections().ItemExists(ip));
        }
    }
    EXPECT_EQ(dm->Actions().Count(), 0);
    EXPECT_FALSE(dm->Busy());
}

TEST_F(Fanout, StepsCarryTheirFieldsAndTheNodeGoesToTheFirstNewConnectionOnly)
{
    // Neither address has a connection, so both are created in this one dispatch, in the order of
    // the units.
    auto a = actionFor(ActionThumbnail, {QStringLiteral("127.0.0.5"), QStringLiteral("127.0.0.6")}, 9);
    a->Notify = 2;
    a->ThumbnailType = 2;
    const clsEntryInfoPtr file = a->Files()->Item(1);
    dm->setCurrentNode(vb::ObjectRef(std::make_shared<int>(3)));
    dm->Actions().Add(a);
    dm->SetNextAction();
    clsFTPConnectionPtr c5 = dm->FTPConnections().Item(QStringLiteral("127.0.0.5"));
    clsFTPConnectionPtr c6 = dm->FTPConnections().Item(QStringLiteral("127.0.0.6"));
    EXPECT_FALSE(c5->CurrentNode().isNothing());
    EXPECT_TRUE(c6->CurrentNode().isNothing());
    EXPECT_EQ(c5->ConnectionName(), QStringLiteral("Unit 127.0.0.5"));
    EXPECT_EQ(c5->UserName(), QStringLiteral("Orvane"));
    // Login and thumbnail only; a thumbnail request leaves the session open.
    ASSERT_EQ(c5->Actions().Count(), 2);
    const clsActionPtr login = c5->Actions().Item(1);
    EXPECT_EQ(login->ActionID, 0);
    // The login takes over Notify and the unit of the action but none of its files. The work step
    // is the reverse: it has the files and no units.
    EXPECT_EQ(login->Notify, 2);
    EXPECT_EQ(login->Units()->Count(), 1);
    EXPECT_EQ(login->Files()->Count(), 0);
    const clsActionPtr thumb = c5->Actions().Item(2);
    EXPECT_EQ(thumb->ThumbnailType, 2);
    ASSERT_EQ(thumb->Files()->Count(), 1);
    // Compares pointers: the step shares the caller's file entry, so a change to the entry shows
    // in the queued step too.
    EXPECT_EQ(thumb->Files()->Item(1).get(), file.get());
    EXPECT_EQ(thumb->Units()->Count(), 0);
    EXPECT_NE(std::find(debug.begin(), debug.end(), QStringLiteral("Added Action: Thumbnail to FTP: 127.0.0.5")),
              debug.end());
}

TEST_F(Fanout, IdentifiersWrapAndUnsetOnesAreFreshEachTime)
{
    auto a = actionFor(ActionState, {QStringLiteral("127.0.0.7")});
    existing(QStringLiteral("127.0.0.7"), ConnectionConnected);
    // Both actions are queued before the single SetNextAction(), which must work through the whole
    // queue. The unit is connected, so each gives one step, numbered 1 and 2.
    dm->Actions().Add(a);
    clsActionPtr again = actionFor(ActionState, {QStringLiteral("127.0.0.7")});
    dm->Actions().Add(again);
    dm->SetNextAction();
    ASSERT_EQ(rec.steps.size(), 2u);
    EXPECT_EQ(rec.steps[0].id, 1);
    EXPECT_EQ(rec.steps[1].id, 2);

    // A second manager starts its own count at 1, whatever dm has handed out.
    clsDeviceManager fresh(data.path(), rec.hooks());
    EXPECT_EQ(fresh.GetActionID(), 1);
    // Uses up 2 to 999998, so the next call gives the highest identifier, 999999, and the one
    // after it goes back to 1. It does not return to 0, the number login steps carry.
    for (int i = 2; i < 999999; ++i)
        fresh.GetActionID();
    EXPECT_EQ(fresh.GetActionID(), 999999);
    EXPECT_EQ(fresh.GetActionID(), 1);
}

TEST_F(Fanout, LogoutWithoutConnectionAndEmptyOrUnknownActions)
{
    // Three actions that must give no step: a logout with no session to end, a list with neither
    // units nor files, and a remote copy, which QueueRemoteTransfer has to break up into plain
    // actions first. All three still have to leave the queue.
    dm->Actions().Add(actionFor(ActionLogout, {QStringLiteral("127.0.0.8")}));
    auto none = std::make_shared<clsAction>();
    none->Action = ActionList;
    dm->Actions().Add(none);
    dm->Actions().Add(actionFor(ActionRemoteCopy, {QStringLiteral("127.0.0.8")}));
    dm->SetNextAction();
    EXPECT_TRUE(rec.steps.empty());
    EXPECT_EQ(dm->Actions().Count(), 0);
    ASSERT_FALSE(debug.empty());
    // The logout was queued first, so its error 5 is the first debug line. The error is reported
    // there and does not stop the actions behind it.
    EXPECT_TRUE(debug.front().startsWith(QStringLiteral("Err DVM LogOutAction SUB: 5 ")));
}

TEST_F(Fanout, AFailingStartDropsOnlyThatStep)
{
    ConnectionHooks h = rec.hooks();
    auto record = h.start;
    // Throws for one address only and passes the others to the recorder. The copy in record is
    // needed because h.start itself is being replaced.
    h.start = [record](clsFTPConnection& c) {
        if (c.IPAddress() == QStringLiteral("127.0.0.9"))
            throw vb::VbError(91, QStringLiteral("test"), QStringLiteral("Object variable not set"));
        record(c);
    };
    clsDeviceManager m(data.path(), h);
    m.Actions().Add(actionFor(ActionState, {QStringLiteral("127.0.0.9"), QStringLiteral("127.0.0.10")}));
    m.Actions().Add(actionFor(ActionState, {QStringLiteral("127.0.0.10")}));
    m.SetNextAction();
    EXPECT_EQ(m.Actions().Count(), 0);
    EXPECT_EQ(stepsOf(QStringLiteral("127.0.0.10")).size(), 4u);
}

// A dispatch is a loop: a long queue does not deepen the stack.
TEST_F(Fanout, TenThousandActionsUnderASmallStack)
{
    bool done = false;
    qint32 steps = 0;
    // Manager, connections and recorder are all created inside the thread, so the QObjects belong
    // to the thread that uses them. The results go out through done and steps, read only after
    // wait() has returned.
    QThread* t = QThread::create([&] {
        Recorder r;
        clsDeviceManager m(data.path(), r.hooks());
        for (int i = 0; i < 100; ++i) {
            const QString ip = QStringLiteral("127.0.2.%1").arg(i + 1);
            auto c = clsFTPConnection::create(m.LogFilesFolder());
            c->setIPAddress(ip);
            m.FTPConnections().Add(c, ip);
            r.states[ip] = ConnectionConnected;
        }
        // Spreads the actions evenly: i = 250 goes to 127.0.2.51. Every unit counts as connected,
        // so each action gives exactly one step and the total must be 10000.
        for (int i = 0; i < 10000; ++i)
            m.Actions().Add(actionFor(ActionState, {QStringLiteral("127.0.2.%1").arg(i % 100 + 1)}));
        m.SetNextAction();
        steps = qint32(r.steps.size());
        done = m.Actions().Count() == 0;
    });
    // 256 KiB must be set before start(). One nested call per action would leave only about 26
    // bytes of stack for each of the 10000.
    t->setStackSize(256 * 1024);
    t->start();
    ASSERT_TRUE(t->wait(30000));
    delete t;
    EXPECT_TRUE(done);
    EXPECT_EQ(steps, 10000);
}

// ---- events ------------------------------------------------------------------------

TEST_F(Fanout, DownloadWithNotifyTwoRaisesItsEventThenReleasesInOrder)
{
    const QString src = QStringLiteral("127.0.0.2"), dst = QStringLiteral("127.0.0.3");
    existing(dst, ConnectionConnected);
    // Stores an action under its identifier as text, to be released once the action numbered waits
    // has finished.
    auto pend = [&](qint32 code, qint32 id, qint32 waits) {
        auto a = actionFor(code, {dst}, id);
        a->WaitingForAction = waits;
        dm->PendingActions().Add(a, QString::number(id));
    };
    pend(ActionDelete, 11, 10);
    pend(ActionUpload, 12, 99);
    pend(ActionChangeFolder, 13, 10);
    // Stays -1 if the event never comes. A value of 0 shows that the handler ran before any
    // pending action was dispatched.
    qint32 queuedAtEvent = -1;
    QObject::connect(dm.get(), &clsDeviceManager::DownLoadComplete,
                     [&](const QString&) { queuedAtEvent = qint32(rec.steps.size()); });
    // Reports that action 10 has finished. Pending actions 11 and 13 wait for it and are released
    // in the order they were stored; 12 waits for 99 and stays. The target unit is connected, so
    // each release gives a single step.
    dm->ConnectionRaiseEvents(src, net::FtpOpRetrieve, 10, 2, {}, {}, false, 0);
    EXPECT_EQ(queuedAtEvent, 0);
    ASSERT_EQ(rec.steps.size(), 2u);
    EXPECT_EQ(rec.steps[0].code, ActionDelete);
    EXPECT_EQ(rec.steps[0].id, 11);
    EXPECT_EQ(rec.steps[1].code, ActionChangeFolder);
    EXPECT_EQ(dm->PendingActions().Count(), 1);
    EXPECT_TRUE(dm->PendingActions().ItemExists(QStringLiteral("12")));
}

TEST_F(Fanout, RelaysGiveTheirEvents)
{
    std::vector<QString> got;
    // The lambda keeps only the pointer to name, which is fine for the string literals passed
    // below as they live as long as the program.
    auto rec1 = [&](const char* name) {
        return [&got, name](const QString& ip) { got.push_back(name + (u' ' + ip)); };
    };
    QObject::connect(dm.get(), &clsDeviceManager::UploadComplete, rec1("upload"));
    QObject::connect(dm.get(), &clsDeviceManager::DownLoadComplete, rec1("download"));
    QObject::connect(dm.get(), &clsDeviceManager::ThumbnailComplete, rec1("thumb"));
    QObject::connect(dm.get(), &clsDeviceManager::FadeInComplete, rec1("fadein"));
    QObject::connect(dm.get(), &clsDeviceManager::FTPError, [&](const QString& ip, qint32 kind, const QString& m) {
        got.push_back(QStringLiteral("error %1 %2 %3").arg(ip).arg(kind).arg(m));
    });
    const QString ip = QStringLiteral("127.0.0.4");
    dm->ConnectionRaiseEvents(ip, net::FtpOpStore, 5, 2, {}, {}, false, 0); // releases only
    dm->ConnectionRaiseEvents(ip, net::FtpOpStore, 5, 1, {}, {}, false, 0);
    dm->ConnectionRaiseEvents(ip, net::FtpOpRetrieve, 5, 3, {}, {}, false, 0); // other notify: nothing
    // The same operation and Notify as a plain download, but the flag set to true turns the event
    // into the thumbnail one.
    dm->ConnectionRaiseEvents(ip, net::FtpOpRetrieve, 5, 2, {}, {}, true, 0);
    // For a site command the operation alone does not say which event to raise; the action code in
    // the last argument does.
    dm->ConnectionRaiseEvents(ip, net::FtpOpSiteCommand, 5, 1, {}, {}, true, ActionFadeIn);
    // Seven codes go in and five error events are expected, so not every code is reported. The
    // whole list is compared below, which also catches an event too many or out of order.
    for (qint32 code : {10057, 552, 550, 450, 12002, 11103, 0})
        dm->ConnectionRaiseError(ip, code);
    const std::vector<QString> want = {
        QStringLiteral("upload 127.0.0.4"),
        QStringLiteral("thumb 127.0.0.4"),
        QStringLiteral("fadein 127.0.0.4"),
        QStringLiteral("error 127.0.0.4 8 Unit 127.0.0.4 is down."),
        QStringLiteral("error 127.0.0.4 3 File System Error."),
        QStringLiteral("error 127.0.0.4 3 File System Error."),
        QStringLiteral("error 127.0.0.4 9 File is not accessible."),
        QStringLiteral("error 127.0.0.4 3 File System Error."),
    };
    EXPECT_EQ(got, want);

    QByteArray data("thumbnail bytes");
    QByteArray seen;
    QObject::connect(dm.get(), &clsDeviceManager::ThumbnailDownloaded,
                     [&](const QString&, const QString&, const QString&, qint32, const QByteArray& d) { seen = d; });
    // The array is passed on to the handlers and is empty when the call returns. A receiver that
    // needs the bytes later must keep its own copy, as seen does here.
    dm->ProcessThumbnail(ip, QStringLiteral("k"), QStringLiteral("n"), 1, data);
    EXPECT_EQ(seen, QByteArray("thumbnail bytes"));
    EXPECT_TRUE(data.isEmpty());
}

TEST_F(Fanout, LogoutTakesTheConnectionOutBeforeItsEvent)
{
    const QString ip = QStringLiteral("127.0.0.4");
    existing(ip, ConnectionConnecting);
    existing(QStringLiteral("127.0.0.5"), ConnectionClosed);
    // Only the connecting session counts; a closed one is stored but not active.
    EXPECT_EQ(dm->ActiveConnections(), 1);
    std::vector<bool> storedInHandler;
    // Notes whether the connection is still stored while the handler runs. It must be gone by
    // then, so that a handler can queue new work for the unit without meeting the old session.
    auto stored = [&](const QString& a) { storedInHandler.push_back(dm->FTPConnections().ItemExists(a)); };
    // A session that ended without a logout asked of it says so, after the same taking out.
    QObject::connect(dm.get(), &clsDeviceManager::LogoutComplete, stored);
    QObject::connect(dm.get(), &clsDeviceManager::SessionEnded, stored);
    dm->ConnectionRaiseEvents(ip, net::FtpOpLogout, 0, 2, {}, {}, false, 0);
    dm->ConnectionRaiseEvents(ip, net::FtpOpLogout, 0, 2, {}, {}, false, 0); // no longer stored: ignored
    // One entry, and it is false: the first call raised the event with the connection already out,
    // and the second raised nothing.
    EXPECT_EQ(storedInHandler, std::vector<bool>{false});
    // An address that is not stored is an error here, unlike the repeated logout above, and it
    // raises no event.
    EXPECT_THROW(dm->FlushPendingActions(ip), vb::VbError);
    EXPECT_EQ(storedInHandler.size(), 1u);
    dm->FlushPendingActions(QStringLiteral("127.0.0.5"));
    EXPECT_EQ(storedInHandler.size(), 2u);
    EXPECT_EQ(dm->FTPConnections().Count(), 0);
    QCoreApplication::processEvents();
}

TEST_F(Fanout, WorkForAUnitWhoseSessionIsClosingGetsASessionOfItsOwn)
{
    // Queued behind a logout under way, it would be dropped with that session.
    const QString ip = QStringLiteral("127.0.0.6");
    existing(ip, ConnectionClosing);
    // Holding the pointer keeps the old connection alive after its removal, so that it can be told
    // apart from its replacement and its queue looked at.
    const clsFTPConnectionPtr closing = dm->FTPConnections().Item(ip);
    int logouts = 0;
    QObject::connect(dm.get(), &clsDeviceManager::LogoutComplete, [&](const QString&) { ++logouts; });
    dm->Actions().Add(actionFor(ActionUpload, {ip}, 7));
    dm->SetNextAction();
    // The dispatch itself finishes off the closing session, and its listeners hear of the logout
    // once.
    EXPECT_EQ(logouts, 1);
    ASSERT_TRUE(dm->FTPConnections().ItemExists(ip));
    EXPECT_NE(dm->FTPConnections().Item(ip), closing);
    EXPECT_EQ(closing->Actions().Count(), 0);
    // The replacement is treated as a new connection, with login, work and logout. The upload's
    // identifier 7 goes to its logout as well.
    EXPECT_EQ(stepsOf(ip),
              (std::vector<std::pair<qint32, qint32>>{{ActionLogin, 0}, {ActionUpload, 7}, {ActionLogout, 7}}));

    // A logout waiting behind the work in flight goes behind the new work instead.
    const QString other = QStringLiteral("127.0.0.7");
    existing(other, ConnectionConnecting);
    const clsFTPConnectionPtr c = dm->FTPConnections().Item(other);
    // Filled directly and not through the manager, to set up a session with a logout already
    // waiting behind its login.
    c->Actions().Add(actionFor(ActionLogin, {other}, 0));
    c->Actions().Add(actionFor(ActionLogout, {other}, 5));
    c->SetNextAction(); // the login is in flight (nothing listens there)
    ASSERT_TRUE(c->Busy());
    dm->Actions().Add(actionFor(ActionUpload, {other}, 8));
    dm->SetNextAction();
    // Read from the queue itself, since the recorder notes only the last action and says nothing
    // about the order of those before it. The login in flight stays at the front until it is done.
    std::vector<qint32> codes;
    for (const clsActionPtr& a : c->Actions())
        codes.push_back(a->Action);
    EXPECT_EQ(codes, (std::vector<qint32>{ActionLogin, ActionUpload, ActionLogout}));
    QCoreApplication::processEvents();
}

TEST_F(Fanout, DailyLogLinesAndName)
{
    EXPECT_EQ(dm->DailyLogFileName(), dailyLogFileName(QDate::currentDate()));
    // The line is checked by its end only, because a time stamp comes before the two spaces.
    dm->DoLog(QStringLiteral("A"), QStringLiteral("done"));
    EXPECT_TRUE(dm->DailyLog().GetLog().endsWith(QStringLiteral("  A-done\r\n")));
    dm->ClearLog();
    EXPECT_FALSE(QFile::exists(data.filePath(QStringLiteral("DailyLogs/")) + dm->DailyLogFileName()));
}

TEST_F(Fanout, BuildersQueueTheShapesOfTheirKind)
{
    clsEntries units, files, none;
    for (int i = 1; i <= 3; ++i) {
        clsEntryInfoPtr u = unitEntry(QStringLiteral("127.0.3.%1").arg(i));
        units.Add(u);
    }
    clsEntryInfoPtr f = fileEntry(QStringLiteral("A.OVL"));
    files.Add(f);
    // Fade in makes one action per unit, so the three units get separate identifiers. Steps 1 and
    // 4 are the fade-ins of the first and second unit.
    QueueFadeIn(*dm, units, files);
    EXPECT_EQ(rec.steps.size(), 9u); // login, fade in, logout each
    EXPECT_EQ(rec.steps[1].code, ActionFadeIn);
    EXPECT_NE(rec.steps[1].id, rec.steps[4].id); // three actions
    rec.steps.clear();
    // Upload makes one action for all units. The connections are stored from the fade-in, so each
    // gets a login and an upload but no further logout: 6 steps, with the first and third uploads
    // at 1 and 5.
    QueueUpload(*dm, units, files); // one action: one identifier (closed sessions log in again)
    ASSERT_EQ(rec.steps.size(), 6u);
    EXPECT_EQ(rec.steps[1].code, ActionUpload);
    EXPECT_EQ(rec.steps[1].id, rec.steps[5].id);
    // Without units nothing is queued, so the count stays at 6. The checks after it show that the
    // builders leave the caller's lists as they were.
    QueueCue(*dm, none, files);
    EXPECT_EQ(rec.steps.size(), 6u);
    EXPECT_EQ(units.Count(), 3);
    EXPECT_EQ(files.Count(), 1);

    // A chain waits for its download.
    clsDeviceManager idle(data.path(), rec.hooks());
    idle.setObjectName(QStringLiteral("idle"));
    clsEntries target;
    clsEntryInfoPtr t = fileEntry(QStringLiteral("A.OVL"));
    t->setIPAddress(QStringLiteral("127.0.3.9"));
    t->setDestFilePath(QStringLiteral("[LOGOS]"));
    target.Add(t);
    // A plain upload code is not a remote transfer, so nothing is left pending. It uses up no
    // identifier either: the download of the move that follows still gets 1.
    QueueRemoteTransfer(idle, ActionUpload, units, files, units, target);
    EXPECT_EQ(idle.PendingActions().Count(), 0);
    QueueRemoteTransfer(idle, ActionRemoteMove, units, files, units, target);
    ASSERT_EQ(idle.PendingActions().Count(), 3);
    // The download takes identifier 1 and is dispatched at once. The delete, the change of folder
    // and the upload get 2, 3 and 4, and each waits for 1, so nothing is deleted or sent on before
    // the file has arrived.
    const qint32 codes[] = {ActionDelete, ActionChangeFolder, ActionUpload};
    for (int i = 0; i < 3; ++i) {
        const clsActionPtr p = idle.PendingActions().Item(i + 1);
        EXPECT_EQ(p->Action, codes[i]);
        EXPECT_EQ(p->WaitingForAction, 1);
        EXPECT_EQ(p->ActionID, i + 2);
        EXPECT_TRUE(idle.PendingActions().ItemExists(QString::number(i + 2)));
    }
}

// ---- against the fake units ----------------------------------------------------------

class Roads : public ::testing::Test {
protected:
    static constexpr qint64 StallBuffer = 512 * 1024; // the system keeps twice this
    static void SetUpTestSuite()
    {
        FtpPeerOptions o;
        for (int n = 2; n <= 3; ++n)
            o.units.push_back(unit(n));
        for (int n = 40; n < 60; ++n)
            o.units.push_back(unit(n));
        // Reads the first megabyte of a store at its pace and no more, its receive buffer fixed.
        FtpUnit stalls = unit(61);
        stalls.rcvbuf = StallBuffer;
        stalls.rate = 2000 * 1000;
        stalls.stall = 1024 * 1024;
        o.units.push_back(stalls);
        peer_ = testpeers::startedPeer(o);
    }
    static void TearDownTestSuite()
    {
        delete peer_;
        peer_ = nullptr;
    }
    static FtpUnit unit(int n)
    {
        FtpUnit u;
        u.address = QStringLiteral("127.0.0.%1").arg(n);
        return u;
    }
    void SetUp() override
    {
        // The skip returns before dm is created, and the test body is then not run, so no test
        // meets a null peer_ or dm.
        if (!peer_)
            GTEST_SKIP() << "the fake units did not start";
        QDir(data.path()).mkpath(QStringLiteral("Logs"));
        QDir(data.path()).mkpath(QStringLiteral("DailyLogs"));
        QDir(data.path()).mkpath(QStringLiteral("Temp"));
        // Built without hooks, so these connections really go on line. The port is the one the
        // peer listens on, shared by all its addresses.
        dm.reset(new clsDeviceManager(data.path()));
        dm->setFtpPort(peer_->port());
    }
    // A session leaves the collection when it ends, so an empty collection means that no unit has
    // work or a logout left.
    bool idle(int timeoutMs = 20000)
    {
        return waitUntil([&] { return dm->FTPConnections().Count() == 0; }, timeoutMs);
    }
    static FtpPeer* peer_;
    QTemporaryDir data;
    std::unique_ptr<clsDeviceManager> dm;
};
FtpPeer* Roads::peer_ = nullptr;

TEST_F(Roads, RemoteCopyAndMoveBetweenTwoUnits)
{
    const QString src = QStringLiteral("127.0.0.2"), dst = QStringLiteral("127.0.0.3");
    const QString temp = data.filePath(QStringLiteral("Temp"));
    for (const bool move : {false, true}) {
        // The two rounds differ in name and content, so a file left by the copy cannot pass for
        // the result of the move.
        const QString name = move ? QStringLiteral("MOVE.OVL") : QStringLiteral("COPY.OVL");
        const QByteArray bytes = testsupport::randomBytes(70000, move ? 7 : 8);
        ASSERT_TRUE(peer_->putUnitFile(src, name, bytes));
        clsEntries su, sf, tu, tf;
        clsEntryInfoPtr s = unitEntry(src), t = unitEntry(dst);
        su.Add(s);
        tu.Add(t);
        clsEntryInfoPtr down = fileEntry(name);
        down->setDestFilePath(temp);
        sf.Add(down);
        clsEntryInfoPtr up = fileEntry(name);
        // This file does not exist yet when the transfer is queued. The download writes it to the
        // same place, and the upload is held back until then.
        up->setSourceFilePath(temp + u'/' + name);
        up->setIPAddress(dst);
        tf.Add(up);
        QueueRemoteTransfer(*dm, move ? ActionRemoteMove : ActionRemoteCopy, su, sf, tu, tf);
        // Compares the whole content, so a file that is only partly stored keeps the wait going.
        ASSERT_TRUE(waitUntil([&] { return peer_->unitFileBytes(dst, name) == bytes; }));
        // The upload's new session logs out; a move has deleted the source by then.
        ASSERT_TRUE(waitUntil([&] { return !dm->FTPConnections().ItemExists(dst); }));
        if (move)
            EXPECT_TRUE(waitUntil([&] { return !QFile::exists(peer_->unitPath(src, name)); }));
        else
            EXPECT_TRUE(QFile::exists(peer_->unitPath(src, name)));
        // The intermediate file stays in the Temp folder after a copy and after a move.
        EXPECT_TRUE(QFile::exists(temp + u'/' + name));
        EXPECT_EQ(dm->PendingActions().Count(), 0);
    }
}

TEST_F(Roads, AShutdownInTheLogoutsOwnTurnLeavesNoConnectionBehind)
{
    // The last turn of the event loop: the logout's take-out step would still
    // hold the connection when the application object goes.
    QTemporaryDir local;
    QFile f(local.filePath(QStringLiteral("LAST.OVL")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("last");
    f.close();
    clsEntries units, files;
    clsEntryInfoPtr u = unitEntry(QStringLiteral("127.0.0.2"));
    units.Add(u);
    clsEntryInfoPtr e = fileEntry(QStringLiteral("LAST.OVL"));
    e->setSourceFilePath(local.filePath(QStringLiteral("LAST.OVL")));
    files.Add(e);
    // A weak pointer, so that the test does not itself keep the connection alive. It is set at
    // UploadComplete, while the connection is still stored and can be looked up.
    std::weak_ptr<clsFTPConnection> held;
    bool shutDown = false;
    bool releasedAtOnce = false;
    QObject::connect(dm.get(), &clsDeviceManager::UploadComplete,
                     [&](const QString& ip) { held = dm->FTPConnections().Item(ip); });
    QObject::connect(dm.get(), &clsDeviceManager::LogoutComplete, [&](const QString&) {
        // Called from inside the event, with the logout still on the stack. The connection must be
        // gone when Shutdown() returns, not one turn of the event loop later.
        dm->Shutdown();
        shutDown = true;
        releasedAtOnce = held.expired();
    });
    QueueUpload(*dm, units, files);
    ASSERT_TRUE(waitUntil([&] { return shutDown; }));
    EXPECT_TRUE(releasedAtOnce);
    EXPECT_EQ(dm->FTPConnections().Count(), 0);
    EXPECT_EQ(dm->Actions().Count(), 0);
}

TEST_F(Roads, AGroupOfTwentyUnitsGetsThreeFiles)
{
    QTemporaryDir local;
    clsEntries units, files;
    std::vector<QByteArray> contents;
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("F%1.OVL").arg(i);
        // Each file has its own length (30000, 31000 and 32000 bytes) and seed, so files stored
        // under each other's names would show.
        contents.push_back(testsupport::randomBytes(30000 + i * 1000, quint32(i + 1)));
        QFile f(local.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contents.back());
        f.close();
        clsEntryInfoPtr e = fileEntry(name);
        e->setSourceFilePath(local.filePath(name));
        files.Add(e);
    }
    for (int n = 40; n < 60; ++n) {
        clsEntryInfoPtr u = unitEntry(QStringLiteral("127.0.0.%1").arg(n));
        units.Add(u);
    }
    int completes = 0;
    QObject::connect(dm.get(), &clsDeviceManager::UploadComplete, [&](const QString&) { ++completes; });
    QueueUpload(*dm, units, files);
    ASSERT_TRUE(idle(30000));
    // A lower bound: at least one event for each of the 20 units, without fixing how many a unit
    // raises for its three files.
    EXPECT_GE(completes, 20);
    const QRegularExpression line(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}-\\d\\d:\\d\\d:\\d\\d(AM|PM)  "));
    // A log that is missing or empty gives false, so the check cannot pass for want of lines.
    auto linesMatch = [&](const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        if (lines.isEmpty())
            return false;
        for (const QString& l : lines)
            if (!line.match(l).hasMatch())
                return false;
        return true;
    };
    for (int n = 40; n < 60; ++n) {
        const QString ip = QStringLiteral("127.0.0.%1").arg(n);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(QCryptographicHash::hash(peer_->unitFileBytes(ip, QStringLiteral("F%1.OVL").arg(i)),
                                               QCryptographicHash::Sha256),
                      QCryptographicHash::hash(contents[size_t(i)], QCryptographicHash::Sha256))
                << ip.toStdString();
        EXPECT_TRUE(linesMatch(data.filePath(QStringLiteral("Logs/")) + ip + QStringLiteral(".log")));
    }
    EXPECT_TRUE(linesMatch(data.filePath(QStringLiteral("DailyLogs/")) + dm->DailyLogFileName()));
}

} // namespace

namespace {

// The upload progress the device manager gives (its progress windows show it), from a unit that
// stops reading while its system goes on acknowledging what it holds unread: once that is much,
// no figure counts most of it as taken. Each figure is set beside what the system had
// acknowledged to the unit when it came.
// Disabled: now and then the client's reckoning from the windows it has seen counts most of
// what the unit holds unread as taken (a sender does not see a unit's reads); see DEVELOPING.
TEST_F(Roads, DISABLED_UploadProgressLeavesOutWhatTheUnitsSystemHoldsUnread)
{
    constexpr qint64 held = 384 * 1024; // well within what the unit's buffer takes
    // The system caps a receive buffer at this limit without an error, so the unit would hold less
    // than the test counts on. Text that is not a number converts to 0 and skips the test too.
    if (const qint64 most = testsupport::readFile(QStringLiteral("/proc/sys/net/core/rmem_max")).trimmed().toLongLong();
        most < StallBuffer)
        GTEST_SKIP() << "this machine lets a receive buffer be set to at most " << most
                     << " bytes (net.core.rmem_max), below the " << StallBuffer << " this test's unit needs";
    const QString ip = QStringLiteral("127.0.0.61");
    QTemporaryDir local;
    const QString name = QStringLiteral("HELD16.OVL");
    QFile f(local.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 16 MiB is far more than the unit reads and its buffer can hold, so the upload cannot finish
    // before the figures are taken.
    f.write(testsupport::randomBytes(16 * 1024 * 1024, 61));
    f.close();
    clsEntries units, files;
    clsEntryInfoPtr e = fileEntry(name);
    e->setSourceFilePath(local.filePath(name));
    files.Add(e);
    units.Add(unitEntry(ip));
    struct Figure {
        qint64 done;
        qint64 acknowledged;
    };
    std::vector<Figure> figures;
    // The acknowledged count is taken inside the handler, because it goes on rising and would no
    // longer belong to this figure later.
    QObject::connect(dm.get(), &clsDeviceManager::UploadProgress, [&](const QString& at, qint32 done, qint32) {
        if (at == ip)
            figures.push_back({done, testsupport::acknowledgedTo(ip, peer_->port())});
    });
    QStringList errors;
    QObject::connect(dm.get(), &clsDeviceManager::FTPError,
                     [&](const QString&, qint32, const QString& message) { errors << message; });
    QueueUpload(*dm, units, files);
    qint64 read = -1;
    // No figure counts until the unit has said where it stopped. If read is 1048576, a figure
    // qualifies once 1441792 bytes are acknowledged, which is 393216 beyond it.
    const auto holding = [&](const Figure& f) { return read >= 0 && f.acknowledged - read >= held; };
    // The peer notes the stop among the unit's commands as STOPPED followed by the bytes read. The
    // wait also ends on an error, so that a failed upload is reported at once and not as a
    // timeout.
    ASSERT_TRUE(waitUntil([&] {
        for (const QString& line : peer_->commands(ip))
            if (line.startsWith(QLatin1String("STOPPED ")))
                read = line.section(u' ', 1, 1).toLongLong();
        return std::any_of(figures.begin(), figures.end(), holding) || !errors.isEmpty();
    }));
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    // With 393216 bytes unread, the progress shown may run ahead of what the unit read by less
    // than 196608.
    for (const Figure& g : figures)
        if (holding(g))
            EXPECT_LT(g.done - read, (g.acknowledged - read) / 2)
                << g.done << " reported of the " << read << " bytes the unit read, while its end held "
                << g.acknowledged - read << " unread";
    dm.reset(); // its sessions end, and with them the store
}

TEST_F(Roads, AUnitThatIsDownIsSaidToBeWithItsReason)
{
    // Nothing listens on this address: the connection is refused at once.
    const QString ip = QStringLiteral("127.0.0.99");
    QStringList texts;
    QObject::connect(dm.get(), &clsDeviceManager::FTPError, [&](const QString&, qint32 kind, const QString& text) {
        texts << QString::number(kind) + u' ' + text;
    });
    clsEntries units, files;
    clsEntryInfoPtr u = unitEntry(ip);
    units.Add(u);
    clsEntryInfoPtr f = fileEntry(QStringLiteral("A.OVL"));
    files.Add(f);
    QueueDelete(*dm, units, files);
    ASSERT_TRUE(waitUntil([&] { return !texts.isEmpty(); }));
    // Waiting until the failed session has gone gives a second error time to arrive, so the count
    // of one below means something. The delete queued behind the login must not raise its own.
    ASSERT_TRUE(idle(3000)) << dm->FTPConnections().Count();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(
        texts[0].startsWith(QStringLiteral("8 Unit 127.0.0.99 is down: Error Login: #10057 Could not connect to "
                                           "127.0.0.99")))
        << texts[0].toStdString();
    // The reason is put together from several parts, and an empty or padded one would show as a
    // double space.
    EXPECT_FALSE(texts[0].contains(QStringLiteral("  "))) << texts[0].toStdString();
}

} // namespace
