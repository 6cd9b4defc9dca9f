#pragma once
// For fuzz targets whose reader takes a path: one scratch file per process, in memory where
// the system offers it and removed at exit, and a count of the process's open files.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace fuzzing {

inline QString& scratchPath()
{
    static QString path;
    return path;
}

// Names the scratch file <target>.<pid><suffix>; call it once, from LLVMFuzzerInitialize.
inline void makeScratchFile(const char* target, const char* suffix)
{
    const QString dir =
        QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    scratchPath() = QStringLiteral("%1/%2.%3%4")
                        .arg(dir, QString::fromLatin1(target))
                        .arg(::getpid())
                        .arg(QString::fromLatin1(suffix));
    std::atexit([] { QFile::remove(scratchPath()); });
}

// The scratch file holding exactly data.
inline const QString& writeScratchFile(const uint8_t* data, size_t size)
{
    QFile f(scratchPath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    return scratchPath();
}

inline int openFiles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

} // namespace fuzzing
