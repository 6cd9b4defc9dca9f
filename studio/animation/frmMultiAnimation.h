#pragma once
// "Load Animation Frames": a modeless window that loads many frames into the
// current segment at once. A folder tree and a file view pick image files,
// which go to a fill list and a key list (smart lists); "Done" grows the
// current segment and hands both ordered lists to the frame list builders.
// Its place, folder, view mode and sort column are kept in the Anim settings.
#include "studio/animation/clsSmartList.h"

#include <QWidget>

#include <array>
#include <memory>

class AnimationHost;
struct StudioState;
class QAbstractItemView;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QListView;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QToolBar;
class QTreeView;

class frmMultiAnimation : public QWidget {
public:
    frmMultiAnimation(StudioState& state, AnimationHost& host, QWidget* owner = nullptr);
    ~frmMultiAnimation() override;

    // Adds the plain files selected in the file view to the fill list
    // (target 1) or the key list (target 2).
    void AddSelectedFiles(int target);
    void ClearFrameLists();

    // Handlers.
    void Command1_Click(); // Done
    void Command2_Click(); // Cancel
    void chkKeySignal_Click();
    // A button of Toolbar1 .. Toolbar7 by its key.
    void Toolbar_ButtonClick(int bar, const QString& key);
    // An entry of the "View" drop-down menu by its key.
    void Toolbar7_ButtonMenuClick(const QString& key);
    void FileView1_ColumnSort(const QString& name, int index);

    // The file view: folder, view mode (0 large icons, 1 details, 2 list, 3 small icons).
    QString folder() const;
    void setFolder(const QString& path);
    int viewMode() const { return viewMode_; }
    void setViewMode(int mode);
    // The file view's current item view (for the selection).
    QAbstractItemView* fileView() const;
    QFileSystemModel* fileModel() const { return files_; }

    animation::clsSmartList& fillList() { return *fill_; }
    animation::clsSmartList& keyList() { return *key_; }

    QComboBox* ShComboBox1 = nullptr;
    QTreeView* FolderView1 = nullptr;
    QListWidget* lstFill = nullptr;
    QLabel* lblFill = nullptr;
    QListWidget* lstKey = nullptr;
    QLabel* lblKey = nullptr;
    QCheckBox* chkKeySignal = nullptr;
    QPushButton* Command1 = nullptr;    // "Done"
    QPushButton* Command2 = nullptr;    // "Cancel"
    QPushButton* Command3 = nullptr;    // "Add to Fill >>"
    QPushButton* Command5 = nullptr;    // "Add to Key >>"
    std::array<QToolBar*, 8> Toolbar{}; // Toolbar1 .. Toolbar7 at their numbers
    QStatusBar* StatusBar1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildBrowser(QWidget* panel);
    QWidget* buildGroup(const QString& title, bool key);
    void placeWindow();
    QString setting(const QString& key, const QString& fallback) const;
    void saveSetting(const QString& key, const QString& value);

    StudioState& s_;
    AnimationHost& host_;
    std::unique_ptr<animation::clsSmartList> fill_;
    std::unique_ptr<animation::clsSmartList> key_;
    bool loaded_ = false;
    int viewMode_ = 0;
    QString viewTag_; // the "View" button's tag
    QFileSystemModel* folders_ = nullptr;
    QFileSystemModel* files_ = nullptr;
    QStackedWidget* views_ = nullptr;
    QListView* iconView_ = nullptr;
    QTreeView* detailsView_ = nullptr;
};
