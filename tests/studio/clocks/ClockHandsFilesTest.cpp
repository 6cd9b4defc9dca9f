// Custom hand bitmap sets: the lists a check builds and what it misses.
#include "studio/clocks/ClockHandsFiles.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates complete sets in a temporary folder, 204 empty files in all. Empty ones are enough
// because the check looks at names and existence, not at contents.
class ClockHandsFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Numbering starts at 00, so 25 hour files end at 24, 61 minute files at 60 and 16 second
        // files at 15.
        for (const auto& [base, count] : std::initializer_list<std::pair<const char*, int>>{
                 {"Hours", 25}, {"LHours", 25}, {"Minutes", 61}, {"LMinutes", 61}, {"Seconds", 16}, {"LSeconds", 16}})
            for (int i = 0; i < count; ++i)
                touch(QStringLiteral("%1%2.bmp").arg(QLatin1String(base)).arg(i, 2, 10, QLatin1Char('0')));
    }
    void touch(const QString& name)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // The default hour file is number 13, not the first, so the tests show that the picked number
    // has no effect on the list.
    void pickAll(clsClockHandsFiles& f, const QString& hours = QStringLiteral("Hours13.bmp"))
    {
        f.setHoursPath(path(hours));
        f.setMinutsPath(path(QStringLiteral("Minutes00.bmp")));
        f.setSecondsPath(path(QStringLiteral("Seconds00.bmp")));
        f.setL_HoursPath(path(QStringLiteral("LHours00.bmp")));
        f.setL_MinutesPath(path(QStringLiteral("LMinutes00.bmp")));
        f.setL_SecondsPath(path(QStringLiteral("LSeconds00.bmp")));
    }
    QTemporaryDir dir;
};

} // namespace

// The number in the picked name is replaced by each number of the set, in rising order from 00.
TEST_F(ClockHandsFilesTest, AnyPickedFileStandsForItsSet)
{
    clsClockHandsFiles f;
    pickAll(f);
    f.CheckHandsFiles();
    EXPECT_EQ(f.ErrNumber, 0);
    ASSERT_EQ(f.HoursFiles.size(), 25);
    EXPECT_EQ(f.HoursFiles.first(), path(QStringLiteral("Hours00.bmp")));
    EXPECT_EQ(f.HoursFiles.last(), path(QStringLiteral("Hours24.bmp")));
    EXPECT_EQ(f.MinutsFiles.size(), 61);
    EXPECT_EQ(f.SecondsFiles.size(), 16);
    EXPECT_EQ(f.L_HoursFiles.size(), 25);
    EXPECT_EQ(f.L_MinutesFiles.size(), 61);
    EXPECT_EQ(f.L_SecondsFiles.size(), 16);
    EXPECT_EQ(f.HandsFolder(), dir.path());
    EXPECT_EQ(f.HoursFileExtension, "bmp");
}

// The .dib file does not exist, yet no error results: the name is rebuilt with the extension of
// the hours path before the disk is searched.
TEST_F(ClockHandsFilesTest, LumaSetsTakeTheChromaExtension)
{
    clsClockHandsFiles f;
    pickAll(f);
    f.setL_HoursPath(path(QStringLiteral("LHours00.dib")));
    f.CheckHandsFiles();
    EXPECT_EQ(f.ErrNumber, 0);
    EXPECT_EQ(f.L_HoursFiles.first(), path(QStringLiteral("LHours00.bmp")));
}

// The gap costs one entry, 61 - 1 = 60, and the later sets are still filled.
TEST_F(ClockHandsFilesTest, MissingFileIsRecordedAndTheRestBuilt)
{
    QFile::remove(path(QStringLiteral("Minutes17.bmp")));
    clsClockHandsFiles f;
    pickAll(f);
    f.CheckHandsFiles();
    EXPECT_EQ(f.ErrNumber, IncompleteHandsSet);
    EXPECT_EQ(f.ErrDescription, "Incomplete Custom Hands Files Set.");
    EXPECT_EQ(f.MinutsFiles.size(), 60);
    EXPECT_EQ(f.MissingFiles, QStringList{path(QStringLiteral("Minutes17.bmp"))});
    EXPECT_EQ(f.L_SecondsFiles.size(), 16);
    // A second check adds to MissingFiles without emptying it, so the same file is then listed
    // twice.
    f.CheckHandsFiles();
    EXPECT_EQ(f.MissingFiles.size(), 2);
}

// The paths are tested before any list is built. Even the last box being empty or lacking a folder
// leaves the hours list empty.
TEST_F(ClockHandsFilesTest, EmptyOrBareBoxesFailWithoutBuilding)
{
    for (const QString& luma : {QString(), QStringLiteral("LSeconds00.bmp")}) {
        clsClockHandsFiles f;
        pickAll(f);
        f.setL_SecondsPath(luma);
        f.CheckHandsFiles();
        EXPECT_EQ(f.ErrNumber, IncompleteHandsSet);
        EXPECT_TRUE(f.HoursFiles.isEmpty());
    }
}

// Six characters are cut from the end of the name, which suits two digits and ".bmp". For
// Hands01.jpeg that removes "1.jpeg" and leaves Hands0, so the first file sought is Hands000.jpeg.
TEST_F(ClockHandsFilesTest, NamesOfOtherLengths)
{
    clsClockHandsFiles f;
    pickAll(f);
    f.setHoursPath(QStringLiteral("C:\\Hands\\Hands01.jpeg"));
    f.CheckHandsFiles();
    EXPECT_EQ(f.HoursFileExtension, "jpeg");
    EXPECT_EQ(f.MissingFiles.first(), "C:/Hands/Hands000.jpeg");
    clsClockHandsFiles shortName;
    pickAll(shortName);
    // This name has five characters, one fewer than are cut, and the check raises error 5. The
    // folder does not count towards the length.
    shortName.setHoursPath(path(QStringLiteral("a.bmp")));
    EXPECT_EQ(testsupport::vbErrorNumber([&] { shortName.CheckHandsFiles(); }), 5);
}
