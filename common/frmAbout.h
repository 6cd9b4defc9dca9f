#pragma once
// The about box of both programs: title, release, description and disclaimer,
// and a button that starts the system's information program. The button runs
// the program configured for it and is disabled when none is configured or the
// configured one is not there.
#include <QDialog>
#include <QIcon>
#include <QString>

class QLabel;
class QPushButton;

// What a program shows in its about box.
struct AboutTexts {
    QString title; // the program's application title
    int major = 0;
    int minor = 0;
    int revision = 0;
    QString description;
    QString disclaimer;
    QIcon icon;
};

class frmAbout : public QDialog {
    Q_OBJECT
public:
    // sysInfoProgram: the configured system information program (a path or a
    // program name found on the search path); empty when none is configured.
    frmAbout(const AboutTexts& texts, const QString& sysInfoProgram, QWidget* parent = nullptr);

    // "major.minor.revision".
    static QString versionText(int major, int minor, int revision);
    // " Release " followed by major.minor.revision.
    static QString releaseText(int major, int minor, int revision);
    // The program that the system information button starts, empty when there is none.
    static QString resolveSysInfoProgram(const QString& configured);

    // Starts the system information program; says so when it cannot.
    void StartSysInfo();

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QLabel* picIcon = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

private:
    QString program_;
};
