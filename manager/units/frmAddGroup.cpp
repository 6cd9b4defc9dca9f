/*
 * Asks for a group name and, on OK, adds an empty group to the units store under that name, marks
 * the store as changed and hands a matching entry to the explorer. Cancel closes the dialog
 * without touching the store.
 */
#include "manager/units/frmAddGroup.h"

#include "manager/model/clsVirudeUnitsManager.h"
#include "manager/units/UnitFields.h"
#include "manager/units/UnitsViewsHost.h"
#include "platform/forms/MsgBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace manager {

frmAddGroup::frmAddGroup(UnitsViewsHost* host, QWidget* parent) : QDialog(parent), host_(host)
{
    setObjectName(QStringLiteral("frmAddGroup"));
    setWindowTitle(QStringLiteral("Add New Group"));
    txtGroupName = new QLineEdit(this);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtGroupName);
    layout->addLayout(makeButtonRow({cmdOK, cmdCancel}));
    connect(cmdOK, &QPushButton::clicked, this, &frmAddGroup::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAddGroup::cmdCancel_Click);
}

// The trimmed text serves as both name and key, so " Lab " and "Lab" mean the same group. An empty
// name or an absent store ends the click silently, and a taken name ends it with a message; in
// these cases the dialog stays open and nothing is added.
void frmAddGroup::cmdOK_Click()
{
    const QString name = txtGroupName->text().trimmed();
    if (name.isEmpty() || !UnitsManager)
        return;
    if (UnitsManager->Groups()->ItemExists(name)) {
        forms::MsgBox(QStringLiteral("Group name already exists. Try a different name."),
                      forms::vbCritical | forms::vbOKCancel);
        return;
    }
    auto group = std::make_shared<clsGroup>();
    group->setGroupName(name);
    UnitsManager->Groups()->Add(group, name);
    UnitsManager->setDirtyUnitsFlag(true);
    auto entry = orvanetalun::clsEntryInfo::create();
    entry->setEntryText(name);
    entry->setKey(name);
    entry->setEntryType(orvanetalun::eEntryType::tGroup);
    showAddedEntry(host_, entry, name);
    accept();
}

void frmAddGroup::cmdCancel_Click()
{
    reject();
}

} // namespace manager
