#include "manager/model/LogoEdits.h"

#include "manager/model/ManagerLogging.h"

#include "common/logofile/LogoCheck.h"
#include "common/logofile/LogoFile.h"
#include "platform/fs/ByteReader.h"
#include "platform/fs/ByteWriter.h"
#include "platform/vb/VbError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace logofile;

QByteArray wordBytes(std::int32_t value)
{
    const char b[2] = {char((value / 256) % 256), char(value % 256)};
    return QByteArray(b, 2);
}

class EditFailure {
public:
    explicit EditFailure(QString reason) : reason(std::move(reason)) {}
    QString reason;
};

qint64 systemWriteAt(int fd, const char* data, qint64 n, qint64 offset)
{
    return ::pwrite(fd, data, std::size_t(n), off_t(offset));
}

int systemSync(int fd)
{
    return ::fdatasync(fd);
}

LogoEditIo& io()
{
    static LogoEditIo calls{systemWriteAt, systemSync};
    return calls;
}

// Every byte of a field at its offset, straight to the file (no buffer between), retried
// when a signal cuts the call short; the reason when it is not written whole.
QString writeField(int fd, qsizetype offset, const QByteArray& bytes)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        errno = 0;
        const qint64 written = io().writeAt(fd, bytes.constData(), bytes.size(), offset);
        if (written == bytes.size())
            return {};
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return qt_error_string(errno);
        return QStringLiteral("only %1 of its %2 bytes at offset %3 were written")
            .arg(written)
            .arg(bytes.size())
            .arg(offset);
    }
    return qt_error_string(EINTR);
}

QString syncFile(int fd)
{
    errno = 0;
    return io().sync(fd) == 0 ? QString() : qt_error_string(errno);
}

QString hexBytes(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex(' ')).toUpper();
}

// ---- The rollback journal -------------------------------------------------------------
//
// "OVLJRNL2", the logo's device, inode, size and modification time (in nanoseconds) before the
// edit (8 bytes each), the digest of its sampled bytes as the edit leaves them (32), the number
// of fields (4), then each field's offset (8), length (4), old bytes and new bytes, and last the
// SHA-256 of everything before it; numbers big-endian. A journal that does not check out was cut
// while it was written, before any field of the logo was touched, or is no journal of ours.

const QByteArray kJournalMagic = QByteArrayLiteral("OVLJRNL2");
inline constexpr qsizetype JournalHashBytes = 32;
inline constexpr qsizetype JournalHeadBytes = 8 + 4 * 8 + LogoJournal::DigestBytes + 4;
// An edit writes a 2-byte word a field; a few bytes more are read as a field, a longer one is
// no journal of ours.
inline constexpr qsizetype MaxJournalFieldBytes = 16;
// The digest covers the file's first and last bytes: the whole of every file but the largest,
// whose pixel data is passed over in its middle, so that an edit reads a bounded part.
inline constexpr qint64 DigestHeadBytes = 4 * 1024 * 1024;
inline constexpr qint64 DigestTailBytes = 1024 * 1024;

void put64(fs::ByteWriter& out, quint64 value)
{
    out.u32be(std::uint32_t(value >> 32)).u32be(std::uint32_t(value & 0xFFFFFFFFu));
}

quint64 get64(fs::ByteReader& in)
{
    const quint64 high = in.u32be();
    return high << 32 | in.u32be();
}

// Reads n bytes at offset through the descriptor, retried when a signal cuts the call short;
// false when the file holds fewer or cannot be read.
bool readAt(int fd, char* into, qint64 n, qint64 offset)
{
    while (n > 0) {
        const ssize_t got = ::pread(fd, into, std::size_t(n), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        n -= got;
        offset += got;
    }
    return true;
}

// The SHA-256 of the file's size and of its first DigestHeadBytes and last DigestTailBytes (the
// whole file when it is smaller), read with every field at the bytes given; empty when the file
// cannot be read.
QByteArray sampledDigest(int fd, qint64 size, const std::vector<LogoJournalField>& fields)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    {
        fs::ByteWriter head;
        put64(head, quint64(size));
        hash.addData(head.take());
    }
    const qint64 tailFrom = std::max(std::min(size, DigestHeadBytes), size - DigestTailBytes);
    const std::pair<qint64, qint64> ranges[] = {{0, std::min(size, DigestHeadBytes)}, {tailFrom, size}};
    QByteArray chunk;
    for (const auto& [from, to] : ranges) {
        for (qint64 at = from; at < to;) {
            const qint64 n = std::min<qint64>(64 * 1024, to - at);
            chunk.resize(qsizetype(n));
            if (!readAt(fd, chunk.data(), n, at))
                return {};
            for (const LogoJournalField& f : fields) {
                const qint64 first = std::max(at, f.offset);
                const qint64 last = std::min(at + n, f.offset + qint64(f.after.size()));
                for (qint64 i = first; i < last; ++i)
                    chunk[qsizetype(i - at)] = f.after[qsizetype(i - f.offset)];
            }
            hash.addData(chunk);
            at += n;
        }
    }
    return hash.result();
}

// What the journal needs of the logo it names: its open file's identity.
struct LogoIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0;
};

std::optional<LogoIdentity> identityOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return LogoIdentity{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                        qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Has the folder's entries reach the disk (a journal made or removed).
QString syncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return qt_error_string(errno);
    QString reason = syncFile(fd);
    ::close(fd);
    return reason;
}

// Removes the journal for good; the reason when it stays.
QString removeJournal(const QString& journal)
{
    if (::unlink(QFile::encodeName(journal).constData()) != 0 && errno != ENOENT)
        return qt_error_string(errno);
    return syncFolderOf(journal);
}

// Writes the journal whole under a name of its own in the folder, has it reach the disk and
// renames it over the journal's name (whatever that held), with the folder entry; the reason
// when it could not be (nothing of it is then left).
QString writeJournal(const QString& journal, const QByteArray& bytes)
{
    QByteArray temporary = QFile::encodeName(journal) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return qt_error_string(errno);
    QString reason = writeField(fd, 0, bytes);
    if (reason.isEmpty())
        reason = syncFile(fd);
    ::close(fd);
    if (reason.isEmpty() && ::rename(temporary.constData(), QFile::encodeName(journal).constData()) != 0)
        reason = qt_error_string(errno);
    if (!reason.isEmpty()) {
        ::unlink(temporary.constData());
        return reason;
    }
    reason = syncFolderOf(journal);
    if (!reason.isEmpty())
        ::unlink(QFile::encodeName(journal).constData());
    return reason;
}

// Takes the edit lock of the logo (an exclusive flock(2) on its open file): false when another
// edit or playback holds it. Held until the descriptor is closed.
bool lockLogo(int fd)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        // A file system without locks is edited as before; only a held lock keeps a second writer out.
        return errno != EWOULDBLOCK;
    }
}

} // namespace

bool lockForUpload(int fd)
{
    for (;;) {
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        return errno != EWOULDBLOCK;
    }
}

namespace {

// Why the edit lock was not had: uploads hold it shared, an edit or a playback alone.
QString lockRefusal(int fd, const QString& path)
{
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return QStringLiteral("The file %1 is being uploaded to a unit. It is as it was: edit it once the upload has "
                              "ended.")
            .arg(path);
    }
    return QStringLiteral("The file %1 is being edited by another program. It is as it was.").arg(path);
}

// Says a journal's fate in the log once for each journal and fate, however many roads meet it.
void sayOnce(const QString& text)
{
    static QMutex mutex;
    static QSet<QString> said;
    const QMutexLocker lock(&mutex);
    if (said.size() < 4096 && !said.contains(text)) {
        said.insert(text);
        qCWarning(lcManagerModel).noquote() << text;
    }
}

bool isHandsFile(LogoSource& source)
{
    return source.size() >= 8 && startsWithLogoMagic(source.view(0, 4)) && source.view(4, 4) == "ACLK";
}

// Offsets of the placement fields inside the block.
inline constexpr qsizetype WidthField = 6;
inline constexpr qsizetype HDLeftField = 10;

// The playback of the journal beside a logo opened (fd) and locked by the caller.
JournalPlayback playBackLocked(int fd, bool writable, const QString& logoPath)
{
    JournalPlayback result;
    const QString journal = logoJournalPath(logoPath);
    // Neither a journal of ours nor one that can be read: left where it is, said once.
    const auto passOver = [&](const QString& why) {
        result.note = QStringLiteral("The journal %1 beside %2 %3; it was passed over and the file left as it is.")
                          .arg(journal, logoPath, why);
        sayOnce(result.note);
        return result;
    };
    // A journal of another file, one cut while it was written (no field touched yet), or one
    // made by hand: removed, the logo untouched.
    const auto notOurs = [&](const QString& why) {
        result.note =
            QStringLiteral("The journal %1 %2; it was removed and %3 left as it is.").arg(journal, why, logoPath);
        if (const QString stays = removeJournal(journal); !stays.isEmpty())
            result.note = QStringLiteral("The journal %1 %2 and cannot be removed (%3); %4 was left as it is.")
                              .arg(journal, why, stays, logoPath);
        sayOnce(result.note);
        return result;
    };
    const int jfd = ::open(QFile::encodeName(journal).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (jfd < 0) {
        if (errno == ENOENT)
            return result;
        return passOver(errno == ELOOP ? QStringLiteral("is a symbolic link")
                                       : QStringLiteral("cannot be opened (%1)").arg(qt_error_string(errno)));
    }
    QByteArray bytes;
    {
        struct stat st {};
        const bool regular = ::fstat(jfd, &st) == 0 && S_ISREG(st.st_mode);
        bool readable = regular;
        if (regular && st.st_size <= MaxLogoJournalBytes) {
            // Read to its end, one byte past its size at most: a journal that grows is not ours.
            bytes.resize(qsizetype(st.st_size) + 1);
            qsizetype got = 0;
            while (got < bytes.size()) {
                const ssize_t n = ::read(jfd, bytes.data() + got, std::size_t(bytes.size() - got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    readable = false;
                if (n <= 0)
                    break;
                got += n;
            }
            bytes.truncate(got);
        }
        ::close(jfd);
        if (!regular)
            return passOver(QStringLiteral("is not a file"));
        if (!readable)
            return passOver(QStringLiteral("cannot be read"));
        if (st.st_size > MaxLogoJournalBytes)
            return notOurs(QStringLiteral("is larger than any journal of an edit"));
        if (bytes.size() > st.st_size)
            return notOurs(QStringLiteral("grew while it was read"));
    }
    const std::optional<LogoJournal> j = parseLogoJournal(bytes);
    if (!j)
        return notOurs(QStringLiteral("is no whole journal of an edit"));
    const std::optional<LogoIdentity> logo = identityOf(fd);
    if (!logo || logo->device != j->device || logo->inode != j->inode || logo->size != j->size
        || logo->mtimeNs < j->mtimeNs)
        return notOurs(QStringLiteral("was made for another file"));
    {
        QFile file;
        if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            return passOver(QStringLiteral("names a file that cannot be read"));
        FileLogoSource source(file);
        if (const QString why = journalFieldsRefusal(*j, source); !why.isEmpty())
            return notOurs(QStringLiteral("holds fields that no edit of the file writes (%1)").arg(why));
    }
    bool touched = false;
    for (const LogoJournalField& f : j->fields) {
        QByteArray now(f.before.size(), '\0');
        if (!readAt(fd, now.data(), now.size(), f.offset))
            return passOver(QStringLiteral("names a file that cannot be read"));
        if (now != f.before && now != f.after)
            return notOurs(
                QStringLiteral("does not match the file: offset %1 holds %2").arg(f.offset).arg(hexBytes(now)));
        touched = touched || now != f.before;
    }
    const QByteArray digest = sampledDigest(fd, logo->size, j->fields);
    if (digest.isEmpty())
        return passOver(QStringLiteral("names a file that cannot be read"));
    if (digest != j->digest)
        return notOurs(QStringLiteral("was made for another file of the same size"));

    // The journal is ours: the file is the one edited, each field old or new.
    const auto failed = [&](const QString& why) {
        result.ok = false;
        result.failure = QStringLiteral("The file %1 was left half edited and cannot be put back from %2: %3.")
                             .arg(logoPath, journal, why);
        return result;
    };
    if (touched) {
        if (!writable)
            return failed(QStringLiteral("the file cannot be opened for writing"));
        QString why;
        for (const LogoJournalField& f : j->fields)
            if (why.isEmpty())
                why = writeField(fd, f.offset, f.before);
        if (why.isEmpty())
            why = syncFile(fd);
        if (!why.isEmpty())
            return failed(why);
        result.playedBack = true;
    }
    if (const QString stays = removeJournal(journal); !stays.isEmpty()) {
        // The file is as it was before the edit; the journal that stays plays back nothing more.
        result.note = QStringLiteral("The journal %1 cannot be removed (%2); %3 is as it was before its edit.")
                          .arg(journal, stays, logoPath);
        sayOnce(result.note);
    }
    return result;
}

// A logo file opened for reading and writing and locked against other edits and playbacks,
// read by its sections where it lies; the fields are written through its descriptor, never
// through the file's buffer.
class OpenLogo {
public:
    explicit OpenLogo(const QString& path) : file_(path)
    {
        if (!file_.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            throw EditFailure(QStringLiteral("The file %1 cannot be opened for writing.").arg(path));
        if (!identityOf(file_.handle()))
            throw EditFailure(QStringLiteral("%1 is not a file.").arg(path));
        if (!lockLogo(file_.handle()))
            throw EditFailure(lockRefusal(file_.handle(), path));
        // An edit stopped half way is undone before the old bytes are read.
        if (const JournalPlayback back = playBackLocked(file_.handle(), true, path); !back.ok)
            throw EditFailure(back.failure);
        source_.emplace(file_);
    }

    LogoSource& source() { return *source_; }

    // Writes every patch in place under a journal of the old and new bytes, then has them reach
    // the disk. When a write or the sync fails, puts back the bytes that were there and has them
    // reach the disk; when that fails too, says what the fields hold now and leaves the
    // journal, which the next opening of the file plays back. The lock is held throughout.
    void apply(const std::vector<LogoPatch>& patches)
    {
        const int fd = file_.handle();
        const std::optional<LogoIdentity> id = identityOf(fd);
        if (!id)
            throw EditFailure(QStringLiteral("The file %1 cannot be read.").arg(file_.fileName()));
        LogoJournal j;
        j.device = id->device;
        j.inode = id->inode;
        j.size = id->size;
        j.mtimeNs = id->mtimeNs;
        std::vector<QByteArray> before;
        before.reserve(patches.size());
        for (const LogoPatch& p : patches) {
            before.push_back(source_->view(p.offset, p.bytes.size()).toByteArray());
            j.fields.push_back({p.offset, before.back(), p.bytes});
        }
        j.digest = sampledDigest(fd, id->size, j.fields);
        if (j.digest.isEmpty())
            throw EditFailure(QStringLiteral("The file %1 cannot be read.").arg(file_.fileName()));
        const QString journal = logoJournalPath(file_.fileName());
        if (const QString reason = writeJournal(journal, logoJournalBytes(j)); !reason.isEmpty())
            throw EditFailure(QStringLiteral("The file %1 cannot be written: its journal %2 cannot be: %3. It is as "
                                             "it was.")
                                  .arg(file_.fileName(), journal, reason));
        std::size_t touched = 0; // patches that may have changed the file
        QString reason;
        for (; touched < patches.size() && reason.isEmpty(); ++touched)
            reason = writeField(fd, patches[touched].offset, patches[touched].bytes);
        if (reason.isEmpty()) {
            reason = syncFile(fd);
            if (reason.isEmpty()) {
                // The edit is whole on the disk; a journal that outlives this (a crash before
                // its removal reached the disk) only puts the old bytes back.
                removeJournal(journal);
                return;
            }
        }
        const QString headline = QStringLiteral("The file %1 cannot be written: %2.").arg(file_.fileName(), reason);
        QString putBack;
        for (std::size_t i = 0; i < touched && putBack.isEmpty(); ++i)
            putBack = writeField(fd, patches[i].offset, before[i]);
        if (putBack.isEmpty())
            putBack = syncFile(fd);
        if (putBack.isEmpty())
            removeJournal(journal);
        const QString held = putBack.isEmpty() ? QString() : heldNow(patches, before, touched);
        if (held.isEmpty())
            throw EditFailure(headline + QStringLiteral(" It is as it was."));
        throw EditFailure(
            headline + QStringLiteral(" Its old bytes could not be put back (%1): ").arg(putBack) + held
            + QStringLiteral(" They are kept in %1 and go back the next time the file is opened.").arg(journal));
    }

private:
    // The fields the edit wrote that differ from what they held, read back from the
    // file; empty when none does.
    QString heldNow(const std::vector<LogoPatch>& patches, const std::vector<QByteArray>& before, std::size_t touched)
    {
        QStringList parts;
        for (std::size_t i = 0; i < touched; ++i) {
            const LogoPatch& p = patches[i];
            QByteArray now(p.bytes.size(), '\0');
            const qint64 got = ::pread(file_.handle(), now.data(), std::size_t(now.size()), off_t(p.offset));
            if (got == now.size() && now == before[i])
                continue;
            const QString held = got == now.size() ? hexBytes(now) : QStringLiteral("bytes that cannot be read");
            parts << QStringLiteral("offset %1 holds %2 (it held %3)").arg(p.offset).arg(held, hexBytes(before[i]));
        }
        return parts.isEmpty() ? QString() : parts.join(QStringLiteral("; ")) + QLatin1Char('.');
    }

    QFile file_;
    std::optional<FileLogoSource> source_;
};

// A used field of the data header: a first byte of 128 or more is refused.
std::int32_t usedField(std::uint16_t word)
{
    if (word >= 0x8000)
        throw EditFailure(QStringLiteral("A field of the logo's placement is out of range."));
    return word;
}

std::int32_t checked16(std::int64_t value)
{
    if (value < -32768 || value > 32767)
        vb::raise(vb::ErrOverflow, QStringLiteral("clsAlignLogo"));
    return std::int32_t(value);
}

std::int32_t roundDownTo4(std::int32_t value)
{
    while (value % 4 != 0)
        value = checked16(std::int64_t(value) - 1);
    return value;
}

// The walk of an edit: a logo the one check finds whole, with its placement block.
LogoLayout walkForEdit(LogoSource& source)
{
    LogoCheck check = checkLogo(source);
    if (!check.whole())
        throw EditFailure(check.refusal);
    if (!check.layout)
        throw EditFailure(QStringLiteral("The file is not a Logo File."));
    if (!check.layout->placement)
        throw EditFailure(QStringLiteral("The Logo File ends before its placement block."));
    return std::move(*check.layout);
}

} // namespace

LogoEditIo& logoEditIo()
{
    return io();
}

std::int32_t clsAlignLogo::ComputeAlignedOffset(std::int32_t current, std::int32_t width, std::int32_t logoWidth) const
{
    switch (alignment_) {
    case 0: return current;
    case 1: return 0;
    case 2: return roundDownTo4(checked16(std::int64_t(width) - logoWidth));
    case 3: return roundDownTo4(checked16(std::int64_t(width) - logoWidth) / 2);
    default: return 0;
    }
}

std::int32_t clsAlignLogo::RoundUpToBox(std::int32_t width) const
{
    int step = 0;
    switch (trim_) {
    case 1: step = 256; break;
    case 2: step = 512; break;
    case 4: step = 64; break;
    case 8: step = 128; break;
    case 16:
    case 32: step = 8; break;
    default: vb::raise(vb::ErrDivisionByZero, QStringLiteral("clsAlignLogo"));
    }
    const float q = float(width) / float(step);
    const float whole = std::trunc(q);
    const std::int64_t boxes = std::int64_t(whole) + (q != whole ? 1 : 0);
    const std::int64_t result = std::int64_t(step) * boxes;
    if (result > 32767)
        vb::raise(vb::ErrOverflow, QStringLiteral("clsAlignLogo"));
    return std::int32_t(result);
}

namespace {

template <class F>
LogoEditPlan planned(F&& work)
{
    LogoEditPlan plan;
    try {
        work(plan);
        plan.ok = true;
    } catch (const EditFailure& e) {
        plan.failure = e.reason;
    } catch (const LogoFormatError& e) {
        plan.failure = e.reason();
    } catch (const vb::VbError& e) {
        plan.failure = e.description();
    }
    if (!plan.ok)
        plan.patches.clear();
    return plan;
}

// Works out the plan on the file where it lies, then writes it in place.
LogoEditPlan editInPlace(const QString& path, const std::function<LogoEditPlan(LogoSource&)>& plan)
{
    LogoEditPlan result;
    try {
        OpenLogo logo(path);
        result = plan(logo.source());
        if (result.ok && !result.patches.empty())
            logo.apply(result.patches);
    } catch (const EditFailure& e) {
        result.ok = false;
        result.failure = e.reason;
    }
    return result;
}

} // namespace

LogoEditPlan clsAlignLogo::plan(QByteArrayView file) const
{
    MemoryLogoSource source(file);
    return plan(source);
}

LogoEditPlan clsAlignLogo::plan(LogoSource& source) const
{
    return planned([&](LogoEditPlan& plan) {
        // A hands file holds no placement: what a walk finds there are the hands' own bytes.
        if (isHandsFile(source))
            throw EditFailure(QStringLiteral("The file is a Hands File, not a Logo File: only logo files are aligned "
                                             "or trimmed."));
        const LogoLayout layout = walkForEdit(source);
        const PlacementBlock& p = *layout.placement;
        const std::int32_t width = usedField(p.Logo_Width);
        const std::int32_t current = usedField(p.Logo_HDLeft);
        const std::int32_t logoWidth = usedField(p.Logo_HDWidth);
        if (trim_ != 0 && alignment_ == 1)
            plan.patches.push_back({layout.placementOffset + WidthField, wordBytes(RoundUpToBox(logoWidth))});
        const std::int32_t offset = ComputeAlignedOffset(current, width, logoWidth);
        if (offset < 0)
            throw EditFailure(QStringLiteral("The logo does not fit inside its width."));
        plan.patches.push_back({layout.placementOffset + HDLeftField, wordBytes(offset)});
    });
}

bool clsAlignLogo::AlignLogo()
{
    const LogoEditPlan result = editInPlace(filePath_, [this](LogoSource& source) { return plan(source); });
    failure_ = result.failure;
    return result.ok;
}

int clockFormatCode(const QString& caption)
{
    if (caption == QLatin1String("hh:MM:SS AM"))
        return 4;
    if (caption == QLatin1String("hh:MM AM"))
        return 5;
    if (caption == QLatin1String("hh:MM:SS"))
        return 6;
    if (caption == QLatin1String("hh:MM"))
        return 7;
    return -1;
}

LogoEditPlan planClockConversion(QByteArrayView file, const QString& clockFormat)
{
    MemoryLogoSource source(file);
    return planClockConversion(source, clockFormat);
}

LogoEditPlan planClockConversion(LogoSource& source, const QString& clockFormat)
{
    return planned([&](LogoEditPlan& plan) {
        // A whole hands file holds no digital clock: nothing to convert.
        if (isHandsFile(source)) {
            if (const LogoCheck check = checkLogo(source); !check.whole())
                throw EditFailure(check.refusal);
            return;
        }
        const LogoLayout layout = walkForEdit(source);
        const int code = clockFormatCode(clockFormat);
        for (const SectionRef& s : layout.sections) {
            if (s.tag != tags::DCLK)
                continue;
            if (s.extent < 2)
                throw EditFailure(QStringLiteral("The DCLK section of the Logo File is too short."));
            ++plan.clocks;
            if (code >= 0)
                plan.patches.push_back({s.bodyOffset, wordBytes(code)});
        }
    });
}

ClockConversion convertClockFormat(const QString& path, const QString& clockFormat)
{
    const LogoEditPlan result =
        editInPlace(path, [&](LogoSource& source) { return planClockConversion(source, clockFormat); });
    return {result.ok, result.ok ? result.clocks : 0, result.failure};
}

std::optional<LogoJournal> parseLogoJournal(QByteArrayView bytes)
{
    if (bytes.size() < JournalHeadBytes + JournalHashBytes || bytes.size() > MaxLogoJournalBytes
        || !bytes.startsWith(kJournalMagic))
        return std::nullopt;
    const QByteArrayView body = bytes.first(bytes.size() - JournalHashBytes);
    if (QCryptographicHash::hash(body, QCryptographicHash::Sha256) != bytes.last(JournalHashBytes))
        return std::nullopt;
    try {
        fs::ByteReader in(body);
        in.skip(kJournalMagic.size());
        LogoJournal j;
        j.device = get64(in);
        j.inode = get64(in);
        const quint64 size = get64(in);
        j.mtimeNs = qint64(get64(in));
        if (size > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        j.size = qint64(size);
        j.digest = in.bytes(LogoJournal::DigestBytes);
        const std::uint32_t count = in.u32be();
        if (count == 0 || count > std::uint32_t(logofile::MaxSections))
            return std::nullopt;
        qint64 lastEnd = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            const quint64 offset = get64(in);
            const std::uint32_t length = in.u32be();
            // Inside the file, in file order and apart, with no sum that can overflow.
            if (length == 0 || length > MaxJournalFieldBytes || offset > size || length > size - offset
                || qint64(offset) < lastEnd)
                return std::nullopt;
            LogoJournalField field;
            field.offset = qint64(offset);
            field.before = in.bytes(qsizetype(length));
            field.after = in.bytes(qsizetype(length));
            lastEnd = field.offset + length;
            j.fields.push_back(std::move(field));
        }
        return in.atEnd() ? std::optional<LogoJournal>(std::move(j)) : std::nullopt;
    } catch (const fs::ShortRead&) {
        return std::nullopt;
    }
}

QByteArray logoJournalBytes(const LogoJournal& j)
{
    fs::ByteWriter out;
    out.bytes(kJournalMagic);
    put64(out, j.device);
    put64(out, j.inode);
    put64(out, quint64(j.size));
    put64(out, quint64(j.mtimeNs));
    out.bytes(j.digest.leftJustified(LogoJournal::DigestBytes, '\0', true));
    out.u32be(std::uint32_t(j.fields.size()));
    for (const LogoJournalField& f : j.fields) {
        put64(out, quint64(f.offset));
        out.u32be(std::uint32_t(f.before.size()));
        out.bytes(f.before);
        out.bytes(f.after.leftJustified(f.before.size(), '\0', true));
    }
    QByteArray bytes = out.take();
    bytes += QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return bytes;
}

QString journalFieldsRefusal(const LogoJournal& journal, LogoSource& logo)
{
    try {
        if (logo.size() < 4 || !startsWithLogoMagic(logo.view(0, 4)))
            return QStringLiteral("the file is not a Logo File");
        if (isHandsFile(logo))
            return QStringLiteral("the file is a Hands File");
        const LogoLayout layout = walkLogoFile(logo);
        std::vector<qint64> offsets;
        for (const LogoJournalField& f : journal.fields) {
            if (f.before.size() != 2 || f.after.size() != 2)
                return QStringLiteral("a field at offset %1 is not a word").arg(f.offset);
            offsets.push_back(f.offset);
        }
        // Align and trim: HDLeft, after the width when trimmed.
        if (layout.placement) {
            const qint64 width = layout.placementOffset + WidthField;
            const qint64 left = layout.placementOffset + HDLeftField;
            if (offsets == std::vector<qint64>{left} || offsets == std::vector<qint64>{width, left})
                return {};
        }
        // The clock conversion: the format word of every DCLK section, each given one code.
        std::vector<qint64> clocks;
        for (const SectionRef& s : layout.sections)
            if (s.tag == tags::DCLK && s.extent >= 2)
                clocks.push_back(s.bodyOffset);
        if (!clocks.empty() && offsets == clocks) {
            const QByteArray code = journal.fields.front().after;
            const bool oneCode = std::all_of(journal.fields.begin(), journal.fields.end(),
                                             [&](const LogoJournalField& f) { return f.after == code; });
            const int value = std::uint8_t(code[0]) * 256 + std::uint8_t(code[1]);
            if (oneCode && value >= 4 && value <= 7)
                return {};
        }
        return QStringLiteral("its fields are not the placement or clock fields of the file");
    } catch (const LogoFormatError& e) {
        return e.reason();
    }
}

JournalPlayback playBackLogoJournal(const QString& logoPath)
{
    JournalPlayback result;
    const QByteArray journal = QFile::encodeName(logoJournalPath(logoPath));
    struct stat st {};
    if (::lstat(journal.constData(), &st) != 0 && errno == ENOENT)
        return result;
    const QByteArray path = QFile::encodeName(logoPath);
    bool writable = true;
    int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        writable = false;
        fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }
    if (fd < 0) {
        const int why = errno;
        if (why == ENOENT || why == ENOTDIR) {
            // The logo is gone: its journal belongs to no file.
            if (removeJournal(logoJournalPath(logoPath)).isEmpty())
                sayOnce(QStringLiteral("The journal %1 names a file no longer there; it was removed.")
                            .arg(logoJournalPath(logoPath)));
            return result;
        }
        result.note = QStringLiteral("The journal %1 was passed over: %2 cannot be opened (%3).")
                          .arg(logoJournalPath(logoPath), logoPath, qt_error_string(why));
        sayOnce(result.note);
        return result;
    }
    if (!identityOf(fd)) {
        ::close(fd);
        result.note = QStringLiteral("The journal %1 was passed over: %2 is not a file.")
                          .arg(logoJournalPath(logoPath), logoPath);
        sayOnce(result.note);
        return result;
    }
    if (!lockLogo(fd)) {
        // Another program is editing the file now: its journal is its own to remove.
        ::close(fd);
        result.busy = true;
        return result;
    }
    result = playBackLocked(fd, writable, logoPath);
    ::close(fd);
    return result;
}

int playBackLogoJournals(const QString& folder)
{
    int played = 0;
    const QDir dir(folder);
    // Journals of every kind of name: a link or a pipe is met by the playback, never opened.
    for (const QString& name : dir.entryList({QStringLiteral("*-journal")},
                                             QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString logo = dir.filePath(name.chopped(QStringLiteral("-journal").size()));
        played += playBackLogoJournal(logo).playedBack ? 1 : 0;
    }
    return played;
}
