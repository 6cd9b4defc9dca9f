#pragma once
// "Local List", the local files pane beside the units explorer: a combo of the mounted
// volumes above a folder tree, and the files of the chosen folder in one of four view
// styles or as thumbnails of its logo files. Its folder is where downloads from units go;
// its menus run the in-place logo edits and start the schedule tool.
#include "manager/explorer/ExplorerHost.h"
#include "manager/explorer/ExplorerRecords.h"

#include "platform/forms/ImageList.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QFileSystemModel;
class QItemSelectionModel;
class QListView;
class QTreeView;
class clsThumbManager;

namespace orvanetalun {
class clsEntries;
class clsOrvansRegistry;
} // namespace orvanetalun

namespace manager {

class ExplorerListView;
class clsFTPList;

// What the pane needs of the main window.
class LocalPaneHost {
public:
    virtual ~LocalPaneHost() = default;
    // The main window's inner width and height in twips.
    virtual QSize mainClientSizeTwips() const = 0;
    // The tick of the main window's "Local List" item.
    virtual void setLocalListChecked(bool checked) = 0;
};

// The pane's file view: a folder's files and folders in one of four styles.
class LocalFileView : public QWidget {
    Q_OBJECT
public:
    enum Style { LargeIcons = 0, Details = 1, SmallIcons = 2, ListStyle = 3 };
    explicit LocalFileView(QWidget* parent = nullptr);

    QString Path() const { return path_; }
    void setPath(const QString& path);
    int16_t View() const { return style_; }
    void setView(int16_t style);
    // The folder's items in the view's order, and the selected ones.
    QStringList Items() const;
    QStringList SelectedItems() const;
    // Selects the items with these full paths (tests and the keyboard's own selection).
    void select(const QStringList& paths);
    // Reads the folder anew.
    void Refresh();
    QFileSystemModel* model() const { return model_; }
    QListView* iconView() const { return icons_; }
    QTreeView* detailsView() const { return details_; }

signals:
    // The folder shown changed; carries its path.
    void PathChanged(const QString& path);
    // A context request on an item (its full path; empty over empty space).
    void ItemContextRequest(const QString& path);
    // The model has read the folder.
    void directoryLoaded(const QString& path);

protected:
    // Both views fill the control, whichever shows.
    void resizeEvent(QResizeEvent* event) override;

private:
    void makeModel();

    QString path_;
    int16_t style_ = Details;
    QFileSystemModel* model_ = nullptr;
    QItemSelectionModel* selection_ = nullptr;
    QListView* icons_;
    QTreeView* details_;
};

class frmLocal : public QWidget, public LocalFilesSource {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("Local List");
    // The splitter between the left column and the file view, in twips.
    static constexpr int kGap = 50;

    struct Setup {
        LocalPaneHost* host = nullptr;
        std::shared_ptr<orvanetalun::clsOrvansRegistry> settings;
        QString appDataFolder; // the folder of a first start
        QString programFolder; // holds Pendry/pendry; empty: the program's folder
        bool debugMode = false;
        const forms::ImageList* menuPictures = nullptr; // the explorer's menu pictures
    };

    explicit frmLocal(Setup setup, QWidget* parent = nullptr);
    ~frmLocal() override;

    void Form_Load();
    // Saves the settings (unless minimised) and releases the thumbnails; always closes.
    bool Form_QueryUnload();
    void Form_Resize();
    // The controls have been placed from outside (the main window's default layout): later
    // resizes keep the left column's width and the file view's left edge.
    void LayoutArranged();
    void Form_MouseDown(Qt::MouseButton button, int x);
    void Form_MouseMove(int x);
    void Form_MouseUp();

    // ---- what the explorer reads ----
    QString LocalFolder() override;
    std::vector<Item> SelectedItems() override;
    void RefreshFileView() override;

    // ---- menus ----
    // The menu of local items; the chosen caption, empty when dismissed.
    QString ShowPopUpMenu();
    // A command of the file view's menu, on the item clicked (its full path).
    void RunFileViewCommand(const QString& caption, const QString& clickedPath);
    // A command of the thumbnails list's menu, on the row clicked.
    void RunThumbnailCommand(const QString& caption, const clsFTPListItemPtr& row);
    void filevLocal_ItemContextRequest(const QString& path);
    void LocalList_ItemRightClicked(const clsFTPListItemPtr& row);

    // ---- views ----
    void ShowThumbnailsView();
    void ShowFileView();
    bool InThumbnailsView() const;
    // One local entry per file of the folder, under its full path: regular files, and
    // other files that are not folders (pipes, sockets), which are listed but never read.
    // Symbolic links are not followed.
    std::unique_ptr<orvanetalun::clsEntries> GetLocalFolderFiles() const;
    // Starts Pendry/pendry in the program's folder with the file as its one argument.
    void StartScheduleTool(const QString& path);

    clsFTPList* LocalList() const { return localList_.get(); }
    clsThumbManager* ThumbManager() const { return thumbManager_.get(); }
    bool Resizing() const { return resizing_; }
    QString DebugSuffix() const;

    // ---- controls ----
    QComboBox* cmboLocal;
    QTreeView* foldervLocal;
    LocalFileView* filevLocal;
    ExplorerListView* LocalListView;
    forms::ImageList imgThumbnail;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* frame() const;
    void InitLocalViews();
    void CreateLocalList();
    void ReleaseThumbnails();
    void placeRight(const QRect& twips);
    void propertiesForFiles(const QString& clickedPath);
    void propertiesForRows(const clsFTPListItemPtr& row);
    void cmboLocal_Changed(int index);
    void foldervLocal_Clicked(const QModelIndex& index);
    void cmboLocal_PathEntered(const QString& text);

    Setup setup_;
    std::unique_ptr<clsThumbManager> thumbManager_;
    std::unique_ptr<clsFTPList> localList_;
    QFileSystemModel* folderModel_ = nullptr;
    bool resizing_ = false;
    bool firstLayoutDone_ = false;
    bool closed_ = false;
    // The layout in twips.
    QRect combo_, folders_, files_;
};

} // namespace manager
