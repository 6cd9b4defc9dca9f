// Start-up: from the program's start to its main window mapped, as an X client
// sees it (the X server's map event, on a virtual X server of the run's own
// with no window manager), for the studio and the manager, each beside a bare
// Qt 6 main window of the same size started the same way, in alternating
// pairs. Prints the medians and the median and spread of the ratio, and judges each program's
// median ratio against its limit (1.2) in a plain build's run.
#include "bench/BenchSupport.h"
#include "tests/support/MapWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

struct Program {
    QString path;
    QString title; // of its main window
    QStringList args;
};

mapwatch::VirtualScreen* screen = nullptr;
QTemporaryDir* home = nullptr;

// A fresh set of private folders for each start, as on a first start, with the
// studio's serial ports off the machine's own.
QProcessEnvironment environment(const QString& name)
{
    const QString root = home->filePath(name);
    QDir(root).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/runtime"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("ORVANE_MACHINE_CONFIG_DIR"), root + QStringLiteral("/machine"));
    env.insert(QStringLiteral("ORVANE_DHCP_LEASES_DIR"), root + QStringLiteral("/no-leases"));
    env.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
    return env;
}

void prepareStudio(const QString& name)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    benchsupport::prepareStudioSettings(home->filePath(name) + QStringLiteral("/config"), QStringLiteral("2"));
    qputenv("XDG_CONFIG_HOME", saved);
}

// Seconds from the start to the main window mapped, and its size; below 0 when it was not.
double timeToMap(const Program& p, const QString& name, QSize* size = nullptr)
{
    const QProcessEnvironment env = environment(name);
    if (p.title == QLatin1String("Tessaline"))
        prepareStudio(name);
    QString error;
    const auto maps = mapwatch::watchMaps(
        screen->display(), p.path, p.args, env,
        [&p](const std::vector<mapwatch::MappedWindow>& so, double) {
            for (const mapwatch::MappedWindow& w : so)
                if (!w.overrideRedirect && w.title.startsWith(p.title))
                    return true;
            return false;
        },
        60000, &error);
    for (const mapwatch::MappedWindow& w : maps)
        if (!w.overrideRedirect && w.title.startsWith(p.title)) {
            if (size)
                *size = w.size;
            return w.seconds;
        }
    if (!error.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(error));
    for (const mapwatch::MappedWindow& w : maps)
        std::fprintf(stderr, "mapped instead: \"%s\" %dx%d at %.3f s\n", qPrintable(w.title), w.size.width(),
                     w.size.height(), w.seconds);
    return -1;
}

void compare(const char* name, const Program& ours, const QString& bare)
{
    if (!QFileInfo(ours.path).isExecutable() || !QFileInfo(bare).isExecutable()) {
        std::fprintf(stderr, "%s: %s or %s is not built\n", name, qPrintable(ours.path), qPrintable(bare));
        return;
    }
    // The bare window takes the size the program's main window has.
    QSize size;
    if (timeToMap(ours, QStringLiteral("probe"), &size) < 0) {
        std::fprintf(stderr, "%s: the main window was not mapped\n", name);
        return;
    }
    const Program peer{bare, QStringLiteral("bare"), {QString::number(size.width()), QString::number(size.height())}};
    benchsupport::registerPaired(
        name, [ours] { return timeToMap(ours, QStringLiteral("ours")); },
        [peer] { return timeToMap(peer, QStringLiteral("bare")); });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QTemporaryDir folders;
    home = &folders;
    mapwatch::VirtualScreen x;
    QString error;
    if (!x.start(QSize(1920, 1080), 20000, &error)) {
        std::fprintf(stderr, "no X server for the benchmark: %s\n", qPrintable(error));
        return 1;
    }
    screen = &x;
    const QString dir = QCoreApplication::applicationDirPath();
    const QString bare = dir + QStringLiteral("/bench_bare_window");
    compare("StudioMainWindowMapped", {dir + QStringLiteral("/../studio/tessaline"), QStringLiteral("Tessaline"), {}},
            bare);
    compare("ManagerMainWindowMapped",
            {dir + QStringLiteral("/../manager/talunvova"), QStringLiteral("Orvane - TALUN Vova"), {}}, bare);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nfrom the start to the main window mapped (ours / a bare Qt 6 main window of the same size):\n");
    benchsupport::printPaired("StudioMainWindowMapped", "studio (Tessaline)");
    benchsupport::printPaired("ManagerMainWindowMapped", "manager (TalunVova)");
    if (benchsupport::ran("StudioMainWindowMapped"))
        benchsupport::keepLimit("studio / a bare Qt 6 main window, median",
                                benchsupport::medianRatio("StudioMainWindowMapped"), 1.2, "%6.2f   (limit %.2f: %s)");
    if (benchsupport::ran("ManagerMainWindowMapped"))
        benchsupport::keepLimit("manager / a bare Qt 6 main window, median",
                                benchsupport::medianRatio("ManagerMainWindowMapped"), 1.2, "%6.2f   (limit %.2f: %s)");
    return benchsupport::limitsStatus();
}
