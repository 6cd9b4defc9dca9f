// The program's own start-up on a virtual X server: which windows the X server
// is asked to map, in which order, by the server's own map events.
#include "manager/shell/AppInfo.h"
#include "tests/support/MapWatch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

QStringList titles(const std::vector<mapwatch::MappedWindow>& maps)
{
    QStringList t;
    for (const mapwatch::MappedWindow& w : maps)
        t << QStringLiteral("\"%1\" (%2x%3)").arg(w.title).arg(w.size.width()).arg(w.size.height());
    return t;
}

} // namespace

// The splash, then the main window (its caption followed by the active
// window's), and nothing else: the explorer and the local pane live inside it.
TEST(StartupWindows, TheSplashThenTheMainWindowAreMappedAtStart)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../manager/talunvova");
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the program is not built beside the tests";
    // A first start: settings and data of its own.
    const QString root = qEnvironmentVariable("HOME") + QStringLiteral("/first-start");
    QDir(root).removeRecursively();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    mapwatch::VirtualScreen screen;
    QString error;
    if (!screen.start(QSize(1366, 768), 20000, &error))
        GTEST_SKIP() << error.toStdString();
    const auto maps = mapwatch::ownWindows(mapwatch::watchMaps(
        screen.display(), program, {}, env,
        [](const std::vector<mapwatch::MappedWindow>& so, double now) {
            for (const mapwatch::MappedWindow& w : so)
                if (!w.overrideRedirect && w.title.startsWith(manager::kMainCaption))
                    return now - w.seconds > 1.0;
            return false;
        },
        60000, &error));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(maps.size(), 2u) << titles(maps).join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(maps[0].title.startsWith(manager::kMainCaption));
    EXPECT_LT(maps[0].size.width(), 1366 / 2) << "the splash";
    EXPECT_TRUE(maps[1].title.startsWith(manager::kMainCaption))
        << titles(maps).join(QStringLiteral(", ")).toStdString();
}
