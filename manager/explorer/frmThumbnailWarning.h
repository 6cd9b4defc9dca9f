#pragma once
// The question asked before a list switches to the thumbnail view, which can take
// a while. The user may turn the question off (setting Settings/"SwichToThumbnailView").
#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;
class QCloseEvent;

namespace orvanetalun {
class clsOrvansRegistry;
}

class frmThumbnailWarning : public QDialog {
    Q_OBJECT
public:
    frmThumbnailWarning(const orvanetalun::clsOrvansRegistry& settings, QWidget* owner = nullptr);

    QCheckBox* chkThumbView = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The answer: true after "OK".
    bool SwitchtoThumbnailView() const { return switchToThumbnailView_; }

    // Saves the check box ("1" ticked, "0" not, nothing when grayed); the program's own unloading.
    void Form_Unload();

protected:
    // The title bar's close box and the system menu are refused.
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void cmdOK_Click();
    void cmdCancel_Click();

    const orvanetalun::clsOrvansRegistry& settings_;
    bool switchToThumbnailView_ = false;
    bool answered_ = false;
};

// The main window's "Thumbnails" question: true when the list may switch to the
// thumbnail view, asking through the dialog unless the user turned it off. The
// dialog is shown by exec (QDialog::exec when none is given).
bool confirmThumbnailView(const orvanetalun::clsOrvansRegistry& settings, QWidget* owner = nullptr,
                          const std::function<int(QDialog&)>& exec = {});
