#include "manager/units/frmHardwareProperties.h"

#include "library/DefaultUnitLogin.h"
#include "manager/units/AddressBoxes.h"
#include "manager/units/PropertiesFallbackPassword.h"
#include "manager/units/clsHardwareProperties.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace manager {

frmHardwareProperties::frmHardwareProperties(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmHardwareProperties"));
    setWindowTitle(QStringLiteral("Unit Properties"));
    SSTab1 = new QTabWidget(this);

    auto* network = new QWidget;
    Frame1 = new QGroupBox(network);
    auto* grid = new QGridLayout(Frame1);
    const char* captions[] = {"IP Address:", "Unit Name:", "Login Name:", "Password:"};
    for (int i = 0; i < 4; ++i) {
        Label1[std::size_t(i)] = new QLabel(QString::fromLatin1(captions[i]), Frame1);
        grid->addWidget(Label1[std::size_t(i)], i, 0);
    }
    auto* row = new QHBoxLayout;
    txtIPAddress = makeAddressBoxes(Frame1, row, false);
    grid->addLayout(row, 0, 1);
    txtName = new QLineEdit(Frame1);
    txtLoginName = new QLineEdit(Frame1);
    txtPassword = new QLineEdit(Frame1);
    txtPassword->setEchoMode(QLineEdit::Password);
    grid->addWidget(txtName, 1, 1);
    grid->addWidget(txtLoginName, 2, 1);
    grid->addWidget(txtPassword, 3, 1);
    auto* networkLayout = new QVBoxLayout(network);
    networkLayout->addWidget(Frame1);
    networkLayout->addStretch();
    SSTab1->addTab(network, QStringLiteral("Network"));

    auto* log = new QWidget;
    txtLog = new QPlainTextEdit(log);
    txtLog->setReadOnly(true);
    txtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cmdClearLog = new QPushButton(QStringLiteral("Clear Log"), log);
    auto* logLayout = new QVBoxLayout(log);
    logLayout->addWidget(txtLog);
    auto* clearRow = new QHBoxLayout;
    clearRow->addStretch();
    clearRow->addWidget(cmdClearLog);
    logLayout->addLayout(clearRow);
    SSTab1->addTab(log, QStringLiteral("Log"));

    cmdApply = new QPushButton(QStringLiteral("Apply"), this);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdApply->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdApply);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);

    for (QLineEdit* box : {txtName, txtLoginName, txtPassword})
        connect(box, &QLineEdit::textEdited, this, &frmHardwareProperties::txtEdit_KeyPress);
    connect(cmdApply, &QPushButton::clicked, this, &frmHardwareProperties::cmdApply_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmHardwareProperties::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmHardwareProperties::cmdCancel_Click);
    connect(cmdClearLog, &QPushButton::clicked, this, &frmHardwareProperties::cmdClearLog_Click);
}

void frmHardwareProperties::txtEdit_KeyPress() { cmdApply->setEnabled(true); }

void frmHardwareProperties::ApplyChanges()
{
    if (!Parent || !Parent->UnitInfo())
        return;
    const auto& unit = Parent->UnitInfo();
    unit->setEntryText(txtName->text().trimmed().isEmpty() ? unit->IPAddress() : txtName->text());
    unit->setUserName(txtLoginName->text().trimmed().isEmpty() ? orvanetalun::defaultUnitLogin().userName
                                                               : txtLoginName->text());
    unit->setPassword(txtPassword->text().trimmed().isEmpty() ? propertiesFallbackPassword() : txtPassword->text());
    Parent->ReceiveEvents(PropertiesApplied);
    cmdApply->setEnabled(false);
}

void frmHardwareProperties::cmdOK_Click()
{
    if (cmdApply->isEnabled())
        ApplyChanges();
    cmdCancel_Click();
}

void frmHardwareProperties::cmdCancel_Click()
{
    if (Parent)
        Parent->ReceiveEvents(PropertiesClosed);
    else
        close();
}

void frmHardwareProperties::cmdClearLog_Click()
{
    if (Parent)
        Parent->ClearLog();
    txtLog->clear();
}

void frmHardwareProperties::closeEvent(QCloseEvent* event)
{
    // The close box acts as Cancel; the record lets go of the window first.
    if (clsHardwareProperties* record = std::exchange(Parent, nullptr))
        record->ReceiveEvents(PropertiesClosed);
    event->accept();
}

} // namespace manager
