#pragma once
// Frame image files as the loader window, the smart lists and the frame list
// builders pass them: one entry per file and an ordered, keyed collection.
#include "platform/vb/Collection.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace animation {

// One frame image file.
struct clsFileInfo {
    QString FilePath;           // folder of the file, ending in the separator
    std::int32_t ListIndex = 0; // id inside a smart list
    QString FileBaseName;       // name with extension
    std::int32_t FileIndex = 0; // frame number read from the name, -1 none
    QString FileExtension;      // extension without the dot
    QString FileName;           // full path
};

using FileInfoRef = std::shared_ptr<clsFileInfo>;

// The frame number a file name carries: of the name without its last four
// characters (a dot and a three-letter extension), the last three characters
// when they read as a number; when those are three digits preceded by more
// digits, the whole run of trailing digits. -1 when the name carries none.
std::int32_t frameNumberOf(const QString& baseName);

// Keys of the lists handed between the loader and the builders: "000", "001", ...
QString frameKey(std::int64_t number);

// An ordered collection of frame files, each stored under an optional key.
class clsFiles {
public:
    // Stores the entry (under key unless it is empty) and returns it.
    FileInfoRef Add(FileInfoRef entry, const QString& key = QString());
    FileInfoRef Item(int position) const { return items_.Item(position); }
    FileInfoRef Item(const QString& key) const { return items_.Item(key); }
    std::int32_t Count() const { return items_.Count(); }
    void Remove(int position) { items_.Remove(position); }
    void Remove(const QString& key) { items_.Remove(key); }
    bool ItemExists(const QString& key) const;
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    vb::Collection<FileInfoRef> items_;
};

} // namespace animation
