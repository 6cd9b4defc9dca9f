#include "studio/formatting/AudioLogo.h"
#include "studio/formatting/frmAudioProcess.h"

#include "studio/model/StudioState.h"
#include "tests/support/FakeWaveOutput.h"
#include "tests/support/TestSupport.h"

#include "platform/vb/VbError.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace formatting;

namespace {

QByteArray le16(int v)
{
    QByteArray b;
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
    return b;
}

QByteArray le32(quint32 v)
{
    return le16(int(v & 0xffff)) + le16(int(v >> 16));
}

QByteArray chunk(const char* id, const QByteArray& body, std::optional<quint32> statedSize = {})
{
    QByteArray c = QByteArray(id, 4) + le32(statedSize.value_or(quint32(body.size()))) + body;
    if (body.size() % 2 && !statedSize)
        c.append('\0');
    return c;
}

// A RIFF WAVE file: format chunk (16 bytes plus `extra`), the given chunks.
QByteArray wave(const QByteArray& chunks, int extra = 0, const char* riff = "RIFF", const char* form = "WAVE")
{
    QByteArray fmt = le16(1) + le16(2) + le32(22050) + le32(88200) + le16(4) + le16(16);
    if (extra > 0)
        fmt += le16(0) + QByteArray(extra - 2, '\0');
    const QByteArray body = QByteArray(form, 4) + chunk("fmt ", fmt) + chunks;
    return QByteArray(riff, 4) + le32(quint32(body.size())) + body;
}

const QByteArray kSamples = chunk("data", QByteArray(40, '\x10'));

QString writeTemp(QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

int openFileCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

// The audio logo as its layout gives it, built word by word.
QByteArray expectedAudioLogo()
{
    const int words[28] = {'O', 'V', 'L', 26, 0, 2, 0, 1, 'F', 'A', 'D', '4', 0, 0,
                           0,   0,   0,   0,  0, 0, 0, 0, 0,   0,   0,   0,   0, 12};
    QByteArray bytes;
    for (int w : words)
        bytes += le16(w);
    bytes += QByteArray(16000, '\0');
    return bytes;
}

using testsupport::FakeWaveOutput;

class FakeAudioHost : public AudioLogoHost {
public:
    explicit FakeAudioHost(StudioState& s) : state(s) {}
    forms::CommonDialog& CD1() override { return cd; }
    void RememberLoadFolder(std::int16_t) override
    {
        const QFileInfo info(state.CurrentFilePath);
        if (info.suffix().isEmpty())
            throw vb::VbError(5, QStringLiteral("RememberLoadFolder"), QStringLiteral("Invalid procedure call"));
        remembered = info.absolutePath();
        state.CurrentFilePath = info.completeBaseName();
    }
    void setCheckListItem(int index, int value) override { checks[index] = value; }
    void pressSendButton() override { sent.push_back(cd.fileName()); }

    StudioState& state;
    forms::CommonDialog cd;
    QString remembered;
    std::map<int, int> checks;
    QStringList sent;
};

struct Window {
    explicit Window(const QString& wav, bool device = true) : host(state)
    {
        auto out = std::make_unique<FakeWaveOutput>(device);
        output = out.get();
        host.cd.setFileName(wav);
        window = std::make_unique<frmAudioProcess>(state, host, nullptr, std::move(out));
    }
    QStringList boxes() const
    {
        QStringList t;
        for (QLineEdit* b : window->TxtWaveInfo)
            t << b->text();
        return t;
    }

    StudioState state;
    FakeAudioHost host;
    FakeWaveOutput* output = nullptr;
    std::unique_ptr<frmAudioProcess> window;
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> boxGuard{box};
    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard{dialogs};
};

} // namespace

TEST(WaveHeader, ReadsTheFormatPastExtraBytesAndOtherChunks)
{
    QTemporaryDir dir;
    const WaveFormatInfo want{88200, 0, 22050, 16, 4, 2, 1, 0};
    struct Case {
        const char* name;
        QByteArray file;
    };
    const Case cases[] = {
        {"plain", wave(kSamples)},
        {"18-byte format chunk", wave(kSamples, 2)},
        {"LIST before data", wave(chunk("LIST", QByteArray("INFOISFT\x04\0\0\0sox\0", 16)) + kSamples)},
        {"odd chunk with its pad byte", wave(chunk("junk", QByteArray(3, 'j')) + kSamples)},
        {"data size past the end", wave(chunk("data", QByteArray(4, '\0'), 0xffffffffu))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveHeaderReader reader;
        const int before = openFileCount();
        EXPECT_EQ(reader.ParseWaveHeader(writeTemp(dir, QStringLiteral("a.wav"), c.file)), want);
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
        EXPECT_EQ(openFileCount(), before); // the file is closed again
    }
}

TEST(WaveHeader, RefusesMalformedHeadersWithAReason)
{
    QTemporaryDir dir;
    QByteArray shortFormat = wave(kSamples);
    shortFormat.replace(16, 4, le32(14));
    struct Case {
        const char* name;
        QByteArray file;
        const char* reason;
    };
    const Case cases[] = {
        {"not RIFF", wave(kSamples, 0, "RIFX"), "is not a RIFF WAVE file."},
        {"not WAVE", wave(kSamples, 0, "RIFF", "AVI "), "is not a RIFF WAVE file."},
        {"format below 16", shortFormat, "has a format chunk shorter than 16 bytes."},
        {"upper-case DATA", wave(chunk("DATA", QByteArray(8, '\0'))), "has no data chunk."},
        {"no data chunk", wave(chunk("LIST", QByteArray(8, '\0'))), "has no data chunk."},
        {"chunk past the end", wave(chunk("LIST", QByteArray(8, '\0'), 4000) + kSamples),
         "has a chunk that runs past the end of the file."},
        {"cut in the header", QByteArray("RIFF\0\0\0\0WAVE", 12), "is too short for a wave header."},
        {"cut in the format", wave(kSamples).left(30), "ends inside its format chunk."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveHeaderReader reader;
        const int before = openFileCount();
        EXPECT_EQ(reader.ParseWaveHeader(writeTemp(dir, QStringLiteral("bad.wav"), c.file)), WaveFormatInfo{});
        EXPECT_TRUE(reader.hasError());
        EXPECT_FALSE(reader.openFailed());
        EXPECT_EQ(reader.errorString(),
                  QStringLiteral("Not a Valid Wave File, or File Corrupt: bad.wav ") + QString::fromLatin1(c.reason));
        EXPECT_EQ(openFileCount(), before);
    }
    WaveHeaderReader missing;
    missing.ParseWaveHeader(dir.filePath(QStringLiteral("none.wav")));
    EXPECT_TRUE(missing.openFailed());
    EXPECT_TRUE(missing.errorString().startsWith("Unable to open the Wave File none.wav"));
}

TEST(AudioLogo, FileLayout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("audio.ovl"));
    WriteAudioLogo(path);
    const QByteArray file = testsupport::readFile(path);
    ASSERT_EQ(file.size(), AudioLogoFileSize);
    EXPECT_EQ(file, expectedAudioLogo());
    EXPECT_EQ(file.left(8), QByteArray("O\0V\0L\0\x1a\0", 8));
    EXPECT_EQ(file.mid(52, 4), QByteArray("\0\0\x0c\0", 4));
}

TEST(AudioLogo, WindowShowsTheFieldsOfASoxWave)
{
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    if (sox.isEmpty())
        GTEST_SKIP() << "sox is not installed";
    QTemporaryDir dir;
    const QString mono = dir.filePath(QStringLiteral("mono.wav"));
    const QString stereo = dir.filePath(QStringLiteral("stereo.wav"));
    ASSERT_EQ(QProcess::execute(sox, {"-n", "-r", "8000", "-c", "1", "-b", "16", mono, "synth", "0.1", "sine", "440"}),
              0);
    ASSERT_EQ(QProcess::execute(sox, {"-n", "-r", "44100", "-c", "2", "-b", "24", stereo, "synth", "0.2", "sine", "300",
                                      "sine", "500"}),
              0);

    // Shows the fields of a wave, then writes its audio logo and sends it.
    auto audioLogoOf = [&](const QString& wav, const QStringList& fields) {
        Window w(wav);
        w.window->Form_Load();
        EXPECT_EQ(w.boxes(), fields);
        EXPECT_EQ(w.output->loaded, wav);
        EXPECT_TRUE(w.box.calls().empty());
        const QString out = dir.filePath(QFileInfo(wav).completeBaseName() + QStringLiteral(".ovl"));
        w.state.CurrentFilePath = QStringLiteral("logo");
        w.dialogs.answerFile(out);
        w.window->CmdSend_Click();
        EXPECT_EQ(w.host.sent, QStringList{out});
        return testsupport::readFile(out);
    };
    // Either wave gives the layout's bytes. 24-bit stereo: sox writes an
    // extensible format chunk (tag 0xFFFE).
    EXPECT_EQ(audioLogoOf(mono, {"16000", "0", "8000", "16", "2", "1", "1", "0"}), expectedAudioLogo());
    EXPECT_EQ(audioLogoOf(stereo, {"264600", "0", "44100", "24", "6", "2", "-2", "0"}), expectedAudioLogo());
}

TEST(AudioLogo, SendWritesTicksAndSends)
{
    QTemporaryDir dir;
    Window w(writeTemp(dir, QStringLiteral("in.wav"), wave(kSamples)));
    w.window->Form_Load();
    const QString out = dir.filePath(QStringLiteral("audio.ovl"));
    w.host.checks[6] = 0;
    w.host.checks[8] = 1;
    w.state.CurrentFilePath = QStringLiteral("proposed");
    for (int round = 0; round < 2; ++round) {
        w.dialogs.answerFile(out);
        w.window->CmdSend_Click();
        EXPECT_EQ(testsupport::readFile(out).size(), AudioLogoFileSize);
    }
    const forms::FileDialogRequest& r = w.dialogs.fileRequests()[0];
    EXPECT_EQ(r.kind, forms::FileDialogRequest::Kind::Save);
    EXPECT_EQ(r.filter, "Orvane Logo File|*.ovl");
    EXPECT_EQ(r.flags, 4);
    EXPECT_EQ(r.fileName, "proposed");
    EXPECT_EQ(r.title, "Save OVL");
    EXPECT_EQ(w.state.CurrentFilePath, "audio");
    EXPECT_EQ(w.host.remembered, dir.path());
    EXPECT_EQ(w.host.checks[6], 1);
    EXPECT_EQ(w.host.checks[8], 0);
    EXPECT_EQ(w.host.sent, (QStringList{out, out}));
}

TEST(AudioLogo, AFailedSendChangesNothing)
{
    QTemporaryDir dir;
    const QString wav = writeTemp(dir, QStringLiteral("in.wav"), wave(kSamples));
    const QString old = writeTemp(dir, QStringLiteral("old.ovl"), "previous");
    struct Case {
        const char* name;
        std::function<void(Window&)> arrange;
    };
    const Case cases[] = {
        {"cancel", [](Window& w) { w.dialogs.cancelFile(); }},
        {"no extension", [&](Window& w) { w.dialogs.answerFile(dir.filePath(QStringLiteral("old"))); }},
        {"cannot write",
         [&](Window& w) {
             QDir(dir.path()).mkpath(QStringLiteral("sub.ovl"));
             w.dialogs.answerFile(dir.filePath(QStringLiteral("sub.ovl")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w(wav);
        w.state.CurrentFilePath = QStringLiteral("keep");
        c.arrange(w);
        w.window->CmdSend_Click();
        if (QLatin1String(c.name) == QLatin1String("cancel")) {
            EXPECT_TRUE(w.box.calls().empty()); // a cancel is no error
        } else {
            EXPECT_EQ(w.box.texts(), QStringList{"Error creating Audio Logo, Please try again"});
            EXPECT_EQ(w.box.last().request.icon, forms::vbCritical);
        }
        EXPECT_TRUE(w.host.checks.empty());
        EXPECT_TRUE(w.host.sent.isEmpty());
        EXPECT_EQ(testsupport::readFile(old), "previous");
    }
}

TEST(AudioLogo, WindowReportsBadFilesAndAMissingDevice)
{
    QTemporaryDir dir;
    // A malformed header: every box 0, and the reason.
    Window bad(writeTemp(dir, QStringLiteral("bad.wav"), wave(kSamples, 0, "RIFX")));
    bad.window->Form_Load();
    EXPECT_EQ(bad.boxes(), QStringList(8, QStringLiteral("0")));
    EXPECT_EQ(bad.box.texts(), QStringList{"Not a Valid Wave File, or File Corrupt: bad.wav is not a RIFF WAVE file."});

    // A file that cannot be opened: the boxes stay empty.
    Window gone(dir.filePath(QStringLiteral("gone.wav")));
    gone.window->Form_Load();
    EXPECT_EQ(gone.boxes(), QStringList(8, QString()));
    ASSERT_FALSE(gone.box.texts().isEmpty());
    EXPECT_TRUE(gone.box.texts().last().startsWith("Unable to open the Wave File gone.wav"));

    // No sound device: the player says so, the fields and Send still work.
    Window quiet(writeTemp(dir, QStringLiteral("in.wav"), wave(kSamples)), false);
    quiet.window->Form_Load();
    EXPECT_EQ(quiet.window->lPlayer->text(), audio::noAudioDeviceText());
    EXPECT_FALSE(quiet.window->btnPlay->isEnabled());
    EXPECT_TRUE(quiet.box.calls().empty());
    EXPECT_EQ(quiet.boxes()[2], "22050");
    quiet.dialogs.answerFile(dir.filePath(QStringLiteral("quiet.ovl")));
    quiet.window->CmdSend_Click();
    EXPECT_EQ(quiet.host.sent.size(), 1);
}

TEST(AudioLogo, NewWavReplacesPlayerAndFields)
{
    QTemporaryDir dir;
    const QString first = writeTemp(dir, QStringLiteral("first.wav"), wave(kSamples));
    QByteArray other = wave(kSamples);
    other.replace(24, 4, le32(11025));
    const QString second = writeTemp(dir, QStringLiteral("second.wav"), other);
    Window w(first);
    w.state.LoadFolder = dir.path() + QLatin1Char('/');
    w.window->Form_Load();

    w.dialogs.cancelFile();
    w.window->Command1_Click();
    EXPECT_EQ(w.output->loaded, first);
    EXPECT_EQ(w.boxes()[2], "22050");

    w.dialogs.answerFile(second);
    w.window->Command1_Click();
    const forms::FileDialogRequest& r = w.dialogs.fileRequests().back();
    EXPECT_EQ(r.kind, forms::FileDialogRequest::Kind::Open);
    EXPECT_EQ(r.filter, "Wave Audio(WAV)|*.wav");
    EXPECT_EQ(r.fileName, w.state.LoadFolder + "*.wav");
    EXPECT_EQ(r.title, "Get Wave File");
    EXPECT_EQ(w.output->loaded, second);
    EXPECT_EQ(w.boxes()[2], "11025");

    w.window->btnPlay->click();
    EXPECT_TRUE(w.output->playing);
    EXPECT_EQ(w.window->lPlayer->text(), "Playing");
    w.window->btnPrev->click();
    EXPECT_FALSE(w.output->playing);
    w.window->Form_Unload();
    EXPECT_TRUE(w.output->loaded.isEmpty());
}
