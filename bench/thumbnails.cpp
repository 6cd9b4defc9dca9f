// Thumbnails of 1,000 local logo files as the thumbnail view builds them (read
// the head, decode the record and pixels, draw the 239 x 134 canvas into the
// image list), beside "head -c 96656" over the same files, which only reads the
// bytes of the largest thumbnail head; in alternating pairs, with the median and spread
// of the ratio.
#include "manager/explorer/ThumbManager.h"

#include "bench/BenchSupport.h"
#include "common/logofile/LogoFile.h"
#include "platform/forms/ImageList.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kFiles = 1000;

struct Corpus {
    QTemporaryDir dir;
    QStringList paths;

    Corpus()
    {
        for (int i = 0; i < kFiles; ++i) {
            const int standard = i % 4;
            logofile::LogoFileContents c;
            logofile::ThumbnailSection t;
            t.Thumb_Standard = std::uint8_t(standard);
            t.pixels = QByteArray(logofile::thumbnailSize(standard)->imageBytes(), char(i));
            c.thumbnail = t;
            c.pixelData = QByteArray(200000, '\x11'); // the logo's own pixels after the head
            const QString path = dir.filePath(QStringLiteral("logo%1.ovl").arg(i));
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(logofile::serializeLogoFile(c));
            paths << path;
        }
    }
};

Corpus& corpus()
{
    static Corpus c;
    return c;
}

bool thumbnailView()
{
    Corpus& files = corpus();
    forms::ImageList list;
    clsThumbManager manager;
    manager.setImgThumbnail(&list);
    int shown = 0;
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("logo%1.ovl").arg(i);
        shown +=
            manager.ProcessThumbnailFromFile({}, name, name, orvanetalun::eThumbnailType::tThumbGroup, files.paths[i])
                .has_value();
    }
    return shown == kFiles;
}

bool headOfEach()
{
    QStringList args = {QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("96656")};
    args += corpus().paths;
    QByteArray out;
    return benchsupport::runProgram(QStringLiteral("head"), args, 60000, &out);
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::registerPaired("ThumbnailViewOf1000Files", benchsupport::wallClock(thumbnailView),
                                 benchsupport::wallClock(headOfEach), benchsupport::pairCount(7));
    return benchsupport::runWithOffscreenApplication(argc, argv, [] {
        std::printf("\n");
        benchsupport::printPaired("ThumbnailViewOf1000Files", "thumbnail view of 1,000 files / head -c 96656");
    });
}
