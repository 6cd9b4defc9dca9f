/*
 * Builds a window that collects image files into two ordered lists and, on Done, grows the current
 * segment and passes the lists to the animation controller. The order of construction matters: the
 * builder methods create the widgets, then the smart lists are attached and the signals connected,
 * and then the stored place, folder and view are restored. The icon and details views share one
 * model and one selection, so adding files works the same in either. loaded_ holds back saving of
 * the sort column during setup and closing. Done and Cancel both end in closeEvent, which stores
 * the place, folder and view for the next opening.
 */
#include "studio/animation/frmMultiAnimation.h"

#include "library/clsFileSystem.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Twips.h"
#include "platform/forms/WindowPlacement.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"
#include "studio/animation/AnimationController.h"
#include "studio/animation/AnimationEdit.h"
#include "studio/animation/AnimationHost.h"
#include "studio/model/StudioState.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// Section name passed with each setting read or saved here; changing it would orphan the values
// already stored.
const QString kSection = QStringLiteral("Anim");
// Limits the file view alone. The folder tree has its own model without name filters.
const QStringList kImageFilter{QStringLiteral("*.bmp"), QStringLiteral("*.jpg"), QStringLiteral("*.gif"),
                               QStringLiteral("*.png"), QStringLiteral("*.tif"), QStringLiteral("*.tga"),
                               QStringLiteral("*.ico")};
// The client area, 12915 by 9240 twips.
constexpr int kClientWidth = 861;
// At 15 twips a pixel, 12915 / 15 = 861 and 9240 / 15 = 616.
constexpr int kClientHeight = 616;

// The key is stored as the action's object name, because the toolbar's actionTriggered signal
// hands over just the action and Toolbar_ButtonClick decides by that name. Renaming an action
// therefore disconnects it from its handler.
QAction* addButton(QToolBar* bar, const QString& key, const QString& tip, QStyle::StandardPixmap icon)
{
    QAction* a = bar->addAction(bar->style()->standardIcon(icon), tip);
    a->setObjectName(key);
    a->setToolTip(tip);
    return a;
}

} // namespace

// A dialog of its owner: the window manager keeps it above the main window.
frmMultiAnimation::frmMultiAnimation(StudioState& state, AnimationHost& host, QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint), s_(state), host_(host)
{
    setObjectName(QStringLiteral("frmMultiAnimation"));
    setWindowTitle(QStringLiteral("Load Animation Frames"));
    // Once a close is accepted, Qt deletes the window through the event loop, so a handler that
    // calls close() can still return normally. Pointers kept to the window are dangling after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    // Must come before placeWindow, which works out the centred position from the current size.
    resize(kClientWidth, kClientHeight);

    // 1. The two lists, empty.
    loaded_ = false;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 0);
    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);
    auto* frame1 = new QGroupBox(QStringLiteral("Browse to Animation Files"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    buildBrowser(frame1);
    // The stretch factors are the panels' widths in twips. Only their ratio counts: 8865 to 3930
    // gives the browser about 69 percent of the spare width.
    body->addWidget(frame1, 8865);

    auto* frame2 = new QWidget(this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* right = new QVBoxLayout(frame2);
    right->setContentsMargins(0, 0, 0, 0);
    // Each call also fills in the member pointers of its group (list, label, add button,
    // toolbars), so both must run before the smart lists and the connections below use them.
    right->addWidget(buildGroup(QStringLiteral("Fill Frames"), false), 1);
    right->addWidget(buildGroup(QStringLiteral("Key Frames"), true), 1);
    auto* closing = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("Done"), frame2);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("Cancel"), frame2);
    Command2->setObjectName(QStringLiteral("Command2"));
    for (QPushButton* b : {Command1, Command2}) {
        // At 15 twips a pixel this is 114 by 38 pixels.
        b->setMinimumSize(forms::twipsToPixels(1710), forms::twipsToPixels(570));
        closing->addWidget(b);
    }
    right->addLayout(closing);
    body->addWidget(frame2, 3930);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->addWidget(
        new QLabel(QStringLiteral("Drag and Drop images to Fill/Key lists to build animation frames sequance."),
                   StatusBar1),
        1);
    outer->addWidget(StatusBar1);

    // The smart lists work on widgets that this window owns, so they can be attached only after
    // buildGroup has made them.
    fill_ = std::make_unique<animation::clsSmartList>();
    fill_->setList(lstFill);
    fill_->setLabel(lblFill);
    key_ = std::make_unique<animation::clsSmartList>();
    key_->setList(lstKey);
    key_->setLabel(lblKey);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { AddSelectedFiles(1); });
    connect(Command5, &QPushButton::clicked, this, [this] { AddSelectedFiles(2); });
    // clicked fires for the user's clicks and not for setChecked, so code that ticks the box
    // itself must also call chkKeySignal_Click to update the key controls.
    connect(chkKeySignal, &QCheckBox::clicked, this, [this] { chkKeySignal_Click(); });
    // Slot 0 of the array stays null so that the indices match the toolbar numbers; the loop needs
    // slots 1 to 7 filled by buildBrowser and buildGroup.
    for (int bar = 1; bar <= 7; ++bar)
        connect(Toolbar[std::size_t(bar)], &QToolBar::actionTriggered, this,
                [this, bar](QAction* a) { Toolbar_ButtonClick(bar, a->objectName()); });

    // 2. The stored place.
    placeWindow();
    // 4. The file view on the stored folder and view.
    setFolder(
        orvanetalun::AddTrailingBackslash(setting(QStringLiteral("AnimFolder"), s_.AppDataFolder + QLatin1Char('/'))));
    // A missing setting reads as 0, large icons. setViewMode also turns a number outside 0 to 3
    // into 0.
    setViewMode(int(vb::Val(setting(QStringLiteral("AnimView"), QStringLiteral("0")))));
    // 5, 6.
    loaded_ = true;
    // The stored sort column is applied just when the window opens in the details view; otherwise
    // the sort by name set in buildBrowser stands.
    if (viewMode_ == 1) {
        // The file model has four columns, 0 to 3, so a stored 9 becomes 3 instead of naming a
        // column that does not exist.
        const int column = int(vb::CInt(vb::Val(setting(QStringLiteral("AnimColumnIndex"), QStringLiteral("0")))));
        detailsView_->sortByColumn(std::clamp(column, 0, 3), Qt::AscendingOrder);
    }
}

// The smart lists are members, so they are destroyed before the QWidget base deletes the child
// list widgets and labels they work on.
frmMultiAnimation::~frmMultiAnimation() = default;

// Fills the left panel with the path box, folder tree, view toolbar and file view. It shows no
// particular folder yet; the constructor does that with setFolder once the signals are connected.
void frmMultiAnimation::buildBrowser(QWidget* panel)
{
    auto* grid = new QGridLayout(panel);
    ShComboBox1 = new QComboBox(panel);
    ShComboBox1->setObjectName(QStringLiteral("ShComboBox1"));
    ShComboBox1->setEditable(true);
    grid->addWidget(ShComboBox1, 0, 0);

    // A separate model from files_, because the tree needs folders without files and keeps the
    // whole file system as its root, while the root of files_ moves with each chosen folder.
    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders_->setRootPath(QDir::rootPath());
    FolderView1 = new QTreeView(panel);
    FolderView1->setObjectName(QStringLiteral("FolderView1"));
    FolderView1->setModel(folders_);
    // Leaves column 0, the name, and hides the size, type and date columns.
    for (int c = 1; c < folders_->columnCount(); ++c)
        FolderView1->hideColumn(c);
    FolderView1->setHeaderHidden(true);
    grid->addWidget(FolderView1, 1, 0);

    Toolbar[7] = new QToolBar(panel);
    Toolbar[7]->setObjectName(QStringLiteral("Toolbar7"));
    addButton(Toolbar[7], QStringLiteral("Back"), QStringLiteral("Back"), QStyle::SP_ArrowBack);
    QAction* view =
        addButton(Toolbar[7], QStringLiteral("View"), QStringLiteral("View"), QStyle::SP_FileDialogListView);
    auto* menu = new QMenu(this);
    for (const auto& [key, text] : {std::pair{"LargeIcons", "Large Icons"}, std::pair{"SmallIcons", "Small Icons"},
                                    std::pair{"List", "List"}, std::pair{"Details", "Details"}}) {
        QAction* entry = menu->addAction(QString::fromLatin1(text));
        // The entry's object name is the key that Toolbar7_ButtonMenuClick looks up, so it must
        // match a key of the table there.
        entry->setObjectName(QString::fromLatin1(key));
        connect(entry, &QAction::triggered, this, [this, entry] { Toolbar7_ButtonMenuClick(entry->objectName()); });
    }
    view->setMenu(menu);
    // With this mode the button's main part still triggers the "View" action, which steps to the
    // next view, and just the arrow opens the menu.
    if (auto* b = qobject_cast<QToolButton*>(Toolbar[7]->widgetForAction(view)))
        b->setPopupMode(QToolButton::MenuButtonPopup);
    grid->addWidget(Toolbar[7], 0, 1);

    files_ = new QFileSystemModel(this);
    files_->setFilter(QDir::Files | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    files_->setNameFilters(kImageFilter); // without regard to case
    // Files that fail the name filter are hidden; with true they would be listed greyed out.
    files_->setNameFilterDisables(false);
    views_ = new QStackedWidget(panel);
    iconView_ = new QListView(views_);
    iconView_->setObjectName(QStringLiteral("FileView1"));
    detailsView_ = new QTreeView(views_);
    detailsView_->setObjectName(QStringLiteral("FileView1Details"));
    detailsView_->setRootIsDecorated(false);
    detailsView_->setSortingEnabled(true);
    // Runs before the header's signal is connected below, so this default order is not taken for a
    // choice of the user.
    detailsView_->sortByColumn(0, Qt::AscendingOrder);
    iconView_->setModel(files_);
    detailsView_->setModel(files_);
    // One selection for both views: it survives a change of view, and AddSelectedFiles can read it
    // from iconView_ even while the details are shown. It has to follow both setModel calls, since
    // setModel gives a view a new selection model of its own.
    detailsView_->setSelectionModel(iconView_->selectionModel());
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(iconView_), static_cast<QAbstractItemView*>(detailsView_)}) {
        v->setSelectionMode(QAbstractItemView::ExtendedSelection);
        v->setDragEnabled(true);
    }
    views_->addWidget(iconView_);
    views_->addWidget(detailsView_);
    grid->addWidget(views_, 1, 1);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(0, 1);

    connect(FolderView1, &QTreeView::clicked, this, [this](const QModelIndex& i) { setFolder(folders_->filePath(i)); });
    // Typing a path changes nothing until Enter is pressed.
    connect(ShComboBox1->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { setFolder(ShComboBox1->currentText()); });
    connect(iconView_, &QListView::doubleClicked, this, [this](const QModelIndex& i) {
        if (files_->isDir(i))
            setFolder(files_->filePath(i));
    });
    connect(detailsView_->header(), &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder) {
        FileView1_ColumnSort(files_->headerData(column, Qt::Horizontal).toString(), column);
    });
}

// Builds one of the two frame groups. The fill group takes toolbars 1, 3 and 4, the key group 2, 5
// and 6, and Toolbar_ButtonClick relies on the same numbers to find the list a button acts on.
QWidget* frmMultiAnimation::buildGroup(const QString& title, bool key)
{
    auto* group = new QGroupBox(title, this);
    group->setObjectName(key ? QStringLiteral("Frame4") : QStringLiteral("Frame3"));
    auto* row = new QHBoxLayout(group);
    auto* column = new QVBoxLayout;
    row->addLayout(column);
    const int bar = key ? 2 : 1;
    Toolbar[std::size_t(bar)] = new QToolBar(group);
    Toolbar[std::size_t(bar)]->setObjectName(QStringLiteral("Toolbar%1").arg(bar));
    addButton(Toolbar[std::size_t(bar)], QStringLiteral("Sort"), QStringLiteral("Sequential Sort"),
              QStyle::SP_ArrowDown);
    addButton(Toolbar[std::size_t(bar)], QStringLiteral("Delete"), QStringLiteral("Delete Image"),
              QStyle::SP_TrashIcon);
    addButton(Toolbar[std::size_t(bar)], QStringLiteral("ClearAll"), QStringLiteral("Clear All"),
              QStyle::SP_DialogResetButton);
    column->addWidget(Toolbar[std::size_t(bar)]);
    // The check box exists once, in the key group, as it switches the key controls off.
    if (key) {
        chkKeySignal = new QCheckBox(QStringLiteral("Key Signal"), group);
        chkKeySignal->setObjectName(QStringLiteral("chkKeySignal"));
        column->addWidget(chkKeySignal);
    }
    auto* add = new QPushButton(key ? QStringLiteral("Add to Key >>") : QStringLiteral("Add to Fill >>"), group);
    add->setObjectName(key ? QStringLiteral("Command5") : QStringLiteral("Command3"));
    (key ? Command5 : Command3) = add;
    column->addWidget(add);
    const int up = key ? 5 : 3;
    const int down = key ? 6 : 4;
    Toolbar[std::size_t(up)] = new QToolBar(group);
    Toolbar[std::size_t(up)]->setObjectName(QStringLiteral("Toolbar%1").arg(up));
    addButton(Toolbar[std::size_t(up)], QStringLiteral("UP"), QStringLiteral("Move Up"), QStyle::SP_ArrowUp);
    Toolbar[std::size_t(down)] = new QToolBar(group);
    Toolbar[std::size_t(down)]->setObjectName(QStringLiteral("Toolbar%1").arg(down));
    addButton(Toolbar[std::size_t(down)], QStringLiteral("Down"), QStringLiteral("Move Down"), QStyle::SP_ArrowDown);
    column->addWidget(Toolbar[std::size_t(up)]);
    column->addWidget(Toolbar[std::size_t(down)]);
    auto* label = new QLabel(group);
    label->setObjectName(key ? QStringLiteral("lblKey") : QStringLiteral("lblFill"));
    column->addWidget(label);
    column->addStretch(1);
    auto* list = new QListWidget(group);
    list->setObjectName(key ? QStringLiteral("lstKey") : QStringLiteral("lstFill"));
    row->addWidget(list, 1);
    (key ? lstKey : lstFill) = list;
    (key ? lblKey : lblFill) = label;
    return group;
}

QString frmMultiAnimation::setting(const QString& key, const QString& fallback) const
{
    return host_.animationSetting(kSection, key, fallback);
}

void frmMultiAnimation::saveSetting(const QString& key, const QString& value)
{
    host_.saveAnimationSetting(kSection, key, value);
}

// Restores the stored position, or centres the window when there is none. The arithmetic is in
// twips, the unit of the settings, and goes back to pixels only for the move.
void frmMultiAnimation::placeWindow()
{
    const QRect work = forms::workAreaTwips();
    const int screenWidth = forms::pixelsToTwips(screen() ? screen()->geometry().width() : kClientWidth);
    const int screenHeight = forms::pixelsToTwips(screen() ? screen()->geometry().height() : kClientHeight);
    const QMargins m = forms::frameMargins(*this, parentWidget());
    // The frame's margins are added because the stored position is that of the outer frame, not of
    // the client area.
    const int width = forms::pixelsToTwips(this->width() + m.left() + m.right());
    const int height = forms::pixelsToTwips(this->height() + m.top() + m.bottom());
    // On a screen 1920 pixels wide (28800 twips at 15 a pixel) and a window 12915 twips wide with
    // no margins, the default is 14400 - 6457 = 7943.
    const QString left = setting(QStringLiteral("frmMultiAnimLeft"), QString::number(screenWidth / 2 - width / 2));
    const QString top = setting(QStringLiteral("frmMultiAnimTop"), QString::number(screenHeight / 2 - height / 2));
    const QRect stored(int(vb::Val(left)), int(vb::Val(top)), width, height);
    // Without a known work area there is nothing to fit the window into, so the position is taken
    // as it is.
    const QRect place = work.isEmpty() ? stored : forms::keepOnScreenTwips(stored);
    forms::moveFrameTo(*this, QPoint(forms::twipsToPixels(place.left()), forms::twipsToPixels(place.top())),
                       parentWidget());
    // The default centres the window, whose top then lies above a screen lower than it.
    if (setting(QStringLiteral("frmMultiAnimTop"), QString()).isEmpty())
        forms::keepInsideWorkArea(*this);
}

// Returns the folder with one slash at its end. A drive or file system root already has one and
// gets no second.
QString frmMultiAnimation::folder() const
{
    QString path = files_->rootPath();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// Moves both file views, the path box and the folder tree to one folder, whichever of them the
// request came from. Setting the box's text and the tree's current node raises neither of the
// signals that call this method, so it does not run again by itself.
void frmMultiAnimation::setFolder(const QString& path)
{
    // cleanPath drops the trailing slash except at a root, so the box shows the path without the
    // slash that folder() adds.
    const QString native = QDir::cleanPath(orvanetalun::AddTrailingBackslash(path));
    const QModelIndex root = files_->setRootPath(native);
    // Both views need the new root, the hidden one too, or a change of view would show the
    // previous folder.
    iconView_->setRootIndex(root);
    detailsView_->setRootIndex(root);
    ShComboBox1->setEditText(native);
    const QModelIndex node = folders_->index(native);
    // A path the tree does not know leaves its current node where it was.
    if (node.isValid()) {
        FolderView1->setCurrentIndex(node);
        FolderView1->scrollTo(node);
    }
}

// Mode 1 has a widget of its own; 0, 2 and 3 are settings of the one icon view. Callers that want
// the "View" button to continue from the new mode must set viewTag_ themselves.
void frmMultiAnimation::setViewMode(int mode)
{
    viewMode_ = (mode >= 0 && mode <= 3) ? mode : 0;
    if (viewMode_ == 1) {
        views_->setCurrentWidget(detailsView_);
        return;
    }
    views_->setCurrentWidget(iconView_);
    if (viewMode_ == 2) {
        iconView_->setViewMode(QListView::ListMode);
        iconView_->setFlow(QListView::TopToBottom);
        // Wrapping starts a new column when the height is used up, instead of one long column that
        // scrolls.
        iconView_->setWrapping(true);
        iconView_->setIconSize(QSize(16, 16));
    } else {
        iconView_->setViewMode(QListView::IconMode);
        iconView_->setIconSize(viewMode_ == 0 ? QSize(32, 32) : QSize(16, 16));
    }
}

// Both views hold the same selection, so the choice matters for the widget itself and not for
// which files are selected.
QAbstractItemView* frmMultiAnimation::fileView() const
{
    return viewMode_ == 1 ? static_cast<QAbstractItemView*>(detailsView_) : static_cast<QAbstractItemView*>(iconView_);
}

// Turns the selection into file entries and adds them in one call. With a target other than 1 or 2
// the entries are dropped.
void frmMultiAnimation::AddSelectedFiles(int target)
{
    animation::clsFiles chosen;
    // The icon and list views select a file's name cell only, the details view
    // the whole row: take each selected row once, by its name cell.
    QModelIndexList rows;
    for (const QModelIndex& index : iconView_->selectionModel()->selectedIndexes())
        if (index.column() == 0)
            rows.push_back(index);
    // The selection comes in no dependable order, so the files are put in the order shown: rows
    // picked as 7, 2, 5 are added as 2, 5, 7. This becomes the order of the frames.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows) {
        // The file may have gone since the folder was listed, hence the test for existence;
        // folders and links are passed over too.
        const QFileInfo info = files_->fileInfo(index);
        if (!info.exists() || info.isDir() || info.isSymLink() || !info.isFile())
            continue;
        const QString path = info.absoluteFilePath();
        auto entry = std::make_shared<animation::clsFileInfo>();
        entry->FileName = path;
        entry->FileBaseName = orvanetalun::clsFileSystem::Get_Filename(path);
        entry->FileExtension = orvanetalun::clsFileSystem::Get_Extension(path);
        QString folder = orvanetalun::clsFileSystem::Get_Path(path);
        // FilePath ends in a slash for each entry, so a file name can be appended directly.
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        entry->FilePath = folder;
        chosen.Add(entry);
    }
    if (target == 1)
        fill_->AddItems(&chosen);
    else if (target == 2)
        key_->AddItems(&chosen);
}

void frmMultiAnimation::ClearFrameLists()
{
    fill_->ClearAll();
    key_->ClearAll();
}

// Checks the counts, grows the segment, then fills the frames. The window closes when this
// succeeds and also when the fill list is empty; a refusal, a count mismatch or an error leaves it
// open.
void frmMultiAnimation::Command1_Click()
{
    try {
        const int F = fill_->Count();
        const int K = key_->Count();
        // The counts are compared only when both lists hold something, as fill images alone are
        // allowed. With 5 fills and 4 keys both lists are emptied and the user starts again.
        if (F >= 1 && K >= 1 && F != K) {
            forms::MsgBox(QStringLiteral("The number of loaded fill and key images must be the same"),
                          forms::vbCritical | forms::vbOKOnly);
            ClearFrameLists();
            return;
        }
        if (F >= 1) {
            AnimationController animation(s_, host_);
            const int seg = animation.currentSegment();
            const AnimSegment& segment = s_.AnimSegments[std::size_t(seg)];
            // This and the start position must be read before AddFramesSegments, which changes the
            // segment they describe.
            const bool empty = animation::IsSegmentEmpty(segment);
            // An empty segment of size 1 starts at 0, and F more frames are asked for. One in use
            // with size 6 starts at 6, and with F = 4 the request is for 5.
            const qint16 start = qint16(empty ? segment.size() - 1 : segment.size());
            // A segment that cannot take the frames changes nothing, and the window stays open.
            if (const std::optional<QString> refusal = animation::AddFramesSegments(s_, seg, empty ? F : F + 1)) {
                host_.animationMessage(*refusal);
                return;
            }
            // Set only after the growth was accepted, so a refusal leaves the previous start frame
            // in place.
            s_.AnimStartFrame = start;
            const bool keySignal = chkKeySignal->isChecked();
            const std::unique_ptr<animation::clsFiles> fills = fill_->ReturnFiles();
            animation.FillAnimationCombo(*fills, keySignal);
            // With Key Signal ticked the key list is left out, even if it was filled before the
            // box was ticked.
            if (!keySignal && K >= 1)
                animation.KeyAnimationCombo(*key_->ReturnFiles());
        }
        close();
    } catch (const vb::VbError& e) {
        // An error skips close() above, so the window stays open with its lists.
        forms::MsgBox(QStringLiteral("Error# ") + QString::number(e.number()) + QStringLiteral(": ") + e.description(),
                      forms::vbCritical | forms::vbOKOnly);
    } catch (const std::exception& e) {
        forms::MsgBox(QStringLiteral("Error# 5: ") + QString::fromLocal8Bit(e.what()),
                      forms::vbCritical | forms::vbOKOnly);
    }
}

void frmMultiAnimation::Command2_Click()
{
    // The lists are discarded with the window, but closeEvent still saves the folder, view and
    // position.
    close();
}

void frmMultiAnimation::chkKeySignal_Click()
{
    // Ticked means the key list is not used, so its controls are disabled. Its entries stay and
    // are available again when the box is cleared.
    const bool on = !chkKeySignal->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(lstKey), static_cast<QWidget*>(Toolbar[2]), static_cast<QWidget*>(Toolbar[5]),
          static_cast<QWidget*>(Toolbar[6]), static_cast<QWidget*>(Command5)})
        w->setEnabled(on);
}

// One handler for the seven toolbars: the bar number picks the list and the key picks the action.
// Keys that a bar does not know are ignored.
void frmMultiAnimation::Toolbar_ButtonClick(int bar, const QString& key)
{
    // Bars 2, 5 and 6 get the key list. Bar 7 gets it too but does not use it.
    animation::clsSmartList* list = (bar == 1 || bar == 3 || bar == 4) ? fill_.get() : key_.get();
    switch (bar) {
    case 1:
    case 2:
        if (key == QLatin1String("Sort"))
            list->SequantialSort();
        else if (key == QLatin1String("Delete"))
            list->DeleteItem();
        else if (key == QLatin1String("ClearAll"))
            list->ClearAll();
        break;
    case 3:
    case 5:
        if (key.toUpper() == QLatin1String("UP"))
            list->MoveUp();
        break;
    // The button's key is "Down", so it matches only because it is put in upper case first.
    case 4:
    case 6:
        if (key.toUpper() == QLatin1String("DOWN"))
            list->MoveDown();
        break;
    case 7:
        if (key != QLatin1String("View"))
            break; // "Back" has no action
        // Each press moves one step round the ring large icons, small icons, list, details, which
        // are modes 0, 3, 2, 1. An empty tag, before the first choice, counts as large icons, so
        // the first press gives small icons.
        if (viewTag_.isEmpty() || viewTag_ == QLatin1String("LargeIcons")) {
            viewTag_ = QStringLiteral("SmallIcons");
            setViewMode(3);
        } else if (viewTag_ == QLatin1String("SmallIcons")) {
            viewTag_ = QStringLiteral("List");
            setViewMode(2);
        } else if (viewTag_ == QLatin1String("List")) {
            viewTag_ = QStringLiteral("Details");
            setViewMode(1);
        } else if (viewTag_ == QLatin1String("Details")) {
            viewTag_ = QStringLiteral("LargeIcons");
            setViewMode(0);
        }
        break;
    default: break;
    }
}

// Setting the tag as well as the mode makes the next press of the button go on from here: after
// "List" is chosen, it shows the details.
void frmMultiAnimation::Toolbar7_ButtonMenuClick(const QString& key)
{
    static const QHash<QString, int> modes{{QStringLiteral("LargeIcons"), 0},
                                           {QStringLiteral("SmallIcons"), 3},
                                           {QStringLiteral("List"), 2},
                                           {QStringLiteral("Details"), 1}};
    if (!modes.contains(key))
        return;
    viewTag_ = key;
    setViewMode(modes.value(key));
}

void frmMultiAnimation::FileView1_ColumnSort(const QString& name, int index)
{
    // Ignores sort changes made while the window is being built or closed.
    if (!loaded_)
        return;
    saveSetting(QStringLiteral("AnimColumnName"), name);
    saveSetting(QStringLiteral("AnimColumnIndex"), QString::number(index));
}

void frmMultiAnimation::closeEvent(QCloseEvent* event)
{
    // Set first, so that a sort signal during closing no longer writes the settings.
    loaded_ = false;
    saveSetting(QStringLiteral("AnimFolder"), folder());
    saveSetting(QStringLiteral("AnimView"), QString::number(viewMode_));
    // The position of a minimised window is not one to reopen at, so the last stored one is kept.
    if (!isMinimized()) {
        // The outer frame's corner in twips, the same form that placeWindow reads back.
        const QRect frame = forms::frameNow(*this);
        saveSetting(QStringLiteral("frmMultiAnimLeft"), QString::number(forms::pixelsToTwips(frame.left())));
        saveSetting(QStringLiteral("frmMultiAnimTop"), QString::number(forms::pixelsToTwips(frame.top())));
    }
    event->accept();
}
