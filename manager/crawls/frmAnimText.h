#pragma once
// "Text Teasers": the window in which an operator picks a template logo, edits the lines of
// its text groups, writes a new animated-text logo from it and sends that logo to the ticked
// units. Units and sending come through AnimTextUnits and AnimTextSender (AnimTextLinks.h).
#include "manager/crawls/AnimTextLinks.h"
#include "manager/crawls/AnimTextViews.h"
#include "manager/crawls/clsAnimTextManger.h"
#include "manager/crawls/frmEnterElementText.h"

#include "platform/forms/CommonDialog.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvanetalun {
class clsOrvansRegistry;
}

class frmAnimText : public QWidget, public crawls::ElementTextReceiver {
    Q_OBJECT
public:
    struct Setup {
        std::shared_ptr<orvanetalun::clsOrvansRegistry> settings; // the program's settings store
        QString appDataFolder;
        // Where the built-in templates are; empty for "Templates" in the program's folder.
        QString templatesFolder;
        crawls::AnimTextUnits* units = nullptr;   // none: no unit tree, nothing ticked
        crawls::AnimTextSender* sender = nullptr; // none: nothing is sent
        std::function<bool()> stripExtensionOn;   // uploads lose their logo extension
        QStringList fontFolders;                  // of the element dialog's catalogue
    };

    explicit frmAnimText(Setup setup, QWidget* parent = nullptr);
    ~frmAnimText() override;

    // Ticks these units in the unit tree; none does nothing.
    void AddUnits(const orvanetalun::clsEntries* units);

    void ReceiveNewElemnt(crawls::clsAnimTextElementPtr element) override;
    void ModifyElement(crawls::clsAnimTextElementPtr element, const QString& key) override;
    void AnimTextTree_NodeClicked(QTreeWidgetItem* node);

    // Commands.
    void lvTemplates_ItemClick(QTreeWidgetItem* item);
    void Command3_Click(); // Load Text Data
    void Command4_Click(); // New...
    void Command6_Click(); // Edit...
    void Command5_Click(); // Delete
    void Command8_Click(); // Upload
    void Command7_Click(); // Exit
    void Toolbar1_ButtonClick(const QString& key);

    // Writes the logo; true when a logo was written by this call.
    bool CreateTextLogo();
    // Queues the state query and the upload of the logo just written.
    void SendTextLogo();

    // State and controls, for the tests.
    crawls::clsAnimTextManger& LogoManager() { return logoManager_; }
    crawls::clsAnimTextGroupTree& AnimTextTree() { return *animTextTree_; }
    crawls::clsAnimTextList& ElementList() { return elementList_; }
    int CurrentGroup() const { return currentGroup_; }
    const QString& LogoFileName() const { return logoFileName_; }
    const QString& TemplatesFolder() const { return templatesFolder_; }
    frmEnterElementText* elementDialog() const { return dialog_; }
    QString statusText() const;

    QGroupBox* Frame5 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QTreeWidget* lvElements = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command8 = nullptr;
    QPushButton* Command7 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QTreeWidget* tvGroups = nullptr;
    QGroupBox* Frame2 = nullptr;
    QPushButton* Command3 = nullptr;
    QTreeWidget* lvTemplates = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QToolBar* Toolbar1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void LoadTemplateTree();
    void FillTemplateList();
    void setStatus(const QString& text);
    // The group shown, or none when the manager has no group at CurrentGroup.
    crawls::clsAnimTextGroupPtr currentGroupObject();
    frmEnterElementText* dialog();
    QString templateFile(int number) const;

    Setup setup_;
    forms::CommonDialog CD1;
    crawls::AnimTextImages imgAnimText;
    crawls::clsAnimTextGroupTree* animTextTree_ = nullptr;
    crawls::clsAnimTextList elementList_;
    crawls::clsAnimTextManger logoManager_;
    QPointer<frmEnterElementText> dialog_;
    QLabel* stat_ = nullptr;
    int16_t currentGroup_ = 0;
    int16_t lineCounter_ = 0;
    QString logoFileName_;
    QString templatesFolder_;
    bool saved_ = false;
};
