// The animated text window's units from a picker tree and its sends on the
// device manager's queue.
#include "manager/shell/AnimTextAdapters.h"
#include "manager/engine/clsDeviceManager.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "manager/units/clsCheckedTree.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTreeWidget>

using namespace manager;
using orvanetalun::clsEntries;
using orvanetalun::clsEntryInfo;
using orvanetalun::clsEntryInfoPtr;

namespace {

clsEntryInfoPtr unit(const QString& ip)
{
    return makeUnitEntry(ip, ip, QString(), QString());
}

// The two halves share only the known list: first it fills the tree, then it names the units that
// sends go to.
TEST(AnimTextAdapters, TreeUnitsStopAtTheFirstUnknownAndSendsQueuePerUnit)
{
    UnitsManager = std::make_shared<clsVirudeUnitsManager>();
    QTreeWidget tree;
    // Declared after the tree it points at, so it is destroyed first.
    clsCheckedTree picker;
    picker.setImageList(imgCheckedTree());
    picker.setTreeView(&tree);
    clsEntries known;
    for (const char* ip : {"127.0.0.2", "127.0.0.3"})
        known.Add(unit(QString::fromLatin1(ip)));
    picker.AddNodes(known);
    CheckedTreeUnits units(picker);
    EXPECT_EQ(units.widget(), &tree);
    // Adding nodes checks none, so the later count comes from CheckNodes alone.
    EXPECT_EQ(units.CheckedNodes()->Count(), 0);
    clsEntries ask;
    ask.Add(unit(QStringLiteral("127.0.0.2")));
    ask.Add(unit(QStringLiteral("127.0.0.9")));
    ask.Add(unit(QStringLiteral("127.0.0.3")));
    units.CheckNodes(ask);
    const orvanetalun::clsEntriesPtr picked = units.CheckedNodes();
    ASSERT_EQ(picked->Count(), 1);
    // Item counts from 1.
    EXPECT_EQ(picked->Item(1)->IPAddress(), QStringLiteral("127.0.0.2"));

    QTemporaryDir data;
    int started = 0;
    ConnectionHooks hooks;
    // Counts starts in place of connecting; the captured counter is declared before dm so that it
    // outlives it.
    hooks.start = [&](clsFTPConnection&) { ++started; };
    hooks.state = [](clsFTPConnection&) { return qint32(ConnectionConnected); };
    clsDeviceManager dm(data.path(), hooks);
    DeviceManagerSender sender(dm);
    clsEntries files;
    files.Add(clsEntryInfo::create());
    sender.QueueLogoState(known, files); // one action per unit: login and state each
    // Two units times two starts.
    EXPECT_EQ(started, 4);
    sender.QueueUpload(known, files, nullptr); // connected now: one upload each
    // The count runs on: 4 plus one upload for each of two units.
    EXPECT_EQ(started, 6);
    EXPECT_EQ(dm.Actions().Count(), 0);
    UnitsManager.reset();
}

} // namespace
