/*
 * Builds the journal's name from the logo's path, and removes the journal by unlinking that name
 * and syncing its folder.
 */
#include "manager/model/LogoJournalName.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString logoJournalPath(const QString& logoPath)
{
    return logoPath + QStringLiteral("-journal");
}

QString removeLogoJournal(const QString& logoPath)
{
    const QByteArray journal = QFile::encodeName(logoJournalPath(logoPath));
    struct stat st {};
    // lstat does not follow a symbolic link, so a link of this name is itself removed and its
    // target stays.
    if (::lstat(journal.constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return {};
    if (::unlink(journal.constData()) != 0 && errno != ENOENT)
        return qt_error_string(errno);
    const QByteArray folder = QFile::encodeName(QFileInfo(logoJournalPath(logoPath)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return qt_error_string(errno);
    // The removal is durable only after this sync; a reason returned here can come with the name
    // already gone.
    QString reason = ::fsync(fd) == 0 ? QString() : qt_error_string(errno);
    ::close(fd);
    return reason;
}
