#include "manager/model/LogoEdits.h"
#include "tests/support/EventWait.h"

#include "tests/common/logofile/LargeLogo.h"
#include "tests/common/logofile/SampleLogo.h"

#include "platform/vb/VbError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

#include <cerrno>
#include <csignal>

#include <unistd.h>

namespace {

// A logo file written by an outside script, field by field: header, FAD4, a 525 THMB,
// optionally an ACLK of length 34 (two pad bytes) and a CWND, a DCLK of length 64 with
// format code 6 when asked, the end marker, the placement block and the pixel bytes of its
// 20 lines of hdwidth pixels (6 bytes a pixel).
const char* const kBuilder = R"(
import struct, sys
path, width, hdwidth, aclk, dclk = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] == '1', sys.argv[5] == '1'
out = b'OVL\x1a' + struct.pack('>HH', 2, 1)
out += b'FAD4' + struct.pack('>I', 10) + struct.pack('>6H', 0, 30, 512, 600, 45, 0)
thumb = struct.pack('>4BI', 1, 0, 0, 0, 0) + bytes(132) + bytes(i % 251 for i in range(432 * 95))
out += b'THMB' + struct.pack('>I', len(thumb)) + thumb
if aclk:
    out += b'ACLK' + struct.pack('>I', 34) + bytes([2, 4, 3] + [1] * 31) + b'\0\0'
    out += b'CWND' + struct.pack('>I', 4) + struct.pack('>HH', 360, 128)
if dclk:
    out += b'DCLK' + struct.pack('>I', 64) + struct.pack('>H', 6) + bytes(range(1, 63))
out += bytes(8)
out += struct.pack('>10H', 40, 19, 0, width, 40, 0, 20, hdwidth, 0, 0)
out += bytes([0x5A]) * (20 * hdwidth * 6)
open(path, 'wb').write(out)
)";

class LogoEditsTest : public ::testing::Test {
protected:
    QString python() const
    {
        const QByteArray env = qgetenv("ORVANE_TEST_PYTHON");
        return env.isEmpty() ? QStringLiteral("/usr/bin/python3") : QString::fromLocal8Bit(env);
    }

    // Builds a logo with the script; the placement block's offset is the file size - placementFromEnd(hdWidth).
    QString build(const QString& name, int width, int hdWidth, bool aclk = false, bool dclk = true)
    {
        QString path = dir.filePath(name);
        QProcess run;
        run.start(python(), {QStringLiteral("-c"), QString::fromLatin1(kBuilder), path, QString::number(width),
                             QString::number(hdWidth), aclk ? QStringLiteral("1") : QStringLiteral("0"),
                             dclk ? QStringLiteral("1") : QStringLiteral("0")});
        EXPECT_TRUE(run.waitForFinished(testsupport::kEventWaitMs));
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        return path;
    }

    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static int word(const QByteArray& b, qsizetype at) { return std::uint8_t(b[at]) * 256 + std::uint8_t(b[at + 1]); }

    // Offsets whose bytes differ.
    static std::vector<qsizetype> changed(const QByteArray& a, const QByteArray& b)
    {
        std::vector<qsizetype> at;
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i])
                at.push_back(i);
        return at;
    }

    static bool align(const QString& path, int alignment, int trim)
    {
        clsAlignLogo edit;
        edit.setFilePath(path);
        edit.setAlignmentType(alignment);
        edit.setTrimLogoBox(trim);
        return edit.AlignLogo();
    }

    QTemporaryDir dir;
};

// The placement block (20 bytes) and the pixel data of a built logo.
constexpr qsizetype placementFromEnd(int hdWidth)
{
    return 20 + 20 * qsizetype(hdWidth) * 6;
}

} // namespace

TEST_F(LogoEditsTest, AlignmentAndTrimWriteOnlyThePlacementFields)
{
    struct Case {
        int hdWidth, alignment, trim;
        int width, hdLeft; // expected afterwards
        int changedBytes;
    };
    const Case cases[] = {
        {100, 2, 0, 720, 620, 2}, // "Right"
        {100, 3, 0, 720, 308, 2}, // "Center": 310 rounded down
        {100, 1, 0, 720, 0, 0},   // "Left": already 0
        {101, 2, 0, 720, 616, 2}, // 619 rounded down
        {100, 1, 4, 128, 0, 2},   // "Trim SD Logo"
        {300, 1, 8, 384, 0, 2},   // "Trim HD Logo"
        {128, 1, 4, 128, 0, 2},   // already whole steps
        {100, 2, 8, 720, 620, 2}, // a trim code with another alignment changes no width
    };
    for (const Case& c : cases) {
        const QString path = build(QStringLiteral("a.ovl"), 720, c.hdWidth);
        const QByteArray before = read(path);
        ASSERT_TRUE(align(path, c.alignment, c.trim)) << c.hdWidth << " " << c.alignment;
        const QByteArray after = read(path);
        const qsizetype placement = after.size() - placementFromEnd(c.hdWidth);
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(word(after, placement + 6), c.width);
        EXPECT_EQ(word(after, placement + 10), c.hdLeft);
        const auto diff = changed(before, after);
        EXPECT_EQ(int(diff.size()), c.changedBytes) << c.hdWidth << " " << c.alignment << " " << c.trim;
        for (qsizetype at : diff)
            EXPECT_TRUE(at == placement + 6 || at == placement + 7 || at == placement + 10 || at == placement + 11);
    }
}

TEST_F(LogoEditsTest, RightAlignmentChangesTwoBytesAsCmpShowsThem)
{
    const QString path = build(QStringLiteral("cmp.ovl"), 720, 100);
    const QString copy = dir.filePath(QStringLiteral("copy.ovl"));
    ASSERT_TRUE(QFile::copy(path, copy));
    ASSERT_TRUE(align(path, 2, 0));
    const QString cmp = QStandardPaths::findExecutable(QStringLiteral("cmp"));
    if (cmp.isEmpty())
        GTEST_SKIP() << "cmp is not installed";
    QProcess run;
    run.start(cmp, {QStringLiteral("-l"), copy, path});
    ASSERT_TRUE(run.waitForFinished(testsupport::kEventWaitMs));
    const QList<QByteArray> lines = run.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    // cmp counts from 1 and prints octal bytes: 620 = 0x026C.
    const qsizetype hdLeft = read(path).size() - placementFromEnd(100) + 10;
    EXPECT_EQ(lines[0].simplified(), QByteArray::number(hdLeft + 1) + " 0 2");
    EXPECT_EQ(lines[1].simplified(), QByteArray::number(hdLeft + 2) + " 0 154");
}

TEST_F(LogoEditsTest, ClockPadIsPassedOverBeforeTheTextWindow)
{
    // After an ACLK whose length leaves 2 pad bytes, the pad and "CW" must not be taken for the end marker.
    const QString path = build(QStringLiteral("pad.ovl"), 720, 100, true);
    const QByteArray before = read(path);
    ASSERT_TRUE(align(path, 2, 0));
    const QByteArray after = read(path);
    const qsizetype placement = after.size() - placementFromEnd(100);
    EXPECT_EQ(changed(before, after), (std::vector<qsizetype>{placement + 10, placement + 11}));
    EXPECT_EQ(word(after, placement + 10), 620);

    const QByteArray clockBefore = read(path);
    ASSERT_TRUE(convertClockFormat(path, QStringLiteral("hh:MM AM")).ok);
    EXPECT_EQ(changed(clockBefore, read(path)).size(), 1u);
}

TEST_F(LogoEditsTest, RefusedEditsLeaveTheFileAsItWas)
{
    const QString wide = build(QStringLiteral("wide.ovl"), 720, 800);
    const QByteArray before = read(wide);
    clsAlignLogo edit;
    edit.setFilePath(wide);
    edit.setAlignmentType(2);
    EXPECT_FALSE(edit.AlignLogo()); // a negative offset
    EXPECT_FALSE(edit.failure().isEmpty());
    EXPECT_EQ(read(wide), before);

    // A trim code without a step, a foreign magic, a missing file.
    EXPECT_FALSE(align(wide, 1, 3));
    EXPECT_EQ(read(wide), before);
    QByteArray foreign = before;
    foreign[3] = 0x1B;
    const QString other = dir.filePath(QStringLiteral("other.ovl"));
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(foreign);
    f.close();
    EXPECT_FALSE(align(other, 2, 0));
    EXPECT_EQ(read(other), foreign);
    EXPECT_FALSE(convertClockFormat(other, QStringLiteral("hh:MM")).ok);
    EXPECT_EQ(read(other), foreign);
    const QString missing = dir.filePath(QStringLiteral("missing.ovl"));
    EXPECT_FALSE(align(missing, 1, 0));
    EXPECT_FALSE(QFile::exists(missing));

    // A field with its high bit set.
    const QString high = build(QStringLiteral("high.ovl"), 0x8000 + 720, 100);
    const QByteArray highBefore = read(high);
    EXPECT_FALSE(align(high, 2, 0));
    EXPECT_EQ(read(high), highBefore);
}

namespace {

// An HD animation with a digital clock and a 300 wide logo at 40 in 1920. Nine and eleven
// frames give sections of the same length (the steps are padded to 16).
logofile::LogoFileContents clockAnimation(int frames)
{
    logofile::LogoFileContents c = sample::hdAnimationHead(frames);
    *c.placement = logofile::PlacementBlock{0, 539, 0, 1920, 0, 40, 1080, 300, 0, 0};
    c.digitalClock = sample::everySection(2).digitalClock;
    return c;
}

QByteArray headOf(const QString& path, qsizetype n)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

} // namespace

TEST_F(LogoEditsTest, EditsOfALargeAnimationChangeWhatTheyChangeInASmallOne)
{
    const QString small = dir.filePath(QStringLiteral("small.ovl"));
    const QString large = dir.filePath(QStringLiteral("large.ovl"));
    // Both hold the pixel data their placement and frames need: an edit refuses a cut file.
    ASSERT_GT(sample::writeLargeLogo(small, clockAnimation(9), 9), 0);
    const qint64 size = sample::writeLargeLogo(large, clockAnimation(11), 11);
    ASSERT_GT(size, 64 * 1024 * 1024);
    const qsizetype head = logofile::serializeLogoFile(clockAnimation(11)).size();
    ASSERT_EQ(logofile::serializeLogoFile(clockAnimation(9)).size(), head);
    const QByteArray pixels = sample::fileHash(large, head);

    const struct {
        const char* name;
        int alignment, trim;
        const char* clock;
    } edits[] = {
        {"Right", 2, 0, nullptr},       {"Center", 3, 0, nullptr},      {"Left", 1, 0, nullptr},
        {"Right", 2, 0, nullptr},       {"Trim SD", 1, 4, nullptr},     {"Trim HD", 1, 8, nullptr},
        {"hh:MM AM", 0, 0, "hh:MM AM"}, {"hh:MM:SS", 0, 0, "hh:MM:SS"},
    };
    for (const auto& e : edits) {
        const QByteArray smallBefore = headOf(small, head);
        const QByteArray largeBefore = headOf(large, head);
        if (e.clock) {
            ASSERT_TRUE(convertClockFormat(small, QString::fromLatin1(e.clock)).ok) << e.name;
            const ClockConversion r = convertClockFormat(large, QString::fromLatin1(e.clock));
            ASSERT_TRUE(r.ok) << e.name << " " << r.failure.toStdString();
            EXPECT_EQ(r.clocksConverted, 1);
        } else {
            ASSERT_TRUE(align(small, e.alignment, e.trim)) << e.name;
            clsAlignLogo edit;
            edit.setFilePath(large);
            edit.setAlignmentType(e.alignment);
            edit.setTrimLogoBox(e.trim);
            ASSERT_TRUE(edit.AlignLogo()) << e.name << " " << edit.failure().toStdString();
        }
        const QByteArray smallAfter = headOf(small, head);
        const QByteArray largeAfter = headOf(large, head);
        const auto diff = changed(smallBefore, smallAfter);
        EXPECT_FALSE(diff.empty()) << e.name;
        EXPECT_EQ(changed(largeBefore, largeAfter), diff) << e.name;
        for (qsizetype at : diff)
            EXPECT_EQ(largeAfter[at], smallAfter[at]) << e.name << " at " << at;
        EXPECT_EQ(QFileInfo(large).size(), size) << e.name;
    }
    EXPECT_EQ(sample::fileHash(large, head), pixels);
}

TEST_F(LogoEditsTest, HostileLengthsAreRefusedWithTheirReasonUnwritten)
{
    const auto cases = sample::hostileSectionHeads(logofile::serializeLogoFile(clockAnimation(2)));
    const QString path = dir.filePath(QStringLiteral("hostile.ovl"));
    for (const auto& k : cases) {
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(k.bytes.left(k.size));
        }
        ASSERT_TRUE(QFile::resize(path, k.size));
        const QByteArray before = sample::fileEndsHash(path);
        clsAlignLogo edit;
        edit.setFilePath(path);
        edit.setAlignmentType(2);
        EXPECT_FALSE(edit.AlignLogo()) << k.name;
        EXPECT_EQ(edit.failure(), k.reason) << k.name;
        const ClockConversion clocks = convertClockFormat(path, QStringLiteral("hh:MM"));
        EXPECT_FALSE(clocks.ok) << k.name;
        EXPECT_EQ(clocks.failure, k.reason) << k.name;
        EXPECT_EQ(QFileInfo(path).size(), k.size) << k.name;
        EXPECT_EQ(sample::fileEndsHash(path), before) << k.name;
    }
}

TEST_F(LogoEditsTest, RoundingOfOffsetsAndBoxes)
{
    clsAlignLogo a;
    a.setAlignmentType(2);
    EXPECT_EQ(a.ComputeAlignedOffset(5, 720, 101), 616);
    EXPECT_EQ(a.ComputeAlignedOffset(5, 720, 721), -4); // -1 rounds down to -4
    a.setAlignmentType(3);
    EXPECT_EQ(a.ComputeAlignedOffset(5, 720, 100), 308);
    a.setAlignmentType(0);
    EXPECT_EQ(a.ComputeAlignedOffset(5, 720, 100), 5);
    a.setAlignmentType(9);
    EXPECT_EQ(a.ComputeAlignedOffset(5, 720, 100), 0);
    const std::pair<int, int> steps[] = {{1, 256}, {2, 512}, {4, 64}, {8, 128}, {16, 8}, {32, 8}};
    for (auto [code, step] : steps) {
        a.setTrimLogoBox(code);
        EXPECT_EQ(a.RoundUpToBox(step * 3), step * 3) << code;
        EXPECT_EQ(a.RoundUpToBox(step * 3 + 1), step * 4) << code;
    }
    a.setTrimLogoBox(2);
    EXPECT_THROW(a.RoundUpToBox(32767), vb::VbError); // 32768 does not fit
}

TEST_F(LogoEditsTest, TwelveHourClockRewritesOneByte)
{
    const QString path = build(QStringLiteral("clock.ovl"), 720, 100);
    const QByteArray before = read(path);
    const ClockConversion result = convertClockFormat(path, QStringLiteral("hh:MM AM"));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.clocksConverted, 1);
    const QByteArray after = read(path);
    const auto diff = changed(before, after);
    ASSERT_EQ(diff.size(), 1u);
    EXPECT_EQ(after[diff[0]], char(0x05));
    EXPECT_EQ(after[diff[0] - 1], char(0x00));
    EXPECT_EQ(after.mid(diff[0] - 9, 4), QByteArray("DCLK"));
    EXPECT_EQ(after.size(), before.size());

    // The other captions, and one of none of them.
    const std::pair<const char*, int> codes[] = {{"hh:MM:SS AM", 4}, {"hh:MM:SS", 6}, {"hh:MM", 7}, {"HH:MM", 7}};
    for (auto [caption, code] : codes) {
        ASSERT_TRUE(convertClockFormat(path, QString::fromLatin1(caption)).ok);
        EXPECT_EQ(read(path)[diff[0]], char(code)) << caption;
    }

    // Without a digital clock nothing is written and nothing counts as converted.
    const QString none = build(QStringLiteral("none.ovl"), 720, 100, true, false);
    const QByteArray noneBefore = read(none);
    const ClockConversion noClock = convertClockFormat(none, QStringLiteral("hh:MM AM"));
    EXPECT_TRUE(noClock.ok);
    EXPECT_EQ(noClock.clocksConverted, 0);
    EXPECT_EQ(read(none), noneBefore);
}

TEST_F(LogoEditsTest, EveryDigitalClockIsRewritten)
{
    logofile::LogoFileContents c = sample::everySection(0, 2);
    c.thumbnail->pixels = QByteArray(logofile::thumbnailSize(c.thumbnail->Thumb_Standard)->imageBytes(), '\x10');
    logofile::RawSection second{logofile::tags::DCLK, 64, QByteArray(64, '\0')};
    second.body[1] = 6;
    c.otherSections.push_back(second);
    const QByteArray file = sample::bytes(c);
    const LogoEditPlan plan = planClockConversion(file, QStringLiteral("hh:MM:SS AM"));
    ASSERT_TRUE(plan.ok);
    EXPECT_EQ(plan.clocks, 2);
    ASSERT_EQ(plan.patches.size(), 2u);
    for (const LogoPatch& p : plan.patches)
        EXPECT_EQ(p.bytes, QByteArray("\0\4", 2));
}

TEST_F(LogoEditsTest, TruncatedAndCorruptedFilesStayAsTheyWere)
{
    logofile::LogoFileContents c = sample::everySection(0, 2);
    c.sequence.reset();
    c.date.reset();
    c.thumbnail->pixels = QByteArray(64, '\x10');
    c.placement->Logo_HDWidth = 100;
    c.placement->Logo_HDLeft = 6;
    c.pixelData = QByteArray(20 * 100 * 3, '\x11'); // 20 lines of 100 HD pixels
    const QByteArray file = sample::bytes(c);
    const logofile::LogoLayout layout = logofile::walkLogoFile(file);
    const qsizetype needed = layout.placementOffset + logofile::PlacementBlockSize;
    const QString path = dir.filePath(QStringLiteral("cut.ovl"));
    auto hash = [](const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256); };
    auto put = [&](const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };

    for (qsizetype cut = 0; cut < needed; ++cut) {
        const QByteArray part = file.left(cut);
        put(part);
        EXPECT_FALSE(align(path, 2, 0)) << cut;
        EXPECT_FALSE(convertClockFormat(path, QStringLiteral("hh:MM AM")).ok) << cut;
        EXPECT_EQ(hash(read(path)), hash(part)) << cut;
    }

    std::mt19937 rng(33);
    for (int round = 0; round < 400; ++round) {
        QByteArray bad = file;
        for (int i = 0, n = 1 + int(rng() % 6); i < n; ++i)
            bad[qsizetype(rng() % std::uint32_t(needed))] = char(rng());
        put(bad);
        clsAlignLogo edit;
        edit.setFilePath(path);
        edit.setAlignmentType(2);
        const LogoEditPlan plan = edit.plan(bad);
        const bool ok = edit.AlignLogo();
        EXPECT_EQ(ok, plan.ok);
        QByteArray expected = bad;
        for (const LogoPatch& p : plan.patches)
            expected.replace(p.offset, p.bytes.size(), p.bytes);
        EXPECT_EQ(hash(read(path)), hash(expected)) << round;
        EXPECT_LE(changed(bad, expected).size(), 4u);
    }
}

namespace {

// pwrite(2) and fdatasync(2) as an edit calls them, with a failure (EIO) at the
// call numbered failAt and, when `failLater`, at every call after it too.
struct InjectedIo {
    static inline int calls = 0;
    static inline int failAt = -1;
    static inline bool failLater = false;

    static bool fails()
    {
        const int call = calls++;
        return failAt >= 0 && (call == failAt || (failLater && call > failAt));
    }
    static qint64 writeAt(int fd, const char* data, qint64 n, qint64 offset)
    {
        if (fails()) {
            errno = EIO;
            return -1;
        }
        return ::pwrite(fd, data, std::size_t(n), off_t(offset));
    }
    static int sync(int fd)
    {
        if (fails()) {
            errno = EIO;
            return -1;
        }
        return ::fdatasync(fd);
    }
};

LogoEditPlan planFor(int alignment, int trim, const char* caption, const QByteArray& file)
{
    if (alignment < 0)
        return planClockConversion(file, QString::fromLatin1(caption));
    clsAlignLogo edit;
    edit.setAlignmentType(alignment);
    edit.setTrimLogoBox(trim);
    return edit.plan(file);
}

class IoGuard {
public:
    IoGuard(int failAt, bool failLater) : saved_(logoEditIo())
    {
        InjectedIo::calls = 0;
        InjectedIo::failAt = failAt;
        InjectedIo::failLater = failLater;
        logoEditIo() = {InjectedIo::writeAt, InjectedIo::sync};
    }
    ~IoGuard() { logoEditIo() = saved_; }
    IoGuard(const IoGuard&) = delete;
    IoGuard& operator=(const IoGuard&) = delete;

private:
    LogoEditIo saved_;
};

} // namespace

namespace {

// The calls an edit makes besides its fields: the journal's write, its sync and its folder's
// sync before the fields; the logo's sync and the folder's sync after the journal goes.
constexpr int kJournalCalls = 3;
constexpr int kCallsAfterFields = 2;

struct Edit {
    const char* name;
    int alignment, trim; // alignment -1: the clock conversion
    int writes;          // fields the edit writes, counted by hand
};
const Edit kEdits[] = {
    {"Left", 1, 0, 1},         {"Right", 2, 0, 1},        {"Center", 3, 0, 1},
    {"Trim SD Logo", 1, 4, 2}, {"Trim HD Logo", 1, 8, 2}, {"hh:MM AM", -1, 0, 1},
};

bool runEdit(const Edit& e, const QString& path, QString* failure)
{
    if (e.alignment < 0) {
        const ClockConversion c = convertClockFormat(path, QString::fromLatin1(e.name));
        *failure = c.failure;
        return c.ok;
    }
    clsAlignLogo edit;
    edit.setFilePath(path);
    edit.setAlignmentType(e.alignment);
    edit.setTrimLogoBox(e.trim);
    const bool ok = edit.AlignLogo();
    *failure = edit.failure();
    return ok;
}

} // namespace

// Every edit of the menu, with EIO at each of its writes and syncs in turn: the file
// is byte for byte as it was and the text says so; when the old bytes cannot be put
// back either, the text gives what each field the edit wrote holds now, and the journal
// left beside the file puts them back at the next opening.
TEST_F(LogoEditsTest, AFailedWriteOrSyncLeavesTheFileAsItWasOrSaysWhatItHolds)
{
    const QString original = build(QStringLiteral("original.ovl"), 720, 100);
    const QByteArray before = read(original);
    const QString path = dir.filePath(QStringLiteral("edited.ovl"));
    const QString journal = logoJournalPath(path);
    const QString eio = qt_error_string(EIO);
    auto fresh = [&] {
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(original, path));
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    };
    for (const Edit& e : kEdits) {
        SCOPED_TRACE(e.name);
        QByteArray edited;
        const int calls = kJournalCalls + e.writes + kCallsAfterFields;
        {
            fresh();
            const IoGuard io(-1, false);
            QString failure;
            ASSERT_TRUE(runEdit(e, path, &failure)) << failure.toStdString();
            // Each field is one write.
            EXPECT_EQ(InjectedIo::calls, calls);
            edited = read(path);
            ASSERT_EQ(edited.size(), before.size());
            EXPECT_FALSE(QFile::exists(journal));
        }
        // Every call up to the logo's sync fails the edit; the last one (the folder's sync once
        // the journal is gone) comes after the edit has reached the disk.
        for (int at = 0; at < calls; ++at) {
            SCOPED_TRACE(at);
            fresh();
            QString failure;
            {
                const IoGuard io(at, false);
                EXPECT_EQ(runEdit(e, path, &failure), at == calls - 1);
            }
            EXPECT_FALSE(QFile::exists(journal));
            if (at == calls - 1) {
                EXPECT_EQ(read(path), edited);
                continue;
            }
            EXPECT_EQ(read(path), before);
            EXPECT_TRUE(failure.contains(eio)) << failure.toStdString();
            EXPECT_TRUE(failure.endsWith(QStringLiteral("It is as it was."))) << failure.toStdString();

            // Nothing can be written after the failure: the text tells every byte that differs.
            fresh();
            {
                const IoGuard io(at, true);
                EXPECT_FALSE(runEdit(e, path, &failure));
            }
            const QByteArray now = read(path);
            if (now == before) {
                EXPECT_TRUE(failure.endsWith(QStringLiteral("It is as it was."))) << failure.toStdString();
            } else {
                EXPECT_TRUE(failure.contains(QStringLiteral("could not be put back"))) << failure.toStdString();
                EXPECT_TRUE(failure.contains(journal)) << failure.toStdString();
            }
            const std::vector<LogoPatch> patches = planFor(e.alignment, e.trim, e.name, before).patches;
            ASSERT_EQ(int(patches.size()), e.writes);
            QByteArray explained = before;
            for (const LogoPatch& p : patches) {
                const QByteArray held = now.mid(p.offset, p.bytes.size());
                if (held == before.mid(p.offset, p.bytes.size()))
                    continue;
                explained.replace(p.offset, held.size(), held);
                EXPECT_TRUE(failure.contains(QStringLiteral("offset %1 holds %2")
                                                 .arg(p.offset)
                                                 .arg(QString::fromLatin1(held.toHex(' ')).toUpper())))
                    << failure.toStdString();
            }
            EXPECT_EQ(now, explained); // no byte but the written fields differs
            if (at < kJournalCalls) {
                EXPECT_EQ(now, before); // the journal failed: nothing reached the file
            }
            if (at == calls - 2) {
                EXPECT_EQ(now, edited); // every write made, the sync and the putting back failed
            }
            // The next opening puts the old bytes back from the journal.
            const JournalPlayback back = playBackLogoJournal(path);
            EXPECT_TRUE(back.ok) << back.failure.toStdString();
            if (now != before) {
                EXPECT_TRUE(back.playedBack);
            }
            EXPECT_EQ(read(path), before);
            EXPECT_FALSE(QFile::exists(journal));
        }
    }
}

// Run by AKillAtAnyWriteOrSyncLeavesTheOldFileOrTheWholeEdit: the edit numbered
// ORVANE_TEST_EDIT on ORVANE_TEST_EDIT_PATH, killed before its call numbered
// ORVANE_TEST_EDIT_KILL (or, past its last call, once it has returned).
TEST(LogoEditKill, Child)
{
    const QString path = qEnvironmentVariable("ORVANE_TEST_EDIT_PATH");
    if (path.isEmpty())
        GTEST_SKIP() << "run by AKillAtAnyWriteOrSyncLeavesTheOldFileOrTheWholeEdit";
    static int killAt = qEnvironmentVariableIntValue("ORVANE_TEST_EDIT_KILL");
    static int calls = 0;
    struct KillingIo {
        static void due()
        {
            if (calls++ == killAt)
                ::kill(::getpid(), SIGKILL);
        }
        static qint64 writeAt(int fd, const char* data, qint64 n, qint64 offset)
        {
            due();
            return ::pwrite(fd, data, std::size_t(n), off_t(offset));
        }
        static int sync(int fd)
        {
            due();
            return ::fdatasync(fd);
        }
    };
    logoEditIo() = {KillingIo::writeAt, KillingIo::sync};
    QString failure;
    runEdit(kEdits[qEnvironmentVariableIntValue("ORVANE_TEST_EDIT")], path, &failure);
    ::kill(::getpid(), SIGKILL);
}

// An edit killed before each of its writes and syncs, and once it has returned: the next
// opening of the file finds the old file or the whole edit, never half of it, and no journal.
TEST_F(LogoEditsTest, AKillAtAnyWriteOrSyncLeavesTheOldFileOrTheWholeEdit)
{
    const QString original = build(QStringLiteral("original.ovl"), 720, 300);
    const QByteArray before = read(original);
    const QString path = dir.filePath(QStringLiteral("killed.ovl"));
    for (int index : {4, 5}) { // "Trim HD Logo" (two fields), "hh:MM AM" (one)
        const Edit& e = kEdits[index];
        SCOPED_TRACE(e.name);
        QString failure;
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(original, path));
        ASSERT_TRUE(runEdit(e, path, &failure)) << failure.toStdString();
        const QByteArray edited = read(path);
        ASSERT_NE(edited, before);
        const int calls = kJournalCalls + e.writes + kCallsAfterFields;
        for (int at = 0; at <= calls; ++at) {
            SCOPED_TRACE(at);
            QFile::remove(path);
            ASSERT_TRUE(QFile::copy(original, path));
            QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("ORVANE_TEST_EDIT_PATH"), path);
            env.insert(QStringLiteral("ORVANE_TEST_EDIT"), QString::number(index));
            env.insert(QStringLiteral("ORVANE_TEST_EDIT_KILL"), QString::number(at));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=LogoEditKill.Child")});
            ASSERT_TRUE(child.waitForFinished(testsupport::kEventWaitMs));
            ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
            const QByteArray left = read(path);
            // Killed after the journal, before the logo's sync: the journal is there to play back.
            if (at > kJournalCalls && at < calls - 1) {
                EXPECT_TRUE(QFile::exists(logoJournalPath(path)));
            }
            const JournalPlayback back = playBackLogoJournal(path);
            EXPECT_TRUE(back.ok) << back.failure.toStdString();
            const QByteArray opened = read(path);
            EXPECT_FALSE(QFile::exists(logoJournalPath(path)));
            EXPECT_TRUE(opened == before || opened == edited);
            if (at <= kJournalCalls) {
                EXPECT_EQ(opened, before) << "no field was written yet";
            }
            if (at == calls) {
                EXPECT_EQ(opened, edited) << "the edit had ended";
            }
            if (left != before && left != edited) {
                EXPECT_TRUE(back.playedBack) << "a half edit is put back";
            }
        }
    }
}

// Journals that no edit can have finished writing, or that belong to another file, are removed
// and touch nothing; a journal found when a file is opened for an edit is played back first.
TEST_F(LogoEditsTest, AJournalIsPlayedBackOnlyWhenItIsWholeAndOfTheFile)
{
    const QString path = build(QStringLiteral("j.ovl"), 720, 100);
    const QByteArray before = read(path);
    const QString journal = logoJournalPath(path);
    // A whole journal, made by an edit that fails after its first field and cannot put it back.
    {
        const IoGuard io(kJournalCalls + 1, true);
        clsAlignLogo edit;
        edit.setFilePath(path);
        edit.setAlignmentType(1);
        edit.setTrimLogoBox(8);
        ASSERT_FALSE(edit.AlignLogo());
    }
    ASSERT_TRUE(QFile::exists(journal));
    const QByteArray half = read(path);
    ASSERT_NE(half, before);
    const QByteArray whole = read(journal);
    auto putJournal = [&](const QByteArray& bytes) {
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    auto putLogo = [&](const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    QByteArray flipped = whole;
    flipped[20] = char(flipped[20] ^ 1);
    for (const QByteArray& torn : {QByteArray(), whole.left(whole.size() / 2), whole.chopped(1), flipped}) {
        putLogo(half);
        putJournal(torn);
        const JournalPlayback back = playBackLogoJournal(path);
        EXPECT_TRUE(back.ok);
        EXPECT_FALSE(back.playedBack);
        EXPECT_FALSE(QFile::exists(journal));
        EXPECT_EQ(read(path), half);
    }
    // A journal of a file of another size belongs to a file no longer there.
    putLogo(half + QByteArray(2, '\0'));
    putJournal(whole);
    EXPECT_FALSE(playBackLogoJournal(path).playedBack);
    EXPECT_FALSE(QFile::exists(journal));

    // An edit opening the file plays the journal back before it works on the old bytes.
    putLogo(half);
    putJournal(whole);
    ASSERT_TRUE(align(path, 2, 0));
    EXPECT_FALSE(QFile::exists(journal));
    const QByteArray after = read(path);
    const qsizetype placement = after.size() - placementFromEnd(100);
    EXPECT_EQ(word(after, placement + 6), 720) << "the width the trim had half written is back";
    EXPECT_EQ(word(after, placement + 10), 620);

    // So does the start-up's look at the local folder.
    putLogo(half);
    putJournal(whole);
    EXPECT_EQ(playBackLogoJournals(dir.path()), 1);
    EXPECT_EQ(read(path), before);
}

// Each edit refuses a logo cut inside its pixel data, with the reason, and writes
// nothing; the whole file of each layout is edited.
TEST_F(LogoEditsTest, ALogoCutInsideItsPixelDataIsNotEdited)
{
    const QString path = dir.filePath(QStringLiteral("layout.ovl"));
    auto put = [&](const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    for (const sample::PixelLayoutCase& c : sample::pixelLayouts()) {
        SCOPED_TRACE(c.name);
        const QByteArray whole = logofile::serializeLogoFile(c.contents);
        put(whole);
        EXPECT_TRUE(align(path, 2, 0));
        EXPECT_TRUE(convertClockFormat(path, QStringLiteral("hh:MM AM")).ok);

        const QByteArray cut = whole.left(whole.size() - 1);
        const QString reason = QStringLiteral("its pixel data holds %1 bytes").arg(c.neededBytes - 1);
        for (const auto& [alignment, trim] :
             {std::pair{1, 0}, std::pair{2, 0}, std::pair{3, 0}, std::pair{1, 4}, std::pair{1, 8}}) {
            put(cut);
            clsAlignLogo edit;
            edit.setFilePath(path);
            edit.setAlignmentType(alignment);
            edit.setTrimLogoBox(trim);
            EXPECT_FALSE(edit.AlignLogo());
            EXPECT_TRUE(edit.failure().contains(reason)) << edit.failure().toStdString();
            EXPECT_EQ(read(path), cut);
        }
        const ClockConversion clock = convertClockFormat(path, QStringLiteral("hh:MM AM"));
        EXPECT_FALSE(clock.ok);
        EXPECT_TRUE(clock.failure.contains(reason)) << clock.failure.toStdString();
        EXPECT_EQ(read(path), cut);
    }
}
