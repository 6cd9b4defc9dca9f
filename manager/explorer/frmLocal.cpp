/*
 * Lets the user browse the desktop's own files through a volume box, a folder tree and a file
 * view, with a thumbnail list that can take the file view's place. The box and the tree both lead
 * to LocalFileView::setPath, whose PathChanged signal writes the path back into the box and brings
 * the file view forward. Form_Load has to run before thumbnails can be shown, as it creates their
 * manager and list; Form_QueryUnload stores the layout and folder and releases the manager. Layout
 * and splitter share rectangles kept in twips, which are turned into pixels when a widget is
 * placed. Both views open the same menu, but each has its own method to run the chosen caption.
 */
#include "manager/explorer/frmLocal.h"

#include "manager/explorer/ExplorerListView.h"
#include "manager/explorer/ExplorerSettings.h"
#include "manager/explorer/LocalLogoEdits.h"
#include "manager/explorer/ThumbManager.h"
#include "manager/explorer/clsFTPList.h"
#include "manager/model/LogoEdits.h"
#include "manager/units/clsPopUpMenu.h"

#include "common/HandlerGuard.h"
#include "library/SettingsAccess.h"
#include "library/clsEntries.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Twips.h"
#include "platform/shell/ProgramRunner.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStorageInfo>
#include <QTreeView>

#include <cmath>
#include <filesystem>

using orvanetalun::clsEntries;
using orvanetalun::clsEntryInfo;
using orvanetalun::eEntryType;
using orvanetalun::eThumbnailType;

namespace manager {

namespace {

using explorerkeys::kData;
using explorerkeys::kProgram;
using explorerkeys::kSettings;
// Shared by InitLocalViews and Form_QueryUnload, so that the folder is read back under the name it
// was stored under.
const QString kLocalFilePath = QStringLiteral("LocalFilePath");
// The main window's size in twips when there is no host to ask. At 15 twips to the pixel, 14040 by
// 12150 is 936 by 810 pixels.
constexpr int kFallbackClientWidth = 14040;
constexpr int kFallbackClientHeight = 12150;

// A regular file, a pipe or a socket: anything but a folder, a link or a missing name.
enum class FileKind { Regular, Other, None };
// Looks at the name itself without following a link, so a link falls to None even if it leads to a
// regular file. The file is not opened, so asking about a pipe cannot block, and the error_code
// overload reports a failed lookup without throwing.
FileKind kindOf(const QString& path)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path.toStdString(), error);
    if (error)
        return FileKind::None;
    switch (status.type()) {
    case std::filesystem::file_type::regular: return FileKind::Regular;
    // These kinds are still listed by GetLocalFolderFiles, with size 0, but ShowThumbnailsView
    // does not read them.
    case std::filesystem::file_type::fifo:
    case std::filesystem::file_type::socket:
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character: return FileKind::Other;
    default: return FileKind::None;
    }
}

// Puts a view on the model and selection that both views share, so a choice made among the icons
// is still there in the details. The model has to be set first: setModel gives the view a
// selection model of its own, and setSelectionModel refuses one that belongs to a different model.
void prepareView(QAbstractItemView* view, QFileSystemModel* model, QItemSelectionModel* selection)
{
    view->setModel(model);
    view->setSelectionModel(selection);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // SelectedItems() depends on whole rows, because selectedRows() returns only rows in which all
    // columns are selected.
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Files dragged out reach the explorer as files of the desktop.
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragOnly);
    // Without this policy the view would not emit customContextMenuRequested, from which the
    // constructor makes ItemContextRequest.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
}

} // namespace

// ---- LocalFileView ----

LocalFileView::LocalFileView(QWidget* parent)
    : QWidget(parent), icons_(new QListView(this)), details_(new QTreeView(this))
{
    // The details show one folder as a flat table, so there are no branches to open.
    details_->setRootIsDecorated(false);
    details_->setItemsExpandable(false);
    icons_->setResizeMode(QListView::Adjust);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(icons_), static_cast<QAbstractItemView*>(details_)}) {
        // The lambda reads model_ when the menu is asked for, so it still works after makeModel
        // has replaced the model. A click beside the rows sends an empty path.
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
            const QModelIndex index = view->indexAt(at);
            emit ItemContextRequest(index.isValid() ? model_->filePath(index) : QString());
        });
    }
    makeModel();
    setView(Details);
}

// Both views are sized, the hidden one too, so setView only has to switch their visibility.
void LocalFileView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    icons_->setGeometry(rect());
    details_->setGeometry(rect());
}

// Builds a new model and selection, moves both views over to them and only then deletes the old
// pair, so no view is left on a deleted object. It serves the constructor as well as Refresh. The
// selection does not survive it.
void LocalFileView::makeModel()
{
    QFileSystemModel* old = model_;
    QItemSelectionModel* oldSelection = selection_;
    model_ = new QFileSystemModel(this);
    // On Unix, QDir::System is what lets pipes, sockets and device files into the listing.
    model_->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    model_->setReadOnly(true);
    // Only names, sizes and dates: a pipe or a device is never opened to find its icon.
    model_->setOption(QFileSystemModel::DontUseCustomDirectoryIcons);
    model_->setOption(QFileSystemModel::DontWatchForChanges, false);
    // Connected before setRootPath starts the loading, so that the signal for the first folder is
    // not missed.
    connect(model_, &QFileSystemModel::directoryLoaded, this, &LocalFileView::directoryLoaded);
    selection_ = new QItemSelectionModel(model_, this);
    prepareView(icons_, model_, selection_);
    prepareView(details_, model_, selection_);
    // setPath would return early for a path that has not changed, so the new model gets its root
    // here.
    if (!path_.isEmpty()) {
        const QModelIndex root = model_->setRootPath(path_);
        icons_->setRootIndex(root);
        details_->setRootIndex(root);
    }
    // The selection refers to the old model, so it is deleted before it.
    delete oldSelection;
    delete old;
}

// An unchanged path returns without a signal. This ends the round trip between tree, box and view,
// and it also means that choosing the folder already shown does not leave the thumbnails.
void LocalFileView::setPath(const QString& path)
{
    if (path == path_)
        return;
    path_ = path;
    const QModelIndex root = model_->setRootPath(path);
    icons_->setRootIndex(root);
    details_->setRootIndex(root);
    // The model still knows the folder just left, so without this SelectedItems() would go on
    // returning its files.
    selection_->clear();
    emit PathChanged(path);
}

// A code below LargeIcons or above ListStyle becomes Details, so exactly one of the two views is
// visible afterwards.
void LocalFileView::setView(int16_t style)
{
    style_ = style >= LargeIcons && style <= ListStyle ? style : int16_t(Details);
    switch (style_) {
    case LargeIcons: SetIconViewMode(*icons_, ExplorerListView::LargeIcons); break;
    case SmallIcons: SetIconViewMode(*icons_, ExplorerListView::SmallIcons); break;
    case ListStyle: SetIconViewMode(*icons_, ExplorerListView::List); break;
    default: break;
    }
    icons_->setVisible(style_ != Details);
    details_->setVisible(style_ == Details);
}

// Returns what the model has loaded so far. QFileSystemModel reads folders in the background, so
// right after setPath the result can be empty or short until directoryLoaded comes.
QStringList LocalFileView::Items() const
{
    QStringList out;
    const QModelIndex root = model_->index(path_);
    for (int i = 0; i < model_->rowCount(root); ++i)
        out << model_->filePath(model_->index(i, 0, root));
    return out;
}

QStringList LocalFileView::SelectedItems() const
{
    QModelIndexList rows = selection_->selectedRows();
    // The selection model promises no order, so the rows are sorted as the model has them. The
    // order matters, because RunFileViewCommand edits the first file.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList out;
    for (const QModelIndex& index : rows)
        out << model_->filePath(index);
    return out;
}

// Replaces the selection with the given paths and skips those the model cannot find. Whole rows
// are selected, otherwise SelectedItems() would not see them.
void LocalFileView::select(const QStringList& paths)
{
    selection_->clearSelection();
    for (const QString& path : paths) {
        const QModelIndex index = model_->index(path);
        if (index.isValid())
            selection_->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Folder and view style stay as they were, and PathChanged is not emitted, so a refresh does not
// switch from the thumbnails to the file view.
void LocalFileView::Refresh()
{
    // A new model reads the folder from the start.
    makeModel();
}

// ---- frmLocal ----

frmLocal::frmLocal(Setup setup, QWidget* parent) : QWidget(parent), setup_(std::move(setup))
{
    // Fills in what the caller left out, so the other methods can use setup_.settings without a
    // test.
    if (!setup_.settings)
        setup_.settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    if (setup_.programFolder.isEmpty())
        setup_.programFolder = QCoreApplication::applicationDirPath();
    setWindowTitle(kCaption);
    // Moves now arrive without a pressed button as well; Form_MouseMove drops them while resizing_
    // is false.
    setMouseTracking(true);

    cmboLocal = new QComboBox(this);
    foldervLocal = new QTreeView(this);
    filevLocal = new LocalFileView(this);
    LocalListView = new ExplorerListView(this);
    // The main window's default layout finds the controls by name.
    setObjectName(QStringLiteral("frmLocal"));
    cmboLocal->setObjectName(QStringLiteral("cmboLocal"));
    foldervLocal->setObjectName(QStringLiteral("foldervLocal"));
    filevLocal->setObjectName(QStringLiteral("filevLocal"));
    LocalListView->setObjectName(QStringLiteral("LocalListView"));

    folderModel_ = new QFileSystemModel(this);
    folderModel_->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    folderModel_->setReadOnly(true);
    // An empty root path lets the tree start above all volumes instead of in one folder.
    folderModel_->setRootPath(QString());
    foldervLocal->setModel(folderModel_);
    foldervLocal->setHeaderHidden(true);
    // The tree needs only column 0, the name; of the model's four columns, 1 to 3 are hidden.
    for (int column = 1; column < folderModel_->columnCount(); ++column)
        foldervLocal->hideColumn(column);

    // The root is stored as text and as item data. The box's text is overwritten with the current
    // folder, so cmboLocal_Changed and InitLocalViews read the data.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            cmboLocal->addItem(volume.rootPath(), volume.rootPath());
    }

    // Captured by value in each lambda, because this local is gone by the time a signal arrives.
    auto guard = [](auto&& body) { guardedHandler(kProgram, body); };
    connect(cmboLocal, &QComboBox::activated, this, [this, guard](int i) { guard([&] { cmboLocal_Changed(i); }); });
    // A click that moves to another folder calls foldervLocal_Clicked twice, here and through
    // currentChanged below; setPath ignores the second call.
    connect(foldervLocal, &QTreeView::clicked, this,
            [this, guard](const QModelIndex& i) { guard([&] { foldervLocal_Clicked(i); }); });
    // Keyboard moves in the folder tree choose the folder as clicks do.
    connect(foldervLocal->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, guard](const QModelIndex& i) { guard([&] { foldervLocal_Clicked(i); }); });
    // The combo's box shows the folder the file view shows; a folder typed there opens.
    cmboLocal->setEditable(true);
    // Typed folders are opened but do not join the list of volumes.
    cmboLocal->setInsertPolicy(QComboBox::NoInsert);
    // A combo box has a line edit only once it is editable, so this connection has to follow
    // setEditable.
    connect(cmboLocal->lineEdit(), &QLineEdit::returnPressed, this,
            [this, guard] { guard([&] { cmboLocal_PathEntered(cmboLocal->currentText()); }); });
    connect(filevLocal, &LocalFileView::ItemContextRequest, this,
            [this, guard](const QString& p) { guard([&] { filevLocal_ItemContextRequest(p); }); });
    // The one place where a changed folder reaches the box, whoever changed it. setEditText does
    // not raise activated, so writing the path back starts no further change.
    connect(filevLocal, &LocalFileView::PathChanged, this, [this, guard](const QString& path) {
        guard([&] {
            cmboLocal->setEditText(QDir::toNativeSeparators(path));
            ShowFileView();
        });
    });
}

// The list was given LocalListView, a child widget, so it is released while that widget still
// exists.
frmLocal::~frmLocal()
{
    ReleaseThumbnails();
    localList_.reset();
}

// Added to the names of the window's place and size, so a debug run keeps a layout of its own,
// LocalLeftDebug beside LocalLeft. ComboWidth and the folder are stored without it and are shared
// by both.
QString frmLocal::DebugSuffix() const
{
    return setup_.debugMode ? QStringLiteral("Debug") : QString();
}

// Inside an MDI area the sub-window is what has a place and a size on the desktop, so loading and
// saving have to use it; elsewhere the form is its own frame.
QWidget* frmLocal::frame() const
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return const_cast<frmLocal*>(this);
}

void frmLocal::Form_Load()
{
    resizing_ = false;
    const QSize main =
        setup_.host ? setup_.host->mainClientSizeTwips() : QSize(kFallbackClientWidth, kFallbackClientHeight);
    // The default is the lower half of the main window: with a height of 12150 twips, top and
    // height are both 6075. In debug mode it is the middle third, with 4050 for both.
    const int half = main.height() / (setup_.debugMode ? 3 : 2);
    const auto& s = *setup_.settings;
    const QString suffix = DebugSuffix();
    const int left = TwipsSetting(s, QStringLiteral("LocalLeft") + suffix, 0);
    const int top = TwipsSetting(s, QStringLiteral("LocalTop") + suffix, half);
    const int width = TwipsSetting(s, QStringLiteral("LocalWidth") + suffix, main.width());
    const int height = TwipsSetting(s, QStringLiteral("LocalHeight") + suffix, half);
    QWidget* f = frame();
    f->move(forms::twipsToPixels(left), forms::twipsToPixels(top));
    // At least one pixel each way, even if the stored size is zero or negative.
    f->resize(qMax(1, forms::twipsToPixels(width)), qMax(1, forms::twipsToPixels(height)));
    // Setting the path runs ShowFileView through PathChanged. On the first load localList_ does
    // not exist yet, so LocalListView is left alone there.
    InitLocalViews();
    thumbManager_ = std::make_unique<clsThumbManager>();
    thumbManager_->setImgThumbnail(&imgThumbnail);
    thumbManager_->setOwnerWindow(this);
    CreateLocalList();
    if (setup_.host)
        setup_.host->setLocalListChecked(true);
}

void frmLocal::InitLocalViews()
{
    const QString folder = orvanetalun::readSetting(setup_.settings.get(), kData, kLocalFilePath, setup_.appDataFolder);
    // The stored folder may have been removed since the last run, in which case the application
    // data folder is shown.
    filevLocal->setPath(QDir(folder).exists() ? folder : setup_.appDataFolder);
    // An edit of a logo there that a crash stopped half way is undone before anything reads it.
    playBackLogoJournals(filevLocal->Path());
    const QModelIndex index = folderModel_->index(filevLocal->Path());
    // This raises currentChanged, which leads back to setPath with the path it already has, so
    // nothing more happens.
    foldervLocal->setCurrentIndex(index);
    foldervLocal->scrollTo(index);
    // There is no break, so a later match replaces an earlier one: for a folder under /home the
    // row "/" matches, and then a row "/home" after it takes over.
    for (int i = 0; i < cmboLocal->count(); ++i) {
        if (filevLocal->Path().startsWith(cmboLocal->itemData(i).toString()))
            cmboLocal->setCurrentIndex(i); // the longest matching root comes last
    }
    // Choosing a volume in the loop put its root into the box, so the full path is written again
    // after it.
    cmboLocal->setEditText(QDir::toNativeSeparators(filevLocal->Path()));
}

// Only prepares the list and keeps it hidden; the rows come with ShowThumbnailsView.
void frmLocal::CreateLocalList()
{
    localList_ = std::make_unique<clsFTPList>();
    localList_->setListView(LocalListView);
    localList_->setimgThumbnail(&imgThumbnail);
    localList_->setListName(QStringLiteral("LISTLocal"));
    localList_->setListType(int32_t(eEntryType::tFile));
    LocalListView->hide();
    LocalListView->setGeometry(filevLocal->geometry());
    localList_->SetListForThumbnailView();
    // The connection belongs to the list made here and goes with it when localList_ is replaced or
    // reset.
    connect(localList_.get(), &clsFTPList::ItemRightClicked, this, [this](const clsFTPListItemPtr& row) {
        guardedHandler(kProgram, [&] { LocalList_ItemRightClicked(row); });
    });
}

// ---- closing ----

bool frmLocal::Form_QueryUnload()
{
    // A second request to close returns at once, so the settings are written and the host is told
    // only once.
    if (closed_)
        return true;
    const QWidget* f = frame();
    // The size of a minimized frame is not the one to restore, so all the earlier settings stay,
    // the box width and folder among them.
    if (!f->isMinimized()) {
        const auto& s = *setup_.settings;
        const QString suffix = DebugSuffix();
        // The frame's place, as move() takes it, and the inner size, as resize() takes it.
        const QRect g(f->pos(), f->size());
        orvanetalun::writeSetting(&s, kSettings, QStringLiteral("LocalLeft") + suffix,
                                  QString::number(forms::pixelsToTwips(g.x())));
        orvanetalun::writeSetting(&s, kSettings, QStringLiteral("LocalTop") + suffix,
                                  QString::number(forms::pixelsToTwips(g.y())));
        orvanetalun::writeSetting(&s, kSettings, QStringLiteral("LocalWidth") + suffix,
                                  QString::number(forms::pixelsToTwips(g.width())));
        orvanetalun::writeSetting(&s, kSettings, QStringLiteral("LocalHeight") + suffix,
                                  QString::number(forms::pixelsToTwips(g.height())));
        // combo_ is in twips already, unlike the frame's rectangle above, and needs no conversion.
        orvanetalun::writeSetting(&s, kSettings, QStringLiteral("ComboWidth"), QString::number(combo_.width()));
        orvanetalun::writeSetting(&s, kData, kLocalFilePath, filevLocal->Path());
    }
    if (setup_.host)
        setup_.host->setLocalListChecked(false);
    ReleaseThumbnails();
    closed_ = true;
    return true;
}

// Called on closing and again by the destructor; the second time the pointer is already empty and
// nothing happens.
void frmLocal::ReleaseThumbnails()
{
    // The manager detaches its property windows before they close.
    thumbManager_.reset();
}

// Form_QueryUnload never refuses, so the event is accepted whatever happened in the handler.
void frmLocal::closeEvent(QCloseEvent* event)
{
    guardedHandler(kProgram, [&] { Form_QueryUnload(); });
    event->accept();
}

// ---- layout and splitter ----

void frmLocal::placeRight(const QRect& twips)
{
    // The file view and the thumbnail list get the same rectangle, so either can take the other's
    // place.
    files_ = twips;
    filevLocal->setGeometry(forms::twipsToPixels(files_));
    LocalListView->setGeometry(forms::twipsToPixels(files_));
}

// The first layout chooses the widths; later ones keep them, and the files take up the change.
// With no stored ComboWidth and a form 9000 twips wide, box and tree get 3000 and the files start
// at 3000 + kGap. If the form then grows to 12000, only the files become wider, by 3000.
void frmLocal::Form_Resize()
{
    const int w = forms::pixelsToTwips(width());
    const int h = forms::pixelsToTwips(height());
    const int comboHeight = forms::pixelsToTwips(cmboLocal->sizeHint().height());
    combo_.moveTo(0, 0);
    combo_.setHeight(comboHeight);
    if (!firstLayoutDone_)
        combo_.setWidth(qMax(0, TwipsSetting(*setup_.settings, QStringLiteral("ComboWidth"), w / 3)));
    folders_.moveTo(0, comboHeight + 5);
    if (!firstLayoutDone_)
        folders_.setWidth(combo_.width());
    // Zero when the form is lower than the box, since the height must not become negative.
    folders_.setHeight(qMax(0, h - folders_.y()));
    QRect files = files_;
    if (!firstLayoutDone_)
        files.moveLeft(folders_.width() + kGap);
    files.moveTop(0);
    files.setWidth(qMax(0, w - files.x()));
    files.setHeight(h);
    cmboLocal->setGeometry(forms::twipsToPixels(combo_));
    foldervLocal->setGeometry(forms::twipsToPixels(folders_));
    placeRight(files);
    firstLayoutDone_ = true;
}

// Works the other way round from Form_Resize: the widgets have already been placed, and the
// rectangles are read from them. Setting firstLayoutDone_ keeps the next resize from going back to
// the default widths.
void frmLocal::LayoutArranged()
{
    combo_ = forms::pixelsToTwips(cmboLocal->geometry());
    folders_ = forms::pixelsToTwips(foldervLocal->geometry());
    placeRight(forms::pixelsToTwips(filevLocal->geometry()));
    firstLayoutDone_ = true;
}

void frmLocal::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmLocal::Form_MouseDown(Qt::MouseButton, int x)
{
    // Only the strip strictly between the box and the files starts a drag. With a box 3000 twips
    // wide, a press at 3000 does nothing and one at 3001 starts it, whichever button is used.
    if (combo_.x() + combo_.width() < x && x < files_.x())
        resizing_ = true;
}

void frmLocal::Form_MouseMove(int x)
{
    if (!resizing_ || x < 0)
        return;
    // The mouse position can serve directly as the width, because box and tree both start at x 0.
    combo_.setWidth(x);
    folders_.setWidth(x);
    cmboLocal->setGeometry(forms::twipsToPixels(combo_));
    foldervLocal->setGeometry(forms::twipsToPixels(folders_));
    files_.moveLeft(x + kGap);
    // The right edge stays where it is; a drag beyond it leaves the files with width 0.
    files_.setWidth(qMax(0, forms::pixelsToTwips(width()) - files_.x()));
    filevLocal->setGeometry(forms::twipsToPixels(files_));
    setCursor(Qt::SizeHorCursor);
}

void frmLocal::Form_MouseUp()
{
    resizing_ = false;
    unsetCursor();
}

// Qt reports pixels, while the Form_ methods compare with rectangles in twips, so the position is
// converted here.
void frmLocal::mousePressEvent(QMouseEvent* e)
{
    Form_MouseDown(e->button(), forms::pixelsToTwips(int(e->position().x())));
}
void frmLocal::mouseMoveEvent(QMouseEvent* e)
{
    Form_MouseMove(forms::pixelsToTwips(int(e->position().x())));
}
void frmLocal::mouseReleaseEvent(QMouseEvent*)
{
    Form_MouseUp();
}

void frmLocal::cmboLocal_Changed(int index)
{
    const QString root = cmboLocal->itemData(index).toString();
    if (root.isEmpty())
        return;
    const QModelIndex at = folderModel_->index(root);
    foldervLocal->setCurrentIndex(at);
    foldervLocal->expand(at);
    // Moving the tree's current index normally sets the path already. This call is for the case
    // where the tree stood on that root before, since no currentChanged comes then.
    filevLocal->setPath(root);
}

void frmLocal::cmboLocal_PathEntered(const QString& text)
{
    // An empty text or a folder that does not exist puts the shown path back into the box, and the
    // view stays where it is.
    const QString path = QDir::fromNativeSeparators(text.trimmed());
    if (path.isEmpty() || !QDir(path).exists()) {
        cmboLocal->setEditText(QDir::toNativeSeparators(filevLocal->Path()));
        return;
    }
    // A relative entry is taken from the program's working directory and made absolute, so tree
    // and view receive the same full path.
    const QModelIndex at = folderModel_->index(QDir(path).absolutePath());
    foldervLocal->setCurrentIndex(at);
    foldervLocal->scrollTo(at);
    filevLocal->setPath(QDir(path).absolutePath());
}

void frmLocal::foldervLocal_Clicked(const QModelIndex& index)
{
    if (index.isValid())
        filevLocal->setPath(folderModel_->filePath(index));
}

// ---- what the explorer reads ----

QString frmLocal::LocalFolder()
{
    return filevLocal->Path();
}

// Answers from the view that is in front, so a selection left in the hidden one does not count.
// With nothing selected the result is empty.
std::vector<LocalFilesSource::Item> frmLocal::SelectedItems()
{
    std::vector<Item> out;
    if (InThumbnailsView() && localList_) {
        if (const clsFTPListItemsPtr rows = localList_->SelectedItems())
            for (const clsFTPListItemPtr& r : *rows)
                out.push_back({r->Path(), r->EntryText()});
        return out;
    }
    for (const QString& path : filevLocal->SelectedItems())
        out.push_back({path, QFileInfo(path).fileName()});
    return out;
}

void frmLocal::RefreshFileView()
{
    filevLocal->Refresh();
}

// ---- views ----

bool frmLocal::InThumbnailsView() const
{
    // Asks whether the list would be visible if the form were, so the answer holds while the form
    // itself is hidden.
    return LocalListView->isVisibleTo(this);
}

// Lists the folder's files straight from the disk, not from the view's model, which may still be
// loading. Each entry has the full path as its key, and ShowThumbnailsView attaches the picture by
// that key.
std::unique_ptr<clsEntries> frmLocal::GetLocalFolderFiles() const
{
    auto entries = std::make_unique<clsEntries>();
    const QString folder = filevLocal->Path();
    // QDir takes an empty path as the working directory, whose files would otherwise be listed.
    if (folder.isEmpty())
        return entries;
    const QDir dir(folder);
    const QFileInfoList infos =
        dir.entryInfoList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : infos) {
        const QString path = info.absoluteFilePath();
        // A file can vanish between the listing and this check; it is then left out.
        if (kindOf(path) == FileKind::None)
            continue;
        auto e = clsEntryInfo::create();
        e->setEntryText(info.fileName());
        e->setKey(path);
        e->setPath(path);
        e->setEntryType(eEntryType::tLocal);
        // Pipes, sockets and devices have no content size to show, so they get 0.
        e->setSize(QString::number(kindOf(path) == FileKind::Regular ? info.size() : 0));
        e->setIPAddress(folder);
        entries->Add(e, path);
    }
    return entries;
}

void frmLocal::ShowThumbnailsView()
{
    if (!localList_ || !thumbManager_)
        return;
    // The old rows go first, so showing the thumbnails again reads the folder anew without
    // doubling its rows.
    localList_->RemoveAll();
    const std::unique_ptr<clsEntries> files = GetLocalFolderFiles();
    localList_->AddItem(*files, true);
    localList_->SetListForThumbnailView();
    filevLocal->hide();
    // A splitter drag places only the file view, so the list takes its rectangle from files_
    // before it appears.
    LocalListView->setGeometry(forms::twipsToPixels(files_));
    LocalListView->show();
    for (const orvanetalun::clsEntryInfoPtr& e : *files) {
        const QString path = e->Path();
        // Pipes and sockets are listed without a thumbnail: reading one could wait for ever.
        std::optional<clsThumbnailInfo> info;
        if (kindOf(path) == FileKind::Regular)
            info =
                thumbManager_->ProcessThumbnailFromFile(path, path, e->EntryText(), eThumbnailType::tThumbGroup, path);
        // Also called with an empty info for entries that were not read, so each row is dealt
        // with.
        localList_->AddThumbnailItem(path, info);
    }
}

void frmLocal::ShowFileView()
{
    if (localList_)
        LocalListView->hide();
    filevLocal->show();
}

// ---- menus ----

QString frmLocal::ShowPopUpMenu()
{
    auto menu = std::make_unique<clsPopUpMenu>();
    menu->sethImageList(setup_.menuPictures);
    // Both views ask for the same menu, with a fixed kind and key; the caller decides what the
    // caption does.
    QString caption = menu->PopUpMenu(double(int32_t(eEntryType::tLocal)), QStringLiteral("Item"));
    return caption;
}

void frmLocal::filevLocal_ItemContextRequest(const QString& path)
{
    RunFileViewCommand(ShowPopUpMenu(), path);
}

void frmLocal::LocalList_ItemRightClicked(const clsFTPListItemPtr& row)
{
    RunThumbnailCommand(ShowPopUpMenu(), row);
}

// Captions are compared exactly, case included. Commands for the view come first and work without
// a selection; the test for an empty first then keeps the edits and the schedule tool from running
// without a file.
void frmLocal::RunFileViewCommand(const QString& caption, const QString& clickedPath)
{
    // The position in this list is the code given to setView, "Details" being 1 for example, so
    // the order must not change.
    static const QStringList styles{QStringLiteral("Large Icons"), QStringLiteral("Details"),
                                    QStringLiteral("Small Icons"), QStringLiteral("List")};
    static const QStringList clocks{QStringLiteral("hh:MM:SS AM"), QStringLiteral("hh:MM AM"),
                                    QStringLiteral("hh:MM:SS"), QStringLiteral("hh:MM")};
    const QStringList selected = filevLocal->SelectedItems();
    // value(0) gives an empty string for an empty selection, where an index would be out of range.
    const QString first = selected.value(0);
    const int count = int(selected.size()); // the edits act on the first and say so when there are more
    if (const qsizetype style = styles.indexOf(caption); style >= 0) {
        filevLocal->setView(int16_t(style));
    } else if (caption == QLatin1String("Refresh")) {
        filevLocal->Refresh();
    } else if (caption == QLatin1String("Properties")) {
        propertiesForFiles(clickedPath);
    } else if (caption == QLatin1String("Thumbnails View")) {
        ShowThumbnailsView();
    } else if (first.isEmpty()) {
        // The edits and the schedule tool act on the first selected file: none is selected.
    } else if (caption == QLatin1String("Left")) {
        AlignOrTrimLogo(first, 1, 0, count);
    } else if (caption == QLatin1String("Right")) {
        AlignOrTrimLogo(first, 2, 0, count);
    } else if (caption == QLatin1String("Center")) {
        AlignOrTrimLogo(first, 3, 0, count);
    } else if (caption == QLatin1String("Trim SD Logo")) {
        // The plain alignments pass 0 as the third argument; the trims pass 4 or 8 there, together
        // with the 1 that Left uses.
        AlignOrTrimLogo(first, 1, 4, count);
    } else if (caption == QLatin1String("Trim HD Logo")) {
        AlignOrTrimLogo(first, 1, 8, count);
    } else if (clocks.contains(caption)) {
        Convert_12HourClock(first, caption, count);
    } else if (caption == QLatin1String("Set Schedule")) {
        StartScheduleTool(first);
    }
}

// A view caption leaves the thumbnails and shows the files in that style. The captions for edits
// and the schedule match nothing here.
void frmLocal::RunThumbnailCommand(const QString& caption, const clsFTPListItemPtr& row)
{
    // The view codes in the order of this menu's captions.
    static const std::pair<const char*, int16_t> styles[] = {{"Large Icons", LocalFileView::LargeIcons},
                                                             {"Small Icons", LocalFileView::SmallIcons},
                                                             {"List", LocalFileView::ListStyle},
                                                             {"Details", LocalFileView::Details}};
    for (const auto& [text, style] : styles) {
        if (caption == QLatin1String(text)) {
            ShowFileView();
            filevLocal->setView(style);
            return;
        }
    }
    if (caption == QLatin1String("Refresh"))
        filevLocal->Refresh();
    else if (caption == QLatin1String("Properties"))
        propertiesForRows(row);
    else if (caption == QLatin1String("Thumbnails View"))
        ShowThumbnailsView();
}

void frmLocal::propertiesForFiles(const QString& clickedPath)
{
    if (!thumbManager_)
        return;
    clsThumbForms& forms = thumbManager_->ThumbForms();
    // A window already open for the clicked file is shown again, and the selection is then left
    // alone. Otherwise each selected regular file is processed, and the clicked path plays no
    // further part.
    if (!clickedPath.isEmpty() && forms.ItemExists(clickedPath)) {
        if (const auto open = forms.Item(clickedPath))
            open->Show();
        return;
    }
    for (const QString& path : filevLocal->SelectedItems()) {
        if (kindOf(path) == FileKind::Regular)
            thumbManager_->ProcessThumbnailFromFile(path, path, QFileInfo(path).fileName(), eThumbnailType::tProperty,
                                                    path);
    }
}

void frmLocal::propertiesForRows(const clsFTPListItemPtr& row)
{
    if (!thumbManager_ || !localList_)
        return;
    clsThumbForms& forms = thumbManager_->ThumbForms();
    // The same rule as in propertiesForFiles, with the row's key in place of the path; a null row
    // goes straight on to the selection.
    if (row && forms.ItemExists(row->Key())) {
        if (const auto open = forms.Item(row->Key()))
            open->Show();
        return;
    }
    if (const clsFTPListItemsPtr rows = localList_->SelectedItems()) {
        for (const clsFTPListItemPtr& r : *rows) {
            if (kindOf(r->Path()) == FileKind::Regular)
                thumbManager_->ProcessThumbnailFromFile(r->Key(), r->Path(), r->EntryText(), eThumbnailType::tProperty,
                                                        r->Path());
        }
    }
}

void frmLocal::StartScheduleTool(const QString& path)
{
    // A VbError is shown to the user here and does not travel on to the guard around the menu
    // handler.
    try {
        // Not examined: a tool that does not start is not reported.
        shell::startProgram(QDir(setup_.programFolder).filePath(QStringLiteral("Pendry/pendry")), {path});
    } catch (const vb::VbError& e) {
        forms::MsgBox(QStringLiteral("Error Setting the Scheduale# %1 - %2").arg(e.number()).arg(e.description()),
                      forms::vbOKOnly);
    }
}

} // namespace manager
