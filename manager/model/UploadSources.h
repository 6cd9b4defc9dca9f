#pragma once
// The files an upload sends, each opened once at the upload's start and checked through that
// open file by the one logo check (logofile::checkLogo, through logoUploadRefusal). The upload
// then stores exactly the checked length from that same open file
// (net::FtpClient::Store with an open file): a file put in its place later cannot change what
// leaves, and one cut or grown meanwhile ends the store as failed before the unit is told it
// is complete. Every upload road hands its files' sources to the upload (QueueUpload); a store
// that finds none (a unit-to-unit copy's downloaded file) opens and checks its file itself
// when it starts. Each open file holds the edit lock shared (lockForUpload) until the last
// store of it has ended and the upload lets it go: a file another program is editing is refused,
// and an edit asked while the file is uploaded is refused, so that no upload sends half an edit.
// Only regular files are opened: a FIFO or a device is refused without a wait.
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class QFile;

namespace orvanetalun {
class clsEntries;
}

struct CheckedUpload {
    std::shared_ptr<QFile> file; // open for reading; null when the file cannot be opened
    qint64 length = 0;           // the bytes checked, which the store sends
    QString refusal;             // why the file may not go (a cut logo); empty when it may
};

// Opens the file and checks it, after playing back a journal an edit left beside it. A file
// that cannot be opened has no file and no refusal: the store reports that in its own words.
std::shared_ptr<const CheckedUpload> openCheckedUpload(const QString& path, const QString& name);

class UploadSources {
public:
    // Opens and checks every file of the entries (by SourceFilePath; the name shown is
    // SourceFileName, else the path's file name).
    static std::shared_ptr<const UploadSources> open(const orvanetalun::clsEntries& files);

    // The source opened for the path; null when none was.
    std::shared_ptr<const CheckedUpload> find(const QString& path) const;

    // The text that refuses the upload: each refused file with its reason, and that nothing
    // was uploaded; empty when every file may go.
    QString refusal() const;

private:
    QHash<QString, std::shared_ptr<const CheckedUpload>> files_;
    QStringList refused_;
};
