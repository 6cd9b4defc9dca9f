#pragma once
// The audio window ("Wave File"): shows the format fields of the WAV file named
// by the main window's file dialog, plays it, picks another one, and with Send
// writes the audio logo file and starts its transfer to the unit.
#include "platform/audio/WavePlayer.h"
#include "platform/forms/CommonDialog.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct StudioState;

namespace formatting {

// What the audio window needs of the main window.
class AudioLogoHost {
public:
    virtual ~AudioLogoHost() = default;
    virtual forms::CommonDialog& CD1() = 0;
    // The folder bookkeeping of the chosen file (mode 1); throws vb::VbError
    // for a name without folder or extension.
    virtual void RememberLoadFolder(std::int16_t mode) = 0;
    // Check box `index` of the check list: 1 ticks it, 0 clears it.
    virtual void setCheckListItem(int index, int value) = 0;
    // Presses btnSendCommand, which sends the file named by CD1.
    virtual void pressSendButton() = 0;
    // Whether a send may start (false, and the refusal shown, while one runs).
    virtual bool maySendStart() { return true; }
    // Sends the file at path, just written; by default the send button's send of CD1's file.
    virtual void sendFile(const QString& path)
    {
        CD1().setFileName(path);
        pressSendButton();
    }
};

class frmAudioProcess : public QDialog {
    Q_OBJECT
public:
    // Without a player output the build's default is used.
    frmAudioProcess(StudioState& state, AudioLogoHost& host, QWidget* parent = nullptr,
                    std::unique_ptr<audio::WaveOutput> output = nullptr);
    ~frmAudioProcess() override;

    // Opens the player on the file of CD1 and shows its fields.
    void Form_Load();
    void Form_Unload();
    void Command1_Click();
    void CmdSend_Click();
    void cmdCancel_Click();

    void ShowWaveInfo();
    void OpenWaveInPlayer();

    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    std::array<QLineEdit*, 8> TxtWaveInfo{};
    std::array<QLabel*, 8> Label1{};
    QPushButton* Command1 = nullptr;
    QPushButton* CmdSend = nullptr;
    QPushButton* cmdCancel = nullptr;
    // The player and its controls.
    audio::WavePlayer MMAudio;
    QPushButton* btnPlay = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnPrev = nullptr;
    QLabel* lPlayer = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showPlayerState();

    StudioState& state_;
    AudioLogoHost& host_;
};

// Shows the audio window modally over the main window.
void showAudioLogoWindow(StudioState& state, AudioLogoHost& host, QWidget* owner);

} // namespace formatting
