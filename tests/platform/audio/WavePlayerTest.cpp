/*
 * Drives audio::WavePlayer over a fake output that the player owns, over the build's default
 * output and over modules that cannot load, checking its state and its error texts. The fake takes
 * two flags: with the first false the player finds no device, with the second false it refuses the
 * file with a text of its own. The last case starts this same executable again as a child, since
 * whether a library is loaded is a property of the whole process.
 */
#include "platform/audio/WavePlayer.h"
#include "tests/support/EventWait.h"

#include "tests/support/FakeWaveOutput.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

using testsupport::FakeWaveOutput;

// Four bytes are no playable wave, but they are enough where the file only has to exist. The
// destructor of f closes and flushes it on return, and a further call on the same dir rewrites the
// same a.wav.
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
    // Taken before the move, while out still holds the fake. It is read again after close(), so
    // the player has to keep its output beyond that call.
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
    // Open, play, rewind and close make four changes; the lower bound leaves the player free to
    // signal more often.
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
    // With a device, the result of open() is left unchecked, because a real output may well refuse
    // a file of four bytes.
    if (!device) {
        EXPECT_FALSE(opened);
        EXPECT_EQ(player.errorString(), audio::noAudioDeviceText());
    }
    player.close();
}

TEST(WavePlayer, AModuleThatDoesNotLoadGivesNoDevice)
{
    QTemporaryDir dir;
    // Two ways to fail: a path with no file behind it, and a file that exists but is no shared
    // object. With neither usable, the player must act as it does without a device.
    audio::WavePlayer player(audio::waveOutputModule({dir.filePath(QStringLiteral("none.so")), someFile(dir)}));
    EXPECT_FALSE(player.deviceAvailable());
    EXPECT_FALSE(player.open(someFile(dir)));
    EXPECT_EQ(player.errorString(), audio::noAudioDeviceText());
    EXPECT_FALSE(player.play());
    player.stop();
    EXPECT_FALSE(player.isPlaying());
}

namespace {

bool multimediaLoaded()
{
    // RTLD_NOLOAD returns a handle only if the library is already in the process, so asking does
    // not load it. A handle gained this way still adds a reference, hence the dlclose.
    void* handle = ::dlopen("libQt6Multimedia.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

} // namespace

// In a process of its own: no other case has played anything in it yet.
TEST(WavePlayer, TheSoundSystemIsLoadedOnFirstUse)
{
    const char* child = "ORVANE_WAVE_FIRST_USE";
    // Only the child has the variable set. It makes its checks and returns here; otherwise it
    // would start a child in turn.
    if (qEnvironmentVariableIsSet(child)) {
        EXPECT_FALSE(multimediaLoaded()); // not with the program
        audio::WavePlayer player;
        QTemporaryDir dir;
        EXPECT_FALSE(player.open(dir.filePath(QStringLiteral("none.wav"))));
        EXPECT_FALSE(multimediaLoaded()); // nor with a player that has had nothing to play
        player.deviceAvailable();
        // Asking for the device counts as first use. A build without a module path has nothing to
        // load, so the library must then stay out.
        EXPECT_EQ(multimediaLoaded(), !audio::waveOutputModulePath().isEmpty());
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(child), QStringLiteral("1"));
    // With inherited shard settings the child's single test could fall to another shard; it would
    // then run nothing and still exit with 0.
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=WavePlayer.TheSoundSystemIsLoadedOnFirstUse")});
    ASSERT_TRUE(process.waitForFinished(testsupport::kEventWaitMs));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
}
