#pragma once
// "Text Teaser": the dialog in which a line of animated text is entered or changed, with its
// font, size, position and justification. OK builds a new element and hands it to the
// animated text window: as a new line (TextEntryState 1) or in place of the line it was
// opened with (TextEntryState 2). OK and Cancel hide the dialog; its lists and fields stay
// for the next time.
#include "manager/crawls/AnimTextModel.h"

#include "library/clsFontManager.h"

#include <QDialog>
#include <QPoint>
#include <QStringList>

#include <memory>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace orvanetalun {
class clsOrvansRegistry;
}

namespace crawls {

// The window the dialog hands its elements to.
class ElementTextReceiver {
public:
    virtual ~ElementTextReceiver() = default;
    virtual void ReceiveNewElemnt(clsAnimTextElementPtr element) = 0;
    virtual void ModifyElement(clsAnimTextElementPtr element, const QString& key) = 0;
};

} // namespace crawls

class frmEnterElementText : public QDialog {
    Q_OBJECT
public:
    enum EntryState : int { AddLine = 1, EditLine = 2 };

    struct Setup {
        std::shared_ptr<orvanetalun::clsOrvansRegistry> settings;
        // The animated text window's Left and Top in twips: where the dialog first opens.
        QPoint ownerTwips;
        // Folders of the enhanced font catalogue; empty for the system's font folders.
        QStringList fontFolders;
    };

    frmEnterElementText(Setup setup, crawls::ElementTextReceiver* receiver, QWidget* parent = nullptr);
    ~frmEnterElementText() override;

    int TextEntryState() const { return textEntryState_; }
    void setTextEntryState(int state) { textEntryState_ = state; }

    // Fills the fields from the line and shows the dialog without making it modal.
    void GetTextLine(const crawls::clsAnimTextElement& element);

    // Handlers.
    void Command2_Click(); // OK
    void Command1_Click(); // Cancel
    void cmbFontName_Change();
    void cmbFontSize_Change();

    // The controls, for the window's tests.
    QTextEdit* txtAnimText = nullptr;
    QComboBox* cmbFontName = nullptr;
    QComboBox* cmbFontSize = nullptr;
    QComboBox* cmbJustification = nullptr;
    QLineEdit* txtH = nullptr;
    QLineEdit* txtV = nullptr;
    QGroupBox* Frame1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command1 = nullptr;

    orvanetalun::clsFontManager* fontManager() const { return fontManager_.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FillFontList();
    void FillLists();
    void saveSettings();
    // The element's font name as OK stores it.
    QString chosenFontName() const;

    Setup setup_;
    crawls::ElementTextReceiver* receiver_;
    std::unique_ptr<orvanetalun::clsFontManager> fontManager_;
    int textEntryState_ = 0;
    QString key_;
    bool saved_ = false;
};
