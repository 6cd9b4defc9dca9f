#pragma once
// Checks, before a picture is decoded, that its file holds the pixel data its
// header announces: a BMP the rows of its size (or an RLE stream that reaches
// its end), a PNG every chunk up to IEND, a JPEG every segment and scan up to
// its end marker (or the end of its last scan, when only the marker is
// missing), no coefficient sent twice by its scans and every component's DC
// sent (every coefficient to its last bit when the end marker is missing; a
// scan script may leave the rest unsent), a GIF its first image's data up to
// the block that ends it. Extraneous bytes before a JPEG marker are passed
// over, as decoders do.
// A claimed size that the bytes cannot hold, however well they compress, is
// refused too, before any pixel memory is taken: a BMP's rows, a PNG's rows at
// deflate's best ratio from its IDAT chunks, a JPEG's blocks at one bit each, a
// GIF image's pixels at the longest string a code can stand for. TIFF and ICO
// files that are cut are refused by their readers when decoded.
#include <QByteArrayView>
#include <QString>

namespace imaging {

// True when the file's bytes hold what its header says. `format` is the format
// as Qt's reader names it, in lower case; formats not checked here pass.
bool pictureBytesComplete(QByteArrayView file, const QByteArray& format);

} // namespace imaging
