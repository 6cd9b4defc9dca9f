#include "common/frmAbout.h"

#include "platform/forms/MsgBox.h"
#include "platform/shell/ProgramRunner.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>

frmAbout::frmAbout(const AboutTexts& texts, const QString& sysInfoProgram, QWidget* parent)
    : QDialog(parent), program_(resolveSysInfoProgram(sysInfoProgram))
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About ") + texts.title);
    setModal(false);

    auto* grid = new QGridLayout(this);
    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    if (!texts.icon.isNull())
        picIcon->setPixmap(texts.icon.pixmap(48, 48));
    lblTitle = new QLabel(texts.title, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont big = lblTitle->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    lblTitle->setFont(big);
    lblVersion = new QLabel(releaseText(texts.major, texts.minor, texts.revision), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblDescription = new QLabel(texts.description, this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    lblDisclaimer = new QLabel(texts.disclaimer, this);
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    lblDisclaimer->setWordWrap(true);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setEnabled(!program_.isEmpty());

    grid->addWidget(picIcon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(lblTitle, 0, 1, 1, 2);
    grid->addWidget(lblVersion, 1, 1, 1, 2);
    grid->addWidget(lblDescription, 2, 1, 1, 2);
    grid->addWidget(lblDisclaimer, 3, 0, 1, 2);
    grid->addWidget(cmdOK, 3, 2, Qt::AlignTop);
    grid->addWidget(cmdSysInfo, 4, 2);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(480);

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
}

QString frmAbout::versionText(int major, int minor, int revision)
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
}

QString frmAbout::releaseText(int major, int minor, int revision)
{
    return QStringLiteral(" Release ") + versionText(major, minor, revision);
}

QString frmAbout::resolveSysInfoProgram(const QString& configured)
{
    const QString name = configured.trimmed();
    if (name.isEmpty())
        return {};
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo info(name);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(name);
}

void frmAbout::StartSysInfo()
{
    // The configured text names a program only: it is started with no arguments.
    if (program_.isEmpty() || !shell::startProgram(program_))
        forms::MsgBox(QStringLiteral("System Information Is Unavailable At This Time"), forms::vbOKOnly);
}
