// New, Load and Save of the playlist through a fake page: nothing is ever half-loaded and a
// failed save keeps the previous file.
#include "FakeAnimationHost.h"
#include "studio/animation/AnimationController.h"
#include "studio/animation/PlaylistFile.h"
#include "studio/model/StudioState.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// Saves and loads playlists in a temporary folder and compares the workspace before and after. The
// workspace is split: segments and file lists live in the studio state, while ticks, sliders and
// position live in the fake page, so both are checked. The fixture fills them with values that
// differ from the defaults, runs a command, then reads the file, the page or a hash of the encoded
// workspace. An unreadable file reads as empty here, so a test expecting contents fails on its
// comparison.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed ASSERT returns from this helper and not from the test that called it. The bytes
    // reach the file when f is destroyed on return.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class PlaylistCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        s.AnimFillFiles = {AnimFileEntry{QStringLiteral("Not Selected"), {}}};
        s.AnimKeyFiles = {AnimFileEntry{QStringLiteral("None"), {}}, AnimFileEntry{QStringLiteral("Key Signal"), {}}};
        host.drive(c);
    }
    // A workspace of two segments, files, ticks and sliders.
    void fill()
    {
        s.AnimFillFiles.push_back(AnimFileEntry{QStringLiteral("f001.bmp"), QStringLiteral("/frames/"), 7, 8, 9});
        s.AnimKeyFiles.push_back(AnimFileEntry{QStringLiteral("k001.bmp"), QStringLiteral("/keys/")});
        s.AnimSegments = {{AnimFrame{1, 2, 3}}, {AnimFrame{0, 1, 1}, AnimFrame{1, 0, 2}}};
        s.AnimSegmentAttrs = {{2, 10}, {0, 0}};
        host.gpi = 2;
        host.quick = 7;
        host.sliders = {100, 200, 300, 50};
        host.left = 200;
    }
    // One value to compare instead of many fields. The two ticks are copied from the page because
    // the state does not hold them. Sliders and position are not copied, so tests check those
    // separately.
    QByteArray hash() const
    {
        animation::PlaylistWorkspace w = animation::playlistWorkspaceOf(s);
        w.gpi = host.gpi;
        w.quickSelect = host.quick;
        return QCryptographicHash::hash(animation::encodePlaylist(w).value_or("overflow"), QCryptographicHash::Sha256);
    }

    QTemporaryDir dir;
    StudioState s;
    FakeAnimationHost host{s};
    AnimationController c{s, host};
};

} // namespace

TEST_F(PlaylistCommands, NewGivesThe39ByteWorkspace)
{
    fill();
    c.btnNewPlay_Click();
    EXPECT_EQ(host.gpi, 0);
    EXPECT_EQ(host.quick, 0);
    // fill() set 100, 200, 300 and 50, so these values can only come from New.
    EXPECT_EQ(host.sliders, (std::array<int, 4>{560, 560, 600, 0}));
    EXPECT_EQ(host.fills, QStringList{"Not Selected"});
    EXPECT_EQ(host.keys, (QStringList{"None", "Key Signal"}));
    EXPECT_EQ(host.previewSize, (std::pair<int, int>{256, 64}));
    host.left = 0;
    const QString path = dir.filePath(QStringLiteral("new.ova"));
    ASSERT_TRUE(c.savePlaylist(path));
    EXPECT_EQ(readAll(path).size(), 39);
}

TEST_F(PlaylistCommands, SaveAndLoadRestoreTheWorkspace)
{
    fill();
    const QString path = dir.filePath(QStringLiteral("work.ova"));
    // The path the fake page hands to both the save and the load button, so Load reads what Save
    // wrote.
    host.playlistPath = path;
    s.CurrentFilePath = QStringLiteral("work");
    c.btnSAnniPL_Click();
    EXPECT_EQ(host.proposals.last(), QStringLiteral("work.ova"));
    const QByteArray before = hash();
    c.btnNewPlay_Click();
    // Shows that New really changed the workspace; otherwise the equal hash after loading would
    // prove nothing.
    EXPECT_NE(hash(), before);
    c.btnLoadPlay_Click();
    EXPECT_EQ(hash(), before);
    EXPECT_EQ(host.gpi, 2); // one tick, as stored
    EXPECT_EQ(host.sliders, (std::array<int, 4>{100, 200, 300, 50}));
    EXPECT_EQ(host.left, 200);
    EXPECT_EQ(host.fills, (QStringList{"Not Selected", "f001.bmp"}));
    EXPECT_EQ(host.fields[0], 2);
    EXPECT_EQ(host.fields[2], 1);
    // Loading selects the first frame of the first segment, which fill() made with fill 1 and key
    // 2.
    EXPECT_EQ(host.fillIndex, 1);
    EXPECT_EQ(host.keyIndex, 2);
    EXPECT_EQ(host.status, QStringLiteral("Animation File Loaded"));
    EXPECT_FALSE(host.busy);
}

TEST_F(PlaylistCommands, SaveReplacesAReadOnlyFile)
{
    fill();
    const QString path = dir.filePath(QStringLiteral("locked.ova"));
    writeAll(path, "old");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
    // On Unix, replacing a file takes write permission on its folder, not on the file.
    ASSERT_TRUE(c.savePlaylist(path));
    EXPECT_TRUE(readAll(path).startsWith("OVAP"));
    // The new file keeps the read-only state of the one it replaced.
    EXPECT_FALSE(QFile::permissions(path) & QFile::WriteOwner) << std::hex << int(QFile::permissions(path));
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(PlaylistCommands, AFailedSaveKeepsTheOldFile)
{
    fill();
    const QString folder = dir.filePath(QStringLiteral("shut"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/old.ova");
    writeAll(path, "previous bytes");
    // A folder nobody may write into: read-only for a user, immutable for root.
    const bool root = geteuid() == 0;
    // Permission bits do not stop root, hence the immutable flag. Not every file system or
    // container allows it, and then the test is skipped with nothing changed.
    if (root && QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) != 0) {
        GTEST_SKIP() << "no immutable folders here";
    }
    if (!root) {
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    EXPECT_FALSE(c.savePlaylist(path));
    // Undone before the checks, so that a failing ASSERT cannot leave a folder that QTemporaryDir
    // is unable to remove.
    if (root)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    else
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readAll(path), QByteArray("previous bytes"));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].startsWith(QStringLiteral("Error saving Playlist. Contact Orvane with Err.#")));
    EXPECT_FALSE(host.busy);

    // A value that does not fit its bytes is refused before anything is written.
    host.messages.clear();
    host.top = -5;
    EXPECT_FALSE(c.savePlaylist(dir.filePath(QStringLiteral("never.ova"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("never.ova"))));
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("Error saving Playlist. Contact Orvane with Err.# 6")});
}

TEST_F(PlaylistCommands, ARefusedLoadLeavesThePreviousWorkspace)
{
    fill();
    const QByteArray before = hash();
    animation::PlaylistWorkspace w;
    w.segments = {{AnimFrame{5, 0, 1}}}; // a fill index beyond its list
    // Encoding accepts the index 5 without complaint, so the refusal has to come from loading.
    QByteArray bytes = animation::encodePlaylist(w).value();
    const QString bad = dir.filePath(QStringLiteral("bad.ova"));
    writeAll(bad, bytes);
    EXPECT_FALSE(c.loadPlaylist(bad));
    EXPECT_EQ(hash(), before);
    EXPECT_EQ(host.messages.last(), animation::playlistmsg::BadFrames);

    bytes = animation::encodePlaylist(animation::PlaylistWorkspace{}).value();
    bytes[7] = 7; // GPI 7
    writeAll(bad, bytes);
    EXPECT_FALSE(c.loadPlaylist(bad));
    EXPECT_EQ(host.messages.last(), animation::playlistmsg::BadGpi);
    // Three bytes, where even the workspace that New gives takes 39.
    writeAll(bad, "OVA");
    EXPECT_FALSE(c.loadPlaylist(bad));
    EXPECT_EQ(host.messages.last(), QStringLiteral("Not a Valid Animation Playlist, file to small."));
    EXPECT_EQ(hash(), before);
    // The page's ticks must survive as well: nothing may be applied until the whole file has been
    // accepted.
    EXPECT_EQ(host.gpi, 2);
    EXPECT_FALSE(host.busy);
}
