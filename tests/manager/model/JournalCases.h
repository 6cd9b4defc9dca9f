#pragma once
// The edit journal's cases, for every road that plays a journal back: a logo with a journal
// beside it, made here by a writer of the journal's own (not the program's), and what the
// logo must hold once a road has met it. And the second program: an edit paused half way in
// another process (this test executable run again), for the roads to meet meanwhile.
#include "manager/model/LogoEdits.h"

#include "common/logofile/LogoFile.h"
#include "tests/support/EventWait.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace journalcases {

// A still logo with a digital clock: width 720, HDWidth 100, 20 lines of pixels (6 bytes each).
inline QByteArray logo(int hdLeft, char pixel)
{
    logofile::LogoFileContents c;
    c.digitalClock = logofile::DigitalClockSection{};
    c.placement->Logo_Width = 720;
    c.placement->Logo_HDLeft = std::uint16_t(hdLeft);
    c.placement->Logo_HDWidth = 100;
    c.placement->Logo_HDHeight = 20;
    c.pixelData = QByteArray(20 * 100 * 6, pixel);
    return logofile::serializeLogoFile(c);
}
// The placement block is the 20 bytes before the pixels; HDLeft its sixth word.
inline qsizetype hdLeftAt(const QByteArray& logo)
{
    return logo.size() - 20 * 100 * 6 - 20 + 10;
}
inline QByteArray word(int value)
{
    return QByteArray(1, char(value >> 8)) + char(value & 0xFF);
}
inline QByteArray withWord(QByteArray bytes, qsizetype at, int value)
{
    return bytes.replace(at, 2, word(value));
}

inline bool put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
inline QByteArray get(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Field {
    quint64 offset;
    QByteArray before, after;
};

inline void be64(QByteArray& out, quint64 v)
{
    for (int i = 0; i < 8; ++i)
        out += char(v >> (56 - 8 * i));
}

// A journal in the edits' format, written field by field: "OVLJRNL2", device, inode, size and
// modification time of the logo, SHA-256 of the size and the whole edited file (the files here
// are far below the sampled bound), the fields (offset, length, old, new), SHA-256 of it all.
inline QByteArray journalBytes(const struct stat& st, const QByteArray& edited, const std::vector<Field>& fields)
{
    QByteArray out("OVLJRNL2");
    be64(out, quint64(st.st_dev));
    be64(out, quint64(st.st_ino));
    be64(out, quint64(edited.size()));
    be64(out, quint64(st.st_mtim.tv_sec) * 1000000000u + quint64(st.st_mtim.tv_nsec));
    QByteArray sized;
    be64(sized, quint64(edited.size()));
    out += QCryptographicHash::hash(sized + edited, QCryptographicHash::Sha256);
    for (int i = 3; i >= 0; --i)
        out += char(fields.size() >> (8 * i));
    for (const Field& f : fields) {
        be64(out, f.offset);
        for (int i = 3; i >= 0; --i)
            out += char(f.before.size() >> (8 * i));
        out += f.before + f.after;
    }
    return out + QCryptographicHash::hash(out, QCryptographicHash::Sha256);
}

inline struct stat statOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st;
}

// What a case leaves: the logo, and what it holds once a road has met its journal.
struct Prepared {
    QString logo;
    QByteArray expected;
    bool journalStays = false; // a name that is no journal file is passed over, never removed
    bool ours = false;         // nothing said in the log of a journal played back
};

struct Case {
    const char* name;
    std::function<Prepared(const QDir&)> make;
};

// A.OVL, HDLeft 300, half through an Align Left (HDLeft 0 written, its journal there).
inline Prepared halfEdited(const QDir& dir, QByteArray* edited = nullptr)
{
    Prepared p;
    p.logo = dir.filePath(QStringLiteral("A.OVL"));
    const QByteArray a = logo(300, 'P');
    EXPECT_TRUE(put(p.logo, a));
    const struct stat before = statOf(p.logo);
    const QByteArray left = withWord(a, hdLeftAt(a), 0);
    EXPECT_TRUE(put(logoJournalPath(p.logo), journalBytes(before, left, {{quint64(hdLeftAt(a)), word(300), word(0)}})));
    EXPECT_TRUE(put(p.logo, left));
    p.expected = a;
    if (edited)
        *edited = left;
    return p;
}

// A journal that is ours in all but what the case changes, beside A.OVL (HDLeft 300).
inline Prepared handMade(const QDir& dir, const std::function<std::vector<Field>(const QByteArray&)>& fields)
{
    Prepared p;
    p.logo = dir.filePath(QStringLiteral("A.OVL"));
    const QByteArray a = logo(300, 'P');
    EXPECT_TRUE(put(p.logo, a));
    const std::vector<Field> f = fields(a);
    QByteArray edited = a;
    for (const Field& x : f)
        if (x.offset + quint64(x.after.size()) <= quint64(a.size()))
            edited.replace(qsizetype(x.offset), x.after.size(), x.after);
    EXPECT_TRUE(put(logoJournalPath(p.logo), journalBytes(statOf(p.logo), edited, f)));
    p.expected = a;
    return p;
}

inline Prepared withName(const QDir& dir, const std::function<bool(const QByteArray&)>& makeName)
{
    Prepared p;
    p.logo = dir.filePath(QStringLiteral("demo.ovl"));
    p.expected = logo(300, 'P');
    EXPECT_TRUE(put(p.logo, p.expected));
    EXPECT_TRUE(makeName(QFile::encodeName(logoJournalPath(p.logo))));
    p.journalStays = true;
    return p;
}

inline const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"a half edit of the file itself is put back",
         [](const QDir& d) {
             Prepared p = halfEdited(d);
             p.ours = true;
             return p;
         }},
        {"replaced by another logo of the same size through a rename (a download, the studio's save)",
         [](const QDir& d) {
             Prepared p = halfEdited(d);
             const QByteArray b = logo(0, 'Q');
             EXPECT_TRUE(put(d.filePath(QStringLiteral("new.tmp")), b));
             EXPECT_EQ(::rename(QFile::encodeName(d.filePath(QStringLiteral("new.tmp"))).constData(),
                                QFile::encodeName(p.logo).constData()),
                       0);
             p.expected = b;
             return p;
         }},
        {"another logo of the same size copied over it",
         [](const QDir& d) {
             Prepared p = halfEdited(d);
             p.expected = logo(0, 'Q');
             EXPECT_TRUE(put(p.logo, p.expected));
             return p;
         }},
        {"an older copy of the file put back with its old time",
         [](const QDir& d) {
             Prepared p = halfEdited(d);
             struct timespec times[2] = {{0, UTIME_OMIT}, {1000, 0}};
             EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(p.logo).constData(), times, 0), 0);
             p.expected = get(p.logo);
             return p;
         }},
        {"hand made: fields at offset 0 and the last 8 bytes",
         [](const QDir& d) {
             return handMade(d, [](const QByteArray& a) {
                 return std::vector<Field>{{0, "XXXX", a.left(4)},
                                           {quint64(a.size() - 8), QByteArray(8, char(0xEE)), a.right(8)}};
             });
         }},
        {"hand made: a field over the whole file",
         [](const QDir& d) {
             return handMade(d, [](const QByteArray& a) {
                 return std::vector<Field>{{0, QByteArray(a.size(), 'Z'), a}};
             });
         }},
        {"hand made: the HDLeft field holding neither its old nor its new bytes",
         [](const QDir& d) {
             return handMade(d, [](const QByteArray& a) {
                 return std::vector<Field>{{quint64(hdLeftAt(a)), word(100), word(200)}};
             });
         }},
        {"hand made: the width and HDLeft fields in the wrong order",
         [](const QDir& d) {
             return handMade(d, [](const QByteArray& a) {
                 return std::vector<Field>{{quint64(hdLeftAt(a)), word(7), a.mid(hdLeftAt(a), 2)},
                                           {quint64(hdLeftAt(a) - 4), word(9), a.mid(hdLeftAt(a) - 4, 2)}};
             });
         }},
        {"hand made: a field at offset 2^63-1",
         [](const QDir& d) {
             return handMade(d, [](const QByteArray&) {
                 return std::vector<Field>{{0x7FFFFFFFFFFFFFFFull, word(1), word(2)}};
             });
         }},
        {"a journal of the first format (OVLJRNL1)",
         [](const QDir& d) {
             Prepared p = halfEdited(d);
             QByteArray old("OVLJRNL1");
             be64(old, quint64(p.expected.size()));
             old += QByteArray("\0\0\0\1", 4);
             be64(old, quint64(hdLeftAt(p.expected)));
             old += QByteArray("\0\0\0\2", 4) + word(300);
             old += QCryptographicHash::hash(old, QCryptographicHash::Sha256);
             EXPECT_TRUE(put(logoJournalPath(p.logo), old));
             p.expected = get(p.logo);
             return p;
         }},
        {"a journal file larger than any edit writes",
         [](const QDir& d) {
             Prepared p = halfEdited(d);
             const QByteArray j = QFile::encodeName(logoJournalPath(p.logo));
             EXPECT_EQ(::truncate(j.constData(), off_t(MaxLogoJournalBytes) + 1), 0);
             p.expected = get(p.logo);
             return p;
         }},
        {"a symbolic link to /dev/zero",
         [](const QDir& d) {
             return withName(d, [](const QByteArray& j) { return ::symlink("/dev/zero", j.constData()) == 0; });
         }},
        {"a FIFO",
         [](const QDir& d) {
             return withName(d, [](const QByteArray& j) { return ::mkfifo(j.constData(), 0600) == 0; });
         }},
        {"a dangling symbolic link",
         [](const QDir& d) {
             return withName(d, [](const QByteArray& j) { return ::symlink("/nowhere/at/all", j.constData()) == 0; });
         }},
        {"a journal that cannot be read (no permission)",
         [](const QDir& d) {
             Prepared p = withName(d, [](const QByteArray& j) {
                 return put(QFile::decodeName(j), "OVLJRNL2") && ::chmod(j.constData(), 0) == 0;
             });
             // Root reads it all the same: a journal that is not whole, removed.
             p.journalStays = ::geteuid() != 0;
             return p;
         }},
    };
    return all;
}

// Lines the program said in its log (orvane.manager.model) while it is installed.
class LogWatch {
public:
    LogWatch() : previous_(qInstallMessageHandler(&LogWatch::handler)) { lines() = {}; }
    ~LogWatch() { qInstallMessageHandler(previous_); }
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    int naming(const QString& text) const
    {
        int n = 0;
        for (const QString& l : lines())
            n += l.contains(text) ? 1 : 0;
        return n;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext& c, const QString& text)
    {
        if (c.category && QByteArrayView(c.category) == "orvane.manager.model")
            lines() << text;
    }
    QtMessageHandler previous_;
};

// ---- the second program --------------------------------------------------------------

// Run by PausedEdit: Trim HD Logo of ORVANE_TEST_PAUSE_PATH, held before its write or sync call
// numbered ORVANE_TEST_PAUSE_AT until "<path>.go" is there ("<path>.paused" says it is held).
inline void pausedEditChild()
{
    const QString path = qEnvironmentVariable("ORVANE_TEST_PAUSE_PATH");
    if (path.isEmpty())
        GTEST_SKIP() << "run by the tests of a paused edit";
    static int pauseAt = qEnvironmentVariableIntValue("ORVANE_TEST_PAUSE_AT");
    static int calls = 0;
    static QString base = path;
    struct PausingIo {
        static void due()
        {
            if (calls++ != pauseAt)
                return;
            put(base + QStringLiteral(".paused"), "1");
            for (int waited = 0; !QFile::exists(base + QStringLiteral(".go")) && waited < testsupport::kEventWaitMs;
                 waited += 10)
                QThread::msleep(10);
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
    logoEditIo() = {PausingIo::writeAt, PausingIo::sync};
    clsAlignLogo edit;
    edit.setFilePath(path);
    edit.setAlignmentType(1);
    edit.setTrimLogoBox(8);
    EXPECT_TRUE(edit.AlignLogo()) << edit.failure().toStdString();
}

// The edit in a process of its own, held before its call numbered at.
class PausedEdit {
public:
    PausedEdit(const QString& path, int at, const QString& filter) : path_(path)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVANE_TEST_PAUSE_PATH"), path);
        env.insert(QStringLiteral("ORVANE_TEST_PAUSE_AT"), QString::number(at));
        child_.setProcessEnvironment(env);
        child_.setProcessChannelMode(QProcess::MergedChannels);
        child_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    }
    ~PausedEdit()
    {
        go();
        child_.waitForFinished(testsupport::kEventWaitMs);
        QFile::remove(path_ + QStringLiteral(".paused"));
        QFile::remove(path_ + QStringLiteral(".go"));
    }
    // True once the edit is held.
    bool held()
    {
        for (int waited = 0; waited < testsupport::kEventWaitMs; waited += 10) {
            if (QFile::exists(path_ + QStringLiteral(".paused")))
                return true;
            if (child_.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(10);
        }
        return false;
    }
    // Lets the edit go on; true when it then ended in success.
    bool finished()
    {
        go();
        const bool ended = child_.waitForFinished(testsupport::kEventWaitMs);
        const QByteArray out = child_.readAll();
        EXPECT_TRUE(ended && child_.exitStatus() == QProcess::NormalExit && child_.exitCode() == 0)
            << out.toStdString();
        return ended && child_.exitCode() == 0;
    }

private:
    void go() { put(path_ + QStringLiteral(".go"), "1"); }
    QString path_;
    QProcess child_;
};

// The calls of Trim HD Logo: the journal's write, sync and folder sync, two fields, the logo's
// sync and the folder's: held after its 2nd, 3rd and 4th write (before calls 3, 4 and 5, the
// journal there) and before the folder's sync after the journal's removal.
inline const int kPauses[] = {3, 4, 5};

// A.OVL for the paused edit: width 720, HDWidth 300; Trim HD Logo makes the width 384, HDLeft 0.
inline QByteArray pausedLogo()
{
    logofile::LogoFileContents c;
    c.placement->Logo_Width = 720;
    c.placement->Logo_HDLeft = 100;
    c.placement->Logo_HDWidth = 300;
    c.placement->Logo_HDHeight = 20;
    c.pixelData = QByteArray(20 * 300 * 6, 'R');
    return logofile::serializeLogoFile(c);
}
inline QByteArray pausedLogoEdited()
{
    QByteArray b = pausedLogo();
    const qsizetype placement = b.size() - 20 * 300 * 6 - 20;
    return withWord(withWord(b, placement + 6, 384), placement + 10, 0);
}

} // namespace journalcases
