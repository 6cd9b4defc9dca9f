// Loading the units list: a Units.xml of 1,000 units and 100 groups read into the store
// (parse, checks, password decoding), beside xmllint --noout on the same file, which
// only parses. Prints the ratio of the two.
#include "manager/model/clsVirudeUnitsManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const QByteArray kKey(32, 'b');
QTemporaryDir* dir = nullptr;
QString file;
double storeSeconds = 0;
double lintSeconds = 0;

bool prepare()
{
    dir = new QTemporaryDir;
    file = dir->filePath(QStringLiteral("Units.xml"));
    manager::clsVirudeUnitsManager store;
    store.setPasswordCipher(manager::UnitPasswordCipher(kKey));
    for (int i = 0; i < 1000; ++i) {
        const QString ip = QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256);
        auto entry = manager::makeUnitEntry(ip, QStringLiteral("Logo inserter %1").arg(i), QStringLiteral("Orvane"),
                                            QStringLiteral("password%1").arg(i));
        store.HardwareList()->Add(entry, ip);
    }
    for (int g = 0; g < 100; ++g) {
        auto group = std::make_shared<manager::clsGroup>();
        group->setGroupName(QStringLiteral("Group %1").arg(g));
        for (int m = 0; m < 10; ++m) {
            auto member = orvanetalun::clsEntryInfo::create();
            member->setIPAddress(store.HardwareList()->Item(g * 10 + m + 1)->IPAddress());
            group->MembersList()->Add(member, member->IPAddress());
        }
        store.Groups()->Add(group, group->GroupName());
    }
    return store.SaveUnitsListToFile(file, manager::UnitsFileCurrent);
}

void BM_StoreLoadsUnitsXml(benchmark::State& state)
{
    QElapsedTimer total;
    total.start();
    for (auto _ : state) {
        manager::clsVirudeUnitsManager store;
        store.setPasswordCipher(manager::UnitPasswordCipher(kKey));
        store.setFileName(file);
        store.GetHardwareList();
        if (store.HardwareList()->Count() != 1000 || store.Groups()->Count() != 100) {
            state.SkipWithError("the list did not load");
            return;
        }
    }
    storeSeconds = double(total.nsecsElapsed()) / 1e9 / double(state.iterations());
}

void BM_XmllintNoout(benchmark::State& state, const QString& xmllint)
{
    QElapsedTimer total;
    total.start();
    for (auto _ : state) {
        QProcess p;
        p.start(xmllint, {QStringLiteral("--noout"), file});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            state.SkipWithError("xmllint failed");
            return;
        }
    }
    lintSeconds = double(total.nsecsElapsed()) / 1e9 / double(state.iterations());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!prepare()) {
        fprintf(stderr, "the units list could not be written\n");
        return 1;
    }
    benchmark::RegisterBenchmark("StoreLoadsUnitsXml1000Units", BM_StoreLoadsUnitsXml)->Unit(benchmark::kMillisecond);
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (!xmllint.isEmpty())
        benchmark::RegisterBenchmark("XmllintNoout1000Units", BM_XmllintNoout, xmllint)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (storeSeconds > 0 && lintSeconds > 0)
        printf("store load / xmllint --noout: %.2f ms / %.2f ms = %.2f\n", storeSeconds * 1e3, lintSeconds * 1e3,
               storeSeconds / lintSeconds);
    delete dir;
    return 0;
}
