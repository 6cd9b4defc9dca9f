#pragma once
// "Unit Properties": a unit's address, name and login on the "Network" tab and its log on
// the "Log" tab. It edits the store's own entry on Apply and reports to its record.
#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QGroupBox;

namespace manager {

class clsHardwareProperties;

class frmHardwareProperties : public QWidget {
    Q_OBJECT
public:
    explicit frmHardwareProperties(QWidget* parent = nullptr);

    // The record of this window; none once the record let go of it.
    clsHardwareProperties* Parent = nullptr;

    void txtEdit_KeyPress();
    void ApplyChanges();
    void cmdApply_Click() { ApplyChanges(); }
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdClearLog_Click();

    QTabWidget* SSTab1;
    QGroupBox* Frame1;
    std::array<QLabel*, 4> Label1{};
    std::array<QLineEdit*, 4> txtIPAddress{};
    QLineEdit* txtName;
    QLineEdit* txtLoginName;
    QLineEdit* txtPassword;
    QPlainTextEdit* txtLog;
    QPushButton* cmdClearLog;
    QPushButton* cmdApply;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace manager
