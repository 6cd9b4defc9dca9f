#include "platform/fs/BoundedRead.h"

#include <QFile>

#include <algorithm>

namespace fs {

QByteArray readAtMost(QFile& file, qint64 limit)
{
    QByteArray bytes = file.read(std::clamp<qint64>(file.size() - file.pos(), 0, limit) + 1);
    while (file.error() == QFileDevice::NoError && bytes.size() <= limit) {
        const QByteArray more = file.read(std::min<qint64>(limit + 1 - bytes.size(), 64 * 1024));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    return bytes;
}

} // namespace fs
