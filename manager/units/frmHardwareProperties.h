#pragma once
// "Unit Properties": a unit's address, name and login on the "Network" tab and its log on
// the "Log" tab. It edits the store's own entry on Apply and reports to its record.
#include "manager/units/UnitFields.h"

#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace manager {

class clsHardwareProperties;

class frmHardwareProperties : public QWidget, public UnitFields {
    Q_OBJECT
public:
    // With a parent, a dialog of the parent's window, which the window manager keeps above it.
    explicit frmHardwareProperties(QWidget* parent = nullptr);

    // The record of this window; none once the record let go of it.
    clsHardwareProperties* Parent = nullptr;

    void txtEdit_KeyPress();
    // False when the name is another unit's: nothing changes.
    bool ApplyChanges();
    void cmdApply_Click() { ApplyChanges(); }
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdClearLog_Click();

    QTabWidget* SSTab1;
    QPlainTextEdit* txtLog;
    QPushButton* cmdClearLog;
    QPushButton* cmdApply;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace manager
