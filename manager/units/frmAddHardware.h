#pragma once
// "Add New Hardware": adds a unit to the units store and shows it in the explorer at once.
// The units list file is not written here; the store is marked as changed.
#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QGroupBox;

namespace manager {

class UnitsViewsHost;

class frmAddHardware : public QDialog {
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

    QGroupBox* Frame1;
    std::array<QLabel*, 4> Label1{};
    std::array<QLineEdit*, 4> txtIPAddress{};
    QLineEdit* txtName;
    QLineEdit* txtLoginName;
    QLineEdit* txtPassword;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UnitsViewsHost* host_;
};

} // namespace manager
