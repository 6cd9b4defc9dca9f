// Loading the units list: Units.xml files of 1,000, 10,000 and 100,000 units (a group for
// every ten) read into the store (parse, checks, password decoding), beside xmllint --noout
// on the same file, which only parses. And an old groups list of one group with a 4 MB line
// of members, read by the store beside awk splitting the same line into its fields. Prints
// the ratio of each pair.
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
// seconds per run, by name
std::map<QString, double> seconds;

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

void record(benchmark::State& state, const QString& name, const QElapsedTimer& total)
{
    if (state.iterations() > 0)
        seconds[name] = double(total.nsecsElapsed()) / 1e9 / double(state.iterations());
}

void BM_StoreLoadsUnitsXml(benchmark::State& state, int count)
{
    QElapsedTimer total;
    total.start();
    for (auto _ : state) {
        manager::clsVirudeUnitsManager store;
        store.setPasswordCipher(manager::UnitPasswordCipher(kKey));
        store.setFileName(files[count]);
        store.GetHardwareList();
        if (store.HardwareList()->Count() != count || store.Groups()->Count() != count / 10) {
            state.SkipWithError("the list did not load");
            return;
        }
    }
    record(state, QStringLiteral("store %1").arg(count), total);
}

void BM_Tool(benchmark::State& state, const QString& program, const QStringList& args, const QString& name)
{
    QElapsedTimer total;
    total.start();
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(program, args);
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            state.SkipWithError("the tool failed");
            return;
        }
    }
    record(state, name, total);
}

void BM_StoreReadsOldGroupsList(benchmark::State& state)
{
    QElapsedTimer total;
    total.start();
    for (auto _ : state) {
        manager::clsGroupsPtr groups;
        if (!manager::readOldGroupsList(groupsFile, groups) || groups->Count() != 1) {
            state.SkipWithError("the groups list did not read");
            return;
        }
    }
    record(state, QStringLiteral("store groups"), total);
}

void ratio(const char* what, const QString& ours, const QString& theirs)
{
    if (seconds.count(ours) && seconds.count(theirs) && seconds[theirs] > 0)
        printf("%s: %.1f ms / %.1f ms = %.2f\n", what, seconds[ours] * 1e3, seconds[theirs] * 1e3,
               seconds[ours] / seconds[theirs]);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchsupport::Unattended unattended;
    benchmark::Initialize(&argc, argv);
    if (!prepare()) {
        fprintf(stderr, "the test files could not be written\n");
        return 1;
    }
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    for (const auto& [count, file] : files) {
        benchmark::RegisterBenchmark(QStringLiteral("StoreLoadsUnitsXml/%1").arg(count).toUtf8().constData(),
                                     BM_StoreLoadsUnitsXml, count)
            ->Unit(benchmark::kMillisecond);
        if (!xmllint.isEmpty())
            benchmark::RegisterBenchmark(QStringLiteral("XmllintNoout/%1").arg(count).toUtf8().constData(), BM_Tool,
                                         xmllint, QStringList{QStringLiteral("--noout"), file},
                                         QStringLiteral("xmllint %1").arg(count))
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("StoreReadsOldGroupsList4MBLine", BM_StoreReadsOldGroupsList)
        ->Unit(benchmark::kMillisecond);
    const QString awk = QStandardPaths::findExecutable(QStringLiteral("awk"));
    if (!awk.isEmpty())
        benchmark::RegisterBenchmark(
            "AwkSplits4MBLine", BM_Tool, awk,
            QStringList{QStringLiteral("-F,"), QStringLiteral("{ n += NF } END { print n }"), groupsFile},
            QStringLiteral("awk groups"))
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const int count : {1000, 10000, 100000})
        ratio(QStringLiteral("store load / xmllint --noout, %1 units").arg(count).toUtf8().constData(),
              QStringLiteral("store %1").arg(count), QStringLiteral("xmllint %1").arg(count));
    ratio("old groups list, 4 MB line: store / awk", QStringLiteral("store groups"), QStringLiteral("awk groups"));
    delete dir;
    return 0;
}
