// libFuzzer target of the in-place edits' rollback journal. Its reader, on any bytes, gives no
// journal or one whose fields lie inside the file it names, in order and apart. Then the bytes,
// given the identity of a logo on disk and their check (so that the fuzzer reaches past them),
// are played back into that logo, half edited as the journal's new bytes say (the first input
// byte tells how many fields): the logo afterwards is the one before the playback, or that one
// with every field at its old bytes, and only when the fields are the placement or clock
// fields an edit writes; the journal is gone either way.
#include "fuzz/ScratchFile.h"

#include "common/logofile/LogoFile.h"
#include "manager/model/LogoEdits.h"

#include <QCryptographicHash>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

#include <sys/stat.h>

using namespace logofile;

namespace {

// A still logo with a digital clock: its placement and its DCLK format word are the fields.
const QByteArray& logoBytes()
{
    static const QByteArray bytes = [] {
        LogoFileContents c;
        c.digitalClock = DigitalClockSection{};
        c.placement->Logo_Width = 720;
        c.placement->Logo_HDLeft = 300;
        c.placement->Logo_HDWidth = 100;
        c.pixelData = QByteArray(64, 'P');
        return serializeLogoFile(c);
    }();
    return bytes;
}

void put64(QByteArray& bytes, qsizetype at, quint64 value)
{
    for (int i = 0; i < 8; ++i)
        bytes[at + i] = char(value >> (56 - 8 * i));
}

QByteArray withCheck(const QByteArray& body)
{
    return body + QCryptographicHash::hash(body, QCryptographicHash::Sha256);
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        __builtin_trap();
}

// With ORVANE_FUZZ_WRITE_SEEDS naming a folder: writes the seeds there, the journals of the
// edits' own writer for the target's logo (each edit kind's plan, its first byte telling how
// many fields are half written), without their check, which the target appends.
void writeSeeds(const QString& folder)
{
    std::vector<std::pair<QString, LogoEditPlan>> plans;
    for (const auto& [name, alignment, trim] :
         {std::tuple{"left", 1, 0}, std::tuple{"right", 2, 0}, std::tuple{"center", 3, 0}, std::tuple{"trim-sd", 1, 4},
          std::tuple{"trim-hd", 1, 8}}) {
        clsAlignLogo edit;
        edit.setAlignmentType(alignment);
        edit.setTrimLogoBox(trim);
        plans.emplace_back(QString::fromLatin1(name), edit.plan(logoBytes()));
    }
    plans.emplace_back(QStringLiteral("clock"), planClockConversion(logoBytes(), QStringLiteral("hh:MM AM")));
    for (const auto& [name, plan] : plans) {
        LogoJournal j;
        j.size = logoBytes().size();
        for (const LogoPatch& p : plan.patches)
            j.fields.push_back({p.offset, logoBytes().mid(p.offset, p.bytes.size()), p.bytes});
        for (char half = 0; half < 2; ++half)
            write(QStringLiteral("%1/%2-%3").arg(folder, name).arg(int(half)),
                  char(half) + logoJournalBytes(j).chopped(32));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const QString seeds = qEnvironmentVariable("ORVANE_FUZZ_WRITE_SEEDS"); !seeds.isEmpty())
        writeSeeds(seeds);
    fuzzing::makeScratchFile("fuzz_logo_journal", ".ovl");
    std::atexit([] { QFile::remove(logoJournalPath(fuzzing::scratchPath())); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // The reader on the bytes as they are.
    if (const std::optional<LogoJournal> j = parseLogoJournal(input)) {
        qint64 lastEnd = 0;
        for (const LogoJournalField& f : j->fields) {
            if (f.offset < lastEnd || f.before.isEmpty() || f.before.size() != f.after.size()
                || f.offset > j->size - f.before.size())
                __builtin_trap();
            lastEnd = f.offset + f.before.size();
        }
    }

    // The bytes after the first as a journal's body naming the logo on disk.
    constexpr qsizetype Identity = 8, Digest = 40, Fields = 76;
    if (size < 1 + Fields)
        return 0;
    const QString& logo = fuzzing::writeScratchFile(reinterpret_cast<const uint8_t*>(logoBytes().constData()),
                                                    size_t(logoBytes().size()));
    struct stat st {};
    if (::stat(QFile::encodeName(logo).constData(), &st) != 0)
        __builtin_trap();
    QByteArray body = input.sliced(1).toByteArray();
    put64(body, Identity, quint64(st.st_dev));
    put64(body, Identity + 8, quint64(st.st_ino));
    put64(body, Identity + 16, quint64(logoBytes().size()));
    put64(body, Identity + 24, 0);
    const std::optional<LogoJournal> j = parseLogoJournal(withCheck(body));

    // Half edited: the first fields at their new bytes, then the digest of the whole edit.
    QByteArray half = logoBytes();
    QByteArray whole = logoBytes();
    if (j) {
        const std::size_t written = std::size_t(data[0]) % (j->fields.size() + 1);
        for (std::size_t i = 0; i < j->fields.size(); ++i) {
            const LogoJournalField& f = j->fields[i];
            whole.replace(f.offset, f.after.size(), f.after);
            if (i < written)
                half.replace(f.offset, f.after.size(), f.after);
        }
        QByteArray sized(8, '\0');
        put64(sized, 0, quint64(whole.size()));
        body.replace(Digest, LogoJournal::DigestBytes,
                     QCryptographicHash::hash(sized + whole, QCryptographicHash::Sha256));
        write(logo, half);
    }
    const QString journal = logoJournalPath(logo);
    write(journal, withCheck(body));
    const JournalPlayback back = playBackLogoJournal(logo);
    const QByteArray after = read(logo);
    if (!back.ok || QFile::exists(journal))
        __builtin_trap();
    if (after == half)
        return 0;
    // Put back: every field at its old bytes, and only fields an edit writes.
    if (!j || !back.playedBack)
        __builtin_trap();
    QByteArray expected = half;
    for (const LogoJournalField& f : j->fields)
        expected.replace(f.offset, f.before.size(), f.before);
    if (after != expected)
        __builtin_trap();
    const LogoLayout layout = walkLogoFile(logoBytes());
    const qint64 width = layout.placementOffset + 6, left = layout.placementOffset + 10;
    const qint64 clock = layout.find(tags::DCLK)->bodyOffset;
    for (const LogoJournalField& f : j->fields)
        if (f.before.size() != 2 || (f.offset != width && f.offset != left && f.offset != clock))
            __builtin_trap();
    return 0;
}
