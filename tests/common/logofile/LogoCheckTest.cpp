// The one check of a logo file, against logos of every kind written whole and cut by an
// independent writer (make_cut_logos.py).
#include "common/logofile/LogoCheck.h"

#include "tests/common/logofile/CutLogos.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace logofile;

namespace {

TEST(LogoCheck, TheIndependentWriterMadeEveryKind)
{
    const auto all = cutlogos::cases();
    ASSERT_FALSE(all.empty()) << "make_cut_logos.py ran";
    for (const char* kind : {"still", "hd still", "thumbnail", "slate", "animation", "clock", "text", "crawl",
                             "animated text", "template", "hands", "audio"}) {
        int whole = 0, cut = 0;
        for (const auto& c : all)
            if (c.kind == QLatin1String(kind))
                ++(c.whole ? whole : cut);
        EXPECT_GE(whole, 1) << kind;
        EXPECT_GE(cut, 8) << kind;
    }
}

// Every whole file passes and every cut is refused, with the length it checked, from the
// bytes, an open file and an open descriptor alike.
TEST(LogoCheck, EveryCutOfEveryKindIsRefusedAndEveryWholeOnePasses)
{
    const auto all = cutlogos::cases();
    ASSERT_FALSE(all.empty());
    for (const cutlogos::Case& c : all) {
        SCOPED_TRACE(c.trace());
        const QByteArray bytes = c.bytes();
        ASSERT_EQ(bytes.size(), c.size);
        const LogoCheck inMemory = checkLogoBytes(bytes, c.name);
        EXPECT_EQ(inMemory.whole(), c.whole) << inMemory.refusal.toStdString();
        EXPECT_EQ(inMemory.length, c.size);

        QFile file(c.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const LogoCheck open = checkLogo(file);
        EXPECT_EQ(open.whole(), c.whole) << open.refusal.toStdString();
        EXPECT_EQ(open.refusal, inMemory.refusal);
        EXPECT_EQ(open.length, c.size);

        const int fd = ::open(QFile::encodeName(c.path).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const LogoCheck byFd = checkLogo(fd, c.name);
        ::close(fd);
        EXPECT_EQ(byFd.refusal, inMemory.refusal);
    }
}

// The reasons are the program's own words, with what the file holds.
TEST(LogoCheck, ItsReasonsSayWhatTheFileLacks)
{
    struct Row {
        const char* file;
        QString reason;
    };
    const Row rows[] = {
        {"audio-cut100.OVL",
         QStringLiteral("The Logo File is cut short: the audio logo holds 100 bytes, but needs 16056.")},
        {"audio-cut16055.OVL",
         QStringLiteral("The Logo File is cut short: the audio logo holds 16055 bytes, but needs 16056.")},
    };
    const auto all = cutlogos::cases();
    for (const Row& row : rows) {
        const auto it = std::find_if(all.begin(), all.end(), [&](const auto& c) { return c.name == row.file; });
        ASSERT_NE(it, all.end()) << row.file;
        EXPECT_EQ(checkLogoBytes(it->bytes(), it->name).refusal, row.reason);
    }
    int placementCuts = 0;
    for (const cutlogos::Case& c : all) {
        if (c.whole || !c.at.startsWith(QLatin1String("placement +")) || c.kind == QLatin1String("hands"))
            continue;
        ++placementCuts;
        EXPECT_EQ(checkLogoBytes(c.bytes(), c.name).refusal,
                  QStringLiteral("The Logo File ends before its placement block."))
            << c.trace();
    }
    EXPECT_GE(placementCuts, 19 * 10);
}

// The check reads the open file: a file put in its place after the open is not what it checks.
TEST(LogoCheck, ItChecksTheOpenFileNotTheName)
{
    const auto all = cutlogos::cases();
    const auto whole = std::find_if(all.begin(), all.end(), [](const auto& c) { return c.name == "sd-still.OVL"; });
    const auto cut = std::find_if(all.begin(), all.end(), [](const auto& c) { return c.kind == "still" && !c.whole; });
    ASSERT_NE(whole, all.end());
    ASSERT_NE(cut, all.end());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LOGO.OVL"));
    ASSERT_TRUE(QFile::copy(whole->path, path));
    QFile open(path);
    ASSERT_TRUE(open.open(QIODevice::ReadOnly));
    const QString other = dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QFile::copy(cut->path, other));
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    EXPECT_TRUE(checkLogo(open).whole()) << "the open file is the whole one";
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_FALSE(checkLogo(again).whole()) << "the name now holds the cut one";
}

// Files that are no logo pass, and a file named as a logo that ends inside the magic does not.
TEST(LogoCheck, FilesThatAreNoLogoPass)
{
    struct Row {
        QByteArray bytes;
        QString name;
        bool whole;
    };
    const Row rows[] = {
        {QByteArray("\xFF\xD8\xFF\xE0", 4), QStringLiteral("PHOTO.JPG"), true},
        {QByteArray("\xFF\xD8\xFF\xE0", 4), QStringLiteral("PHOTO.OVL"), true},
        {QByteArray(), QStringLiteral("EMPTY.OVL"), true},
        {QByteArray("OVL"), QStringLiteral("CUT.OVL"), false},
        {QByteArray("OVL"), QStringLiteral("CUT.TXT"), true},
        {QByteArray("O\0V\0L", 5), QStringLiteral("CUT.ovl"), false},
        {QByteArray("OV"), QStringLiteral("CUT.ovh"), false},
    };
    for (const Row& row : rows) {
        const LogoCheck check = checkLogoBytes(row.bytes, row.name);
        EXPECT_EQ(check.whole(), row.whole) << row.name.toStdString() << " " << row.bytes.size();
    }
}

} // namespace
