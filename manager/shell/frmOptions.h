#pragma once
// "Options": the upload option that strips file extensions, the temporary and
// crawl folders, the enhanced-font option of the crawl editor, and deletion of
// temporary files and of the unit and daily logs. The main window shows it
// modally over the program's variables named in OptionsContext.
#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvanetalun {
class clsOrvansRegistry;
}

namespace manager {

class clsDeviceManager;

// What the dialog reads and changes of the program's state. The pointers must outlive
// the dialog; deviceManager and createFolderIfMissing may be none.
struct OptionsContext {
    std::shared_ptr<orvanetalun::clsOrvansRegistry> settings; // the program's settings store
    QString* TempFilesFolder = nullptr;
    QString* CrawlFilesFolder = nullptr;
    bool* StripExtensionOn = nullptr;
    QString LogFilesFolder;
    QString DailyLogsFolder;
    clsDeviceManager* DeviceManager = nullptr; // the explorer's, while it is open
    // Creates the last level of a folder that is missing, with its own message on failure.
    std::function<void(const QString& folder)> CreateFolderIfMissing;
};

// Deletes every file directly in the folder, read-only ones included, going on past
// files that cannot be deleted; subfolders are left. True when the folder then holds
// no file; false for a missing folder.
bool DeleteAllFilesIn(const QString& folder);

class frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(OptionsContext context, QWidget* parent = nullptr);
    ~frmOptions() override;

    // Handlers.
    void tvOptions_NodeClick(QTreeWidgetItem* node);
    void chkEnhancedFont_Click();
    void chkStripEXtension_Click();
    void cmdBrowse_Click();
    void Command3_Click();  // browse for the crawl folder
    void cmdDelete_Click(); // Delete Temporary Files
    void Command1_Click();  // Delete Units Log Files
    void Command2_Click();  // Delete Daily Log Files
    void cmdOK_Click();
    void cmdCancel_Click();

    // The page shown: 0 Files, 1 Log Files, 2 Crawl Options; -1 for none.
    int currentPage() const;

    QTreeWidget* tvOptions;
    QLabel* lblHeader;
    std::array<QWidget*, 3> Frame1{};
    QCheckBox* chkStripEXtension;
    QLineEdit* txtTempPath;
    QPushButton* cmdBrowse;
    QPushButton* cmdDelete;
    QPushButton* Command2;
    QPushButton* Command1;
    QLineEdit* txtCrawlPath;
    QPushButton* Command3;
    QCheckBox* chkEnhancedFont;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // Escape and the window's close button cancel too.
    void reject() override;

private:
    void Form_Load();
    void showPage(const QString& text, int page);
    // Browse for a folder starting at the box's text; a folder chosen goes into the box.
    void browse(QLineEdit* box, bool& chosen);
    void saveSetting(const QString& section, const QString& key, const QString& value) const;
    void deleteLogs(const QString& folder, bool units);

    OptionsContext context_;
    QStackedWidget* pages_;
    QWidget* noPage_;
    bool tempPathChosen_ = false;
    bool crawlPathChosen_ = false;
    bool stripExtensionClicked_ = false;
    int enhancedFontAtLoad_ = 1;
    int enhancedFont_ = 1;
    bool closing_ = false;
};

} // namespace manager
