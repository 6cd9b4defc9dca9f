/*
 * A modal window that shows a wave file's format values, plays the file, and writes an audio logo
 * that it then sends. The wave shown is whatever file name the host's common dialog holds: loading
 * the window and choosing a new wave both end in the same two steps, opening that file in the
 * player and reading its header into the boxes. The player's state changes drive the buttons and
 * the status label. Sending asks the host for permission, then for a target path, and passes the
 * file on only after it has been written.
 */
#include "studio/formatting/frmAudioProcess.h"

#include "studio/formatting/AudioLogo.h"
#include "studio/formatting/SaveLogo.h"
#include "studio/model/StudioState.h"

#include "platform/forms/CommonDialog.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/VbError.h"
#include "studio/model/StudioLogging.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace formatting {

namespace {

// Returns the object with its own type, so a widget can be created, named and stored in one
// expression.
template <class T>
T* named(T* object, const QString& name)
{
    object->setObjectName(name);
    return object;
}

// The order must match the values array in ShowWaveInfo, because caption i labels box i.
const char* const kCaptions[8] = {"Avg Bytes / Sec", "Extra",    "Samples / Sec", "Bits / Sample",
                                  "Block Aligne",    "Channels", "Format Tag",    "Size"};

} // namespace

frmAudioProcess::frmAudioProcess(StudioState& state, AudioLogoHost& host, QWidget* parent,
                                 std::unique_ptr<audio::WaveOutput> output)
    : QDialog(parent), MMAudio(std::move(output)), state_(state), host_(host)
{
    setObjectName(QStringLiteral("frmAudioProcess"));
    setWindowTitle(QStringLiteral("Wave File"));

    Frame1 = named(new QGroupBox(QStringLiteral("Wave File Info"), this), QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(Frame1);
    for (int i = 0; i < 8; ++i) {
        Label1[size_t(i)] =
            named(new QLabel(QString::fromLatin1(kCaptions[i]), Frame1), QStringLiteral("Label1(%1)").arg(i));
        TxtWaveInfo[size_t(i)] = named(new QLineEdit(Frame1), QStringLiteral("TxtWaveInfo(%1)").arg(i));
        TxtWaveInfo[size_t(i)]->setReadOnly(true);
        // Boxes 0 to 3 in the left column, 4 to 7 in the right.
        const int row = i % 4;
        // Each half takes two grid columns, label then box: index 5 lands in row 1 with its label
        // in column 2 and its box in column 3.
        const int column = (i / 4) * 2;
        grid->addWidget(Label1[size_t(i)], row, column);
        grid->addWidget(TxtWaveInfo[size_t(i)], row, column + 1);
    }

    Frame2 = named(new QGroupBox(this), QStringLiteral("Frame2"));
    auto* player = new QHBoxLayout(Frame2);
    btnPlay = named(new QPushButton(QStringLiteral("Play"), Frame2), QStringLiteral("btnPlay"));
    btnStop = named(new QPushButton(QStringLiteral("Stop"), Frame2), QStringLiteral("btnStop"));
    btnPrev = named(new QPushButton(QStringLiteral("Prev"), Frame2), QStringLiteral("btnPrev"));
    lPlayer = named(new QLabel(Frame2), QStringLiteral("lPlayer"));
    lPlayer->setWordWrap(true);
    // The casts give the braced list a single element type; without them the mix of button and
    // label pointers would not compile.
    for (QWidget* w : {static_cast<QWidget*>(btnPlay), static_cast<QWidget*>(btnStop), static_cast<QWidget*>(btnPrev),
                       static_cast<QWidget*>(lPlayer)})
        player->addWidget(w);

    Command1 = named(new QPushButton(QStringLiteral("New wav"), this), QStringLiteral("Command1"));
    CmdSend = named(new QPushButton(QStringLiteral("Send"), this), QStringLiteral("CmdSend"));
    cmdCancel = named(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("cmdCancel"));
    // Created without a parent; addLayout below hands its ownership to the window's main layout.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addStretch();
    buttons->addWidget(CmdSend);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2);
    layout->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(CmdSend, &QPushButton::clicked, this, [this] { CmdSend_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(btnPlay, &QPushButton::clicked, this, [this] {
        if (!MMAudio.play())
            lPlayer->setText(MMAudio.errorString());
    });
    connect(btnStop, &QPushButton::clicked, this, [this] { MMAudio.stop(); });
    connect(btnPrev, &QPushButton::clicked, this, [this] { MMAudio.rewind(); });
    // Connected last, when the buttons and label that showPlayerState touches already exist.
    connect(&MMAudio, &audio::WavePlayer::stateChanged, this, [this] { showPlayerState(); });
}

frmAudioProcess::~frmAudioProcess() = default;

// The host's dialog must already name the wave file, since both steps read the name from there.
void frmAudioProcess::Form_Load()
{
    OpenWaveInPlayer();
    ShowWaveInfo();
}

void frmAudioProcess::Form_Unload()
{
    MMAudio.close();
}

// Covers the Cancel button too, as cmdCancel_Click goes through close().
void frmAudioProcess::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    QDialog::closeEvent(event);
}

// With no file open the three buttons are disabled and the label carries the player's error text
// instead of a state.
void frmAudioProcess::showPlayerState()
{
    bool open = MMAudio.isOpen();
    btnPlay->setEnabled(open);
    btnStop->setEnabled(open);
    btnPrev->setEnabled(open);
    if (open)
        lPlayer->setText(MMAudio.isPlaying() ? QStringLiteral("Playing") : QStringLiteral("Stopped"));
    else
        lPlayer->setText(MMAudio.errorString());
}

void frmAudioProcess::OpenWaveInPlayer()
{
    MMAudio.close();
    const bool opened = MMAudio.open(host_.CD1().fileName());
    // Refreshed before any message box, so the window behind it already shows the outcome of the
    // open.
    showPlayerState();
    // A missing sound device is shown on the player; the rest of the window works.
    if (!opened && MMAudio.deviceAvailable())
        forms::MsgBox(MMAudio.errorString(), forms::vbOKOnly);
}

void frmAudioProcess::ShowWaveInfo()
{
    // Cleared first, so a file that cannot be opened leaves blank boxes rather than the previous
    // file's numbers.
    for (QLineEdit* box : TxtWaveInfo)
        box->setText(QString());
    WaveHeaderReader reader;
    const WaveFormatInfo info = reader.ParseWaveHeader(host_.CD1().fileName());
    if (reader.openFailed()) {
        forms::MsgBox(reader.errorString(), forms::vbOKOnly);
        return;
    }
    const std::array<qint64, 8> values{info.AvgBytesPerSec, info.Extra,    info.SamplesPerSec, info.BitsPerSample,
                                       info.BlockAlign,     info.Channels, info.FormatTag,     info.Size};
    for (size_t i = 0; i < values.size(); ++i)
        TxtWaveInfo[i]->setText(QString::number(values[i]));
    // Unlike a failed open, an error found while parsing is reported after the boxes are filled,
    // so the values in info stay visible beside the message.
    if (reader.hasError())
        forms::MsgBox(reader.errorString(), forms::vbOKOnly);
}

void frmAudioProcess::Command1_Click()
{
    forms::CommonDialog& cd = host_.CD1();
    try {
        // Makes a cancel arrive as a vb::VbError, which the handler below turns into an early
        // return before the player or the boxes are touched.
        cd.setCancelError(true);
        cd.setFlags(forms::cdlOFNHideReadOnly);
        cd.setFilter(QStringLiteral("Wave Audio(WAV)|*.wav"));
        cd.setFilterIndex(1);
        // The folder and the pattern are joined as they stand, so LoadFolder has to end with its
        // separator.
        cd.setFileName(state_.LoadFolder + QStringLiteral("*.wav"));
        cd.setDialogTitle(QStringLiteral("Get Wave File"));
        cd.showOpen();
    } catch (const vb::VbError& e) {
        qCDebug(lcStudioFormatting) << "frmAudioProcess::Command1_Click failed:" << e.what();
        return; // a cancel ends the command with the window unchanged
    }
    OpenWaveInPlayer();
    ShowWaveInfo();
}

void frmAudioProcess::CmdSend_Click()
{
    // Asked before the dialog's file changes: a refused send changes nothing.
    if (!host_.maySendStart())
        return;
    QString path;
    try {
        path = askOvlSavePath(host_.CD1(), state_.CurrentFilePath);
        // Runs once the dialog has supplied the file and before the write. It throws for a name
        // without folder or extension, in which case nothing is written.
        host_.RememberLoadFolder(1);
        // The old file is replaced only when the new one is complete.
        WriteAudioLogo(path);
    } catch (const vb::VbError& e) {
        // The pointer is restored before the message box, so a failure cannot leave a busy pointer
        // over it.
        forms::setScreenMousePointer(forms::vbDefault);
        // A cancelled save dialog is the user's choice, not an error.
        if (e.number() != forms::cdlCancel)
            forms::MsgBox(QStringLiteral("Error creating Audio Logo, Please try again"), forms::vbCritical);
        return;
    } catch (const std::exception&) {
        forms::setScreenMousePointer(forms::vbDefault);
        forms::MsgBox(QStringLiteral("Error creating Audio Logo, Please try again"), forms::vbCritical);
        return;
    }
    // Reached only after a completed write, since both handlers return; a failed or cancelled save
    // leaves the check list alone.
    host_.setCheckListItem(6, 1);
    host_.setCheckListItem(8, 0);
    // The file just written is the one sent, whatever was loaded before.
    host_.sendFile(path);
}

void frmAudioProcess::cmdCancel_Click()
{
    close();
}

// Blocks until the window is dismissed. The file is loaded before exec so that the window opens
// already filled in. The unload afterwards closes the player however exec ended; after an ordinary
// close, closeEvent has already done so, which means Form_Unload must tolerate running twice.
void showAudioLogoWindow(StudioState& state, AudioLogoHost& host, QWidget* owner)
{
    frmAudioProcess window(state, host, owner);
    window.Form_Load();
    window.exec();
    window.Form_Unload();
}

} // namespace formatting
