#pragma once
// "Firmware Upgrade": pick a firmware file, see what it is for, tick the units
// to upgrade and start the upgrade. One firmware-upgrade action for all ticked
// units, then a logout of each, goes to the device manager; the engine checks
// each unit's model against the file. The explorer appends the results to
// lstUpgradeInfo and marks the units in UnitsTree. The window is not modal and
// deletes itself when it closes; holders keep a QPointer.
#include "manager/engine/Firmware.h"
#include "manager/units/clsCheckedTree.h"
#include "platform/forms/CommonDialog.h"

#include <QWidget>

#include <functional>
#include <memory>

class QListWidget;
class QPushButton;
class QTextEdit;
class QTreeWidget;

namespace orvanetalun {
class clsOrvansRegistry;
}

namespace manager {

class clsDeviceManager;

class frmFirmwareUpgrade : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        std::shared_ptr<orvanetalun::clsOrvansRegistry> settings; // keeps the window's position; may be none
        // The device manager that takes the upgrades, asked for at each upgrade (asking may
        // load the units explorer); none or a none answer: nothing is queued.
        std::function<clsDeviceManager*()> deviceManager;
    };

    // Loads at once: placed where it was last closed, its tree filled with the store's units.
    explicit frmFirmwareUpgrade(Setup setup, QWidget* parent = nullptr);
    ~frmFirmwareUpgrade() override;

    // Ticks these units; nothing when there are none.
    void AddCheckedUnits(const orvanetalun::clsEntries* units);
    clsCheckedTree* UnitsTree() const { return unitsTree_.get(); }
    // The header of the open firmware file; none while no file is open.
    const clsGetBinHardwareType* BinFile() const { return binFile_.get(); }

    // Handlers.
    void cmdOpenFile_Click();
    void cmdUpgrade_Click();
    void cmdCheckAll_Click();
    void cmdResetAll_Click();
    void cmdDone_Click();
    void cmdTestLines_Click();
    void cmdTestError_Click();

    QTextEdit* rtbFileInfo;
    QTreeWidget* tvUnits;
    QListWidget* lstUpgradeInfo;
    QPushButton* cmdOpenFile;
    QPushButton* cmdUpgrade;
    QPushButton* cmdCheckAll;
    QPushButton* cmdResetAll;
    QPushButton* cmdDone;
    // Developer tests, hidden: sample result lines, and a unit marked failed.
    QPushButton* cmdTestLines;
    QPushButton* cmdTestError;
    forms::CommonDialog CommonDialog1;

    // The addresses and file name of the developer tests.
    static inline const QString kTestUnit1 = QStringLiteral("192.0.2.10");
    static inline const QString kTestUnit2 = QStringLiteral("192.0.2.11");
    static inline const QString kTestFile = QStringLiteral("TEST.BIN");

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void openFile();
    void upgrade();
    void showHeader(const clsGetBinHardwareType& header);
    QString setting(const QString& key, const QString& fallback) const;
    void saveSetting(const QString& key, const QString& value) const;

    Setup setup_;
    std::unique_ptr<clsCheckedTree> unitsTree_;
    std::unique_ptr<clsGetBinHardwareType> binFile_;
};

} // namespace manager
