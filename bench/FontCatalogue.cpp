// The enhanced font catalogue scan over all installed fonts (files per second), beside
// fontconfig reading the same .TTF files: the fc-scan program over the file list, and the
// FcFreeTypeQuery call fc-scan makes for each file.
#include "library/PathNames.h"
#include "library/clsFontManager.h"
#include "platform/fonts/SystemFonts.h"

#include "bench/BenchSupport.h"
#include <benchmark/benchmark.h>

#include <QDirIterator>
#include <QFile>

#include <fontconfig/fontconfig.h>

namespace {

// Every .TTF file below the font folders, as the catalogue scan examines them.
const QStringList& ttfFiles()
{
    static const QStringList files = [] {
        QStringList out;
        for (const QString& folder : fonts::fontFolders()) {
            QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (orvanetalun::extensionOf(path).toUpper() == QLatin1String("TTF"))
                    out << path;
            }
        }
        out.removeDuplicates();
        return out;
    }();
    return files;
}

void BM_CatalogueScan(benchmark::State& state)
{
    int64_t fonts = 0;
    for (auto _ : state) {
        orvanetalun::clsFontManager manager;
        manager.RetrieveFontInfo(orvanetalun::eEnhancedFonts::tEnhancedFontsOn);
        fonts = manager.Fonts()->Count();
        benchmark::DoNotOptimize(fonts);
    }
    state.counters["fonts"] = double(fonts);
    state.counters["files/s"] =
        benchmark::Counter(double(ttfFiles().size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CatalogueScan)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FcScanProgram(benchmark::State& state)
{
    const QStringList args =
        QStringList{QStringLiteral("--format"), QStringLiteral("%{postscriptname}\t%{fullname}\n")} + ttfFiles();
    for (auto _ : state) {
        QByteArray output;
        if (!benchsupport::runProgram(QStringLiteral("fc-scan"), args, 120000, &output)) {
            state.SkipWithError("fc-scan did not run");
            return;
        }
        benchmark::DoNotOptimize(output);
    }
    state.counters["files/s"] =
        benchmark::Counter(double(ttfFiles().size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FcScanProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FcFreeTypeQuery(benchmark::State& state)
{
    std::vector<QByteArray> paths;
    for (const QString& f : ttfFiles())
        paths.push_back(QFile::encodeName(f));
    for (auto _ : state) {
        for (const QByteArray& p : paths) {
            int count = 0;
            FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(p.constData()), 0, nullptr, &count);
            benchmark::DoNotOptimize(pattern);
            if (pattern)
                FcPatternDestroy(pattern);
        }
    }
    state.counters["files/s"] =
        benchmark::Counter(double(paths.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FcFreeTypeQuery)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runWithOffscreenApplication(argc, argv);
}
