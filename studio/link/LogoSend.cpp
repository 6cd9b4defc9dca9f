#include "studio/link/LogoSend.h"

#include "common/UnitFileName.h"
#include "platform/fs/BoundedRead.h"
#include "studio/link/SendChecks.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace unitlink {

namespace {

// The length of the open file as the system knows it now; -1 when it cannot
// say or the file is no regular file.
qint64 regularLength(const QFile& file)
{
    struct stat st {};
    if (::fstat(file.handle(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return qint64(st.st_size);
}

} // namespace

LogoSend::~LogoSend() = default;

std::shared_ptr<LogoSend> LogoSend::open(const QString& path, const Fixed& fixed, QString* refusal)
{
    auto file = std::make_unique<QFile>();
    // Only a regular file is sent: a FIFO or a device has no length to check, and its open
    // is not waited on.
    if (path.isEmpty()
        || fs::openRegularFile(path, *file, QIODevice::ReadOnly | QIODevice::Unbuffered, nullptr)
               != fs::WholeFileStatus::Read
        || regularLength(*file) < 0) {
        if (refusal)
            *refusal =
                QStringLiteral("The logo file ") + path + QStringLiteral(" could not be read. Please try again!");
        return nullptr;
    }
    const qint64 length = regularLength(*file);
    // The check reads this open file, and the send the bytes it checked.
    qint64 checked = -1;
    if (const std::optional<QString> reason = LogoSendRefusal(*file, QFileInfo(path).fileName(), &checked)) {
        if (refusal)
            *refusal = LogoRefusalText(path, *reason);
        return nullptr;
    }
    if (!file->seek(0) || checked != length || regularLength(*file) != length) {
        if (refusal)
            *refusal =
                QStringLiteral("The logo file ") + path + QStringLiteral(" could not be read. Please try again!");
        return nullptr;
    }
    std::shared_ptr<LogoSend> send(new LogoSend);
    send->file_ = std::move(file);
    send->path_ = path;
    const QString base = QFileInfo(path).completeBaseName();
    const bool named = !fixed.logoName.isEmpty()
                       && (QFileInfo(fixed.logoName).completeBaseName().compare(base, Qt::CaseInsensitive) == 0
                           || fixed.logoName.compare(base, Qt::CaseInsensitive) == 0);
    send->logoName_ = named ? fixed.logoName : base;
    send->storedName_ = unitfiles::storedName(path);
    send->length_ = length;
    send->fixed_ = fixed;
    send->QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return send;
}

QString LogoSend::notTransferredText(const QString& reason) const
{
    return QStringLiteral("Logo File ") + logoName_ + QStringLiteral(" not Transferred: ") + reason
           + QStringLiteral(". Please resend logo.");
}

bool LogoSend::lengthChanged() const
{
    return regularLength(*file_) != length_;
}

bool LogoSend::seek(qint64 pos)
{
    if (pos < 0 || pos > length_ || !file_->seek(pos))
        return false;
    return QIODevice::seek(pos);
}

qint64 LogoSend::readData(char* data, qint64 maxSize)
{
    const qint64 at = file_->pos();
    const qint64 want = std::min(maxSize, length_ - at);
    if (want <= 0)
        return lengthChanged() ? fail() : 0;
    qint64 got = 0;
    while (got < want) {
        const qint64 n = file_->read(data + got, want - got);
        if (n <= 0)
            break;
        got += n;
    }
    // Short of the checked length, or a file that has been cut or grown since its check.
    if (got < want || lengthChanged())
        return fail();
    return got;
}

qint64 LogoSend::fail()
{
    setErrorString(QStringLiteral("The logo file ") + path_ + QStringLiteral(" changed while it was sent"));
    failed_ = true;
    return -1;
}

} // namespace unitlink
