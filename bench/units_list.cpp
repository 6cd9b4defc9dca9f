// Loading the units list: Units.xml files of 1,000, 10,000 and 100,000 units (a group for
// every ten) read into the store (parse, checks, password decoding), beside xmllint --noout
// on the same file, which only parses. And an old groups list of one group with a 4 MB line
// of members, read by the store beside awk splitting the same line into its fields. Each
// in alternating pairs; prints the medians and the median and spread of each ratio.
#include "bench/BenchSupport.h"
#include "manager/model/clsVirudeUnitsManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

const QByteArray kKey(32, 'b');
QTemporaryDir* dir = nullptr;
std::map<int, QString> files;
QString groupsFile;

QString writeUnitsList(int count)
{
    const QString file = dir->filePath(QStringLiteral("Units%1.xml").arg(count));
    manager::clsVirudeUnitsManager store;
    store.setPasswordCipher(manager::UnitPasswordCipher(kKey));
    for (int i = 0; i < count; ++i) {
        const QString ip = QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256);
        auto entry = manager::makeUnitEntry(ip, QStringLiteral("Logo inserter %1").arg(i), QStringLiteral("Orvane"),
                                            QStringLiteral("password%1").arg(i));
        store.HardwareList()->Add(entry, ip);
    }
    for (int g = 0; g < count / 10; ++g) {
        auto group = std::make_shared<manager::clsGroup>();
        group->setGroupName(QStringLiteral("Group %1").arg(g));
        for (int m = 0; m < 10; ++m) {
            auto member = orvanetalun::clsEntryInfo::create();
            member->setIPAddress(store.HardwareList()->Item(g * 10 + m + 1)->IPAddress());
            group->MembersList()->Add(member, member->IPAddress());
        }
        store.Groups()->Add(group, group->GroupName());
    }
    return store.SaveUnitsListToFile(file, manager::UnitsFileCurrent) ? file : QString();
}

bool prepare()
{
    dir = new QTemporaryDir;
    for (const int count : {1000, 10000, 100000}) {
        files[count] = writeUnitsList(count);
        if (files[count].isEmpty())
            return false;
    }
    groupsFile = dir->filePath(QStringLiteral("GroupsList.txt"));
    QByteArray line = "Everything,";
    for (int i = 0; line.size() < 4 * 1024 * 1024; ++i)
        line += "10." + QByteArray::number(i / 65536) + '.' + QByteArray::number((i / 256) % 256) + '.'
                + QByteArray::number(i % 256) + ',';
    QFile f(groupsFile);
    return f.open(QIODevice::WriteOnly) && f.write(line + "\r\n") == line.size() + 2;
}

bool storeLoads(int count)
{
    manager::clsVirudeUnitsManager store;
    store.setPasswordCipher(manager::UnitPasswordCipher(kKey));
    store.setFileName(files[count]);
    store.GetHardwareList();
    return store.HardwareList()->Count() == count && store.Groups()->Count() == count / 10;
}

bool storeReadsGroups()
{
    manager::clsGroupsPtr groups;
    return manager::readOldGroupsList(groupsFile, groups) && groups->Count() == 1;
}

bool tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchsupport::Unattended unattended;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!prepare()) {
        fprintf(stderr, "the test files could not be written\n");
        return 1;
    }
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    const QString awk = QStandardPaths::findExecutable(QStringLiteral("awk"));
    if (xmllint.isEmpty() || awk.isEmpty()) {
        fprintf(stderr, "xmllint and awk are needed beside the store\n");
        return 1;
    }
    const std::map<int, int> pairs{{1000, 21}, {10000, 11}, {100000, 7}};
    for (const auto& [count, file] : files)
        benchsupport::registerPaired(QStringLiteral("StoreLoadsUnitsXml/%1").arg(count).toStdString(),
                                     benchsupport::wallClock([count = count] { return storeLoads(count); }),
                                     benchsupport::wallClock([&xmllint, file = file] {
                                         return tool(xmllint, {QStringLiteral("--noout"), file});
                                     }),
                                     benchsupport::pairCount(pairs.at(count)));
    benchsupport::registerPaired(
        "StoreReadsOldGroupsList4MBLine", benchsupport::wallClock(storeReadsGroups), benchsupport::wallClock([&awk] {
            return tool(awk, {QStringLiteral("-F,"), QStringLiteral("{ n += NF } END { print n }"), groupsFile});
        }),
        benchsupport::pairCount(7));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printf("\nthe store's load in the program / the peer's whole process:\n");
    for (const int count : {1000, 10000, 100000})
        benchsupport::printPaired(
            QStringLiteral("StoreLoadsUnitsXml/%1").arg(count).toStdString(),
            QStringLiteral("units list, %1 units / xmllint --noout").arg(count).toUtf8().constData());
    benchsupport::printPaired("StoreReadsOldGroupsList4MBLine", "old groups list, 4 MB line / awk");
    delete dir;
    return 0;
}
