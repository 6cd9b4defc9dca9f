/*
 * Collects an address in four boxes, a name and a login, and turns them into one unit of the units
 * store. While the user types, the boxes pass the focus along and tidy their own text; OK tidies
 * them again, checks everything and only then builds the entry. The joined address is the unit's
 * key in the store. Each refusal returns before the store is touched and leaves the dialog open
 * for correction.
 */
#include "manager/units/frmAddHardware.h"

#include "library/DefaultUnitLogin.h"
#include "manager/model/clsVirudeUnitsManager.h"
#include "manager/units/UnitsViewsHost.h"
#include "platform/forms/MsgBox.h"

#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace manager {

frmAddHardware::frmAddHardware(UnitsViewsHost* host, QWidget* parent) : QDialog(parent), host_(host)
{
    setObjectName(QStringLiteral("frmAddHardware"));
    setWindowTitle(QStringLiteral("Add New Hardware"));
    // Has to come first: the layout, the tab order and the connections below use the frame and the
    // boxes it makes.
    makeUnitFields(this, true);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(makeButtonRow({cmdOK, cmdCancel}));

    QWidget* order[] = {txtIPAddress[0], txtIPAddress[1], txtIPAddress[2], txtIPAddress[3], txtName,
                        txtLoginName,    txtPassword,     cmdOK,           cmdCancel};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    for (int i = 0; i < 4; ++i) {
        connect(txtIPAddress[std::size_t(i)], &QLineEdit::textChanged, this, [this, i] { txtIPAddress_Change(i); });
        txtIPAddress[std::size_t(i)]->installEventFilter(this);
    }
    connect(cmdOK, &QPushButton::clicked, this, &frmAddHardware::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAddHardware::cmdCancel_Click);
}

// Only watches: the event still goes on to the box, which needs its own focus handling.
bool frmAddHardware::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        for (int i = 0; i < 4; ++i)
            if (watched == txtIPAddress[std::size_t(i)])
                txtIPAddress_Validate(i);
    return QDialog::eventFilter(watched, event);
}

// Typing 010 moves the focus on, the loss of focus runs txtIPAddress_Validate, and its
// setText("10") lands here again, where two characters are too few to move the focus a second
// time.
void frmAddHardware::txtIPAddress_Change(int index)
{
    if (txtIPAddress[std::size_t(index)]->text().size() < 3)
        return;
    if (index < 3)
        txtIPAddress[std::size_t(index + 1)]->setFocus();
    else
        txtName->setFocus();
}

// Text that is not a number stays as typed, so that cmdOK_Click can judge it.
void frmAddHardware::txtIPAddress_Validate(int index)
{
    QLineEdit* box = txtIPAddress[std::size_t(index)];
    bool ok = false;
    const int value = box->text().trimmed().toInt(&ok);
    if (ok && box->text() != QString::number(value))
        box->setText(QString::number(value));
}

void frmAddHardware::cmdOK_Click()
{
    // OK leaves the box being typed in; every box is normalised as leaving it does.
    for (int i = 0; i < 4; ++i)
        txtIPAddress_Validate(i);
    QStringList parts;
    for (QLineEdit* box : txtIPAddress) {
        if (box->text().trimmed().isEmpty()) {
            forms::MsgBox(QStringLiteral("Invalid IP Address."), forms::vbCritical | forms::vbOKOnly);
            return;
        }
    }
    // Runs after the check for blank boxes, so a blank box is reported even when another box holds
    // no number.
    for (QLineEdit* box : txtIPAddress) {
        bool ok = false;
        const int value = box->text().trimmed().toInt(&ok);
        if (!ok)
            return; // not a number: nothing is added, the dialog stays
        if (value >= 256) {
            forms::MsgBox(QStringLiteral("Invalid IP Address."), forms::vbCritical | forms::vbOKOnly);
            return;
        }
        parts << box->text();
    }
    if (!UnitsManager)
        return;
    const QString address = parts.join(u'.');
    if (UnitsManager->HardwareList()->ItemExists(address)) {
        forms::MsgBox(QStringLiteral("Unit IP Address already exists. Try a different IP Address."),
                      forms::vbCritical | forms::vbOKOnly);
        return;
    }
    if (txtName->text().size() > clsVirudeUnitsManager::kMaxUnitNameLength) {
        forms::MsgBox(QStringLiteral("The unit name is too long: at most %1 characters.")
                          .arg(clsVirudeUnitsManager::kMaxUnitNameLength),
                      forms::vbCritical | forms::vbOKOnly);
        return;
    }
    const orvanetalun::UnitLogin login = orvanetalun::defaultUnitLogin();
    // User name and password fall back to the default login separately, and a blank name becomes
    // the address. Blanks only decide whether the fallback applies; text that holds more is taken
    // as typed, outer spaces included.
    const QString user = txtLoginName->text().trimmed().isEmpty() ? login.userName : txtLoginName->text();
    const QString password = txtPassword->text().trimmed().isEmpty() ? login.password : txtPassword->text();
    const QString name = txtName->text().trimmed().isEmpty() ? address : txtName->text();
    if (const QString taken = takenUnitName(name, address); !taken.isEmpty()) {
        forms::MsgBox(taken, forms::vbCritical | forms::vbOKOnly);
        return;
    }

    auto entry = makeUnitEntry(address, name, user, password);
    auto shown = entry;
    UnitsManager->HardwareList()->Add(entry, address);
    UnitsManager->setDirtyUnitsFlag(true);
    showAddedEntry(host_, shown, QString());
    accept();
}

void frmAddHardware::cmdCancel_Click()
{
    reject();
}

} // namespace manager
