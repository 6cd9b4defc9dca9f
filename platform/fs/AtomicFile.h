#pragma once
// The one writer for every file the system writes: the bytes go to a temporary
// file in the same folder, are flushed to disk and renamed over the target only
// when everything succeeded. Any failure leaves the previous file untouched.
#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <optional>

namespace fs {

// What a read-only file of the target's name gets.
enum class ReadOnlyTarget {
    Refuse,             // open() fails
    Replace,            // replaced; its mode comes back when the write fails
    ReplaceKeepingMode, // replaced; the new file gets the old mode, and so does the old one on failure
};

class AtomicFile {
public:
    explicit AtomicFile(const QString& path, ReadOnlyTarget readOnly = ReadOnlyTarget::Refuse);
    ~AtomicFile(); // discards the temporary file unless committed

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Starts the temporary file. False when it cannot be made, or the existing file is
    // read-only and the target refuses that.
    bool open();
    bool write(QByteArrayView bytes);
    // Flushes, syncs and renames over the target. False (old file kept) on any failure.
    bool commit();
    void cancel();

    QString path() const { return path_; }
    QString errorString() const { return error_; }

private:
    void restoreMode();

    QString path_;
    QSaveFile file_;
    QString error_;
    bool failed_ = false;
    ReadOnlyTarget readOnly_;
    std::optional<QFileDevice::Permissions> oldMode_; // set while a read-only target is opened up
};

// Writes the whole buffer atomically. On failure returns false and, when given, sets error.
bool writeFileAtomically(const QString& path, QByteArrayView bytes, QString* error = nullptr,
                         ReadOnlyTarget readOnly = ReadOnlyTarget::Refuse);

} // namespace fs
