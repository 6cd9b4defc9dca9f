// Loading the units list as a user meets it: the manager's start reading Units.xml files of
// 1,000, 10,000 and 100,000 units (a group for every ten) into its store (parse, checks,
// password decoding under the key in this user's settings), each run a fresh process
// (bench_units_store_start), beside xmllint --noout's whole process on the same file, which
// only parses. And an old groups list of one group with a 4 MB line of members read by the
// store in a fresh process, beside awk's whole process splitting the same line into its
// fields. Each in alternating pairs; prints the medians and the median and spread of each
// ratio, and judges the goals in a plain build's run: at most 1.0 at 10,000 units, 0.5 at
// 100,000, 1.0 for the groups line. Pin the run to cores (taskset -c 6,7): both sides' processes
// inherit them.
#include "bench/BenchSupport.h"
#include "library/clsOrvansRegistry.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "manager/shell/AppInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

QTemporaryDir* dir = nullptr;
std::map<int, QString> files;
QString groupsFile;
int groupMembers = 0;

QString writeUnitsList(int count, const manager::UnitPasswordCipher& cipher)
{
    const QString file = dir->filePath(QStringLiteral("Units%1.xml").arg(count));
    manager::clsVirudeUnitsManager store;
    store.setPasswordCipher(cipher);
    store.HardwareList()->Reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString ip = QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256);
        auto entry = manager::makeUnitEntry(ip, QStringLiteral("Logo inserter %1").arg(i), QStringLiteral("Orvane"),
                                            QStringLiteral("password%1").arg(i));
        store.HardwareList()->Add(entry, ip);
    }
    for (int g = 0; g < count / 10; ++g) {
        auto group = std::make_shared<manager::clsGroup>();
        group->setGroupName(QStringLiteral("Group %1").arg(g));
        for (int m = 0; m < 10; ++m)
            group->MembersList().Add(store.HardwareList()->Item(g * 10 + m + 1)->IPAddress());
        store.Groups()->Add(group, group->GroupName());
    }
    return store.SaveUnitsListToFile(file, manager::UnitsFileCurrent) ? file : QString();
}

std::vector<int> sizes()
{
    return benchsupport::onceOver() ? std::vector<int>{1000} : std::vector<int>{1000, 10000, 100000};
}

bool prepare()
{
    dir = new QTemporaryDir;
    // The store's processes find the password key where the manager keeps it, in the run's own folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir->filePath(QStringLiteral("config"))));
    orvanetalun::clsOrvansRegistry settings;
    settings.setAppName(manager::kAppTitle);
    const manager::UnitPasswordCipher cipher = manager::UnitPasswordCipher::fromSettings(settings);
    if (!cipher.hasKey())
        return false;
    for (const int count : sizes()) {
        files[count] = writeUnitsList(count, cipher);
        if (files[count].isEmpty())
            return false;
    }
    groupsFile = dir->filePath(QStringLiteral("GroupsList.txt"));
    QByteArray line = "Everything,";
    const qsizetype bytes = benchsupport::sized(4 * 1024 * 1024, 64 * 1024);
    for (; line.size() < bytes; ++groupMembers)
        line += "10." + QByteArray::number(groupMembers / 65536) + '.' + QByteArray::number((groupMembers / 256) % 256)
                + '.' + QByteArray::number(groupMembers % 256) + ',';
    QFile f(groupsFile);
    return f.open(QIODevice::WriteOnly) && f.write(line + "\r\n") == line.size() + 2;
}

bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

std::string unitsName(int count)
{
    return "StartReadsUnitsXml/" + std::to_string(count);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchsupport::Unattended unattended;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const QString start = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_units_store_start");
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    const QString awk = QStandardPaths::findExecutable(QStringLiteral("awk"));
    if (xmllint.isEmpty() || awk.isEmpty() || !QFileInfo(start).isExecutable()) {
        std::fprintf(stderr, "xmllint, awk and bench_units_store_start are needed\n");
        return 1;
    }
    if (!prepare()) {
        std::fprintf(stderr, "the test files could not be written\n");
        return 1;
    }
    const std::map<int, int> pairs{{1000, 21}, {10000, 11}, {100000, 7}};
    for (const auto& [count, file] : files) {
        const QStringList ours{QStringLiteral("units"), file, QString::number(count), QString::number(count / 10)};
        benchsupport::registerPaired(unitsName(count),
                                     benchsupport::wallClock([&start, ours] { return run(start, ours); }),
                                     benchsupport::wallClock([&xmllint, file = file] {
                                         return run(xmllint, {QStringLiteral("--noout"), file});
                                     }),
                                     benchsupport::pairCount(pairs.at(count)));
    }
    const QStringList ourGroups{QStringLiteral("groups"), groupsFile, QString::number(groupMembers)};
    benchsupport::registerPaired(
        "StartReadsOldGroupsList4MBLine",
        benchsupport::wallClock([&start, ourGroups] { return run(start, ourGroups); }), benchsupport::wallClock([&awk] {
            return run(awk, {QStringLiteral("-F,"), QStringLiteral("{ n += NF } END { print n }"), groupsFile});
        }),
        benchsupport::pairCount(7));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nthe store's fresh process / the peer's whole process:\n");
    for (const int count : sizes())
        benchsupport::printPaired(
            unitsName(count), QStringLiteral("units list, %1 units / xmllint --noout").arg(count).toUtf8().constData());
    benchsupport::printPaired("StartReadsOldGroupsList4MBLine", "old groups list, 4 MB line / awk");
    const std::map<int, double> goals{{10000, 1.0}, {100000, 0.5}};
    for (const auto& [count, goal] : goals)
        if (benchsupport::ran(unitsName(count)))
            benchsupport::keepLimit(
                QStringLiteral("units list, %1 units: median ratio").arg(count).toUtf8().constData(),
                benchsupport::medianRatio(unitsName(count)), goal, "%.3g (limit %.1f: %s)");
    if (benchsupport::ran("StartReadsOldGroupsList4MBLine"))
        benchsupport::keepLimit("old groups list: median ratio",
                                benchsupport::medianRatio("StartReadsOldGroupsList4MBLine"), 1.0,
                                "%.3g (limit %.1f: %s)");
    delete dir;
    return benchsupport::limitsStatus();
}
