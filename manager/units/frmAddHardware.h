#pragma once
// "Add New Hardware": adds a unit to the units store and shows it in the explorer at once.
// The units list file is not written here; the store is marked as changed.
#include "manager/units/UnitFields.h"

#include <QDialog>

class QPushButton;

namespace manager {

class UnitsViewsHost;

class frmAddHardware : public QDialog, public UnitFields {
    Q_OBJECT
public:
    // host may be null: then only the store changes.
    explicit frmAddHardware(UnitsViewsHost* host = nullptr, QWidget* parent = nullptr);

    // Each box: at three characters the focus moves on; on leaving, the text becomes its
    // decimal value (010 -> 10).
    void txtIPAddress_Change(int index);
    void txtIPAddress_Validate(int index);
    void cmdOK_Click();
    void cmdCancel_Click();

    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UnitsViewsHost* host_;
};

} // namespace manager
