#include "manager/model/LogoEdits.h"

#include "common/logofile/LogoCheck.h"
#include "common/logofile/LogoFile.h"
#include "platform/fs/ByteReader.h"
#include "platform/fs/ByteWriter.h"
#include "platform/vb/VbError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include <fcntl.h>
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
// "OVLJRNL1", the logo's size (8 bytes), the number of fields (4), then each field's offset
// (8), length (4) and old bytes, and last the SHA-256 of everything before it; numbers
// big-endian. A journal that does not check out was cut while it was written, before any
// field of the logo was touched.

const QByteArray kJournalMagic = QByteArrayLiteral("OVLJRNL1");
inline constexpr qsizetype JournalHashBytes = 32;
// Far above what an edit writes (a few words a section): a larger file is no journal of ours.
inline constexpr qint64 MaxJournalBytes = 16 * 1024 * 1024;

void put64(fs::ByteWriter& out, qint64 value)
{
    out.u32be(std::uint32_t(quint64(value) >> 32)).u32be(std::uint32_t(quint64(value) & 0xFFFFFFFFu));
}

qint64 get64(fs::ByteReader& in)
{
    const quint64 high = in.u32be();
    return qint64(high << 32 | in.u32be());
}

QByteArray journalBytes(qint64 logoSize, const std::vector<LogoPatch>& patches, const std::vector<QByteArray>& before)
{
    fs::ByteWriter out;
    out.bytes(kJournalMagic);
    put64(out, logoSize);
    out.u32be(std::uint32_t(patches.size()));
    for (std::size_t i = 0; i < patches.size(); ++i) {
        put64(out, patches[i].offset);
        out.u32be(std::uint32_t(before[i].size()));
        out.bytes(before[i]);
    }
    QByteArray bytes = out.take();
    bytes += QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return bytes;
}

struct Journal {
    qint64 logoSize = 0;
    std::vector<LogoPatch> fields; // the old bytes at their offsets
};

// The journal's fields; none when the bytes are no whole journal.
std::optional<Journal> parseJournal(QByteArrayView bytes)
{
    if (bytes.size() < kJournalMagic.size() + 12 + JournalHashBytes || !bytes.startsWith(kJournalMagic))
        return std::nullopt;
    const QByteArrayView body = bytes.first(bytes.size() - JournalHashBytes);
    if (QCryptographicHash::hash(body, QCryptographicHash::Sha256) != bytes.last(JournalHashBytes))
        return std::nullopt;
    try {
        fs::ByteReader in(body);
        in.skip(kJournalMagic.size());
        Journal j;
        j.logoSize = get64(in);
        const std::uint32_t count = in.u32be();
        for (std::uint32_t i = 0; i < count; ++i) {
            LogoPatch field;
            field.offset = qsizetype(get64(in));
            field.bytes = in.bytes(qsizetype(in.u32be()));
            if (field.offset < 0 || field.offset + field.bytes.size() > j.logoSize)
                return std::nullopt;
            j.fields.push_back(std::move(field));
        }
        return in.atEnd() ? std::optional<Journal>(std::move(j)) : std::nullopt;
    } catch (const fs::ShortRead&) {
        return std::nullopt;
    }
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

// Writes the journal whole and has it reach the disk, with its folder entry; the reason when
// it could not be (the journal is then removed).
QString writeJournal(const QString& journal, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(journal).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return qt_error_string(errno);
    QString reason = writeField(fd, 0, bytes);
    if (reason.isEmpty())
        reason = syncFile(fd);
    ::close(fd);
    if (reason.isEmpty())
        reason = syncFolderOf(journal);
    if (!reason.isEmpty())
        ::unlink(QFile::encodeName(journal).constData());
    return reason;
}

// A logo file opened for reading and writing, read by its sections where it lies; the
// fields are written through its descriptor, never through the file's buffer.
class OpenLogo {
public:
    explicit OpenLogo(const QString& path) : file_(path)
    {
        if (!file_.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            throw EditFailure(QStringLiteral("The file %1 cannot be opened for writing.").arg(path));
        source_.emplace(file_);
    }

    LogoSource& source() { return *source_; }

    // Writes every patch in place under a journal of the old bytes, then has them reach the
    // disk. When a write or the sync fails, puts back the bytes that were there and has them
    // reach the disk; when that fails too, says what the fields hold now and leaves the
    // journal, which the next opening of the file plays back.
    void apply(const std::vector<LogoPatch>& patches)
    {
        std::vector<QByteArray> before;
        before.reserve(patches.size());
        for (const LogoPatch& p : patches)
            before.push_back(source_->view(p.offset, p.bytes.size()).toByteArray());
        const QString journal = logoJournalPath(file_.fileName());
        if (const QString reason = writeJournal(journal, journalBytes(source_->size(), patches, before));
            !reason.isEmpty())
            throw EditFailure(QStringLiteral("The file %1 cannot be written: its journal %2 cannot be: %3. It is as "
                                             "it was.")
                                  .arg(file_.fileName(), journal, reason));
        const int fd = file_.handle();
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

// Offsets of the placement fields inside the block.
inline constexpr qsizetype WidthField = 6;
inline constexpr qsizetype HDLeftField = 10;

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
        if (const JournalPlayback back = playBackLogoJournal(path); !back.ok)
            throw EditFailure(back.failure);
        OpenLogo logo(path);
        result = plan(logo.source());
        if (result.ok)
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

QString logoJournalPath(const QString& logoPath)
{
    return logoPath + QStringLiteral("-journal");
}

JournalPlayback playBackLogoJournal(const QString& logoPath)
{
    JournalPlayback result;
    const QString journal = logoJournalPath(logoPath);
    QFile file(journal);
    if (!file.exists())
        return result;
    const auto failed = [&](const QString& why) {
        result.ok = false;
        result.failure = QStringLiteral("The file %1 was left half edited and cannot be put back from %2: %3.")
                             .arg(logoPath, journal, why);
        return result;
    };
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.errorString());
    const QByteArray bytes = file.size() <= MaxJournalBytes ? file.readAll() : QByteArray();
    file.close();
    const std::optional<Journal> j = parseJournal(bytes);
    QFile logo(logoPath);
    // A cut journal was being written when its edit stopped: no field was touched yet. One for
    // a file of another size belongs to a file no longer there.
    if (!j || !logo.exists() || logo.size() != j->logoSize) {
        if (const QString why = removeJournal(journal); !why.isEmpty())
            return failed(why);
        return result;
    }
    if (!logo.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return failed(logo.errorString());
    QString why;
    for (const LogoPatch& field : j->fields)
        if (why.isEmpty())
            why = writeField(logo.handle(), field.offset, field.bytes);
    if (why.isEmpty())
        why = syncFile(logo.handle());
    logo.close();
    if (why.isEmpty())
        why = removeJournal(journal);
    if (!why.isEmpty())
        return failed(why);
    result.playedBack = true;
    return result;
}

int playBackLogoJournals(const QString& folder)
{
    int played = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden)) {
        const QString logo = dir.filePath(name.chopped(QStringLiteral("-journal").size()));
        played += playBackLogoJournal(logo).playedBack ? 1 : 0;
    }
    return played;
}
