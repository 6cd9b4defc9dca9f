// The edit journal on every road that plays one back (another edit, a thumbnail, the upload
// check, the local folder's pass): only the file's own journal puts bytes back; one of another
// file, one made by hand, a name that is no journal file, and an edit in a second program are
// met as their cases say.
#include "tests/manager/model/JournalCases.h"

#include "manager/model/LogoEdits.h"
#include "manager/model/LogoUploadCheck.h"
#include "manager/model/ThumbnailReader.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

enum class Road { Edit, Thumbnail, Upload, Folder };
const struct {
    Road road;
    const char* name;
} kRoads[] = {{Road::Edit, "another edit (Right)"},
              {Road::Thumbnail, "the thumbnail"},
              {Road::Upload, "the upload check"},
              {Road::Folder, "the local folder's pass"}};

// What the road said: an edit's or upload's failure, empty when it went through.
QString runRoad(Road road, const QString& logo)
{
    switch (road) {
    case Road::Edit: {
        clsAlignLogo edit;
        edit.setFilePath(logo);
        edit.setAlignmentType(2);
        return edit.AlignLogo() ? QString() : edit.failure();
    }
    case Road::Thumbnail: {
        clsThumbProcess thumb;
        thumb.setFilePath(logo);
        thumb.setFileName(QFileInfo(logo).fileName());
        (void)thumb.GetThumbnailFromFile();
        return {};
    }
    case Road::Upload: return logoUploadRefusal(logo);
    case Road::Folder: playBackLogoJournals(QFileInfo(logo).absolutePath()); return {};
    }
    return {};
}

bool nameThere(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

TEST(JournalPause, Child)
{
    journalcases::pausedEditChild();
}

// Every case on every road, each road met twice: the logo holds what the case says (the file
// put back only from its own journal, and an edit on top of that), nothing fails, and a journal
// that is not the file's own is said once in the log.
TEST(LogoJournal, EveryRoadPutsBackOnlyTheFilesOwnJournal)
{
    using namespace journalcases;
    for (const auto& road : kRoads) {
        for (const Case& c : cases()) {
            SCOPED_TRACE(std::string(road.name) + ": " + c.name);
            QTemporaryDir dir;
            const LogWatch log;
            const Prepared p = c.make(QDir(dir.path()));
            for (int time = 0; time < 2; ++time)
                EXPECT_EQ(runRoad(road.road, p.logo), QString());
            const QByteArray expected =
                road.road == Road::Edit ? withWord(p.expected, hdLeftAt(p.expected), 620) : p.expected;
            EXPECT_EQ(get(p.logo), expected);
            // An edit writes its own journal over such a name, and removes it once it is done.
            EXPECT_EQ(nameThere(logoJournalPath(p.logo)), p.journalStays && road.road != Road::Edit);
            EXPECT_EQ(log.naming(logoJournalPath(p.logo)), p.ours ? 0 : 1) << log.lines().join('\n').toStdString();
            // No word of a half edit for a file that was never half edited by this journal.
            for (const QString& line : log.lines())
                EXPECT_FALSE(line.contains(QStringLiteral("half edited"))) << line.toStdString();
        }
    }
}

// An edit in a second program, held after its 2nd, 3rd or 4th write: every road meets the
// file meanwhile; none puts the journal back under it, another edit and the upload say that
// the file is being edited, and the held edit then ends whole.
TEST(LogoJournal, AnEditInAnotherProgramIsNeverPlayedBackUnderIt)
{
    using namespace journalcases;
    for (int at : kPauses) {
        for (const auto& road : kRoads) {
            SCOPED_TRACE(std::string(road.name) + " at call " + std::to_string(at));
            QTemporaryDir dir;
            const QString logo = dir.filePath(QStringLiteral("A.OVL"));
            ASSERT_TRUE(put(logo, pausedLogo()));
            PausedEdit edit(logo, at, QStringLiteral("JournalPause.Child"));
            ASSERT_TRUE(edit.held());
            ASSERT_TRUE(nameThere(logoJournalPath(logo)));
            const QByteArray meanwhile = get(logo);
            const QString said = runRoad(road.road, logo);
            if (road.road == Road::Edit || road.road == Road::Upload) {
                EXPECT_TRUE(said.contains(QStringLiteral("is being edited by another program"))) << said.toStdString();
            } else {
                EXPECT_EQ(said, QString());
            }
            EXPECT_EQ(get(logo), meanwhile);
            EXPECT_TRUE(nameThere(logoJournalPath(logo)));
            EXPECT_TRUE(edit.finished());
            EXPECT_EQ(get(logo), pausedLogoEdited());
            EXPECT_FALSE(nameThere(logoJournalPath(logo)));
        }
    }
}

// The journal a real edit writes (held in another process once it is on the disk) is the
// journal of the format as written by this test's own writer.
TEST(LogoJournal, TheEditsJournalIsTheFormatsJournal)
{
    using namespace journalcases;
    QTemporaryDir dir;
    const QString logo = dir.filePath(QStringLiteral("A.OVL"));
    ASSERT_TRUE(put(logo, pausedLogo()));
    const struct stat before = statOf(logo);
    PausedEdit edit(logo, 3, QStringLiteral("JournalPause.Child"));
    ASSERT_TRUE(edit.held());
    const qsizetype placement = pausedLogo().size() - 20 * 300 * 6 - 20;
    EXPECT_EQ(get(logoJournalPath(logo)), journalBytes(before, pausedLogoEdited(),
                                                       {{quint64(placement + 6), word(720), word(384)},
                                                        {quint64(placement + 10), word(100), word(0)}}));
    EXPECT_TRUE(edit.finished());
}

// A folder that cannot be written: the half edit is put back, the journal that cannot be
// removed is said once and refuses nothing, and an edit, which cannot write its journal,
// says so and changes nothing.
TEST(LogoJournal, AReadOnlyFolderPutsTheFileBackAndRefusesNothing)
{
    using namespace journalcases;
    QTemporaryDir dir;
    const Prepared p = halfEdited(QDir(dir.path()));
    // Root writes in any folder; an immutable one it cannot.
    const bool root = ::geteuid() == 0;
    const auto lock = [&](bool locked) {
        if (root)
            return QProcess::execute(QStringLiteral("chattr"),
                                     {locked ? QStringLiteral("+i") : QStringLiteral("-i"), dir.path()})
                   == 0;
        return QFile::setPermissions(dir.path(),
                                     locked ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                            : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    if (!lock(true))
        GTEST_SKIP() << "the folder cannot be made read-only here";
    const LogWatch log;
    EXPECT_EQ(runRoad(Road::Thumbnail, p.logo), QString());
    EXPECT_EQ(get(p.logo), p.expected);
    EXPECT_EQ(runRoad(Road::Upload, p.logo), QString());
    EXPECT_EQ(runRoad(Road::Folder, p.logo), QString());
    EXPECT_TRUE(nameThere(logoJournalPath(p.logo)));
    EXPECT_EQ(log.naming(QStringLiteral("cannot be removed")), 1) << log.lines().join('\n').toStdString();
    const QString failure = runRoad(Road::Edit, p.logo);
    EXPECT_TRUE(failure.contains(QStringLiteral("its journal"))) << failure.toStdString();
    EXPECT_TRUE(failure.endsWith(QStringLiteral("It is as it was."))) << failure.toStdString();
    EXPECT_FALSE(failure.contains(QStringLiteral("half edited"))) << failure.toStdString();
    EXPECT_EQ(get(p.logo), p.expected);
    ASSERT_TRUE(lock(false));
    // Once it can be, the journal goes at the next road.
    EXPECT_EQ(runRoad(Road::Upload, p.logo), QString());
    EXPECT_FALSE(nameThere(logoJournalPath(p.logo)));
}

// Its own journal that cannot be put back (the file cannot be written) is the one case of
// "left half edited".
TEST(LogoJournal, OnlyTheFilesOwnJournalThatCannotBePutBackIsAHalfEdit)
{
    using namespace journalcases;
    QTemporaryDir dir;
    const Prepared p = halfEdited(QDir(dir.path()));
    const QByteArray half = get(p.logo);
    // Root writes a read-only file; an immutable one it cannot.
    const bool root = ::geteuid() == 0;
    const auto lock = [&](bool locked) {
        if (root)
            return QProcess::execute(QStringLiteral("chattr"),
                                     {locked ? QStringLiteral("+i") : QStringLiteral("-i"), p.logo})
                   == 0;
        return QFile::setPermissions(p.logo, locked ? QFileDevice::ReadOwner
                                                    : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    };
    if (!lock(true))
        GTEST_SKIP() << "the file cannot be made read-only here";
    const QString refusal = runRoad(Road::Upload, p.logo);
    EXPECT_TRUE(refusal.contains(QStringLiteral("was left half edited and cannot be put back")))
        << refusal.toStdString();
    EXPECT_EQ(get(p.logo), half);
    EXPECT_TRUE(nameThere(logoJournalPath(p.logo)));
    ASSERT_TRUE(lock(false));
    EXPECT_EQ(runRoad(Road::Upload, p.logo), QString());
    EXPECT_EQ(get(p.logo), p.expected);
}
