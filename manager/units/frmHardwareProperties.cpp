#include "manager/units/frmHardwareProperties.h"

#include "library/DefaultUnitLogin.h"
#include "manager/units/PropertiesFallbackPassword.h"
#include "manager/units/clsHardwareProperties.h"
#include "platform/forms/MsgBox.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace manager {

frmHardwareProperties::frmHardwareProperties(QWidget* parent)
    : QWidget(parent ? parent->window() : nullptr, parent ? Qt::Dialog : Qt::Window)
{
    setObjectName(QStringLiteral("frmHardwareProperties"));
    setWindowTitle(QStringLiteral("Unit Properties"));
    SSTab1 = new QTabWidget(this);

    auto* network = new QWidget;
    makeUnitFields(network, false);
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
    logLayout->addLayout(makeButtonRow({cmdClearLog}));
    SSTab1->addTab(log, QStringLiteral("Log"));

    cmdApply = new QPushButton(QStringLiteral("Apply"), this);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdApply->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    layout->addLayout(makeButtonRow({cmdOK, cmdCancel, cmdApply}));

    for (QLineEdit* box : {txtName, txtLoginName, txtPassword})
        connect(box, &QLineEdit::textEdited, this, &frmHardwareProperties::txtEdit_KeyPress);
    connect(cmdApply, &QPushButton::clicked, this, &frmHardwareProperties::cmdApply_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmHardwareProperties::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmHardwareProperties::cmdCancel_Click);
    connect(cmdClearLog, &QPushButton::clicked, this, &frmHardwareProperties::cmdClearLog_Click);
}

void frmHardwareProperties::txtEdit_KeyPress()
{
    cmdApply->setEnabled(true);
}

bool frmHardwareProperties::ApplyChanges()
{
    if (!Parent || !Parent->UnitInfo())
        return true;
    const auto& unit = Parent->UnitInfo();
    const QString name = txtName->text().trimmed().isEmpty() ? unit->IPAddress() : txtName->text();
    if (const QString taken = takenUnitName(name, unit->IPAddress()); !taken.isEmpty()) {
        forms::MsgBox(taken, forms::vbCritical | forms::vbOKOnly);
        return false;
    }
    unit->setEntryText(name);
    unit->setUserName(txtLoginName->text().trimmed().isEmpty() ? orvanetalun::defaultUnitLogin().userName
                                                               : txtLoginName->text());
    unit->setPassword(txtPassword->text().trimmed().isEmpty() ? propertiesFallbackPassword() : txtPassword->text());
    Parent->ReceiveEvents(PropertiesApplied);
    cmdApply->setEnabled(false);
    return true;
}

void frmHardwareProperties::cmdOK_Click()
{
    // A refused change keeps the window open.
    if (cmdApply->isEnabled() && !ApplyChanges())
        return;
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
