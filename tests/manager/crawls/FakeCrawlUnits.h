#pragma once
// Fake units of tests/peers for the whole road of a crawl send: the units in the units store
// with their logins, a device manager that reaches them, and the checks of what a send leaves
// in their command logs.
#include "manager/engine/clsDeviceManager.h"
#include "manager/engine/modActions.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "tests/peers/FtpPeer.h"
#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace crawlfixtures {

inline qsizetype indexFrom(const QStringList& lines, const QString& line, qsizetype from)
{
    for (qsizetype i = std::max<qsizetype>(from, 0); i < lines.size(); ++i)
        if (lines[i] == line)
            return i;
    return -1;
}

class FakeCrawlUnits {
public:
    // faults: applied to every unit.
    explicit FakeCrawlUnits(QStringList addresses, const std::vector<testpeers::FtpFault>& faults = {})
        : ips(std::move(addresses)), peer(options(ips, faults))
    {
        for (const char* folder : {"Logs", "DailyLogs"})
            QDir(data_.path()).mkpath(QString::fromLatin1(folder));
        for (const QString& ip : ips)
            store->HardwareList()->Add(manager::makeUnitEntry(ip, QStringLiteral("Unit ") + ip,
                                                              QStringLiteral("Orvane"), QStringLiteral("pw")),
                                       ip);
        dm = std::make_unique<manager::clsDeviceManager>(data_.path());
        dm->setStripExtensionFlag(true);
    }
    ~FakeCrawlUnits()
    {
        dm.reset();
        manager::UnitsManager = previous_;
    }
    FakeCrawlUnits(const FakeCrawlUnits&) = delete;
    FakeCrawlUnits& operator=(const FakeCrawlUnits&) = delete;

    bool start()
    {
        if (!peer.start())
            return false;
        dm->setFtpPort(peer.port());
        return true;
    }

    // Logs in to the unit before the send.
    bool connect(const QString& ip)
    {
        bool loggedIn = false;
        const auto c = QObject::connect(dm.get(), &manager::clsDeviceManager::LoginComplete,
                                        [&](const QString& done) { loggedIn |= done == ip; });
        manager::QueueLogin(*dm, ip);
        const bool ok = testpeers::waitUntil([&] { return loggedIn; }, testsupport::kEventWaitMs);
        QObject::disconnect(c);
        return ok;
    }

    // Waits until every unit has faded the crawl in, the units without a connection before
    // have been logged out, and the queue is empty.
    bool waitForSend(const QStringList& connectedBefore)
    {
        return testpeers::waitUntil(
            [&] {
                for (const QString& ip : ips)
                    if (!(connectedBefore.contains(ip) ? fadedIn(ip) : quitAfterFadeIn(ip)))
                        return false;
                return dm->Actions().Count() == 0;
            },
            testsupport::kEventWaitMs);
    }

    // Each unit saw the state query, the upload of the local file under its name without
    // extension, the crawl state and the fade in, in this order; only the units without a
    // connection before were logged out.
    void expectCommandLogs(const QByteArray& local, const QStringList& connectedBefore)
    {
        ASSERT_FALSE(local.isEmpty());
        for (const QString& ip : ips) {
            SCOPED_TRACE(ip.toStdString());
            const QStringList log = peer.commands(ip);
            const qsizetype state = indexFrom(log, QStringLiteral("SITE STATE Crawl01"), 0);
            const qsizetype stor = indexFrom(log, QStringLiteral("STOR Crawl01"), state);
            const qsizetype crawl = indexFrom(log, QStringLiteral("SITE CRAWL_ST"), stor);
            const qsizetype fade = indexFrom(log, QStringLiteral("SITE FADEIN Crawl01"), crawl);
            EXPECT_GE(state, 0) << log.join(u'|').toStdString();
            EXPECT_GT(stor, state);
            EXPECT_GT(crawl, stor);
            EXPECT_GT(fade, crawl);
            EXPECT_EQ(quitAfterFadeIn(ip), !connectedBefore.contains(ip));
            if (connectedBefore.contains(ip)) {
                EXPECT_TRUE(dm->FTPConnections().ItemExists(ip));
            }
            EXPECT_EQ(
                QCryptographicHash::hash(peer.unitFileBytes(ip, QStringLiteral("Crawl01")), QCryptographicHash::Sha256),
                QCryptographicHash::hash(local, QCryptographicHash::Sha256));
        }
    }

    const QStringList ips;
    testpeers::FtpPeer peer;
    std::shared_ptr<manager::clsVirudeUnitsManager> store = std::make_shared<manager::clsVirudeUnitsManager>();
    std::unique_ptr<manager::clsDeviceManager> dm;

private:
    static testpeers::FtpPeerOptions options(const QStringList& ips, const std::vector<testpeers::FtpFault>& faults)
    {
        testpeers::FtpPeerOptions o;
        for (const QString& ip : ips) {
            testpeers::FtpUnit u;
            u.address = ip;
            u.faults = faults;
            o.units.push_back(u);
        }
        return o;
    }
    bool fadedIn(const QString& ip) { return peer.commands(ip).contains(QStringLiteral("SITE FADEIN Crawl01")); }
    bool quitAfterFadeIn(const QString& ip)
    {
        const QStringList log = peer.commands(ip);
        const qsizetype fade = indexFrom(log, QStringLiteral("SITE FADEIN Crawl01"), 0);
        return fade >= 0 && indexFrom(log, QStringLiteral("QUIT"), fade) >= 0;
    }

    QTemporaryDir data_;
    std::shared_ptr<manager::clsVirudeUnitsManager> previous_ = std::exchange(manager::UnitsManager, store);
};

} // namespace crawlfixtures
