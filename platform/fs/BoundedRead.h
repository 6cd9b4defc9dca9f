#pragma once
// Reading a whole open file with a limit on its size.
#include <QByteArray>

class QFile;

namespace fs {

// The bytes of file from its current position: as many as it holds, and the rest of a file
// that grew meanwhile, but never more than limit + 1, so that a result longer than limit
// shows a file over it. Asks for a buffer of the file's size, not of the limit. Check
// file.error() afterwards.
QByteArray readAtMost(QFile& file, qint64 limit);

} // namespace fs
