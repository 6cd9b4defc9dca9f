#include "platform/audio/WavePlayer.h"

#include "tests/support/FakeWaveOutput.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::FakeWaveOutput;

QString someFile(QTemporaryDir& dir)
{
    QString path = dir.filePath(QStringLiteral("a.wav"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("RIFF");
    return path;
}

} // namespace

TEST(WavePlayer, OpenPlayRewindClose)
{
    QTemporaryDir dir;
    auto out = std::make_unique<FakeWaveOutput>(true, true);
    FakeWaveOutput* o = out.get();
    audio::WavePlayer player(std::move(out));
    int changes = 0;
    QObject::connect(&player, &audio::WavePlayer::stateChanged, [&] { ++changes; });

    EXPECT_FALSE(player.play()); // nothing open
    ASSERT_TRUE(player.open(someFile(dir)));
    EXPECT_TRUE(player.isOpen());
    EXPECT_EQ(o->loaded, player.fileName());
    EXPECT_TRUE(player.play());
    EXPECT_TRUE(player.isPlaying());
    player.rewind();
    EXPECT_FALSE(player.isPlaying());
    player.close();
    EXPECT_FALSE(player.isOpen());
    EXPECT_TRUE(o->loaded.isEmpty());
    EXPECT_GE(changes, 4);
}

TEST(WavePlayer, SaysWhyItCannotPlay)
{
    QTemporaryDir dir;
    audio::WavePlayer quiet(std::make_unique<FakeWaveOutput>(false, true));
    EXPECT_FALSE(quiet.open(someFile(dir)));
    EXPECT_FALSE(quiet.deviceAvailable());
    EXPECT_EQ(quiet.errorString(), audio::noAudioDeviceText());
    EXPECT_FALSE(quiet.play());
    EXPECT_EQ(quiet.errorString(), audio::noAudioDeviceText());

    audio::WavePlayer refusing(std::make_unique<FakeWaveOutput>(true, false));
    EXPECT_FALSE(refusing.open(someFile(dir)));
    EXPECT_EQ(refusing.errorString(), "cannot play");

    audio::WavePlayer missing(std::make_unique<FakeWaveOutput>(true, true));
    EXPECT_FALSE(missing.open(dir.filePath(QStringLiteral("none.wav"))));
    EXPECT_TRUE(missing.errorString().startsWith("The Wave File was not found"));
}

// The build's own output: with or without a device it answers, and a player
// on it opens a file only where a device exists.
TEST(WavePlayer, DefaultOutputAnswers)
{
    QTemporaryDir dir;
    audio::WavePlayer player;
    const bool device = player.deviceAvailable();
    const bool opened = player.open(someFile(dir));
    if (!device) {
        EXPECT_FALSE(opened);
        EXPECT_EQ(player.errorString(), audio::noAudioDeviceText());
    }
    player.close();
}
