// Shared main of every test executable: an offscreen QApplication at 96 DPI with
// private settings and data folders, so no test touches the user's own files.
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <string_view>

#ifdef ORVANE_SANITIZE
// Defaults of the sanitizer runtimes for every test executable, also when CTest only lists its
// cases; options in ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS still take precedence.
// The names are the runtimes' own.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
__attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "detect_leaks=1:check_initialization_order=1";
}
__attribute__((used, visibility("default"))) const char* __lsan_default_options()
{
    return "suppressions=" ORVANE_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
__attribute__((used, visibility("default"))) const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
}
// NOLINTEND(bugprone-reserved-identifier)
#endif

int main(int argc, char** argv)
{
    // tools/screenshots.sh runs one test on a virtual X display.
    const char* display = getenv("ORVANE_TEST_QPA");
    QByteArray platform = display && *display ? QByteArray(display) : QByteArrayLiteral("offscreen");
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    setenv("QT_FONT_DPI", "96", 1);
    setenv("QT_SCALE_FACTOR", "1", 1);

    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    const QByteArray root = home.path().toLocal8Bit();
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    setenv("ORVANE_MACHINE_CONFIG_DIR", (root + "/machine").constData(), 1);
    setenv("XDG_RUNTIME_DIR", root.constData(), 1);
    // No DHCP leases: network diagnostics in tests ping no server of this machine.
    setenv("ORVANE_DHCP_LEASES_DIR", (root + "/no-leases").constData(), 1);

    if (platform == "offscreen") {
        // The primary screen as the platform's default; two more, beside it, at
        // the sizes users' screens have, for tests that place windows on them.
        QFile screens(home.filePath(QStringLiteral("screens.json")));
        if (!screens.open(QIODevice::WriteOnly) || screens.write(testsupport::offscreenScreensJson()) < 0)
            return 2;
        screens.close();
        platform += ":configfile=" + screens.fileName().toLocal8Bit();
    }
    setenv("QT_QPA_PLATFORM", platform.constData(), 1);

    // A run for chosen cases (a test's own child process) runs all of them, whatever shard
    // of its executable the parent was.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).starts_with("--gtest_filter")) {
            unsetenv("GTEST_TOTAL_SHARDS");
            unsetenv("GTEST_SHARD_INDEX");
        }
    }

    QApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
