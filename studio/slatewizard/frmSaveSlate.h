#pragma once
// "Please Select One...": the slate becomes a logo. OK formats the slate into
// the logo fill and key and then sends it to the unit, saves it as a logo
// file, or both; "Don't Ask Again" makes later openings repeat the last
// action without asking. What it needs of the main window goes through
// SlateWizardHost.
#include "studio/slatewizard/SlateWizardHost.h"

#include <QDialog>
#include <QString>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct StudioState;

class frmSaveSlate : public QDialog {
    Q_OBJECT
public:
    frmSaveSlate(StudioState& state, SlateWizardHost& host, QWidget* owner = nullptr);

    // The program's instance, kept under "frmSaveSlate" in the host's window
    // list; made and loaded when there is none.
    static frmSaveSlate& instance(StudioState& state, SlateWizardHost& host);

    // The Send Slate command's opening: in ask mode the dialog shows with the
    // remembered choice; in don't-ask mode it stays hidden and repeats the
    // remembered action at once.
    void showForSend();

    void Form_Load();
    // What each activation does: refills the name, and in don't-ask mode
    // formats and repeats the remembered action.
    void Form_Activate();
    void bSaveSlateOK_Click();
    void bSaveSlateCancel_Click();

    // The two stages of the format. False, after its message, when the
    // selection or a picture step failed; the previous logo is then not used.
    bool sFormatSlate();
    // Writes the formatted logo as <File/load folder><name>.ovl. False, after
    // its message, when the name is refused, the user keeps an existing file,
    // or the writer or the write failed; the target is then untouched.
    bool MakeTempOvl();
    // Send Slate; with deleteAfterSend the file goes once the unit has it.
    bool sSendSlate(bool deleteAfterSend = false);
    void sSaveSlate(int mode);
    bool sSendandSave();
    void TurnOffPics();

    // Why a slate name cannot name the logo file; empty when it can.
    static QString slateNameProblem(const QString& name);
    // The logo file of the name in the load folder.
    QString logoPath() const;

    QLabel* Label1 = nullptr;
    QLineEdit* tSlateName = nullptr;
    std::array<QRadioButton*, 4> oSaveSlate{};
    QPushButton* bSaveSlateOK = nullptr;
    QPushButton* bSaveSlateCancel = nullptr;

private:
    QString setting(const QString& section, const QString& key, const QString& fallback) const;
    void saveSetting(const QString& section, const QString& key, const QString& value);
    void selectRemembered();
    // The action of an mLast value; false when it failed or there is none.
    bool perform(const QString& last, bool deleteAfterSend);
    bool buildFormattedLogo();

    StudioState& s;
    SlateWizardHost& host;
    QString mLast;
    QString mPrompt;
    bool loaded_ = false;
};
