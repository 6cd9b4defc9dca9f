// The enhanced font catalogue scan over all installed fonts, beside fontconfig reading the
// same .TTF files: the fc-scan program over the file list, and the FcFreeTypeQuery call
// fc-scan makes for each file; in alternating pairs, with the median and spread of each ratio.
#include "library/PathNames.h"
#include "library/clsFontManager.h"
#include "platform/fonts/SystemFonts.h"

#include "bench/BenchSupport.h"
#include <benchmark/benchmark.h>

#include <QDirIterator>
#include <QFile>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <vector>

namespace {

// Every .TTF file below the font folders, as the catalogue scan examines them.
const QStringList& ttfFiles()
{
    // Built on the first call and kept, so later calls return the same list without walking the
    // folders again.
    static const QStringList files = [] {
        QStringList out;
        for (const QString& folder : fonts::fontFolders()) {
            QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                // Upper-casing the extension first lets "a.ttf" and "a.TTF" both match.
                if (orvanetalun::extensionOf(path).toUpper() == QLatin1String("TTF"))
                    out << path;
            }
        }
        // A folder nested in another listed one is walked twice; equal path strings are reduced to
        // one here.
        out.removeDuplicates();
        return out;
    }();
    return files;
}

bool catalogueScan()
{
    // A new manager for each run, so nothing held in the object carries over from the run before.
    orvanetalun::clsFontManager manager;
    manager.RetrieveFontInfo(orvanetalun::eEnhancedFonts::tEnhancedFontsOn);
    const int fonts = manager.Fonts()->Count();
    benchmark::DoNotOptimize(fonts);
    // An empty catalogue counts as a failed run: wallClock turns false into -1, and registerPaired
    // then skips the comparison.
    return fonts > 0;
}

bool fcScanProgram()
{
    // All the files go to one process, so each run pays for a single program start.
    static const QStringList args =
        QStringList{QStringLiteral("--format"), QStringLiteral("%{postscriptname}\t%{fullname}\n")} + ttfFiles();
    QByteArray output;
    return benchsupport::runProgram(QStringLiteral("fc-scan"), args, 120000, &output);
}

bool fcFreeTypeQuery()
{
    static const std::vector<QByteArray> paths = [] {
        std::vector<QByteArray> out;
        for (const QString& f : ttfFiles())
            out.push_back(QFile::encodeName(f));
        return out;
    }();
    for (const QByteArray& p : paths) {
        int count = 0;
        // Index 0 asks for the first face only; count receives the number of faces in the file.
        FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(p.constData()), 0, nullptr, &count);
        benchmark::DoNotOptimize(static_cast<const FcPattern*>(pattern));
        // The caller owns the returned pattern, which is null for a file fontconfig cannot read.
        // Such a file is passed over without failing the run.
        if (pattern)
            FcPatternDestroy(pattern);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The names must match the registered ones exactly, since printPaired prints nothing for a
    // name without times.
    const auto summary = [] {
        std::printf("\nthe catalogue scan of %lld .TTF files / fontconfig reading them:\n",
                    static_cast<long long>(ttfFiles().size()));
        benchsupport::printPaired("CatalogueScanVsFcScan", "catalogue scan / fc-scan over the files");
        benchsupport::printPaired("CatalogueScanVsFcFreeTypeQuery", "catalogue scan / FcFreeTypeQuery of each file");
    };
    // Registration has to come before runWithOffscreenApplication, which runs what is registered
    // by then. With five pairs the catalogue scan goes first in pairs 1, 3 and 5, and the peer in
    // 2 and 4.
    benchsupport::registerPaired("CatalogueScanVsFcScan", benchsupport::wallClock(catalogueScan),
                                 benchsupport::wallClock(fcScanProgram), benchsupport::pairCount(5));
    benchsupport::registerPaired("CatalogueScanVsFcFreeTypeQuery", benchsupport::wallClock(catalogueScan),
                                 benchsupport::wallClock(fcFreeTypeQuery), benchsupport::pairCount(5));
    return benchsupport::runWithOffscreenApplication(argc, argv, summary);
}
