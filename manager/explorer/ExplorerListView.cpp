/*
 * Shows one model of rows through either a table or an icon view, stacked so that one is visible
 * at a time. Both views share the model and the selection model, so a change of mode copies no
 * rows and keeps what is selected. setDisplayMode settles the mode, adjusts the icon view to it
 * and brings the matching page forward. SetIconViewMode works on any QListView and needs nothing
 * from the stacked widget.
 */
#include "manager/explorer/ExplorerListView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>

namespace manager {

namespace {

// Passes a view's start of a drag to the owner's startDragHandler. The base class's startDrag is
// not called, so without a handler no drag begins. The owner is also the view's Qt parent, so the
// pointer stays valid for the view's life.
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
    // This must follow setModel, which gives the view a fresh selection model of its own and would
    // undo the sharing.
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

ExplorerDetailsView::ExplorerDetailsView(QWidget* parent) : QTableView(parent)
{
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    // The style's minimum could otherwise hold rows taller than the height rowsInserted sets from
    // the size hint.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* captions = horizontalHeader();
    captions->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    captions->setHighlightSections(false);
    captions->setSectionsClickable(false);
    captions->setSectionsMovable(true);
    captions->setStretchLastSection(false);
}

void ExplorerDetailsView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QTableView::rowsInserted(parent, start, end);
    // Every row takes the height the first row's cells ask for, taken when the first rows come.
    if (start == 0 && !parent.isValid()) {
        // Only row 0 is measured, so the cost does not grow with the listing. An insertion at the
        // front measures again, while rows appended later take the default height already set. The
        // comparison below spares the header a resize of its sections when the height is
        // unchanged.
        const int height = sizeHintForRow(0);
        if (height > 0 && height != verticalHeader()->defaultSectionSize())
            verticalHeader()->setDefaultSectionSize(height);
    }
}

// The members are initialised in the order they are declared: the selection needs the model, and
// both must exist before prepare hands them to the views.
ExplorerListView::ExplorerListView(QWidget* parent)
    : QStackedWidget(parent), model_(new ExplorerRows(this)), selection_(new QItemSelectionModel(model_, this)),
      details_(new DragView<ExplorerDetailsView>(this)), icons_(new DragView<QListView>(this))
{
    prepare(details_, model_, selection_);
    prepare(icons_, model_, selection_);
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
    // The cast gives both branches a common type, as the two view classes are unrelated pointers
    // to the conditional operator.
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
        // Small icons and List differ only in flow: here rows fill from left to right and wrap
        // downwards, while List fills a column and wraps to the right.
        view.setViewMode(QListView::ListMode);
        view.setFlow(QListView::LeftToRight);
        view.setIconSize(QSize(16, 16));
        break;
    case ExplorerListView::List:
        view.setViewMode(QListView::ListMode);
        view.setFlow(QListView::TopToBottom);
        view.setIconSize(QSize(16, 16));
        break;
    // Details lands here, so setDisplayMode can pass its mode on unchecked and the icon view keeps
    // its last settings.
    default: return;
    }
    view.setMovement(QListView::Static);
    view.setWrapping(true);
    view.setLayoutMode(QListView::Batched);
    // With batches of 1024, a list of 3000 rows is laid out in three turns: 1024, 1024 and 952.
    view.setBatchSize(IconLayoutBatch);
}

void ExplorerListView::setDisplayMode(int mode, QSize largeIconSize)
{
    // A mode outside 0 to 3 becomes Details, for example -1 or 7.
    mode_ = mode >= LargeIcons && mode <= Details ? mode : Details;
    SetIconViewMode(*icons_, mode_, largeIconSize);
    setCurrentWidget(mode_ == Details ? static_cast<QWidget*>(details_) : icons_);
}

} // namespace manager
