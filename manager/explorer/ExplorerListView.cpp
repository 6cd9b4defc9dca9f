#include "manager/explorer/ExplorerListView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QTreeView>

namespace manager {

namespace {

template <class View>
class DragView : public View {
public:
    explicit DragView(ExplorerListView* owner) : View(owner), owner_(owner) {}

protected:
    void startDrag(Qt::DropActions) override
    {
        if (owner_->startDragHandler)
            owner_->startDragHandler();
    }

private:
    ExplorerListView* owner_;
};

void prepare(QAbstractItemView* view, ExplorerRows* model, QItemSelectionModel* selection)
{
    view->setModel(model);
    view->setSelectionModel(selection);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setDragEnabled(true);
    view->setAcceptDrops(true);
    view->viewport()->setAcceptDrops(true);
    view->setDragDropMode(QAbstractItemView::DragDrop);
}

} // namespace

ExplorerListView::ExplorerListView(QWidget* parent)
    : QStackedWidget(parent), model_(new ExplorerRows(this)), selection_(new QItemSelectionModel(model_, this)),
      details_(new DragView<QTreeView>(this)), icons_(new DragView<QListView>(this))
{
    prepare(details_, model_, selection_);
    prepare(icons_, model_, selection_);
    details_->setRootIsDecorated(false);
    details_->setUniformRowHeights(true);
    details_->header()->setStretchLastSection(false);
    icons_->setMovement(QListView::Static);
    icons_->setResizeMode(QListView::Adjust);
    icons_->setWrapping(true);
    icons_->setUniformItemSizes(true);
    addWidget(details_);
    addWidget(icons_);
    setCurrentWidget(details_);
}

QAbstractItemView* ExplorerListView::currentView() const
{
    return mode_ == Details ? static_cast<QAbstractItemView*>(details_) : icons_;
}

void SetIconViewMode(QListView& view, int mode, QSize largeIconSize)
{
    switch (mode) {
    case ExplorerListView::LargeIcons:
        view.setViewMode(QListView::IconMode);
        view.setFlow(QListView::LeftToRight);
        view.setIconSize(largeIconSize);
        break;
    case ExplorerListView::SmallIcons:
        view.setViewMode(QListView::ListMode);
        view.setFlow(QListView::LeftToRight);
        view.setIconSize(QSize(16, 16));
        break;
    case ExplorerListView::List:
        view.setViewMode(QListView::ListMode);
        view.setFlow(QListView::TopToBottom);
        view.setIconSize(QSize(16, 16));
        break;
    default: return;
    }
    view.setMovement(QListView::Static);
    view.setWrapping(true);
}

void ExplorerListView::setDisplayMode(int mode, QSize largeIconSize)
{
    mode_ = mode >= LargeIcons && mode <= Details ? mode : Details;
    SetIconViewMode(*icons_, mode_, largeIconSize);
    setCurrentWidget(mode_ == Details ? static_cast<QWidget*>(details_) : icons_);
}

} // namespace manager
