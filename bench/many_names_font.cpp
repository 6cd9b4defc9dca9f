// The enhanced font catalogue scan of a folder holding the 112 KB font with thousands of
// "name" entries (what start-up waits for), beside fontTools reading the names of the same file
// (fontconfig's fc-scan refuses a font without outlines); in alternating pairs, with the median
// and spread of the ratio.
#include "library/clsFontManager.h"
#include "tests/library/ManyNamesFont.h"

#include "bench/BenchSupport.h"
#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

struct Folder {
    QTemporaryDir dir;
    QString file;
    bool written = false;
    Folder() : file(dir.filePath(QStringLiteral("many-names.ttf")))
    {
        QFile f(file);
        const QByteArray font = fontfixtures::manyNamesFont();
        written = f.open(QIODevice::WriteOnly) && f.write(font) == font.size();
    }
};

const Folder& folder()
{
    static const Folder f;
    return f;
}

bool catalogueScan()
{
    orvanetalun::clsFontManager manager;
    manager.setFontFolders({folder().dir.path()});
    manager.RetrieveFontInfo(orvanetalun::eEnhancedFonts::tEnhancedFontsOn);
    return manager.Fonts()->Count() == 1;
}

// fontTools, as a user would inspect the names of a font file, in the system's Python, where
// python3-fonttools is installed.
bool fontToolsNames()
{
    static const QStringList args{QStringLiteral("-c"),
                                  QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont\n"
                                                 "print(TTFont(sys.argv[1])['name'].getDebugName(4))"),
                                  folder().file};
    QByteArray output;
    return benchsupport::runProgram(QStringLiteral("/usr/bin/python3"), args, 60000, &output)
           && output.startsWith("Many Names");
}

} // namespace

int main(int argc, char** argv)
{
    if (!QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable() || !folder().written) {
        std::fprintf(stderr, "/usr/bin/python3 (with python3-fonttools) and the font file are needed\n");
        return 1;
    }
    benchsupport::registerPaired("CatalogueScanManyNames", benchsupport::wallClock(catalogueScan),
                                 benchsupport::wallClock(fontToolsNames), benchsupport::pairCount(9));
    return benchsupport::runWithOffscreenApplication(argc, argv, [] {
        if (!benchsupport::ran("CatalogueScanManyNames"))
            return;
        std::printf("\n");
        benchsupport::printPaired("CatalogueScanManyNames", "catalogue scan / fontTools reading the names");
    });
}
