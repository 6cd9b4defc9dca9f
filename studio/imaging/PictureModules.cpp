// The JPEG, TIFF and GIF readers stand in modules of their own beside the shared library
// (module/PictureModule.cpp), each loaded with the first picture of its kind, so that no start of
// the studio loads libjpeg, libtiff (and the codecs under it) or giflib.
#include "studio/imaging/PictureReaders.h"

#include "studio/model/StudioLogging.h"

#include <QLibrary>

#include <mutex>

namespace imaging {

namespace {

using ReadEntry = bool (*)(QByteArrayView, PictureRead*, bool);

struct Module {
    std::once_flag once;
    ReadEntry entry = nullptr;
    QString failure;
};

QString& folder()
{
#ifdef ORVANE_PICTURE_MODULE_DIR
    static QString place = QStringLiteral(ORVANE_PICTURE_MODULE_DIR);
#else
    static QString place;
#endif
    return place;
}

const char* nameOf(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Jpeg: return "jpeg";
    case PictureFormat::Tiff: return "tiff";
    case PictureFormat::Gif: return "gif";
    default: return nullptr;
    }
}

} // namespace

QString pictureModulePath(PictureFormat format)
{
    const char* name = nameOf(format);
    if (!name || folder().isEmpty())
        return {};
    return folder() + QStringLiteral("/liborvane_picture_") + QLatin1String(name) + QStringLiteral(".so");
}

void setPictureModuleFolder(const QString& place)
{
    folder() = place;
}

bool readThroughModule(PictureFormat format, QByteArrayView file, PictureRead& out, bool measureOnly)
{
    static Module modules[3];
    const int index = format == PictureFormat::Jpeg ? 0 : format == PictureFormat::Tiff ? 1 : 2;
    Module& m = modules[index];
    // Resolved once; the module's code stays while the program runs.
    std::call_once(m.once, [&m, format] {
        const QString place = pictureModulePath(format);
        if (place.isEmpty()) {
            m.failure = QStringLiteral("no reader module in this build");
            return;
        }
        QLibrary module(place);
        m.entry = reinterpret_cast<ReadEntry>(module.resolve("orvaneReadPicture"));
        if (!m.entry) {
            m.failure = QStringLiteral("the reader module did not load: ") + module.errorString();
            qCWarning(lcStudioImaging) << "picture reader" << place << "did not load:" << module.errorString();
        }
    });
    if (!m.entry)
        return out.refuse(PictureRefusal::NoReader, m.failure);
    return m.entry(file, &out, measureOnly);
}

} // namespace imaging
