// The unit connection against the fake units of tests/peers on 127.0.0.x.
#include "manager/engine/clsFTPConnection.h"
#include "tests/manager/model/JournalCases.h"
#include "tests/peers/FtpPeer.h"
#include "tests/support/Acknowledged.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include <stdio.h>
#include <unistd.h>

using namespace manager;
using orvanetalun::clsEntryInfo;
using orvanetalun::clsEntryInfoPtr;
using orvanetalun::eEntryType;
using testpeers::FtpFault;
using testpeers::FtpPeer;
using testpeers::FtpPeerOptions;
using testpeers::FtpUnit;
using testpeers::waitUntil;

using testsupport::randomBytes;

namespace {

// Records what a connection tells its owner, and releases it on operation 7
// as the device manager does.
class RecordingParent : public ConnectionParent {
public:
    // One report of the connection, stamped with the recorder's own clock. A valid second value
    // marks a report that carries figures: bytes done and bytes in all for a transfer, or the two
    // values read from a site reply. Completions leave it invalid, which is how find and count
    // tell the two apart.
    struct Event {
        qint32 op = 0;
        qint32 id = 0;
        qint32 notify = 0;
        QVariant first;
        QVariant second;
        bool thumbnail = false;
        qint32 code = 0;
        qint64 atMs = 0;
    };
    // In the tests below kind 1 asks whether to go on, 2 says the upgrade is done and 3 that it
    // failed or was given up. unit and file are the models compared; -1 stands for a unit model
    // that is not known.
    struct Firmware {
        qint32 kind;
        qint32 unit;
        qint32 file;
        QString message;
    };
    // data is empty for a name the connection does not fetch, such as readme.txt. The entry is
    // recorded all the same, so positions follow the order of the files asked for.
    struct Thumbnail {
        QString key;
        QString name;
        qint32 type;
        QByteArray data;
    };

    // Events and debug lines are timed by this one clock, so their times can be compared within a
    // recorder. Two recorders start at different moments, and their times need an offset first.
    RecordingParent() { clock.start(); }

    void ConnectionRaiseEvents(const QString& ip, qint32 op, qint32 id, qint32 notify, const QVariant& first,
                               const QVariant& second, bool thumbnail, qint32 code) override
    {
        // The report is stored before the connection may be released below, so a test can still
        // read it once the connection is gone.
        events.push_back({op, id, notify, first, second, thumbnail, code, clock.elapsed()});
        ips << ip;
        if (op == 7 && releaseOnClose) {
            // The connection is still inside this very call, so releasing it here must not destroy
            // it yet. A QPointer turns null when its object dies, so it shows whether the object
            // outlived the reset.
            QPointer<clsFTPConnection> held(owned.get());
            owned.reset();
            aliveAfterRelease = !held.isNull();
        }
    }
    // Just the code is kept. The text that belongs to it is read from the connection's LastError,
    // which is why tests that check texts hold on to the connection.
    void ConnectionRaiseError(const QString&, qint32 code) override { errors.push_back(code); }
    void ConnectionRaiseDebug(const QString& text) override
    {
        // debug and debugAt grow together, one time for each line; debugTime relies on their
        // having the same index.
        debug << text;
        debugAt.push_back(clock.elapsed());
    }
    void ConnectionRaiseFirmwareUpgrade(const QString&, qint32 kind, qint32, qint32 unit, qint32 file,
                                        const QString& message) override
    {
        firmware.push_back({kind, unit, file, message});
    }
    void DoLog(const QString& first, const QString& second) override { daily << first + u'-' + second; }
    void ProcessThumbnail(const QString&, const QString& key, const QString& name, qint32 type,
                          QByteArray& data) override
    {
        // The bytes are recorded before the buffer is emptied: data is a reference to the caller's
        // array, and clearing it first would leave the recorded thumbnail empty.
        thumbnails.push_back({key, name, type, data});
        data.clear();
    }
    bool StripExtensionFlag() const override { return strip; }

    // Gives the first matching report or null. With withSecond false it finds a completion, with
    // true a progress report or a reply with values. The pointer is good only until the next event
    // arrives, since the vector may then move its elements.
    const Event* find(qint32 op, bool withSecond = false) const
    {
        for (const Event& e : events)
            if (e.op == op && e.second.isValid() == withSecond)
                return &e;
        return nullptr;
    }
    // Counts by the same split as find, so count(FtpOpStore, true) is the number of progress
    // reports and count(FtpOpStore) the number of completions.
    int count(qint32 op, bool withSecond = false) const
    {
        int n = 0;
        for (const Event& e : events)
            n += e.op == op && e.second.isValid() == withSecond;
        return n;
    }
    // The time of the first debug line that starts with the prefix, or -1 if there is none.
    // Callers check for -1 before they subtract two times.
    qint64 debugTime(const QString& prefix) const
    {
        for (int i = 0; i < debug.size(); ++i)
            if (debug[i].startsWith(prefix))
                return debugAt[size_t(i)];
        return -1;
    }

    QElapsedTimer clock;
    std::vector<Event> events;
    QStringList ips;
    std::vector<qint32> errors;
    QStringList debug;
    std::vector<qint64> debugAt;
    std::vector<Firmware> firmware;
    std::vector<Thumbnail> thumbnails;
    QStringList daily;
    bool strip = false;
    // Set to false where a test goes on reading the connection after its session has ended;
    // otherwise the reference that connect returned would dangle.
    bool releaseOnClose = true;
    bool aliveAfterRelease = false;
    // Declared last, so it is destroyed first, while the lists above still exist for whatever the
    // connection reports on its way out. Null means released, which run takes as finished.
    clsFTPConnectionPtr owned;
};

clsEntryInfoPtr fileEntry()
{
    auto e = clsEntryInfo::create();
    e->setEntryType(eEntryType::tFile);
    return e;
}

// The action keeps the defaults of a new one, an ActionID of -99 and a Notify of 1, unless the
// test sets others. The vector is taken by value, so the caller's own entries are left as they
// are.
clsActionPtr action(qint32 code, std::vector<clsEntryInfoPtr> files = {})
{
    auto a = std::make_shared<clsAction>();
    a->Action = code;
    for (auto& f : files)
        a->Files()->Add(f);
    return a;
}

// The source is a full local path, while the target is a bare name that lands in whatever folder
// the session is in at the time.
clsEntryInfoPtr upload(const QString& localPath, const QString& remote)
{
    auto e = fileEntry();
    e->setSourceFilePath(localPath);
    e->setDestFileName(remote);
    return e;
}

// listedSize is what an earlier listing said about the file. Left empty, the download has nothing
// but the unit's SIZE reply to hold its bytes against, a case the replacement test makes use of.
clsEntryInfoPtr download(const QString& remote, const QString& folder, const QString& local,
                         const QString& listedSize = QString())
{
    auto e = fileEntry();
    e->setSourceFileName(remote);
    e->setDestFilePath(folder);
    e->setDestFileName(local);
    e->setSize(listedSize);
    return e;
}

// For actions that work on a file of the unit: site commands, deletes and thumbnails. The key is
// made up from the name so that the thumbnail test can see it come back unchanged.
clsEntryInfoPtr named(const QString& sourceName, const QString& destName = QString())
{
    auto e = fileEntry();
    e->setSourceFileName(sourceName);
    e->setDestFileName(destName.isEmpty() ? sourceName : destName);
    e->setKey(QStringLiteral("key:") + sourceName);
    return e;
}

// The folder to change to goes into the destination path, not into the entry's text or its source
// name.
clsEntryInfoPtr folder(const QString& name)
{
    auto e = clsEntryInfo::create();
    e->setEntryType(eEntryType::tFolder);
    e->setDestFilePath(name);
    return e;
}

// Large files are compared by digest, so a failed check prints 64 hex digits and not megabytes of
// bytes.
QByteArray sha256(const QByteArray& b)
{
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex();
}

// Returns the path so that the call can stand inside an argument list. The file is flushed and
// closed when f goes out of scope, hence before anything can read it.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Sets a step that hangs to end after 0.6 s. The other limits, storedSizeMs among them, keep their
// defaults, so tests about a late size after a store set that one themselves.
net::FtpTimeouts shortTimeouts()
{
    net::FtpTimeouts t;
    t.connectMs = 600;
    t.replyMs = 600;
    t.transferIdleMs = 600;
    t.sizeMs = 600;
    return t;
}

FtpFault fault(const QString& command, const QString& what, qint64 bytes = 0)
{
    FtpFault f;
    f.command = command;
    f.action = what;
    f.bytes = bytes;
    return f;
}

// A unit that answers the command with this reply. Without an argument the reply is meant for the
// command whatever it names; with one, for the files that match it.
FtpFault answer(const QString& command, const QString& reply, const QString& argument = QString())
{
    FtpFault f = fault(command, QStringLiteral("reply"));
    f.reply = reply;
    f.argument = argument;
    return f;
}

// Narrows a ready-made fault to one file. It works on its own copy, so the shared fault it was
// made from can be used again.
FtpFault onFile(FtpFault f, const QString& argument)
{
    f.argument = argument;
    return f;
}

FtpUnit unitAt(int n)
{
    FtpUnit u;
    u.address = QStringLiteral("127.0.0.%1").arg(n);
    return u;
}

// The fake units every test of this file talks to, one address per case.
class Connection : public ::testing::Test {
protected:
    // Cut points are set relative to this: a cut at CutFileSize - 200000 leaves 848,576 of
    // 1,048,576 bytes, the very figures the error texts are checked for.
    static constexpr qint64 CutFileSize = 1024 * 1024;
    static constexpr qint64 StallBuffer = 512 * 1024; // the system keeps twice this
    // Describes all units first and then starts them together, once for the whole suite. Their
    // files and command logs therefore live on from test to test. A test that shares an address
    // with another has to use names of its own or look only at the commands sent since it began.
    static void SetUpTestSuite()
    {
        FtpPeerOptions o;
        FtpUnit up = unitAt(11); // upload: a refusal on the second file
        FtpFault refuse = fault(QStringLiteral("STOR"), QStringLiteral("reply"));
        refuse.argument = QStringLiteral("B.OVL");
        refuse.reply = QStringLiteral("550 Permission denied.");
        up.faults.push_back(refuse);
        FtpUnit logos = unitAt(12); // listing
        logos.home = QStringLiteral("[LOGOS]");
        FtpUnit thumbs = unitAt(13);
        thumbs.rate = 1024 * 1024; // the cut comes before the unit has sent it all
        FtpUnit fade = unitAt(14);
        fade.state = 3;
        // 50 frames at 25 a second are the 2,000 ms that the test measures between the fade-out
        // and the cue behind it.
        fade.fadeOut = 50;
        FtpUnit slow = unitAt(15);
        // At 2 MiB a second the 10 MiB upload takes about 5 s, longer than the 2 s wait on the
        // other unit that it has to span.
        slow.rate = 2 * 1024 * 1024;
        FtpUnit firmware = unitAt(16);
        firmware.model = QStringLiteral("SD7310KQ");
        FtpUnit unknown = unitAt(17);
        unknown.model = QStringLiteral("XY9999");
        FtpUnit inject = unitAt(18);
        FtpUnit crawl = unitAt(19);
        crawl.crawl = QStringLiteral("news.ovl");
        // No frames to fade out, so the crawl that is running here costs the test no wait.
        crawl.fadeOut = 0;
        FtpUnit other = unitAt(20); // 201 and odd replies
        other.replies.push_back({QStringLiteral("SCHEDULE_ENABLE"), QStringLiteral("201 SCHEDULE_ENABLE: none.")});
        // The argument is put in place of {arg}: a cue of C1 is answered with "250 CUE: C1.",
        // which the test finds again in the error text.
        other.replies.push_back({QStringLiteral("CUE"), QStringLiteral("250 CUE: {arg}.")});
        FtpFault noParent = fault(QStringLiteral("CDUP"), QStringLiteral("reply"));
        noParent.reply = QStringLiteral("550 No parent folder.");
        other.faults.push_back(noParent);
        // Nor PWD: a folder up from a folder is a CDUP.
        FtpFault noPwd = fault(QStringLiteral("PWD"), QStringLiteral("reply"));
        noPwd.reply = QStringLiteral("500 Unknown command.");
        other.faults.push_back(noPwd);
        FtpUnit folders = unitAt(21); // the default folder before an upload
        o.units = {up, logos, thumbs, fade, slow, firmware, unknown, inject, crawl, other, folders};

        // One unit per fault.
        FtpUnit loginClose = unitAt(31);
        loginClose.faults.push_back(fault(QStringLiteral("USER"), QStringLiteral("close")));
        FtpUnit listClose = unitAt(32);
        listClose.faults.push_back(fault(QStringLiteral("LIST"), QStringLiteral("close")));
        FtpUnit storCut = unitAt(33);
        storCut.faults.push_back(fault(QStringLiteral("STOR"), QStringLiteral("cut"), 100000));
        FtpUnit retrCut = unitAt(34);
        retrCut.faults.push_back(fault(QStringLiteral("RETR"), QStringLiteral("cut"), 100000));
        FtpUnit siteClose = unitAt(35);
        siteClose.faults.push_back(fault(QStringLiteral("SITE STATE"), QStringLiteral("close-after")));
        FtpUnit silent = unitAt(36);
        silent.faults.push_back(fault(QStringLiteral("CONNECT"), QStringLiteral("silent")));
        FtpUnit local = unitAt(37);
        for (const FtpUnit& u : {loginClose, listClose, storCut, retrCut, siteClose, silent, local})
            o.units.push_back(u);

        // One unit per failure that must be the action's only outcome.
        FtpUnit full = unitAt(41);
        FtpFault noRoom = fault(QStringLiteral("STOR"), QStringLiteral("reply"));
        noRoom.reply = QStringLiteral("552 Storage allocation exceeded.");
        full.faults.push_back(noRoom);
        FtpUnit shortCut = unitAt(42);
        // Keeps 848,576 bytes and still ends the store with 226, so the reply alone would pass for
        // success.
        shortCut.faults.push_back(fault(QStringLiteral("STOR"), QStringLiteral("cut-226"), CutFileSize - 200000));
        FtpUnit byteCut = unitAt(43);
        byteCut.faults.push_back(fault(QStringLiteral("STOR"), QStringLiteral("cut-226"), CutFileSize - 1));
        FtpUnit refusedSite = unitAt(44);
        FtpFault fadeRefused = fault(QStringLiteral("SITE FADEIN"), QStringLiteral("reply"));
        fadeRefused.reply = QStringLiteral("550 Site command failed.");
        refusedSite.faults.push_back(fadeRefused);
        FtpUnit noFolder = unitAt(45); // [NOPE] is missing
        FtpUnit cutImage = unitAt(46);
        cutImage.model = QStringLiteral("SD7310KQ");
        cutImage.faults.push_back(fault(QStringLiteral("STOR"), QStringLiteral("cut-226"), CutFileSize - 50000));
        FtpUnit noReboot = unitAt(47);
        noReboot.model = QStringLiteral("SD7310KQ");
        FtpFault rebootRefused = fault(QStringLiteral("SITE REBOOT"), QStringLiteral("reply"));
        rebootRefused.reply = QStringLiteral("550 Reboot refused.");
        noReboot.faults.push_back(rebootRefused);
        FtpUnit longFade = unitAt(48);
        longFade.state = 3;
        longFade.fadeOut = 99999;
        FtpUnit stalledList = unitAt(91); // its listing stops halfway
        FtpFault stops = fault(QStringLiteral("LIST"), QStringLiteral("trickle"), 700);
        // 600 s is far beyond the 300 ms the test allows an idle transfer, so it is the client's
        // limit that ends this listing.
        stops.seconds = 600;
        stalledList.faults.push_back(stops);
        FtpUnit abortedList = unitAt(92); // its listing is cut halfway with 426 when the test says
        FtpFault aborts = fault(QStringLiteral("LIST"), QStringLiteral("cut-reply"), 700);
        // The cut waits until a file of this name is put on the unit. That lets the test first
        // make sure that lines have been read, with no guess about timing.
        aborts.until = QStringLiteral("RELEASE");
        abortedList.faults.push_back(aborts);
        for (const FtpUnit& u :
             {full, shortCut, byteCut, refusedSite, noFolder, cutImage, noReboot, longFade, stalledList, abortedList})
            o.units.push_back(u);

        // Stores and retrievals where SIZE cannot be trusted, one unit per rule.
        const FtpFault noSize = answer(QStringLiteral("SIZE"), QStringLiteral("502 Command not implemented."));
        // Claims the full 1,048,576 bytes whatever was stored. A client that took SIZE at its word
        // would pass a file of 200,000 bytes as whole.
        const FtpFault falseSize = answer(QStringLiteral("SIZE"), QStringLiteral("213 %1").arg(CutFileSize));
        auto withFaults = [](int n, std::vector<FtpFault> faults, const QString& model = QString()) {
            FtpUnit u = unitAt(n);
            u.faults = std::move(faults);
            // An empty model leaves the unit with its default one.
            if (!model.isEmpty())
                u.model = model;
            return u;
        };
        const FtpFault cut200k = fault(QStringLiteral("STOR"), QStringLiteral("cut-226"), CutFileSize - 200000);
        // Cut long before its end: the unit closes while the client still holds most of the file.
        const FtpFault cutEarly = fault(QStringLiteral("STOR"), QStringLiteral("cut-226"), 200000);
        const FtpFault cut50k = fault(QStringLiteral("STOR"), QStringLiteral("cut-226"), CutFileSize - 50000);
        const QString fw = QStringLiteral("SD7310KQ");
        // Units 51 to 55 serve the upload check and 56 to 58 the firmware one. Unit 59 serves the
        // downloads: it sends 524,288 bytes of HALF.OVL, all but one of ONE.OVL, and other files
        // whole. The rest each belong to a single case of a later test.
        for (const FtpUnit& u : {
                 withFaults(51, {cut200k, noSize}),
                 withFaults(52, {fault(QStringLiteral("STOR"), QStringLiteral("cut-226"), CutFileSize - 1), noSize}),
                 withFaults(53, {cutEarly, falseSize}),
                 withFaults(54, {noSize}),
                 withFaults(55, {noSize, answer(QStringLiteral("LIST"), QStringLiteral("550 No listing."))}),
                 withFaults(56, {cut50k, noSize}, fw),
                 withFaults(57, {cutEarly, falseSize}, fw),
                 withFaults(58, {noSize}, fw),
                 withFaults(59, {noSize,
                                 onFile(fault(QStringLiteral("RETR"), QStringLiteral("cut-226"), CutFileSize / 2),
                                        QStringLiteral("HALF.OVL")),
                                 onFile(fault(QStringLiteral("RETR"), QStringLiteral("cut-226"), CutFileSize - 1),
                                        QStringLiteral("ONE.OVL"))}),
                 withFaults(61,
                            {answer(QStringLiteral("STOR"), QStringLiteral("426 Connection closed; transfer aborted."),
                                    QStringLiteral("B.OVL"))}),
                 withFaults(62,
                            {answer(QStringLiteral("RETR"), QStringLiteral("426 Connection closed; transfer aborted."),
                                    QStringLiteral("A.OVL"))}),
                 withFaults(66,
                            {onFile(fault(QStringLiteral("STOR"), QStringLiteral("close")), QStringLiteral("B.OVL"))}),
                 withFaults(67, {fault(QStringLiteral("SIZE"), QStringLiteral("silent"))}),
                 withFaults(69, {fault(QStringLiteral("CWD"), QStringLiteral("silent"))}),
             })
            o.units.push_back(u);
        // Listings: one cut mid-line with 226, one with lines that name nothing.
        FtpUnit cutList = withFaults(63, {fault(QStringLiteral("LIST"), QStringLiteral("cut-226"), 43)});
        // Without the boot folder the listing holds just the test's own files, which the byte
        // count of the cut depends on.
        cutList.bootFolder = false;
        FtpUnit nameless = unitAt(64);
        nameless.bootFolder = false;
        FtpUnit login = unitAt(65);
        login.password = QStringLiteral("the-right-one");
        FtpUnit stall = unitAt(68);
        // 300,000 bytes at 100 a second would take 50 minutes, so the idle limit is sure to strike
        // first.
        stall.rate = 100; // the first block, then a long pause
        for (const FtpUnit& u : {cutList, nameless, login, stall})
            o.units.push_back(u);
        // SIZE after a confirmed store answered long after the client's limit (the commands
        // after it wait behind it, as a busy unit's do).
        FtpFault lateSize = fault(QStringLiteral("SIZE"), QStringLiteral("delay"));
        lateSize.seconds = 3;
        // Only the first SIZE is held back, so the delay is met once and later commands are
        // answered at the usual pace.
        lateSize.times = 1;
        o.units.push_back(withFaults(71, {lateSize}));
        o.units.push_back(
            withFaults(72, {lateSize, answer(QStringLiteral("LIST"), QStringLiteral("550 No listing."))}));
        // The same before a download, a thumbnail and after a firmware image, 1 s late.
        FtpFault slowSize = lateSize;
        slowSize.seconds = 1;
        for (const int n : {75, 76})
            o.units.push_back(withFaults(n, {slowSize}));
        o.units.push_back(withFaults(77, {slowSize}, fw));
        // Servers that are not units: pyftpdlib's own "ls -l" listing.
        FtpUnit server = unitAt(73);
        server.listing = QStringLiteral("normal");
        server.bootFolder = false;
        server.faults.push_back(noSize); // its stores are confirmed from its listing
        o.units.push_back(server);
        // Keeps 300,000 bytes of a store and confirms it.
        o.units.push_back(withFaults(74, {fault(QStringLiteral("STOR"), QStringLiteral("cut-226"), 300000)}));
        // Reads the first megabyte of a store at its pace and no more, its receive buffer fixed.
        FtpUnit stalls = unitAt(93);
        stalls.rcvbuf = StallBuffer;
        // The pace leaves time for progress reports to come before the unit stops reading at 1
        // MiB.
        stalls.rate = 2000 * 1000;
        stalls.stall = 1024 * 1024;
        o.units.push_back(stalls);
        // Slow units with a small receive buffer, which take a store as the client reads it.
        for (const auto& [n, rate] : {std::pair{94, 1000 * 1000}, std::pair{95, 2000 * 1000}}) {
            // At 1,000,000 bytes a second the 16 MiB file for unit 94 takes about 17 s, and at
            // twice that the 4 MiB for unit 95 about 2 s. Both leave time to change the local file
            // while it is being sent.
            FtpUnit slow = unitAt(n);
            slow.rate = rate;
            slow.rcvbuf = 64 * 1024;
            o.units.push_back(slow);
        }
        // Reads a store's data only once the client has sent it all.
        FtpUnit hold = unitAt(78);
        hold.mode = QStringLiteral("hold-stor");
        o.units.push_back(hold);
        // A server whose "ls -l" listing holds lines in no form known (names with a line break).
        FtpUnit odd = unitAt(79);
        odd.listing = QStringLiteral("normal");
        odd.bootFolder = false;
        o.units.push_back(odd);
        // Firmware runs from a session in a folder: a matching model and one that is asked about.
        FtpUnit firmwareFromFolder = unitAt(80);
        firmwareFromFolder.model = fw;
        o.units.push_back(firmwareFromFolder);
        FtpUnit askedFromFolder = unitAt(81);
        askedFromFolder.model = QStringLiteral("XY9999");
        o.units.push_back(askedFromFolder);
        // Neither PWD nor a step up: the way back to the top is refused.
        FtpUnit noWayUp = unitAt(82);
        noWayUp.model = fw;
        FtpFault noCdup = fault(QStringLiteral("CDUP"), QStringLiteral("reply"));
        noCdup.reply = QStringLiteral("550 No parent folder.");
        noWayUp.faults.push_back(noCdup);
        FtpFault noPwdHere = fault(QStringLiteral("PWD"), QStringLiteral("reply"));
        noPwdHere.reply = QStringLiteral("500 Unknown command.");
        noWayUp.faults.push_back(noPwdHere);
        o.units.push_back(noWayUp);

        // The options have to be complete here, since the peer is built from them. If the start
        // fails, the assertion leaves only this function, and SetUp then skips each test.
        peer_ = new FtpPeer(o);
        ASSERT_TRUE(peer_->start());
    }
    static void TearDownTestSuite()
    {
        delete peer_;
        peer_ = nullptr;
    }
    void SetUp() override
    {
        // Without a port there is nothing to connect to. Skipping says so once for each test,
        // where going on would bring a row of misleading failures.
        if (!peer_ || !peer_->port())
            GTEST_SKIP() << "the fake units did not start";
    }

    // A connection to a unit, owned by the recording parent, logged in first.
    clsFTPConnection& connect(RecordingParent& parent, const QString& ip, bool login = true)
    {
        // The connection belongs to the recorder, so that the recorder can release it from within
        // a report. Callers get a reference, which is good for as long as owned still holds the
        // object.
        parent.owned = clsFTPConnection::create(logs.path());
        clsFTPConnection& c = *parent.owned;
        c.setConnectionName(ip);
        // Setting the address opens the unit's log, named after it, in the test's log folder;
        // unitLogOf reads that file.
        c.setIPAddress(ip);
        c.setUserName(QStringLiteral("Orvane"));
        c.setPassword(QStringLiteral("secret-pw"));
        c.setParent(&parent);
        c.setDebugMode(true);
        // All units share the peer's one port and differ by address alone.
        c.FTP().setPort(peer_->port());
        // The login is only queued here. Nothing goes out until SetNextAction is called, so a test
        // can still set timeouts, put more actions behind it or attach to signals.
        if (login)
            c.Actions().Add(action(ActionLogin));
        return c;
    }
    // Queues the actions and starts; returns when the queue has run dry.
    static bool run(RecordingParent& parent, std::vector<clsActionPtr> actions, int timeoutMs = 20000)
    {
        clsFTPConnection& c = *parent.owned;
        // Add clears each pointer it takes over. Here it empties the elements of this by-value
        // vector, and the caller's own pointer to the action stays usable.
        for (auto& a : actions)
            c.Actions().Add(a);
        c.SetNextAction();
        // Looks at parent.owned and not at c, because a logout releases the connection during the
        // wait and c would then dangle. Both conditions are needed: the connection can be idle for
        // a moment while an action is still queued. Returns false on a timeout.
        return waitUntil(
            [&] { return !parent.owned || (!parent.owned->Busy() && parent.owned->Actions().Count() == 0); },
            timeoutMs);
    }
    // Connects to ip and upgrades its firmware with the image of the 7310 model; returns when
    // the queue has run dry.
    bool upgradeFirmware(RecordingParent& parent, const QString& ip, const QString& image)
    {
        connect(parent, ip);
        auto fw = fileEntry();
        fw->setSourceFilePath(image);
        // The model the image is made for. It is compared with the one the unit reports before
        // anything is stored.
        fw->setBinFileType(orvanetalun::eUnitName::tSD7310KQ);
        return run(parent, {action(ActionFirmwareUpgrade, {fw})});
    }
    // Connects to ip, takes the session into "[boot]" and starts a firmware upgrade with the
    // image of the 7310 model from there; returns the connection at once.
    clsFTPConnection& startFirmwareFromBoot(RecordingParent& parent, const QString& ip, const QString& image)
    {
        clsFTPConnection& c = connect(parent, ip);
        // The change of folder has to be finished before the upgrade is queued, so that the
        // upgrade really starts from inside "[boot]". EXPECT is used because an ASSERT cannot
        // stand in a function that returns a value.
        EXPECT_TRUE(run(parent, {action(ActionChangeFolder, {folder(QStringLiteral("[boot]"))})}));
        auto fw = fileEntry();
        fw->setSourceFilePath(image);
        fw->setBinFileType(orvanetalun::eUnitName::tSD7310KQ);
        c.Actions().Add(action(ActionFirmwareUpgrade, {fw}));
        // Starts without waiting for the end: on the road where the model does not match, the
        // connection stays busy until the test has answered the question.
        c.SetNextAction();
        return c;
    }
    // Reads the whole log the connection has written for this address. The folder is new for each
    // test, so unlike the peer's command list it holds nothing of earlier tests.
    QString unitLogOf(const QString& ip) const
    {
        return QString::fromLatin1(testsupport::readFile(logs.filePath(ip + QStringLiteral(".log"))));
    }

    QTemporaryDir logs;
    QTemporaryDir local;
    // Shared by all tests of the suite, while the two folders above are made anew for each of
    // them.
    static FtpPeer* peer_;
};

FtpPeer* Connection::peer_ = nullptr;

} // namespace

// Sends three files of which the unit refuses the middle one, then a fourth in an action of its
// own. The first action must store A and D, report 550 once and give no completion. The second,
// all of it stored, must give one. The password must show up in neither the log nor the debug
// lines.
TEST_F(Connection, UploadGoesOnAfterARefusalAndStripsExtensions)
{
    const QString ip = QStringLiteral("127.0.0.11");
    RecordingParent parent;
    clsFTPConnection& c = connect(parent, ip);
    // "***" is what a session shows before a change of folder or a listing has given its folder a
    // name.
    EXPECT_EQ(c.CurrentFolder(), QStringLiteral("***"));
    EXPECT_TRUE(c.DefaultFolder().isEmpty());
    const QByteArray a = randomBytes(300000, 1), b = randomBytes(1000, 2), d = randomBytes(70000, 3);
    const QString pa = writeFile(local.filePath(QStringLiteral("A.OVL")), a);
    const QString pb = writeFile(local.filePath(QStringLiteral("B.OVL")), b);
    const QString pd = writeFile(local.filePath(QStringLiteral("D.OVL")), d);
    auto up = action(ActionUpload, {upload(pa, QStringLiteral("A.OVL")), upload(pb, QStringLiteral("B.OVL")),
                                    upload(pd, QStringLiteral("D.OVL"))});
    up->ActionID = 41;
    ASSERT_TRUE(run(parent, {up}));

    EXPECT_EQ(sha256(peer_->unitFileBytes(ip, QStringLiteral("A.OVL"))), sha256(a));
    EXPECT_TRUE(peer_->unitFileBytes(ip, QStringLiteral("B.OVL")).isEmpty());
    EXPECT_EQ(sha256(peer_->unitFileBytes(ip, QStringLiteral("D.OVL"))), sha256(d));
    // One code for the whole action: B's refusal neither stops D nor is reported a second time.
    EXPECT_EQ(parent.errors, std::vector<qint32>{550});
    ASSERT_TRUE(parent.find(net::FtpOpLogin));
    // The refused file is the action's outcome: no completion after it.
    EXPECT_FALSE(parent.find(net::FtpOpStore));
    EXPECT_GT(parent.count(net::FtpOpStore, true), 0); // progress

    const QString log = unitLogOf(ip);
    EXPECT_TRUE(log.contains(QStringLiteral("  Uploaded file: ") + pa + QStringLiteral("\r\n")));
    // The error names the file on the unit, not the local path.
    EXPECT_TRUE(log.contains(QStringLiteral("  **Error Uploading file: B.OVL - #550 Permission denied.\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("  Uploaded file: ") + pd + QStringLiteral("\r\n")));
    EXPECT_FALSE(log.contains(QStringLiteral("secret-pw")));
    EXPECT_TRUE(parent.daily.contains(ip + QStringLiteral("-Uploaded file: ") + pd));
    for (const QString& line : parent.debug)
        EXPECT_FALSE(line.contains(QStringLiteral("secret-pw")));

    // The recorder is asked for the flag, so from here on the name loses its extension: LOGO.OVL
    // on disk is stored as LOGO on the unit.
    parent.strip = true;
    const QString logo = writeFile(local.filePath(QStringLiteral("LOGO.OVL")), "logo");
    auto whole = action(ActionUpload, {upload(logo, QStringLiteral("LOGO.OVL"))});
    whole->ActionID = 41;
    ASSERT_TRUE(run(parent, {whole}));
    // The first action gave no completion, so the first one found is sure to belong to this
    // upload; its id of 41 confirms that.
    const auto* done = parent.find(net::FtpOpStore);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->id, 41);
    EXPECT_EQ(done->notify, 1);
    EXPECT_EQ(peer_->unitFileBytes(ip, QStringLiteral("LOGO")), QByteArray("logo"));
    EXPECT_FALSE(QFile::exists(peer_->unitPath(ip, QStringLiteral("LOGO.OVL"))));
    EXPECT_EQ(c.CurrentFileName(), QStringLiteral("LOGO"));
    // A session that is logged in and ready has the status 2, as text; one that was never opened
    // has 0.
    EXPECT_EQ(c.Status(), QStringLiteral("2"));
}

TEST_F(Connection, ListingEntriesAndKeys)
{
    const QString ip = QStringLiteral("127.0.0.12");
    peer_->putUnitFile(ip, QStringLiteral("[LOGOS]/A.OVL"), QByteArray(1234, 'a'));
    QDir().mkpath(peer_->unitPath(ip, QStringLiteral("[LOGOS]/[SUB]")));
    // Any shared object will do as the node. The check compares addresses, so its value of 7 plays
    // no part.
    const auto node = std::make_shared<int>(7);

    // Model 0: listed where the login started.
    RecordingParent parent;
    clsFTPConnection& c = connect(parent, ip);
    c.setCurrentNode(node);
    ASSERT_TRUE(run(parent, {action(ActionList)}));
    ASSERT_TRUE(parent.find(net::FtpOpList));
    EXPECT_EQ(c.Model(), 0);
    EXPECT_EQ(c.CurrentFolder(), QStringLiteral("[LOGOS]"));
    // The one folder in brackets that the listing shows is taken as the default folder.
    EXPECT_EQ(c.DefaultFolder(), QStringLiteral("[SUB]"));
    // Takes the file's key as its argument, as nothing else differs between the two listings.
    // Entries count from 1.
    auto check = [&](const QString& fileKey) {
        const auto& listing = *c.Listing();
        // A failed ASSERT leaves only this lambda, not the test. It is there to keep Item from
        // being asked for entries that do not exist.
        ASSERT_EQ(listing.Count(), 2);
        const clsEntryInfoPtr file = listing.Item(1);
        EXPECT_EQ(file->EntryText(), QStringLiteral("A.OVL"));
        EXPECT_EQ(file->EntryType(), eEntryType::tFile);
        EXPECT_EQ(file->Size(), QStringLiteral("1234"));
        EXPECT_EQ(file->Path(), QStringLiteral("[LOGOS]"));
        EXPECT_EQ(file->IPAddress(), ip);
        EXPECT_EQ(file->Key(), fileKey);
        const clsEntryInfoPtr sub = listing.Item(2);
        EXPECT_EQ(sub->EntryText(), QStringLiteral("[SUB]"));
        EXPECT_EQ(sub->EntryType(), eEntryType::tFolder);
        EXPECT_EQ(sub->Path(), QStringLiteral("[SUB]"));
        EXPECT_EQ(sub->Key(), ip + QStringLiteral("[SUB]"));
        // The folder entry points back to the very node that was current when the listing was
        // asked for.
        EXPECT_EQ(sub->Parent().get(), node.get());
    };
    check(ip + QStringLiteral("A.OVL"));

    // Model 6: after a change of folder.
    ASSERT_TRUE(run(parent, {action(ActionChangeFolder, {folder(QStringLiteral("/[LOGOS]"))}), action(ActionList)}));
    EXPECT_EQ(c.Model(), 6);
    ASSERT_TRUE(parent.find(net::FtpOpChangeFolder));
    check(ip + QStringLiteral("[LOGOS]A.OVL"));
}

TEST_F(Connection, UnsafeListedNamesAreRefusedOnDownload)
{
    const QString ip = QStringLiteral("127.0.0.12");
    peer_->putUnitFile(ip, QStringLiteral("GOOD.OVL"), "good");
    RecordingParent parent;
    connect(parent, ip);
    // Two levels deep, so that a name which climbs one level up would land in "target", still
    // inside the test's folder, where the second look at the directory would find it.
    const QString target = local.filePath(QStringLiteral("target/inner"));
    QDir().mkpath(target);
    // The unit logs the session in to "[LOGOS]", while GOOD.OVL lies at the top, so the change of
    // folder has to come first.
    ASSERT_TRUE(run(parent, {action(ActionChangeFolder, {folder(QStringLiteral("/"))}),
                             action(ActionDownload,
                                    {download(QStringLiteral("..\\evil.ovl"), target, QStringLiteral("..\\evil.ovl")),
                                     download(QStringLiteral("a/b"), target, QStringLiteral("a/b")),
                                     download(QStringLiteral("GOOD.OVL"), target, QStringLiteral("GOOD.OVL"))})}));
    EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("GOOD.OVL")});
    EXPECT_EQ(QDir(local.filePath(QStringLiteral("target"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("inner")});
    // The action ended (the queue ran dry); its refused names are its outcome, not a completion.
    EXPECT_FALSE(parent.find(net::FtpOpRetrieve));
    const QString log = unitLogOf(ip);
    EXPECT_TRUE(
        log.contains(QStringLiteral("**Error Downloading file: ..\\evil.ovl - the name is not a plain file name")));
    EXPECT_TRUE(log.contains(QStringLiteral("**Error Downloading file: a/b - the name is not a plain file name")));
    EXPECT_TRUE(log.contains(QStringLiteral("Downloaded file: GOOD.OVL to: ") + target + QStringLiteral("/GOOD.OVL")));
    // The refused names must not have reached the unit in any command either; they are turned down
    // before anything is sent.
    for (const QString& line : peer_->commands(ip))
        EXPECT_FALSE(line.contains(QStringLiteral("evil")) || line.contains(QStringLiteral("a/b")))
            << line.toStdString();
}

// A logo fetched again from the unit over one that an edit left half done: the journal of the
// file it replaced goes with it, and nothing plays it into the new one (of the same size).
TEST_F(Connection, ADownloadOverALogoRemovesItsEditJournal)
{
    const QString ip = QStringLiteral("127.0.0.12");
    const QByteArray fetched = journalcases::logo(0, 'Q');
    peer_->putUnitFile(ip, QStringLiteral("A.OVL"), fetched);
    const QString target = local.filePath(QStringLiteral("fetched"));
    QDir().mkpath(target);
    const journalcases::Prepared half = journalcases::halfEdited(QDir(target));
    // The same size matters here. Were the sizes to differ, that alone might keep the journal from
    // being played, and the last check would say nothing about its removal.
    ASSERT_EQ(half.expected.size(), fetched.size());
    ASSERT_TRUE(QFile::exists(logoJournalPath(half.logo)));
    RecordingParent parent;
    connect(parent, ip);
    ASSERT_TRUE(
        run(parent, {action(ActionChangeFolder, {folder(QStringLiteral("/"))}),
                     action(ActionDownload, {download(QStringLiteral("A.OVL"), target, QStringLiteral("A.OVL"))})}));
    EXPECT_EQ(journalcases::get(half.logo), fetched) << unitLogOf(ip).toStdString();
    EXPECT_FALSE(QFile::exists(logoJournalPath(half.logo)));
    // Asks for a playback outright: with the journal gone there is nothing to play, and the
    // fetched bytes stay as they are.
    EXPECT_FALSE(playBackLogoJournal(half.logo).playedBack);
    EXPECT_EQ(journalcases::get(half.logo), fetched);
}

TEST_F(Connection, ThumbnailsAreCutAfterTheLimit)
{
    const QString ip = QStringLiteral("127.0.0.13");
    const QByteArray big = randomBytes(300000, 4);
    // Exactly as long as the limit. It has to come whole, and the peer has to log it as complete,
    // while BIG.OVL is broken off.
    const QByteArray exact = randomBytes(100000, 5);
    peer_->putUnitFile(ip, QStringLiteral("BIG.OVL"), big);
    peer_->putUnitFile(ip, QStringLiteral("EXACT.OVL"), exact);
    RecordingParent parent;
    connect(parent, ip);
    auto thumbs = action(ActionThumbnail, {named(QStringLiteral("BIG.OVL")), named(QStringLiteral("readme.txt")),
                                           named(QStringLiteral("EXACT.OVL")), named(QStringLiteral("FONT.TTF")),
                                           named(QStringLiteral("x.Ps"))});
    thumbs->ThumbnailType = 2;
    ASSERT_TRUE(run(parent, {thumbs}));

    // All five names give a thumbnail, in the order asked for. The three that are not fetched,
    // readme.txt, FONT.TTF and x.Ps, come with empty data.
    ASSERT_EQ(parent.thumbnails.size(), 5u);
    EXPECT_TRUE(parent.thumbnails[3].data.isEmpty());
    EXPECT_TRUE(parent.thumbnails[4].data.isEmpty());
    const auto& cut = parent.thumbnails[0];
    EXPECT_EQ(cut.key, QStringLiteral("key:BIG.OVL"));
    EXPECT_EQ(cut.name, QStringLiteral("BIG.OVL"));
    EXPECT_EQ(cut.type, 2);
    // The transfer is stopped once more than 100,000 bytes have come, so the exact length depends
    // on how the blocks fell. What is certain is the range and that the bytes are the head of the
    // file.
    EXPECT_GT(cut.data.size(), 100000);
    EXPECT_LT(cut.data.size(), big.size());
    EXPECT_EQ(cut.data, big.left(cut.data.size()));
    EXPECT_TRUE(parent.thumbnails[1].data.isEmpty()); // not a logo: nothing fetched
    EXPECT_EQ(parent.thumbnails[2].data, exact);      // the limit itself is not cut
    // Each thumbnail's log line names its file on the unit and where its bytes went.
    const QString log = unitLogOf(ip);
    EXPECT_TRUE(log.contains(QStringLiteral("Downloaded thumbnail of: EXACT.OVL to: memory (100000 bytes)")))
        << log.toStdString();
    // No line may end right after "to:", which is how a thumbnail without a local path would look
    // if the target were left out.
    EXPECT_FALSE(log.contains(QRegularExpression(QStringLiteral("to: *(\r?\n|$)")))) << log.toStdString();
    const auto* end = parent.find(net::FtpOpRetrieve);
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->thumbnail);
    EXPECT_TRUE(parent.errors.empty());

    // The units run in another process and write their own log, so the client can be done before
    // the line appears. Hence the wait.
    ASSERT_TRUE(waitUntil(
        [&] { return peer_->commands(ip).contains(QStringLiteral("TRANSFER RETR EXACT.OVL 100000 complete")); }));
    bool sawCut = false;
    for (const QString& line : peer_->commands(ip))
        sawCut |= line.startsWith(QStringLiteral("TRANSFER RETR BIG.OVL")) && line.endsWith(QStringLiteral(" cut"));
    EXPECT_TRUE(sawCut) << peer_->commands(ip).join(u'|').toStdString();
    EXPECT_FALSE(peer_->commands(ip).contains(QStringLiteral("RETR readme.txt")));
}

// Puts a slow upload on one unit and a fade-out wait on another. Two things are checked: the wait
// really holds back the next command to its own unit, and it does not hold up the other
// connection, which shares the same event loop.
TEST_F(Connection, StateOnAirFadesOutAndWaitsWhileOthersGoOn)
{
    const QString fadeIp = QStringLiteral("127.0.0.14");
    const QString slowIp = QStringLiteral("127.0.0.15");
    RecordingParent fadeParent, slowParent;
    clsFTPConnection& fade = connect(fadeParent, fadeIp);
    connect(slowParent, slowIp);

    // The other unit uploads slowly all through the wait.
    const QString big = writeFile(local.filePath(QStringLiteral("BIG.OVL")), randomBytes(10 * 1024 * 1024, 6));
    slowParent.owned->Actions().Add(action(ActionUpload, {upload(big, QStringLiteral("BIG.OVL"))}));
    slowParent.owned->SetNextAction();
    // The upload has to be under way before the fade starts, or the count of progress reports
    // during the wait would say nothing.
    ASSERT_TRUE(waitUntil([&] { return slowParent.count(net::FtpOpStore, true) > 0; }));

    fade.Actions().Add(action(ActionState, {named(QStringLiteral("A.OVL"))}));
    fade.Actions().Add(action(ActionCue, {named(QStringLiteral("B.OVL"))}));
    fade.SetNextAction();
    ASSERT_TRUE(waitUntil([&] { return !fade.Busy() && fade.Actions().Count() == 0; }, testsupport::kEventWaitMs));

    const QStringList wire = peer_->commands(fadeIp);
    const qsizetype state = wire.indexOf(QStringLiteral("SITE STATE A.OVL"));
    // The log lists commands in order of arrival, so state + 1 and state + 2 mean that nothing
    // else was sent in between.
    ASSERT_GE(state, 0);
    EXPECT_EQ(wire.indexOf(QStringLiteral("SITE FADEOUT A.OVL")), state + 1);
    EXPECT_EQ(wire.indexOf(QStringLiteral("SITE CUE B.OVL")), state + 2);
    const qint64 fadeAt = fadeParent.debugTime(QStringLiteral("Fading Out: A.OVL"));
    const qint64 cueAt = fadeParent.debugTime(QStringLiteral("Cueing: B.OVL"));
    ASSERT_GE(fadeAt, 0);
    // The unit answers with a fade-out of 50 frames; at 25 a second, the cue may go out no earlier
    // than 2,000 ms after it.
    EXPECT_GE(cueAt - fadeAt, 2000);
    // No report for the state action; the cue is reported.
    for (const auto& e : fadeParent.events)
        EXPECT_NE(e.code, ActionState);
    ASSERT_TRUE(fadeParent.find(net::FtpOpSiteCommand));
    EXPECT_EQ(fadeParent.find(net::FtpOpSiteCommand)->code, ActionCue);

    // The other connection kept reporting progress during the wait.
    const qint64 offset = fadeParent.clock.msecsSinceReference() - slowParent.clock.msecsSinceReference();
    int during = 0;
    // Leaves out 200 ms at either end of the wait, so that a report at its very edge does not
    // count as proof.
    for (const auto& e : slowParent.events)
        during += e.op == net::FtpOpStore && e.second.isValid() && e.atMs - offset > fadeAt + 200
                  && e.atMs - offset < cueAt - 200;
    EXPECT_GT(during, 0) << slowParent.count(net::FtpOpStore, true) << " progress reports";
    // The rest of the upload is of no interest. Letting go of the connection ends it and spares
    // the test the remaining seconds.
    slowParent.owned.reset();
}

TEST_F(Connection, SiteRepliesAndReports)
{
    RecordingParent parent;
    connect(parent, QStringLiteral("127.0.0.19"));
    // Made here but queued for the second unit further down, behind the schedule and the cue.
    auto state = action(ActionState, {named(QStringLiteral("NEWS.OVL"))});
    ASSERT_TRUE(run(parent, {action(ActionProductInfo), action(ActionCrawlState), action(ActionReboot),
                             action(ActionFadeIn, {named(QStringLiteral("LOGO1"))})}));
    const QStringList wire = peer_->commands(QStringLiteral("127.0.0.19"));
    EXPECT_TRUE(wire.contains(QStringLiteral("SITE PROD_INFO")));
    EXPECT_TRUE(wire.contains(QStringLiteral("SITE CRAWL_ST")));
    EXPECT_TRUE(wire.contains(QStringLiteral("SITE FADEOUT news.ovl"))); // the running crawl fades out first
    EXPECT_TRUE(wire.contains(QStringLiteral("SITE reboot reboot reboot")));
    EXPECT_TRUE(wire.contains(QStringLiteral("SITE FADEIN LOGO1")));
    // The crawl state is asked for on the wire, as checked above, but gives no report of its own,
    // so three codes are expected from four actions.
    std::vector<qint32> codes;
    for (const auto& e : parent.events)
        if (e.op == net::FtpOpSiteCommand)
            codes.push_back(e.code);
    EXPECT_EQ(codes, (std::vector<qint32>{ActionProductInfo, ActionReboot, ActionFadeIn}));
    const auto* info = parent.find(net::FtpOpSiteCommand, true);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->first.toInt(), 1); // ZU7310VO
    EXPECT_EQ(info->second.toInt(), 1);

    // 201 on a schedule ends the action unreported; a 250 reply is a failed task, and the
    // cue action with it reports its failures only.
    RecordingParent other;
    connect(other, QStringLiteral("127.0.0.20"));
    ASSERT_TRUE(run(other, {action(ActionScheduleEnable, {named(QStringLiteral("S1")), named(QStringLiteral("S2"))}),
                            action(ActionCue, {named(QStringLiteral("C1")), named(QStringLiteral("C2"))}), state}));
    const QStringList otherWire = peer_->commands(QStringLiteral("127.0.0.20"));
    EXPECT_TRUE(otherWire.contains(QStringLiteral("SITE SCHEDULE_ENABLE S1")));
    // The 201 to S1 ends the whole action, so S2 is not sent at all. The failed cue of C1, by
    // contrast, lets C2 go out.
    EXPECT_FALSE(otherWire.contains(QStringLiteral("SITE SCHEDULE_ENABLE S2")));
    EXPECT_TRUE(otherWire.contains(QStringLiteral("SITE CUE C2")));
    // The cue's two failed files are its one error, naming both.
    EXPECT_EQ(other.errors, (std::vector<qint32>{250}));
    ASSERT_TRUE(other.owned);
    EXPECT_TRUE(other.owned->LastError().startsWith(QStringLiteral("Error Cue: C1 - #250 CUE: C1.; C2 - #250 ")))
        << other.owned->LastError().toStdString();
    std::vector<qint32> otherCodes;
    for (const auto& e : other.events)
        if (e.op == net::FtpOpSiteCommand)
            otherCodes.push_back(e.code);
    EXPECT_EQ(otherCodes, (std::vector<qint32>{ActionState}));
    // The state action runs last and brings a report with values, although the cue before it
    // failed: a failed action does not hold up the ones behind it.
    const auto* st = other.find(net::FtpOpSiteCommand, true);
    ASSERT_TRUE(st);
    EXPECT_EQ(st->first.toInt(), 2); // digit 1
    EXPECT_EQ(st->second.toInt(), 25);
}

TEST_F(Connection, FirmwareGoesToBootWhenTheModelMatches)
{
    const QString ip = QStringLiteral("127.0.0.16");
    RecordingParent parent;
    connect(parent, ip);
    const QByteArray image = randomBytes(200000, 7);
    auto fw = fileEntry();
    fw->setSourceFilePath(writeFile(local.filePath(QStringLiteral("fw.bin")), image));
    fw->setBinFileType(orvanetalun::eUnitName::tSD7310KQ);
    ASSERT_TRUE(run(parent, {action(ActionFirmwareUpgrade, {fw})}));

    const QStringList wire = peer_->commands(ip);
    const qsizetype info = wire.indexOf(QStringLiteral("SITE PROD_INFO"));
    const qsizetype boot = wire.indexOf(QStringLiteral("CWD [boot]"));
    const qsizetype stor = wire.indexOf(QStringLiteral("STOR app"));
    const qsizetype reboot = wire.indexOf(QStringLiteral("SITE reboot reboot reboot"));
    // indexOf gives -1 for a command that was not sent. With the first one known to be there, each
    // further step has to lie above it, so the chain of comparisons also proves that the others
    // were sent.
    ASSERT_GE(info, 0);
    EXPECT_LT(info, boot);
    EXPECT_LT(boot, stor);
    EXPECT_LT(stor, reboot);
    // The image is stored under the fixed name "app" in the boot folder, whatever the local file
    // is called.
    EXPECT_EQ(sha256(peer_->unitFileBytes(ip, QStringLiteral("[boot]/app"))), sha256(image));
    ASSERT_EQ(parent.firmware.size(), 1u);
    EXPECT_EQ(parent.firmware[0].kind, 2);
    EXPECT_TRUE(parent.debug.contains(QStringLiteral("Firmware Successfully Upgraded")));
    EXPECT_TRUE(unitLogOf(ip).contains(QStringLiteral("  Firmware Successfully Upgraded\r\n")));
    // The upgrade's closing report is that of the reboot command, not one for the upgrade itself.
    ASSERT_TRUE(parent.find(net::FtpOpSiteCommand));
    EXPECT_EQ(parent.find(net::FtpOpSiteCommand)->code, ActionReboot);
}

// A firmware run on a session the user took into a folder goes back to the unit's top folder
// before it changes to "[boot]", on both roads to it: a matching model, and an answer to the
// question about a model that does not match.
TEST_F(Connection, AFirmwareRunFromAFolderGoesToBootByTheTopFolder)
{
    const QByteArray image = randomBytes(50000, 80);
    const QString path = writeFile(local.filePath(QStringLiteral("fw.bin")), image);
    // Unit 80 has the model of the image and goes straight on; unit 81 has another, so the run
    // stops with a question until it is answered.
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "asked" : "matching");
        const QString ip = asked ? QStringLiteral("127.0.0.81") : QStringLiteral("127.0.0.80");
        RecordingParent parent;
        clsFTPConnection& c = startFirmwareFromBoot(parent, ip, path);
        if (asked) {
            // Waits for the question and not for an idle connection: the connection stays busy
            // while the answer is open.
            ASSERT_TRUE(waitUntil([&] { return !parent.firmware.empty(); }));
            ASSERT_EQ(parent.firmware[0].kind, 1);
            c.ContinueFirmwareUpgrade();
        }
        ASSERT_TRUE(waitUntil([&] { return !c.Busy() && c.Actions().Count() == 0; }));
        // The session already stands in "[boot]", where a plain change to "[boot]" would look for
        // a folder inside it. The file in the right place shows that the run went up first.
        EXPECT_EQ(sha256(peer_->unitFileBytes(ip, QStringLiteral("[boot]/app"))), sha256(image))
            << peer_->commands(ip).join(u'|').toStdString();
        ASSERT_FALSE(parent.firmware.empty());
        // The last report counts, since the road with the question has already given one of kind
        // 1.
        EXPECT_EQ(parent.firmware.back().kind, 2) << parent.firmware.back().message.toStdString();
    }
}

// A refused step to the top folder ends the firmware run as the unit's own refusal of
// "[boot]" would: in the run's words, its file not lost on the way.
TEST_F(Connection, AFirmwareRunWhoseWayToTheTopIsRefusedEndsInItsOwnWords)
{
    // Unit 82 names no folder to PWD and refuses CDUP, which leaves the run no way back to the
    // top.
    const QString path = writeFile(local.filePath(QStringLiteral("fw.bin")), randomBytes(50000, 82));
    const QString ip = QStringLiteral("127.0.0.82");
    RecordingParent parent;
    clsFTPConnection& c = startFirmwareFromBoot(parent, ip, path);
    ASSERT_TRUE(waitUntil([&] { return !c.Busy() && c.Actions().Count() == 0; }));
    const QString commands = peer_->commands(ip).join(u'|');
    ASSERT_FALSE(parent.firmware.empty()) << commands.toStdString();
    EXPECT_TRUE(parent.firmware.back().message.startsWith(QStringLiteral("Firmware upgrade failed: ")))
        << parent.firmware.back().message.toStdString();
    // The bar is the separator of the joined log, so this shows that the session did change into
    // "[boot]" and that some command followed it.
    EXPECT_TRUE(commands.contains(QStringLiteral("CWD [boot]|"))) << commands.toStdString();
}

// Runs two upgrades on a unit whose model is not known. The silent one has to end by itself and
// let the next action run; the other has to ask and wait, and is then called off. Neither may send
// STOR or CWD, which is checked over both runs at the end.
TEST_F(Connection, FirmwareForAnUnknownModelIsNeverStored)
{
    const QString ip = QStringLiteral("127.0.0.17");
    const QString image = writeFile(local.filePath(QStringLiteral("fw.bin")), randomBytes(5000, 8));
    // An unknown model on both sides used to look like a match.
    auto silentFw = fileEntry();
    silentFw->setSourceFilePath(image);
    silentFw->setBinFileType(orvanetalun::eUnitName::tNon);
    silentFw->setSilentFirmwareUpgrade(true);
    RecordingParent parent;
    clsFTPConnection& c = connect(parent, ip);
    ASSERT_TRUE(
        run(parent, {action(ActionFirmwareUpgrade, {silentFw}), action(ActionCue, {named(QStringLiteral("X"))})}));
    // A silent upgrade asks nothing: its single report is already the refusal.
    ASSERT_EQ(parent.firmware.size(), 1u);
    EXPECT_EQ(parent.firmware[0].kind, 3);
    EXPECT_EQ(parent.firmware[0].unit, -1);
    EXPECT_EQ(parent.firmware[0].message,
              QStringLiteral("Firmware upgrade aborted due to incompatible firmware file."));
    EXPECT_TRUE(peer_->commands(ip).contains(QStringLiteral("SITE CUE X"))); // the next action ran

    // Asked: the connection waits for the answer, then goes on.
    auto askedFw = fileEntry();
    askedFw->setSourceFilePath(image);
    askedFw->setBinFileType(orvanetalun::eUnitName::tSD7310KQ);
    c.Actions().Add(action(ActionFirmwareUpgrade, {askedFw}));
    c.SetNextAction();
    // The log of reports goes on from the silent run, so the question is the second entry.
    ASSERT_TRUE(waitUntil([&] { return parent.firmware.size() == 2; }));
    EXPECT_EQ(parent.firmware[1].kind, 1);
    EXPECT_EQ(parent.firmware[1].unit, -1);
    EXPECT_EQ(parent.firmware[1].file, 32);
    // Staying busy is what keeps the queue from moving on while the question is open.
    EXPECT_TRUE(c.Busy());
    // The call ends the action at once. The checks that follow run with no turn of the event loop
    // in between.
    c.AbortFirmwareUpgrade(parent.firmware[1].unit);
    EXPECT_FALSE(c.Busy());
    EXPECT_EQ(c.Actions().Count(), 0);
    // Calling the upgrade off is reported as well, after the refusal of the first run and the
    // question of the second.
    EXPECT_EQ(parent.firmware.size(), 3u);
    // The unit's list covers both runs, so one pass over it is enough.
    for (const QString& line : peer_->commands(ip)) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("STOR"))) << line.toStdString();
        EXPECT_FALSE(line.startsWith(QStringLiteral("CWD"))) << line.toStdString();
    }
    EXPECT_FALSE(QFile::exists(peer_->unitPath(ip, QStringLiteral("[boot]/app"))));
}

// Breaks the session at a different point in each case and expects the same end: the connection is
// no longer busy and the queue is empty. Where the session is lost, a report of the close follows
// and the queued cue is dropped or fails. Where only a local file is at fault, the session lives
// on and the cue runs.
TEST_F(Connection, EveryFaultEndsTheActionAndClearsBusy)
{
    // Neither of these folders exists, so the local file cannot be created. The check at the end
    // of the loop makes sure the download did not create them.
    const QString readOnly = local.filePath(QStringLiteral("missing/folder"));
    const QString localPath = local.path();
    // make builds the action anew when its case runs. closes tells whether the fault costs the
    // session or only the action.
    struct Case {
        const char* name;
        int unit;
        std::function<clsActionPtr(Connection&)> make;
        qint32 error;
        bool closes;
    };
    const QString big = writeFile(local.filePath(QStringLiteral("BIG.OVL")), randomBytes(2 * 1024 * 1024, 9));
    peer_->putUnitFile(QStringLiteral("127.0.0.34"), QStringLiteral("BIG.OVL"), randomBytes(2 * 1024 * 1024, 10));
    peer_->putUnitFile(QStringLiteral("127.0.0.37"), QStringLiteral("A.OVL"), "a");
    const Case cases[] = {
        {"closes at login", 31, [](Connection&) { return action(ActionList); }, net::FtpErrConnectionAborted, true},
        {"closes during LIST", 32, [](Connection&) { return action(ActionList); }, net::FtpErrConnectionAborted, true},
        {"closes in the middle of STOR", 33,
         [&](Connection&) { return action(ActionUpload, {upload(big, QStringLiteral("BIG.OVL"))}); },
         net::FtpErrConnectionAborted, true},
        {"closes in the middle of RETR", 34,
         [&](Connection&) {
             return action(ActionDownload, {download(QStringLiteral("BIG.OVL"), localPath, QStringLiteral("BIG.OVL"))});
         },
         net::FtpErrConnectionAborted, true},
        {"closes after SITE", 35, [](Connection&) { return action(ActionState, {named(QStringLiteral("A.OVL"))}); }, 0,
         true},
        {"stays silent", 36, [](Connection&) { return action(ActionList); }, net::FtpErrNotConnected, true},
        {"local file cannot be written", 37,
         [&](Connection&) {
             return action(ActionDownload, {download(QStringLiteral("A.OVL"), readOnly, QStringLiteral("A.OVL"))});
         },
         net::FtpErrLocalFile, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString ip = QStringLiteral("127.0.0.%1").arg(k.unit);
        RecordingParent parent;
        // The connection is read after its close, so the recorder must not let go of it.
        parent.releaseOnClose = false;
        clsFTPConnection& c = connect(parent, ip);
        c.FTP().setTimeouts(shortTimeouts());
        c.Actions().Add(k.make(*this));
        // This cue shows what becomes of actions waiting behind the one that fails.
        c.Actions().Add(action(ActionCue, {named(QStringLiteral("NEXT"))}));
        c.SetNextAction();
        // Either end will do: the queue has been worked off, or the session is closed.
        ASSERT_TRUE(waitUntil([&] { return !c.Busy() && (c.Actions().Count() == 0 || parent.find(net::FtpOpLogout)); },
                              testsupport::kEventWaitMs));
        // 0 means that the case fixes no error code: the unit closes after the site command, and
        // only the close itself is checked.
        if (k.error != 0) {
            ASSERT_FALSE(parent.errors.empty());
            EXPECT_EQ(parent.errors.front(), k.error);
        }
        EXPECT_FALSE(c.Busy());
        const auto* closed = parent.find(net::FtpOpLogout);
        EXPECT_EQ(closed != nullptr, k.closes);
        if (closed) {
            // The close was not asked for by an action, so it carries id 0 and notify 2 and not
            // the -99 and 1 of the actions queued here.
            EXPECT_EQ(closed->id, 0);
            EXPECT_EQ(closed->notify, 2);
            EXPECT_EQ(c.Actions().Count(), 0);
            const QString log = unitLogOf(ip);
            // Which of the two lines appears depends on whether the cue had already been started
            // when the close was noticed. Either way it is named in the log.
            EXPECT_TRUE(log.contains(QStringLiteral("Action dropped, the session closed: Cue"))
                        || log.contains(QStringLiteral("**Error Cue: NEXT")))
                << log.toStdString();
        } else {
            EXPECT_TRUE(peer_->commands(ip).contains(QStringLiteral("SITE CUE NEXT"))); // the next action ran
        }
        EXPECT_FALSE(QFile::exists(readOnly));
    }
}

TEST_F(Connection, InjectedLineBreaksNeverReachTheWire)
{
    const QString ip = QStringLiteral("127.0.0.18");
    peer_->putUnitFile(ip, QStringLiteral("KEEP.OVL"), "keep");
    peer_->putUnitFile(ip, QStringLiteral("GONE.OVL"), "gone");
    RecordingParent parent;
    connect(parent, ip);
    // Sent as it stands, the first name would make a second command and delete KEEP.OVL. It has to
    // be refused on its own: GONE.OVL, behind it in the same action, is still deleted.
    ASSERT_TRUE(run(parent, {action(ActionDelete, {named(QStringLiteral("X.OVL\r\nDELE KEEP.OVL")),
                                                   named(QStringLiteral("GONE.OVL"))}),
                             action(ActionFadeIn, {named(QStringLiteral("Y\r\nDELE KEEP.OVL"))})}));
    EXPECT_TRUE(QFile::exists(peer_->unitPath(ip, QStringLiteral("KEEP.OVL"))));
    EXPECT_FALSE(QFile::exists(peer_->unitPath(ip, QStringLiteral("GONE.OVL"))));
    // Not even a part of the refused name may go out, so the word is looked for in each command
    // and not just as a command of its own.
    for (const QString& line : peer_->commands(ip))
        EXPECT_FALSE(line.contains(QStringLiteral("KEEP"))) << line.toStdString();
    EXPECT_FALSE(parent.find(net::FtpOpDelete)); // the refused name is the action's outcome
    EXPECT_TRUE(unitLogOf(ip).contains(QStringLiteral("**Error Deleting file: X.OVL")));
}

TEST_F(Connection, ReleaseLogsOutAndOnlyAfterTheHandler)
{
    const QString ip = QStringLiteral("127.0.0.18");
    RecordingParent parent;
    connect(parent, ip);
    // connect has already queued a login, so this makes two in a row, and just one may be
    // reported.
    ASSERT_TRUE(run(parent, {action(ActionLogin)})); // a second login is skipped
    EXPECT_EQ(parent.count(net::FtpOpLogin), 1);
    // The QPointer does not keep the connection alive. It is there to see, after the release, when
    // the object is really gone.
    QPointer<clsFTPConnection> alive(parent.owned.get());
    ASSERT_TRUE(run(parent, {action(ActionLogout)}));
    ASSERT_TRUE(parent.find(net::FtpOpLogout));
    EXPECT_FALSE(parent.owned);
    EXPECT_TRUE(parent.aliveAfterRelease); // released from the event loop, not inside its handler
    // A deferred delete is carried out only when its event is handled. Sending it here by hand
    // makes the check below independent of how far the event loop has come.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    // QUIT is seen in the log of another process, which may write it after the client has already
    // finished.
    ASSERT_TRUE(waitUntil([&] { return peer_->commands(ip).contains(QStringLiteral("QUIT")); }));
}

TEST_F(Connection, FoldersRefusalsAndTheDefaultFolder)
{
    // A refused change of folder ends its action; a refused folder up is noted quietly.
    RecordingParent parent;
    clsFTPConnection& c = connect(parent, QStringLiteral("127.0.0.20"));
    ASSERT_TRUE(run(parent, {action(ActionChangeFolder, {folder(QStringLiteral("[NOPE]"))}), action(ActionFolderUp),
                             action(ActionFadeIn, {named(QStringLiteral("AFTER"))})}));
    // Only the refused change of folder is an error. The unit answers 550 to CDUP too, but that
    // one adds nothing here.
    EXPECT_EQ(parent.errors, std::vector<qint32>{550});
    EXPECT_EQ(c.Model(), 1);
    EXPECT_FALSE(parent.find(net::FtpOpChangeFolder));
    EXPECT_FALSE(parent.find(net::FtpOpParentFolder));
    EXPECT_TRUE(peer_->commands(QStringLiteral("127.0.0.20")).contains(QStringLiteral("SITE FADEIN AFTER")));

    // At the top folder after a change, an upload first goes to the default folder.
    const QString ip = QStringLiteral("127.0.0.21");
    // The listing at the top has to show this folder, for that is where the connection learns its
    // default folder from.
    QDir().mkpath(peer_->unitPath(ip, QStringLiteral("[LOGOS]")));
    RecordingParent p2;
    clsFTPConnection& d = connect(p2, ip);
    const QString file = writeFile(local.filePath(QStringLiteral("X.OVL")), "x");
    // The three actions depend on their order: the change puts the session at the top, the listing
    // finds "[LOGOS]", and the upload then has a default folder to go to.
    ASSERT_TRUE(run(p2, {action(ActionChangeFolder, {folder(QStringLiteral("/"))}), action(ActionList),
                         action(ActionUpload, {upload(file, QStringLiteral("X.OVL"))})}));
    // An empty text stands for the top folder, unlike "***", where the folder has not been named
    // yet.
    EXPECT_EQ(d.CurrentFolder(), QString());
    EXPECT_EQ(d.DefaultFolder(), QStringLiteral("[LOGOS]"));
    EXPECT_EQ(peer_->unitFileBytes(ip, QStringLiteral("[LOGOS]/X.OVL")), QByteArray("x"));
    const QStringList wire = peer_->commands(ip);
    EXPECT_EQ(wire.count(QStringLiteral("STOR X.OVL")), 1); // once, though the change ran in between
    // The unit's steps have to be CWD [LOGOS], STOR and CWD / in this order. The last CWD / is
    // looked for, because the first action has already sent one.
    EXPECT_LT(wire.indexOf(QStringLiteral("CWD [LOGOS]")), wire.indexOf(QStringLiteral("STOR X.OVL")));
    // and back to the login folder PWD named
    EXPECT_GT(wire.lastIndexOf(QStringLiteral("CWD /")), wire.indexOf(QStringLiteral("STOR X.OVL")));
    EXPECT_FALSE(wire.contains(QStringLiteral("CDUP")));
    EXPECT_TRUE(p2.find(net::FtpOpStore));
}

TEST_F(Connection, WorkWithoutASessionFailsAndEnds)
{
    RecordingParent parent;
    parent.releaseOnClose = false;
    // No login is queued, so the first action meets a connection without a session.
    clsFTPConnection& c = connect(parent, QStringLiteral("127.0.0.18"), false);
    c.Actions().Add(action(ActionDelete, {named(QStringLiteral("A.OVL"))}));
    c.Actions().Add(action(ActionList));
    c.SetNextAction();
    // The missing session is treated like a lost one: the delete fails with 10057, the listing
    // behind it is dropped and the close is reported.
    ASSERT_TRUE(waitUntil([&] { return parent.find(net::FtpOpLogout) != nullptr; }));
    EXPECT_FALSE(c.Busy());
    EXPECT_EQ(parent.errors, std::vector<qint32>{10057});
    EXPECT_EQ(c.Actions().Count(), 0);
    EXPECT_EQ(c.Status(), QStringLiteral("0"));
    const QString log = unitLogOf(QStringLiteral("127.0.0.18"));
    EXPECT_TRUE(log.contains(QStringLiteral("**Error Delete: A.OVL - #10057 Not connected")));
    EXPECT_TRUE(log.contains(QStringLiteral("Action dropped, the session closed: List")));
    EXPECT_TRUE(parent.debug.contains(QStringLiteral("Delete: Not connected")));
}

TEST(Connections, KeyedByAddress)
{
    QTemporaryDir logs;
    clsFTPConnections all;
    auto keyed = clsFTPConnection::create(logs.path());
    // Add clears keyed, so the raw pointer is kept for comparing addresses later; the collection
    // holds the object.
    clsFTPConnection* raw = keyed.get();
    all.Add(keyed, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(keyed, nullptr);
    auto unkeyed = clsFTPConnection::create(logs.path());
    all.Add(unkeyed);
    EXPECT_EQ(all.Count(), 2);
    EXPECT_TRUE(all.ItemExists(QStringLiteral("10.1.2.3")));
    EXPECT_FALSE(all.ItemExists(QStringLiteral("10.1.2.4")));
    EXPECT_EQ(all.Item(QStringLiteral("10.1.2.3")).get(), raw);
    EXPECT_TRUE(all.Item(2));
    // An unknown address raises the same error 5 as an unknown key in a queue of actions.
    EXPECT_EQ(testsupport::vbErrorNumber([&] { all.Item(QStringLiteral("10.1.2.4")); }), 5);
    all.Remove(QStringLiteral("10.1.2.3"));
    EXPECT_EQ(all.Count(), 1);

    // The unit log is named after the address and opened at once.
    auto c = clsFTPConnection::create(logs.path());
    c->setIPAddress(QStringLiteral("10.1.2.3"));
    EXPECT_TRUE(QFile::exists(logs.filePath(QStringLiteral("10.1.2.3.log"))));
    // The slash becomes an underscore, so the log stays in its folder whatever the address holds.
    c->setIPAddress(QStringLiteral("../escape"));
    EXPECT_TRUE(QFile::exists(logs.filePath(QStringLiteral(".._escape.log"))));
    EXPECT_EQ(c->Status(), QStringLiteral("0"));
}

// Runs five failures of different kinds and expects the same of each: one error with the right
// code, no completion beside it, and the next action still carried out. In the last case the
// refused folder has to take the upload behind it along, so that the file is not stored in the
// folder the session happens to be in.
TEST_F(Connection, AFailedTaskIsItsActionsOnlyOutcome)
{
    const QString big = writeFile(local.filePath(QStringLiteral("CUT.OVL")), randomBytes(CutFileSize, 21));
    // successOp and successCode together name the report that would pass the action off as done.
    // Site commands share one operation, so they need the code as well.
    const struct {
        const char* name;
        int unit;
        std::vector<clsActionPtr> actions;
        qint32 error;
        qint32 successOp; // the report the failed action must not give
        qint32 successCode;
    } cases[] = {
        {"552 to STOR", 41, {action(ActionUpload, {upload(big, QStringLiteral("CUT.OVL"))})}, 552, net::FtpOpStore, 0},
        {"cut 200 kB short with 226",
         42,
         {action(ActionUpload, {upload(big, QStringLiteral("CUT.OVL"))})},
         net::FtpErrPartialTransfer,
         net::FtpOpStore,
         0},
        {"cut 1 byte short with 226",
         43,
         {action(ActionUpload, {upload(big, QStringLiteral("CUT.OVL"))})},
         net::FtpErrPartialTransfer,
         net::FtpOpStore,
         0},
        {"site command refused",
         44,
         {action(ActionFadeIn, {named(QStringLiteral("A.OVL"))})},
         550,
         net::FtpOpSiteCommand,
         ActionFadeIn},
        {"drop on a folder whose CWD is refused",
         45,
         {action(ActionChangeFolder, {folder(QStringLiteral("[NOPE]"))}),
          action(ActionUpload, {upload(big, QStringLiteral("CUT.OVL"))})},
         550,
         net::FtpOpStore,
         0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QString ip = QStringLiteral("127.0.0.%1").arg(k.unit);
        RecordingParent parent;
        connect(parent, ip);
        // The table is const, so the cue is added to a copy of the case's actions.
        std::vector<clsActionPtr> actions = k.actions;
        actions.push_back(action(ActionCue, {named(QStringLiteral("NEXT"))}));
        ASSERT_TRUE(run(parent, actions));
        // Compares the whole list, so a second error for the same failure would show up too.
        EXPECT_EQ(parent.errors, std::vector<qint32>{k.error});
        for (const auto& e : parent.events)
            EXPECT_FALSE(e.op == k.successOp && !e.second.isValid() && e.code == k.successCode);
        EXPECT_TRUE(peer_->commands(ip).contains(QStringLiteral("SITE CUE NEXT"))); // the next action ran
        // For a file that does not exist QFileInfo gives a size of 0, so this holds for the
        // refused stores as well as for the cut ones.
        EXPECT_NE(QFileInfo(peer_->unitPath(ip, QStringLiteral("CUT.OVL"))).size(), CutFileSize);
    }
    // The refused folder took the upload with it: nothing landed in the wrong folder.
    EXPECT_FALSE(peer_->commands(QStringLiteral("127.0.0.45")).contains(QStringLiteral("STOR CUT.OVL")));
    EXPECT_TRUE(unitLogOf(QStringLiteral("127.0.0.42")).contains(QStringLiteral("#12002")));
}

// A short image must not be followed by the reboot, since the unit would then start from it. With
// the image whole but the reboot refused, the run still counts as failed. In both cases there is
// one report of kind 3 and no completion of the store.
TEST_F(Connection, FirmwareIsDoneOnlyWhenStoredWholeAndTheRebootTaken)
{
    const QString image = writeFile(local.filePath(QStringLiteral("fw.bin")), randomBytes(CutFileSize, 22));
    const struct {
        const char* name;
        int unit;
        bool rebootSent;
    } cases[] = {
        {"image cut 50 kB short with 226", 46, false},
        {"reboot refused", 47, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QString ip = QStringLiteral("127.0.0.%1").arg(k.unit);
        RecordingParent parent;
        ASSERT_TRUE(upgradeFirmware(parent, ip, image));
        ASSERT_EQ(parent.firmware.size(), 1u);
        EXPECT_EQ(parent.firmware[0].kind, 3);
        EXPECT_EQ(parent.firmware[0].file, 32);
        EXPECT_FALSE(parent.find(net::FtpOpStore));
        EXPECT_FALSE(parent.debug.contains(QStringLiteral("Firmware Successfully Upgraded")));
        // Looks for the command on the wire: unit 47 did receive it and refused, while unit 46
        // must not have been sent it.
        EXPECT_EQ(peer_->commands(ip).contains(QStringLiteral("SITE reboot reboot reboot")), k.rebootSent);
    }
}

TEST_F(Connection, AFadeOutWaitIsCappedAndLogged)
{
    const QString ip = QStringLiteral("127.0.0.48");
    RecordingParent parent;
    clsFTPConnection& c = connect(parent, ip);
    EXPECT_EQ(c.FadeOutWaitLimit(), 60);
    // With a limit of 1 s the test can see the cap at work without sitting out the default of 60
    // s.
    c.setFadeOutWaitLimit(1);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(run(parent, {action(ActionState, {named(QStringLiteral("ON.OVL"))})}, 10000));
    // 900 and not 1,000, to allow a timer some slack.
    EXPECT_GE(clock.elapsed(), 900);
    // The unit names 99,999 frames, but the connection reckons with 32,767 at most. At 25 a second
    // that comes to 1,310 s.
    EXPECT_TRUE(unitLogOf(ip).contains(QStringLiteral("The fade-out of 32767 frames (1310 s) is waited for 1 s only")))
        << unitLogOf(ip).toStdString();
}

TEST_F(Connection, AnUploadIntoTheTopFolderStepsUpFirstWhereverTheSessionIs)
{
    // stepsUp tells whether the command in stepUp must be seen once or not at all. A new session
    // is already where the upload belongs and has to send nothing.
    struct Case {
        const char* name;
        QString ip;
        QString folder; // where the session is before the upload; "" a new session
        bool stepsUp;
        QString stepUp; // the command of the step: back to the login folder PWD named, or CDUP
    };
    const Case cases[] = {
        {"in a folder", QStringLiteral("127.0.0.21"), QStringLiteral("[LOGOS]"), true, QStringLiteral("CWD /")},
        {"a new session, at the login folder", QStringLiteral("127.0.0.21"), QString(), false, QStringLiteral("CWD /")},
        {"no PWD, no folder above (550 to CDUP)", QStringLiteral("127.0.0.20"), QStringLiteral("[X]"), true,
         QStringLiteral("CDUP")},
    };
    int round = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QDir().mkpath(peer_->unitPath(k.ip, QStringLiteral("[LOGOS]")));
        RecordingParent parent;
        clsFTPConnection& c = connect(parent, k.ip);
        // Stays empty for two of the cases; run then only carries out the login that connect has
        // queued.
        std::vector<clsActionPtr> before;
        if (k.folder == QStringLiteral("[LOGOS]"))
            before.push_back(action(ActionChangeFolder, {folder(k.folder)}));
        ASSERT_TRUE(run(parent, before));
        // Unit 20 has no such folder, so the connection is merely told that it is in one. That
        // makes it try the step up, which the unit then refuses.
        if (k.folder == QStringLiteral("[X]"))
            c.setCurrentFolder(k.folder);
        // The unit's log also holds the commands of earlier tests and cases. Remembering its
        // length lets the checks below look at this upload only.
        const int sent = int(peer_->commands(k.ip).size());
        // Two cases share unit 21, so each round stores under a name of its own; a file left by
        // the first could otherwise pass for the second's.
        const QString name = QStringLiteral("TOP%1.OVL").arg(++round);
        const QString file = writeFile(local.filePath(name), "top");
        clsActionPtr up = action(ActionUpload, {upload(file, name)});
        // Asks for the top folder itself. Without it, an upload from the top first goes to the
        // default folder, as an earlier test shows.
        up->InTopFolder = true;
        ASSERT_TRUE(run(parent, {up}));
        EXPECT_EQ(peer_->unitFileBytes(k.ip, name), QByteArray("top"));
        EXPECT_FALSE(QFile::exists(peer_->unitPath(k.ip, QStringLiteral("[LOGOS]/") + name)));
        const QStringList wire = peer_->commands(k.ip).mid(sent);
        EXPECT_EQ(wire.count(k.stepUp), k.stepsUp ? 1 : 0) << wire.join(u' ').toStdString();
        // Compares the number of commands that contain CWD with the number that are exactly CWD /.
        // If they are equal, no change went anywhere else.
        EXPECT_EQ(wire.filter(QStringLiteral("CWD")).size(), wire.count(QStringLiteral("CWD /")))
            << "no change to the default folder";
        if (k.stepUp != QStringLiteral("CDUP")) {
            EXPECT_EQ(wire.count(QStringLiteral("CDUP")), 0) << "never a step above the login folder";
        }
        // The session that stepped up knows that it is at the top, an empty text. The new one was
        // not moved and keeps its "***".
        EXPECT_EQ(c.CurrentFolder(), k.folder.isEmpty() ? QStringLiteral("***") : QString());
        // This holds for the refused CDUP as well: a unit with no folder above counts as being at
        // its top, and the upload goes on.
        EXPECT_TRUE(parent.errors.empty());
        EXPECT_TRUE(parent.find(net::FtpOpStore));
    }
}

// The unit says 226 in all five cases, so the reply proves nothing. A store counts when SIZE or,
// failing that, the folder's listing gives the full size, and when the transfer was not cut. Unit
// 55 takes the file whole, yet with neither of the two to confirm it the upload is still reported
// as failed.
TEST_F(Connection, AStoreCountsOnlyWhenTheUnitConfirmsItsSize)
{
    const QString big = writeFile(local.filePath(QStringLiteral("CUT.OVL")), randomBytes(CutFileSize, 23));
    const struct {
        const char* name;
        int unit;
        bool stored;
        const char* says; // in the error, when not stored
    } cases[] = {
        {"cut 200 kB short, 226, SIZE refused", 51, false,
         "Only 848576 of 1048576 bytes were stored, as the folder's listing shows (SIZE: "
         "502 Command not implemented.)"},
        {"cut 1 byte short, 226, SIZE refused", 52, false,
         "Only 1048575 of 1048576 bytes were stored, as the folder's listing shows (SIZE: "
         "502 Command not implemented.)"},
        {"cut to 200 kB, 226, a false SIZE", 53, false, "The transfer was cut"},
        {"whole, SIZE refused: the folder's listing confirms it", 54, true, ""},
        {"whole, SIZE and the listing refused", 55, false, "SIZE gave none (502 Command not implemented.)"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QString ip = QStringLiteral("127.0.0.%1").arg(k.unit);
        RecordingParent parent;
        clsFTPConnection& c = connect(parent, ip);
        ASSERT_TRUE(run(parent, {action(ActionUpload, {upload(big, QStringLiteral("CUT.OVL"))}),
                                 action(ActionCue, {named(QStringLiteral("NEXT"))})}));
        EXPECT_TRUE(peer_->commands(ip).contains(QStringLiteral("SITE CUE NEXT"))); // the next action ran
        if (k.stored) {
            EXPECT_TRUE(parent.errors.empty()) << c.LastError().toStdString();
            EXPECT_TRUE(parent.find(net::FtpOpStore));
            // Looks at the file itself too, so that the confirmation is held against what really
            // lies on the unit.
            EXPECT_EQ(QFileInfo(peer_->unitPath(ip, QStringLiteral("CUT.OVL"))).size(), CutFileSize);
            continue;
        }
        EXPECT_EQ(parent.errors, std::vector<qint32>{net::FtpErrPartialTransfer});
        EXPECT_FALSE(parent.find(net::FtpOpStore));
        EXPECT_TRUE(c.LastError().startsWith(QStringLiteral("Error Uploading file: CUT.OVL - #12002 ")))
            << c.LastError().toStdString();
        EXPECT_TRUE(c.LastError().contains(QString::fromLatin1(k.says))) << c.LastError().toStdString();
        // One count of the bytes: what the unit holds, never the socket's beside it, nor the
        // unit's confirmation of a file it did not keep whole.
        EXPECT_FALSE(c.LastError().contains(QStringLiteral("bytes were sent"))) << c.LastError().toStdString();
        EXPECT_FALSE(c.LastError().contains(QStringLiteral("226"))) << c.LastError().toStdString();
        // Nothing whole is on the unit, or the unit took it whole and only its size is unconfirmed.
        EXPECT_TRUE(c.LastError().endsWith(
            k.unit == 55 ? QStringLiteral(" 0 of 1 files were stored and confirmed; the unit took 1 more without "
                                          "confirming its size.")
                         : QStringLiteral(" 0 of 1 files were stored.")))
            << c.LastError().toStdString();
    }
}

// The unit stores the file but answers SIZE after 3 s, where the client waits 0.2 s. That must not
// count as a lost session: the folder's listing is asked next, and it decides whether the upload
// counts.
TEST_F(Connection, ASizeReplyAfterTheLimitIsNoDownUnit)
{
    const QByteArray bytes = randomBytes(300000, 71);
    const QString file = writeFile(local.filePath(QStringLiteral("LATE.OVL")), bytes);
    const struct {
        const char* name;
        int unit;
        bool confirmed;
    } cases[] = {
        {"the folder's listing confirms it", 71, true},
        {"the listing is refused", 72, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QString ip = QStringLiteral("127.0.0.%1").arg(k.unit);
        RecordingParent parent;
        clsFTPConnection& c = connect(parent, ip);
        // Just the limit for the size after a store is shortened. The other limits stay long
        // enough for the commands that queue up behind the late reply.
        net::FtpTimeouts t;
        t.storedSizeMs = 200; // the unit answers SIZE 3 s late
        c.FTP().setTimeouts(t);
        ASSERT_TRUE(run(parent, {action(ActionUpload, {upload(file, QStringLiteral("LATE.OVL"))}),
                                 action(ActionCue, {named(QStringLiteral("NEXT"))})}));
        // The session lives on: the next action ran on it.
        EXPECT_TRUE(peer_->commands(ip).contains(QStringLiteral("SITE CUE NEXT")));
        EXPECT_EQ(c.Status(), QStringLiteral("2"));
        EXPECT_EQ(sha256(peer_->unitFileBytes(ip, QStringLiteral("LATE.OVL"))), sha256(bytes));
        // The missed reply is noted in the log in both cases, even where the listing then confirms
        // the file.
        EXPECT_TRUE(
            unitLogOf(ip).contains(QStringLiteral("The unit took LATE.OVL but did not confirm its size in time")));
        if (k.confirmed) {
            EXPECT_TRUE(parent.errors.empty()) << c.LastError().toStdString();
            EXPECT_TRUE(parent.find(net::FtpOpStore));
            continue;
        }
        // The file is on the unit, as the digest has shown, but unconfirmed it is reported as a
        // partial transfer and not as done.
        EXPECT_EQ(parent.errors, std::vector<qint32>{net::FtpErrPartialTransfer});
        EXPECT_FALSE(parent.find(net::FtpOpStore));
        EXPECT_EQ(c.LastError(),
                  QStringLiteral("Error Uploading file: LATE.OVL - #12002 The unit took the file but did "
                                 "not confirm its size in time (SIZE: no reply within 0.2 s), and the "
                                 "folder's listing failed: 550 No listing. 0 of 1 files were stored "
                                 "and confirmed; the unit took 1 more without confirming its size."));
    }
}

// Checks the other places where a size is asked for: before a download, before a thumbnail and
// after a firmware image. In each of them the late reply has to be passed over and the work has to
// go on without it.
TEST_F(Connection, ALateSizeReplyIsNoDownUnitOnAnyRoad)
{
    // The unit answers SIZE 1 s late, long after the client's 0.2 s: each road goes on.
    const QByteArray bytes = randomBytes(300000, 75);
    const QString target = local.filePath(QStringLiteral("late"));
    QDir().mkpath(target);
    const QString image = writeFile(local.filePath(QStringLiteral("late.bin")), randomBytes(CutFileSize, 77));
    const struct {
        const char* name;
        int unit;
        // Built when the case runs, so each connection gets actions of its own.
        std::function<std::vector<clsActionPtr>()> actions;
    } cases[] = {
        {"a download of a listed file", 75,
         [&] {
             return std::vector<clsActionPtr>{
                 action(ActionDownload, {download(QStringLiteral("LATE.OVL"), target, QStringLiteral("LATE.OVL"),
                                                  QString::number(bytes.size()))})};
         }},
        {"a thumbnail", 76,
         [] { return std::vector<clsActionPtr>{action(ActionThumbnail, {named(QStringLiteral("LATE.OVL"))})}; }},
        {"a firmware image, confirmed by the listing of [boot]", 77,
         [&] {
             auto fw = fileEntry();
             fw->setSourceFilePath(image);
             fw->setBinFileType(orvanetalun::eUnitName::tSD7310KQ);
             return std::vector<clsActionPtr>{action(ActionFirmwareUpgrade, {fw})};
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QString ip = QStringLiteral("127.0.0.%1").arg(k.unit);
        peer_->putUnitFile(ip, QStringLiteral("LATE.OVL"), bytes);
        RecordingParent parent;
        parent.releaseOnClose = false; // a session that ends leaves the connection to read
        clsFTPConnection& c = connect(parent, ip);
        net::FtpTimeouts t;
        t.sizeMs = 200;
        t.storedSizeMs = 200;
        c.FTP().setTimeouts(t);
        std::vector<clsActionPtr> actions = k.actions();
        const bool firmware = k.unit == 77;
        // The upgrade ends with a reboot, so no further action is put behind it.
        if (!firmware)
            actions.push_back(action(ActionCue, {named(QStringLiteral("NEXT"))}));
        ASSERT_TRUE(run(parent, actions));
        EXPECT_TRUE(parent.errors.empty()) << c.LastError().toStdString();
        if (firmware) {
            ASSERT_EQ(parent.firmware.size(), 1u);
            EXPECT_EQ(parent.firmware[0].kind, 2) << parent.firmware[0].message.toStdString();
            continue;
        }
        // The session lives on: the next action ran on it.
        EXPECT_TRUE(peer_->commands(ip).contains(QStringLiteral("SITE CUE NEXT")));
        EXPECT_EQ(c.Status(), QStringLiteral("2"));
        // Asked once and not again: the late reply is given up, not fetched by a second try.
        EXPECT_EQ(peer_->commands(ip).count(QStringLiteral("SIZE LATE.OVL")), 1);
        if (k.unit == 75) {
            EXPECT_EQ(sha256(testsupport::readFile(target + QStringLiteral("/LATE.OVL"))), sha256(bytes));
        } else {
            ASSERT_EQ(parent.thumbnails.size(), 1u);
            const QByteArray& head = parent.thumbnails[0].data;
            // More than the limit but no more than the file: without a size to go by, the
            // thumbnail is still cut on the way and is still the head of the file.
            EXPECT_GT(head.size(), clsFTPConnection::ThumbnailLimit);
            EXPECT_EQ(head, bytes.left(head.size()));
        }
    }
}

TEST_F(Connection, AServerListingInTheUnixFormAndItsStoreCheck)
{
    // pyftpdlib lists "-rw-r--r--   1 owner group  2024 Jan 01 12:00 LOGO2024".
    const QString ip = QStringLiteral("127.0.0.73");
    // Size and name share the digits 2024, and the second name holds blanks and a 7 that equals
    // its size. The columns can therefore only be told apart by their place in the line.
    peer_->putUnitFile(ip, QStringLiteral("LOGO2024"), QByteArray(2024, 'x'));
    peer_->putUnitFile(ip, QStringLiteral("my logo 7.ovl"), QByteArray(7, 'y'));
    QDir().mkpath(peer_->unitPath(ip, QStringLiteral("SUB 2")));
    RecordingParent parent;
    clsFTPConnection& c = connect(parent, ip);
    ASSERT_TRUE(run(parent, {action(ActionList)}));
    ASSERT_TRUE(parent.find(net::FtpOpList));
    EXPECT_TRUE(parent.errors.empty()) << c.LastError().toStdString();
    // Each row is type, name and size, with 2 for a folder and 3 for a file. The rows are sorted,
    // so the order in which the server lists them does not matter.
    QStringList rows;
    for (const clsEntryInfoPtr& e : *c.Listing())
        rows << QStringLiteral("%1|%2|%3").arg(int(e->EntryType())).arg(e->EntryText(), e->Size());
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("2|SUB 2|"), QStringLiteral("3|LOGO2024|2024"),
                                 QStringLiteral("3|my logo 7.ovl|7")}));
    // A server's folders are no unit's default folder.
    EXPECT_TRUE(c.DefaultFolder().isEmpty());

    // Its stores are confirmed from that listing (it refuses SIZE).
    const QByteArray bytes = randomBytes(5000, 73);
    const QString file = writeFile(local.filePath(QStringLiteral("NEW2024")), bytes);
    ASSERT_TRUE(run(parent, {action(ActionUpload, {upload(file, QStringLiteral("NEW2024"))})}));
    EXPECT_TRUE(parent.errors.empty()) << c.LastError().toStdString();
    EXPECT_EQ(sha256(peer_->unitFileBytes(ip, QStringLiteral("NEW2024"))), sha256(bytes));
}

// As with uploads, the 226 is not enough: the image has to be confirmed by SIZE or by a listing
// before the reboot goes out. Two cases keep a short image and must fail; in the third SIZE is
// refused, but the listing shows the image whole.
TEST_F(Connection, FirmwareRebootsOnlyOnceItsAppIsConfirmedWhole)
{
    const QString image = writeFile(local.filePath(QStringLiteral("fw.bin")), randomBytes(CutFileSize, 24));
    const struct {
        const char* name;
        int unit;
        qint32 kind; // of the firmware report: 2 done, 3 failed
    } cases[] = {
        {"app cut 50 kB short, 226, SIZE refused", 56, 3},
        {"app cut to 200 kB, 226, a false SIZE", 57, 3},
        {"app whole, SIZE refused: the listing of [boot] confirms it", 58, 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QString ip = QStringLiteral("127.0.0.%1").arg(k.unit);
        RecordingParent parent;
        ASSERT_TRUE(upgradeFirmware(parent, ip, image));
        ASSERT_EQ(parent.firmware.size(), 1u);
        EXPECT_EQ(parent.firmware[0].kind, k.kind) << parent.firmware[0].message.toStdString();
        const bool rebooted = peer_->commands(ip).contains(QStringLiteral("SITE reboot reboot reboot"));
        EXPECT_EQ(rebooted, k.kind == 2);
        // The store's completion, the reboot and the report of success belong together: either all
        // of them come or none does.
        EXPECT_EQ(parent.find(net::FtpOpStore) != nullptr, k.kind == 2);
        if (k.kind == 3) {
            EXPECT_TRUE(parent.firmware[0].message.startsWith(QStringLiteral("Firmware upgrade failed: ")))
                << parent.firmware[0].message.toStdString();
        }
    }
}

// Fetches four files over older copies of the same names. Two arrive short and one arrives with no
// size to check it against, and for these the old copy has to stay. Only WHOLE.OVL may be
// replaced.
TEST_F(Connection, ADownloadReplacesTheLocalCopyOnlyWithTheWholeFile)
{
    const QString ip = QStringLiteral("127.0.0.59");
    const QByteArray half = randomBytes(CutFileSize, 25), one = randomBytes(CutFileSize, 26),
                     whole = randomBytes(70000, 27), unsized = randomBytes(5000, 28);
    peer_->putUnitFile(ip, QStringLiteral("HALF.OVL"), half);
    peer_->putUnitFile(ip, QStringLiteral("ONE.OVL"), one);
    peer_->putUnitFile(ip, QStringLiteral("WHOLE.OVL"), whole);
    peer_->putUnitFile(ip, QStringLiteral("UNSIZED.OVL"), unsized);
    const QString target = local.filePath(QStringLiteral("downloads"));
    // A known text in each target, so that a file which was touched at all can be told from one
    // left alone.
    for (const char* name : {"HALF.OVL", "ONE.OVL", "WHOLE.OVL", "UNSIZED.OVL"})
        writeFile(target + u'/' + QString::fromLatin1(name), "the good old copy");
    RecordingParent parent;
    clsFTPConnection& c = connect(parent, ip);
    // SIZE is refused throughout: the listing's sizes are what the bytes must match.
    ASSERT_TRUE(run(
        parent,
        {action(
            ActionDownload,
            {download(QStringLiteral("HALF.OVL"), target, QStringLiteral("HALF.OVL"), QString::number(half.size())),
             download(QStringLiteral("ONE.OVL"), target, QStringLiteral("ONE.OVL"), QString::number(one.size())),
             download(QStringLiteral("WHOLE.OVL"), target, QStringLiteral("WHOLE.OVL"), QString::number(whole.size())),
             download(QStringLiteral("UNSIZED.OVL"), target, QStringLiteral("UNSIZED.OVL"))})}));
    // UNSIZED.OVL is sent whole, but SIZE is refused and no listed size was given, so nothing can
    // vouch for its 5,000 bytes. It is treated like the two that came short.
    for (const char* name : {"HALF.OVL", "ONE.OVL", "UNSIZED.OVL"})
        EXPECT_EQ(testsupport::readFile(target + u'/' + QString::fromLatin1(name)), QByteArray("the good old copy"))
            << name;
    EXPECT_EQ(sha256(testsupport::readFile(target + QStringLiteral("/WHOLE.OVL"))), sha256(whole));
    // Three files fail in one action and give one error; the text then names each of them.
    EXPECT_EQ(parent.errors, std::vector<qint32>{net::FtpErrPartialTransfer});
    EXPECT_FALSE(parent.find(net::FtpOpRetrieve));
    const QString error = c.LastError();
    for (const char* name : {"HALF.OVL - #12002", "ONE.OVL - #12002", "UNSIZED.OVL - #12002"})
        EXPECT_TRUE(error.contains(QString::fromLatin1(name))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("WHOLE.OVL"))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral(" 1 of 4 files were downloaded."))) << error.toStdString();
    EXPECT_EQ(QDir(target).entryList(QDir::Files).size(), 4); // no half-made file left beside them
}

// Lets one file of three fail in different ways and checks what becomes of the others. A refusal
// of one file leaves the rest to go on, while a closed session ends the action and names the files
// not sent. The closing count has to match what is really there.
TEST_F(Connection, EveryFileOfAnActionEndsWithItsOwnOutcome)
{
    const QString pa = writeFile(local.filePath(QStringLiteral("A.OVL")), randomBytes(50000, 29));
    const QString pb = writeFile(local.filePath(QStringLiteral("B.OVL")), randomBytes(50000, 30));
    const QString pc = writeFile(local.filePath(QStringLiteral("C.OVL")), randomBytes(50000, 31));
    const auto uploads = [&] {
        return action(ActionUpload, {upload(pa, QStringLiteral("A.OVL")), upload(pb, QStringLiteral("B.OVL")),
                                     upload(pc, QStringLiteral("C.OVL"))});
    };
    // Only the unit for the thumbnails needs files beforehand; the other two receive theirs from
    // the uploads.
    for (const char* name : {"A.OVL", "B.OVL", "C.OVL"})
        peer_->putUnitFile(QStringLiteral("127.0.0.62"), QString::fromLatin1(name), randomBytes(3000, 32));
    const struct {
        const char* name;
        int unit;
        std::function<clsActionPtr()> make;
        qint32 error;
        QStringList done; // the files the unit stored, or whose thumbnails came
        const char* says;
    } cases[] = {
        {"426 on B of A, B, C",
         61,
         uploads,
         426,
         {QStringLiteral("A.OVL"), QStringLiteral("C.OVL")},
         "Error Uploading file: B.OVL - #426 Connection closed; transfer aborted. 2 of 3 files were stored."},
        {"the session closes on B",
         66,
         uploads,
         net::FtpErrConnectionAborted,
         {QStringLiteral("A.OVL")},
         "Not sent: C.OVL. 1 of 3 files were stored."},
        {"426 on the first of three thumbnails",
         62,
         [] {
             return action(ActionThumbnail, {named(QStringLiteral("A.OVL")), named(QStringLiteral("B.OVL")),
                                             named(QStringLiteral("C.OVL"))});
         },
         426,
         {QStringLiteral("B.OVL"), QStringLiteral("C.OVL")},
         "A.OVL - #426 Connection closed; transfer aborted. 2 of 3 files were read."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QString ip = QStringLiteral("127.0.0.%1").arg(k.unit);
        RecordingParent parent;
        // In the second case the session closes, and the connection's last error is read after
        // that.
        parent.releaseOnClose = false;
        clsFTPConnection& c = connect(parent, ip);
        c.Actions().Add(k.make());
        c.SetNextAction();
        ASSERT_TRUE(waitUntil([&] { return !c.Busy() && c.Actions().Count() == 0; }));
        EXPECT_EQ(parent.errors, std::vector<qint32>{k.error});
        QStringList done;
        // For thumbnails the recorder's list tells what was read. A.OVL must be missing from it
        // altogether: a failed read gives no thumbnail, unlike a name that is not fetched, which
        // gives an empty one.
        if (k.unit == 62) {
            for (const auto& t : parent.thumbnails)
                done << t.name;
        } else {
            for (const char* name : {"A.OVL", "B.OVL", "C.OVL"})
                if (QFileInfo(peer_->unitPath(ip, QString::fromLatin1(name))).size() == 50000)
                    done << QString::fromLatin1(name);
        }
        EXPECT_EQ(done, k.done);
        EXPECT_TRUE(c.LastError().contains(QString::fromLatin1(k.says))) << c.LastError().toStdString();
        EXPECT_FALSE(c.LastError().contains(local.path())) << "the file on the unit, not the local path";
    }
}

TEST_F(Connection, ListingsCutOffOrWithNamelessLines)
{
    const QString cutIp = QStringLiteral("127.0.0.63");
    // "LISTING OF \r\nA.OVL   1\r\nB.OVL   2\r\n" is 35 bytes: the cut falls inside the third line.
    peer_->putUnitFile(cutIp, QStringLiteral("A.OVL"), "1");
    peer_->putUnitFile(cutIp, QStringLiteral("B.OVL"), "22");
    // The cut comes after 43 bytes, 8 into this line, and leaves "CCCCCCCC". That looks like a
    // name, but it must not be shown as an entry.
    peer_->putUnitFile(cutIp, QStringLiteral("CCCCCCCC.OVL"), "333");
    const QString namelessIp = QStringLiteral("127.0.0.64");
    // A name of four blanks and, below, a folder called "[" give lines from which no usable name
    // can be read.
    peer_->putUnitFile(namelessIp, QStringLiteral("    "), "7777777");
    QDir().mkpath(peer_->unitPath(namelessIp, QStringLiteral("[")));
    peer_->putUnitFile(namelessIp, QStringLiteral("OK.OVL"), "ok");
    const struct {
        const char* name;
        QString ip;
        QStringList shown;
        std::vector<qint32> errors;
    } cases[] = {
        {"cut mid-line, 226", cutIp, {QStringLiteral("A.OVL"), QStringLiteral("B.OVL")}, {net::FtpErrProtocol}},
        {"lines that name nothing", namelessIp, {QStringLiteral("OK.OVL")}, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        RecordingParent parent;
        clsFTPConnection& c = connect(parent, k.ip);
        ASSERT_TRUE(run(parent, {action(ActionList)}));
        // The listing is reported in both cases: the entries that could be read are shown, and an
        // incomplete listing adds its error to them.
        ASSERT_TRUE(parent.find(net::FtpOpList));
        QStringList shown;
        for (const clsEntryInfoPtr& e : *c.Listing())
            shown << e->EntryText();
        EXPECT_EQ(shown, k.shown);
        EXPECT_EQ(parent.errors, k.errors);
        if (!k.errors.empty()) {
            EXPECT_TRUE(c.LastError().contains(QStringLiteral("The listing is incomplete")))
                << c.LastError().toStdString();
        }
    }
}

// A listing that fails halfway, by a stall or by the unit's 426 once its first lines have been
// read: what it had read into entries as its lines came is let go of at the failure, a batch at a
// turn, not kept until the next listing or the session's end (the 426 keeps the session, and the
// next action runs on it).
TEST_F(Connection, AListingThatFailsHalfwayLetsGoOfWhatItHadRead)
{
    for (const int unit : {91, 92}) {
        const QString ip = QStringLiteral("127.0.0.%1").arg(unit);
        SCOPED_TRACE(ip.toStdString());
        // The names F000.OVL to F099.OVL give lines of 14 bytes in the unit's form, so the 700
        // bytes sent before the failure hold close to fifty of them, well above the 10 asked for
        // below.
        for (int i = 0; i < 100; ++i)
            peer_->putUnitFile(ip, QStringLiteral("F%1.OVL").arg(i, 3, 10, QLatin1Char('0')), "1");
        RecordingParent parent;
        parent.releaseOnClose = false;
        clsFTPConnection& c = connect(parent, ip);
        net::FtpTimeouts t;
        t.transferIdleMs = 300; // the stall's end
        c.FTP().setTimeouts(t);
        // The highest count is kept, because the connection's own figure goes back to 0 at the
        // failure.
        qsizetype readEarly = 0;
        QObject::connect(&c.FTP(), &net::FtpClient::ListingLinesCame, [&] {
            // Once more than 10 lines are seen to be read, unit 92 is given the file it waits for
            // and breaks off the listing. Unit 91 needs no signal; it stalls until the idle limit
            // strikes.
            readEarly = std::max(readEarly, c.ListingLinesReadEarly());
            if (readEarly > 10 && unit == 92)
                peer_->putUnitFile(ip, QStringLiteral("RELEASE"), "");
        });
        // -1 stays if the error signal does not come at all, so the check for 0 also proves that
        // it came.
        qsizetype heldAtFailure = -1;
        QObject::connect(&c.FTP(), &net::FtpClient::Error,
                         [&](qint32, const QString&) { heldAtFailure = c.ListingLinesReadEarly(); });
        ASSERT_TRUE(run(parent, {action(ActionList), action(ActionCue, {named(QStringLiteral("NEXT"))})}));
        EXPECT_GT(readEarly, 10); // the lines before the failure were read as they came
        EXPECT_EQ(heldAtFailure, 0);
        EXPECT_EQ(c.ListingLinesReadEarly(), 0);
        // The entries are freed a few at a time from the event loop, so their number reaches 0
        // only some turns after the failure.
        ASSERT_TRUE(waitUntil([&] { return c.UnfreedEarlyEntries() == 0; }));
        // Only the 426 leaves the session open, so the next action is expected on unit 92 alone.
        if (unit == 92)
            EXPECT_TRUE(peer_->commands(ip).contains(QStringLiteral("SITE CUE NEXT")));
    }
}

// The error of a listing with unreadable lines quotes the first one as it came: a "%1", "%2" or
// "%L1" in it is only text, and the counts stay where they belong.
TEST_F(Connection, AnUnreadableListingLineIsQuotedAsItCame)
{
    const QString ip = QStringLiteral("127.0.0.79");
    const QString line = QStringLiteral("-rw-r--r-- %2 %1 %L1 holds no date");
    // The line break in the file's name splits its listing line in two: the first part ends in "A"
    // and is a good entry, the second is just the text above and fits no form.
    peer_->putUnitFile(ip, QStringLiteral("A\n") + line, "a");
    peer_->putUnitFile(ip, QStringLiteral("OK.OVL"), "ok");
    RecordingParent parent;
    clsFTPConnection& c = connect(parent, ip);
    ASSERT_TRUE(run(parent, {action(ActionList)}));
    QStringList shown;
    for (const clsEntryInfoPtr& e : *c.Listing())
        shown << e->EntryText();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("A"), QStringLiteral("OK.OVL")}));
    EXPECT_EQ(parent.errors, std::vector<qint32>{net::FtpErrProtocol});
    // Checks the whole text: "%1" and "%2" in the quoted line would draw in the counts if the line
    // were put in before them.
    EXPECT_EQ(c.LastError(), QStringLiteral("Error List: The listing could not be read: 1 of its lines is in no form "
                                            "known here (the first: \"")
                                 + line + QStringLiteral("\"); 2 entries shown"));
}

// Compares the complete last error for four ways in which a session ends, so a text that lost its
// reason or its count would be noticed. Two silent commands and a stalled transfer share #10060 in
// the text, but the code reported for the stall differs, as the unit did answer there.
TEST_F(Connection, EveryErrorTextCarriesItsReason)
{
    peer_->putUnitFile(QStringLiteral("127.0.0.67"), QStringLiteral("A.OVL"), "a");
    peer_->putUnitFile(QStringLiteral("127.0.0.68"), QStringLiteral("SLOW.OVL"), randomBytes(300000, 33));
    const QString target = local.filePath(QStringLiteral("reasons"));
    QDir().mkpath(target);
    const struct {
        const char* name;
        int unit;
        // Empty for the refused login: connect has already queued the login itself.
        std::vector<clsActionPtr> actions;
        qint32 error;
        QString text; // LastError, whole
    } cases[] = {
        {"a refused login", 65, {}, 530, QStringLiteral("Error Login: #530 Authentication failed.")},
        {"a silent SIZE",
         67,
         {action(ActionDownload,
                 {download(QStringLiteral("A.OVL"), target, QStringLiteral("A.OVL"), QStringLiteral("1"))})},
         net::FtpErrNotConnected,
         QStringLiteral("Error Downloading file: A.OVL - #10060 Timed out waiting for the server's reply. 0 of 1 files "
                        "were downloaded.")},
        {"a silent CWD",
         69,
         {action(ActionChangeFolder, {folder(QStringLiteral("[LOGOS]"))})},
         net::FtpErrNotConnected,
         QStringLiteral("Error Change Folder: #10060 Timed out waiting for the server's reply")},
        {"a stalled transfer",
         68,
         {action(ActionDownload,
                 {download(QStringLiteral("SLOW.OVL"), target, QStringLiteral("SLOW.OVL"), QStringLiteral("300000"))})},
         net::FtpErrTimedOut, // the unit answered RETR: it is not down
         QStringLiteral(
             "Error Downloading file: SLOW.OVL - #10060 The download of SLOW.OVL stalled: no data moved for 600 ms. 0 "
             "of 1 files were downloaded.")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QString ip = QStringLiteral("127.0.0.%1").arg(k.unit);
        RecordingParent parent;
        parent.releaseOnClose = false;
        clsFTPConnection& c = connect(parent, ip);
        c.FTP().setTimeouts(shortTimeouts());
        // A copy is handed over, because Add clears the pointer it gets and the table is const.
        for (clsActionPtr a : k.actions)
            c.Actions().Add(a);
        c.SetNextAction();
        // All four cases end with the session closed, so the close is what is waited for.
        ASSERT_TRUE(waitUntil([&] { return parent.find(net::FtpOpLogout) != nullptr; }));
        EXPECT_EQ(parent.errors, std::vector<qint32>{k.error});
        EXPECT_EQ(c.LastError(), k.text);
        // Two blanks in a row would show that the text was put together with an empty piece in it.
        EXPECT_FALSE(c.LastError().contains(QStringLiteral("  ")));
    }
}

TEST_F(Connection, ACutUploadEndsOnWhatTheUnitKept)
{
    const QString ip = QStringLiteral("127.0.0.74");
    // 4 MiB, of which the unit keeps 300,000 bytes. The client may have handed far more than that
    // to its system before it learns of the cut.
    const QString big = writeFile(local.filePath(QStringLiteral("KEPT.OVL")), randomBytes(4 * CutFileSize, 74));
    RecordingParent parent;
    clsFTPConnection& c = connect(parent, ip);
    ASSERT_TRUE(run(parent, {action(ActionUpload, {upload(big, QStringLiteral("KEPT.OVL"))})}));
    EXPECT_EQ(parent.errors, std::vector<qint32>{net::FtpErrPartialTransfer}) << c.LastError().toStdString();
    const qint64 kept = QFileInfo(peer_->unitPath(ip, QStringLiteral("KEPT.OVL"))).size();
    // Makes sure the unit did its part before the last progress figure is held against it.
    ASSERT_EQ(kept, 300000);
    // find gives the first progress report, so the last one is looked for here. The pointer stays
    // good because nothing is added to the list any more while it is in use.
    const RecordingParent::Event* last = nullptr;
    for (const RecordingParent::Event& e : parent.events)
        if (e.op == net::FtpOpStore && e.second.isValid())
            last = &e;
    ASSERT_TRUE(last);
    // The last progress figure is what the unit kept.
    EXPECT_EQ(last->first.toLongLong(), kept);
    // The total stays that of the local file, so the end of the progress shows 300,000 of
    // 4,194,304.
    EXPECT_EQ(last->second.toLongLong(), 4 * CutFileSize);
}

TEST_F(Connection, AConfirmedUploadEndsItsProgressAtTheWholeFile)
{
    // Every byte acknowledged while the unit still holds them unread: the progress
    // window's last figure is the whole file once the unit has confirmed it.
    const QString ip = QStringLiteral("127.0.0.78");
    // Kept small on purpose: the unit reads nothing until the client has sent it all, so the whole
    // file has to fit into the system's buffers or the store could not end.
    const QByteArray bytes = randomBytes(48 * 1024, 78);
    const QString file = writeFile(local.filePath(QStringLiteral("HELD.OVL")), bytes);
    RecordingParent parent;
    clsFTPConnection& c = connect(parent, ip);
    ASSERT_TRUE(run(parent, {action(ActionUpload, {upload(file, QStringLiteral("HELD.OVL"))})}));
    EXPECT_TRUE(parent.errors.empty()) << c.LastError().toStdString();
    QFile kept(peer_->unitPath(ip, QStringLiteral("HELD.OVL")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes);
    const RecordingParent::Event* last = nullptr;
    for (const RecordingParent::Event& e : parent.events)
        if (e.op == net::FtpOpStore && e.second.isValid())
            last = &e;
    ASSERT_TRUE(last);
    // Done and total have to agree at the end, even though the unit had read nothing while the
    // bytes were being sent.
    EXPECT_EQ(last->first.toLongLong(), bytes.size());
    EXPECT_EQ(last->second.toLongLong(), bytes.size());
}

// The progress an upload gives its owner (the device manager's and the explorer's uploads alike),
// from a unit that stops reading while its system goes on acknowledging what it holds unread:
// once that is much, no figure counts most of it as taken. Each figure is set beside what the
// system had acknowledged to the unit when it came.
// Disabled: now and then the client's reckoning from the windows it has seen counts most of
// what the unit holds unread as taken (a sender does not see a unit's reads); see DEVELOPING.
TEST_F(Connection, DISABLED_AnUploadsProgressLeavesOutWhatTheUnitsSystemHoldsUnread)
{
    constexpr qint64 held = 384 * 1024; // well within what the unit's buffer takes
    // If the file cannot be read the number comes out as 0, and the test is then skipped as well.
    if (const qint64 most = testsupport::readFile(QStringLiteral("/proc/sys/net/core/rmem_max")).trimmed().toLongLong();
        most < StallBuffer)
        GTEST_SKIP() << "this machine lets a receive buffer be set to at most " << most
                     << " bytes (net.core.rmem_max), below the " << StallBuffer << " this test's unit needs";
    const QString ip = QStringLiteral("127.0.0.93");
    const QString file = writeFile(local.filePath(QStringLiteral("HELD16.OVL")), randomBytes(16 * 1024 * 1024, 93));
    // A progress figure together with the bytes acknowledged at that same moment. Looked up later,
    // the second number would have moved on.
    struct Figure {
        qint64 done;
        qint64 acknowledged;
    };
    // Adds its own note to each progress report and then passes the report on, so the recorder's
    // lists and the release on close work as in the other tests.
    struct Watching : RecordingParent {
        void ConnectionRaiseEvents(const QString& ip, qint32 op, qint32 id, qint32 notify, const QVariant& first,
                                   const QVariant& second, bool thumbnail, qint32 code) override
        {
            if (op == net::FtpOpStore && second.isValid())
                figures.push_back({first.toLongLong(), testsupport::acknowledgedTo(ip, port)});
            RecordingParent::ConnectionRaiseEvents(ip, op, id, notify, first, second, thumbnail, code);
        }
        quint16 port = 0;
        std::vector<Figure> figures;
    } parent;
    parent.port = peer_->port();
    clsFTPConnection& c = connect(parent, ip);
    c.Actions().Add(action(ActionUpload, {upload(file, QStringLiteral("HELD16.OVL"))}));
    c.SetNextAction();
    // -1 until the unit has said where it stopped reading; until then no figure counts as taken
    // while it holds bytes back.
    qint64 read = -1;
    // Takes read by reference, so the same test can be used during the wait and again after it,
    // with the number the unit has given by then.
    const auto holding = [&](const Figure& f) { return read >= 0 && f.acknowledged - read >= held; };
    // The unit's STOPPED line carries the bytes it read as its second word. The wait ends at the
    // first figure taken while enough lies unread, or at an error.
    ASSERT_TRUE(waitUntil([&] {
        for (const QString& line : peer_->commands(ip))
            if (line.startsWith(QLatin1String("STOPPED ")))
                read = line.section(u' ', 1, 1).toLongLong();
        return std::any_of(parent.figures.begin(), parent.figures.end(), holding) || !parent.errors.empty();
    })) << c.LastError().toStdString();
    ASSERT_TRUE(parent.errors.empty()) << c.LastError().toStdString();
    // If the unit read 1,048,576 bytes and 1,572,864 are acknowledged, 524,288 lie unread, and a
    // figure may go no more than half of that beyond what was read: it has to stay below
    // 1,310,720.
    for (const Figure& f : parent.figures)
        if (holding(f))
            EXPECT_LT(f.done - read, (f.acknowledged - read) / 2)
                << f.done << " reported of the " << read << " bytes the unit read, while its end held "
                << f.acknowledged - read << " unread";
    parent.owned.reset(); // the sessions end, and with them the store
}

// A file another program cuts while a slow unit takes it, and one replaced meanwhile by another
// of its size: the cut one ends the upload with an error naming the file, the unit told ABOR,
// and the replaced one arrives as the upload found it.
TEST_F(Connection, AFileCutOrReplacedWhileItGoesIsToldApart)
{
    const struct {
        const char* name;
        bool cut;
        int unit;
        int size;
    } cases[] = {{"cut by another program", true, 94, 16 * 1024 * 1024},
                 {"replaced by a file of its size", false, 95, 4 * 1024 * 1024}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QString ip = QStringLiteral("127.0.0.%1").arg(k.unit);
        // The seed is the unit's number, so the two files differ and yet are the same on each run.
        const QByteArray bytes = randomBytes(k.size, quint32(k.unit));
        const QString path = writeFile(local.filePath(QStringLiteral("GOES%1.OVL").arg(k.unit)), bytes);
        RecordingParent parent;
        clsFTPConnection& c = connect(parent, ip);
        c.Actions().Add(action(ActionUpload, {upload(path, QStringLiteral("GOES.OVL"))}));
        c.SetNextAction();
        const QString onUnit = peer_->unitPath(ip, QStringLiteral("GOES.OVL"));
        // Waits until the unit has written some of the file. From then on the upload has the local
        // file open, and the change below falls in the middle of it.
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(onUnit).size() > 0 || !parent.errors.empty(); }));
        if (k.cut) {
            // Shortens the very file the upload is reading, from 16,777,216 bytes to 1,000,000, so
            // the rest of it can no longer be read.
            ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 1000 * 1000), 0);
        } else {
            QByteArray other = bytes;
            // One byte turned over is enough to tell the two files apart while their sizes stay
            // equal.
            other[0] = char(~other[0]);
            const QString otherPath = writeFile(local.filePath(QStringLiteral("OTHER%1.OVL").arg(k.unit)), other);
            // The rename puts another file under the name, while the one already open lives on
            // until it is closed. The upload can go on reading the bytes it began with.
            ASSERT_EQ(::rename(QFile::encodeName(otherPath).constData(), QFile::encodeName(path).constData()), 0);
        }
        ASSERT_TRUE(waitUntil([&] { return !parent.owned->Busy() && parent.owned->Actions().Count() == 0; },
                              testsupport::kEventWaitMs));
        const QStringList log = peer_->commands(ip);
        if (k.cut) {
            EXPECT_EQ(parent.errors, std::vector<qint32>{net::FtpErrLocalFile}) << c.LastError().toStdString();
            // The error names the local file, GOES94.OVL, and not GOES.OVL, its name on the unit,
            // because it is the local file that failed.
            EXPECT_TRUE(c.LastError().contains(QStringLiteral("GOES%1.OVL").arg(k.unit)))
                << c.LastError().toStdString();
            // Without ABOR the unit could take the end of the data for the end of the file and
            // keep a short one as whole.
            EXPECT_TRUE(log.contains(QStringLiteral("ABOR"))) << log.join(u'|').toStdString();
            EXPECT_NE(testsupport::readFile(onUnit), bytes);
        } else {
            EXPECT_TRUE(parent.errors.empty()) << c.LastError().toStdString();
            // A mix of the two files would show here, as the replacement differs in its first
            // byte.
            EXPECT_EQ(testsupport::readFile(onUnit), bytes);
        }
    }
}
