#pragma once
// Reading a whole file with a limit on its size.
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

class QFile;

namespace fs {

// The bytes of file from its current position: as many as it holds, and the rest of a file
// that grew meanwhile, but never more than limit + 1, so that a result longer than limit
// shows a file over it. Asks for a buffer of the file's size, not of the limit. Check
// file.error() afterwards.
QByteArray readAtMost(QFile& file, qint64 limit);

enum class WholeFileStatus {
    Read,
    CannotOpen, // reason names the system's error
    NotRegular, // a FIFO, a device, a socket or a folder
    TooLarge,   // over the limit at the open, or no memory for it
    Changed,    // cut or grown while read
};

struct WholeFile {
    WholeFileStatus status = WholeFileStatus::CannotOpen;
    QByteArray bytes; // all of the file when Read, else empty
    QString reason;   // what went wrong, in words, when not Read

    bool ok() const { return status == WholeFileStatus::Read; }
};

// Every byte of the regular file at path, read through one open that never blocks (a FIFO's
// open would wait for a writer) and never maps (a file cut meanwhile would fault a mapping's
// reader). What is not a regular file is refused before a byte is read, one over limit at
// its open too; the reads stop at the size seen at the open, and a file that then holds
// fewer bytes, or more, is refused as changed. A file of a large page or more is read into
// room advised large pages (gdi::adviseLargePages): a few page faults, not one for every
// 4 KiB the reads fill. Used by xml::Document::loadFile and
// xml::readStreamFile (every XML file both programs read), the manager's units list
// (readUnitsList) and its old units and groups lists (readOldFile).
WholeFile readRegularFile(const QString& path, qint64 limit);

// Opens the regular file at path into file (closed before), read-only with mode's other flags,
// through an open that never blocks (a FIFO's open would wait for a writer): what is not a
// regular file is refused before file is opened. Read, NotRegular or CannotOpen; reason says
// why when not Read. Used by readRegularFile, the studio's LogoSend::open (every logo send)
// and the manager's openCheckedUpload (every upload).
WholeFileStatus openRegularFile(const QString& path, QFile& file, QIODevice::OpenMode mode, QString* reason);

// For tests: called before each read with the bytes read so far and the size at the open.
void setRegularFileReadHook(std::function<void(qint64 done, qint64 size)> hook);

} // namespace fs
