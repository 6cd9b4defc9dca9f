#pragma once
// "Add New Group": adds an empty group to the units store and shows it in the explorer.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace manager {

class UnitsViewsHost;

class frmAddGroup : public QDialog {
    Q_OBJECT
public:
    // host may be null: then only the store changes.
    explicit frmAddGroup(UnitsViewsHost* host = nullptr, QWidget* parent = nullptr);

    void cmdOK_Click();
    void cmdCancel_Click();

    QLineEdit* txtGroupName;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    UnitsViewsHost* host_;
};

} // namespace manager
