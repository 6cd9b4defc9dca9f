// The enhanced font catalogue scan of a folder holding the 112 KB font with thousands of
// "name" entries (what start-up waits for), beside fontTools reading the names of the same file
// (fontconfig's fc-scan refuses a font without outlines).
#include "library/clsFontManager.h"
#include "tests/library/ManyNamesFont.h"

#include "bench/BenchSupport.h"
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct Folder {
    QTemporaryDir dir;
    QString file;
    Folder() : file(dir.filePath(QStringLiteral("many-names.ttf")))
    {
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(fontfixtures::manyNamesFont());
    }
};

const Folder& folder()
{
    static const Folder f;
    return f;
}

// Seconds per iteration of each side, for the ratio printed at the end.
double g_catalogue = 0;
double g_fontTools = 0;

void BM_CatalogueScanManyNames(benchmark::State& state)
{
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        orvanetalun::clsFontManager manager;
        manager.setFontFolders({folder().dir.path()});
        manager.RetrieveFontInfo(orvanetalun::eEnhancedFonts::tEnhancedFontsOn);
        if (manager.Fonts()->Count() != 1) {
            state.SkipWithError("the font was not listed");
            return;
        }
    }
    g_catalogue = double(clock.nsecsElapsed()) / 1e9 / double(state.iterations());
}
BENCHMARK(BM_CatalogueScanManyNames)->Unit(benchmark::kMillisecond)->UseRealTime();

// fontTools, as a user would inspect the names of a font file.
void BM_FontToolsManyNames(benchmark::State& state)
{
    // The system's Python, where python3-fonttools is installed.
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo(python).isExecutable()) {
        state.SkipWithError("/usr/bin/python3 is not installed");
        return;
    }
    const QStringList args{QStringLiteral("-c"),
                           QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont\n"
                                          "print(TTFont(sys.argv[1])['name'].getDebugName(4))"),
                           folder().file};
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        QByteArray output;
        if (!benchsupport::runProgram(python, args, 60000, &output) || !output.startsWith("Many Names")) {
            state.SkipWithError("fontTools did not read the font (python3-fonttools)");
            return;
        }
    }
    g_fontTools = double(clock.nsecsElapsed()) / 1e9 / double(state.iterations());
}
BENCHMARK(BM_FontToolsManyNames)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runWithOffscreenApplication(argc, argv, [] {
        if (g_catalogue > 0 && g_fontTools > 0)
            std::printf("catalogue scan / fontTools time: %.3f\n", g_catalogue / g_fontTools);
    });
}
