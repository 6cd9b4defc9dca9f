// Save and load of the largest animation playlist the model allows (32
// segments of 65535 frames, about 12.6 MB): image built, written through the
// atomic writer, read back and decoded. Beside it, dd copying the file saved
// (the same size) and syncing the copy, the least a user's own tool would
// take; in alternating pairs, with the median and spread of the ratio.
#include "studio/animation/PlaylistFile.h"

#include "bench/BenchSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

struct Fixture {
    Fixture()
    {
        for (int i = 1; i <= 100; ++i)
            w.fillFiles.push_back(AnimFileEntry{QStringLiteral("frame%1.bmp").arg(i, 4, 10, QLatin1Char('0')),
                                                QStringLiteral("/data/frames/")});
        w.segments.assign(kAnimMaxSegments, AnimSegment(std::size_t(kAnimMaxSegmentSteps), AnimFrame{7, 0, 1}));
        w.attrs.assign(kAnimMaxSegments, AnimSegmentAttr{1, 0});
        path = dir.filePath(QStringLiteral("big.ova"));
    }
    QTemporaryDir dir;
    animation::PlaylistWorkspace w;
    QString path;
};

// Saved, then loaded: the playlist read back as it was saved.
bool saveAndLoad(Fixture& f)
{
    const std::optional<QByteArray> image = animation::encodePlaylist(f.w);
    if (!image || !animation::writePlaylistFile(f.path, *image))
        return false;
    QFile file(f.path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const animation::PlaylistReadResult r = animation::decodePlaylist(file.readAll());
    const animation::PlaylistWorkspace& back = r.workspace;
    return r.ok && back.segments.size() == f.w.segments.size()
           && back.segments.back().size() == f.w.segments.back().size() && back.attrs.size() == f.w.attrs.size()
           && back.fillFiles.size() >= f.w.fillFiles.size();
}

} // namespace

int main(int argc, char** argv)
{
    const QString dd = QStandardPaths::findExecutable(QStringLiteral("dd"));
    Fixture f;
    // The first save makes the file dd copies.
    if (dd.isEmpty() || !saveAndLoad(f)) {
        std::fprintf(stderr, "dd and a saved playlist are needed\n");
        return 1;
    }
    const qint64 size = QFileInfo(f.path).size();
    const QString copy = f.dir.filePath(QStringLiteral("copy.bin"));
    const QStringList args{QStringLiteral("if=") + f.path, QStringLiteral("of=") + copy, QStringLiteral("bs=1M"),
                           QStringLiteral("conv=fsync"), QStringLiteral("status=none")};
    benchsupport::registerPaired("SaveAndLoadPlaylist", benchsupport::wallClock([&] { return saveAndLoad(f); }),
                                 benchsupport::wallClock([&] {
                                     QFile::remove(copy);
                                     return benchsupport::runProgram(dd, args) && QFileInfo(copy).size() == size;
                                 }),
                                 benchsupport::pairCount(9));
    return benchsupport::runWithOffscreenApplication(argc, argv, [size] {
        if (benchsupport::pairedTimes().empty())
            return; // nothing ran (a listing)
        std::printf("\nplaylist of %.1f MB:\n", double(size) / 1e6);
        benchsupport::printPaired("SaveAndLoadPlaylist", "save and load / dd copying the file, fsync");
    });
}
