#include "library/clsFileSys.h"

#include "library/PathNames.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace orvanetalun {
namespace {

bool isImageExtension(const QString& upper)
{
    static const QStringList kinds = {"TIF", "BMP", "TGA", "JPG", "GIF", "PNG", "ICO"};
    return kinds.contains(upper);
}

} // namespace

clsFileSys::clsFileSys() : files_(std::make_shared<clsEntries>()) {}

clsEntriesPtr clsFileSys::Files()
{
    if (!files_)
        files_ = std::make_shared<clsEntries>();
    return files_;
}

void clsFileSys::setFilePath(const QString& value)
{
    filePath_ = value;
    GetAttributes();
}

uint32_t clsFileSys::fileAttributes(const QString& path)
{
    if (path.isEmpty())
        return kInvalid;
    const QString target = existingPathForm(path);
    const QByteArray native = QFile::encodeName(target);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return kInvalid;
    if (S_ISLNK(st.st_mode) && ::stat(native.constData(), &st) != 0)
        return kInvalid; // a link to nothing

    const QString name = fileNameOf(target);
    const bool hidden = name.startsWith(QLatin1Char('.')) && name != QLatin1String(".") && name != QLatin1String("..");
    const bool readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(native.constData(), W_OK) != 0;

    uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode)) {
        attributes = kDirectory;
    } else if (S_ISREG(st.st_mode)) {
        attributes = 0;
    } else {
        return kSystem; // pipe, device or socket: never a file to open
    }
    if (hidden)
        attributes |= kHidden;
    if (readOnly)
        attributes |= kReadOnly;
    if (attributes == 0)
        attributes = kNormal;
    return attributes;
}

void clsFileSys::GetAttributes()
{
    isInvalidFile_ = false;
    isFolder_ = false;
    isNormalFile_ = false;
    isReadOnlyFile_ = false;
    isHiddenFile_ = false;
    isSystemFile_ = false;
    isOVLFile_ = false;
    isLink_ = false;
    isArchiveFile_ = false;

    attributes_ = fileAttributes(filePath_);
    fileName_.clear();
    if (attributes_ == kInvalid) {
        isInvalidFile_ = true;
        return;
    }
    isReadOnlyFile_ = attributes_ & kReadOnly;
    isHiddenFile_ = attributes_ & kHidden;
    isSystemFile_ = attributes_ & kSystem;
    isArchiveFile_ = attributes_ & kArchive;
    if (attributes_ & kDirectory) {
        isFolder_ = true;
        return;
    }
    fileName_ = GetFileName(filePath_);
    isNormalFile_ = attributes_ & kNormal;
    const QString extension = GetFileExtension(filePath_).toUpper();
    isOVLFile_ = extension == QLatin1String("OVL");
    isImage_ = isImageExtension(extension);
    isLink_ = extension == QLatin1String("LNK");
}

QString clsFileSys::GetFileName(const QString& strPath) const
{
    return fileNameOf(strPath);
}

QString clsFileSys::GetFileExtension(const QString& strPath) const
{
    return extensionOf(strPath);
}

QString clsFileSys::GetFilePath(const QString& strPath) const
{
    return parentFolderOf(strPath);
}

void clsFileSys::parseDropped(const QMimeData* Data, bool imagesOnly)
{
    if (!Data || !Data->hasUrls())
        return;
    for (const QUrl& url : Data->urls()) {
        if (!url.isLocalFile())
            continue; // only files of this machine are files to take
        const QString path = url.toLocalFile();
        setFilePath(path);
        if (isInvalidFile_ || isFolder_ || isLink_)
            continue;
        if (!(isNormalFile_ || isHiddenFile_ || isArchiveFile_ || isReadOnlyFile_))
            continue;
        if (imagesOnly && !isImage_)
            continue;
        auto entry = clsEntryInfo::create();
        entry->setSourceFilePath(path);
        entry->setEntryType(eEntryType::tFile);
        entry->setSourceFileName(fileName_);
        entry->setDestFileName(fileName_);
        entry->setFileType(isOVLFile_ ? eFileType::tOVL : eFileType::tNotOVL);
        if (imagesOnly)
            entry->setPath(path);
        Files()->Add(entry);
    }
}

void clsFileSys::ParseFiles(const QMimeData* Data)
{
    parseDropped(Data, false);
}

void clsFileSys::ParseImages(const QMimeData* Data)
{
    parseDropped(Data, true);
}

QString clsFileSys::ParseText(const QMimeData* Data) const
{
    if (!Data || !Data->hasText())
        return QString();
    const QString text = Data->text();
    if (!text.startsWith(kDragMarker, Qt::CaseSensitive))
        return QString();
    return text.mid(kDragMarker.size());
}

} // namespace orvanetalun
