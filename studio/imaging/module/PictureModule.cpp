// One format reader in a module of its own (studio/imaging/PictureModules.cpp loads it with the
// first picture of its kind). Built once per format, with ORVANE_PICTURE_READER naming the reader.
#include "studio/imaging/PictureReaders.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT bool orvaneReadPicture(QByteArrayView file, imaging::PictureRead* out, bool measureOnly)
{
    return imaging::ORVANE_PICTURE_READER(file, *out, measureOnly);
}
