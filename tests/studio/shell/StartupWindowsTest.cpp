// The program's own start-up on a virtual X server: which windows the X server
// is asked to map, in which order, by the server's own map events.
#include "tests/studio/shell/ShellFixture.h"
#include "tests/support/MapWatch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace {

QString program()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../studio/tessaline");
}

QStringList titles(const std::vector<mapwatch::MappedWindow>& maps)
{
    QStringList t;
    for (const mapwatch::MappedWindow& w : maps)
        t << QStringLiteral("%1 (%2x%3)").arg(w.title).arg(w.size.width()).arg(w.size.height());
    return t;
}

class StartupWindows : public ShellTest {
protected:
    // The windows mapped from the start until `settle` seconds after the main
    // window was (or, given `awaited`, until that window was), at most 60 s in all.
    std::vector<mapwatch::MappedWindow> startAndWatch(double settle = 1.0, const QString& awaited = {})
    {
        std::vector<mapwatch::MappedWindow> maps;
        if (!QFileInfo(program()).isExecutable()) {
            skipped_ = "the program is not built beside the tests";
            return maps;
        }
        QString error;
        if (!screen_.start(QSize(1366, 768), 20000, &error)) {
            skipped_ = error.toStdString();
            return maps;
        }
        maps = mapwatch::watchMaps(
            screen_.display(), program(), {}, QProcessEnvironment::systemEnvironment(),
            [settle, awaited](const std::vector<mapwatch::MappedWindow>& so, double now) {
                for (const mapwatch::MappedWindow& w : so) {
                    if (w.overrideRedirect)
                        continue;
                    if (!awaited.isEmpty() && w.title == awaited)
                        return true;
                    if (awaited.isEmpty() && w.title == QLatin1String("Tessaline"))
                        return now - w.seconds > settle;
                }
                return false;
            },
            60000, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return mapwatch::ownWindows(maps);
    }

    mapwatch::VirtualScreen screen_;
    std::string skipped_;
};

} // namespace

TEST_F(StartupWindows, OnlyTheMainWindowIsMappedAtStart)
{
    const auto maps = startAndWatch();
    if (!skipped_.empty())
        GTEST_SKIP() << skipped_;
    ASSERT_EQ(maps.size(), 1u) << titles(maps).join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(maps[0].title, QStringLiteral("Tessaline"));
}

TEST_F(StartupWindows, TheClockWindowOfAStoredClockPageComesAfterTheMainWindow)
{
    // The Temperature && Clocks page with its boxes ticked: the page's settings window
    // belongs on the screen, once the main window is there.
    put("File", "Page", "4");
    for (const char* key : {"TemperatureChoosen", "DigitalClockChoosen", "ACLKChoosen", "DateChoosen"})
        put("ACLK", key, "1");
    // The page's window comes once the rest of the start-up has run after the main
    // window's map, which a busy machine may take seconds for.
    const auto maps = startAndWatch(1.0, QStringLiteral("Temperature & Clocks"));
    if (!skipped_.empty())
        GTEST_SKIP() << skipped_;
    ASSERT_EQ(maps.size(), 2u) << titles(maps).join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(maps[0].title, QStringLiteral("Tessaline"));
    EXPECT_EQ(maps[1].title, QStringLiteral("Temperature & Clocks"));
}
