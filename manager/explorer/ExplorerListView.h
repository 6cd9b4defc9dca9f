#pragma once
// The list control of the explorer's lists: one model of rows (ExplorerRows) shown by a details
// view (two columns) or by an icon view in one of the modes large icons, small icons and list,
// with one selection shared by both.
#include "manager/explorer/ExplorerRows.h"

#include <QList>
#include <QSize>
#include <QStackedWidget>
#include <QTableView>

#include <functional>

class QAbstractItemView;
class QHeaderView;
class QItemSelectionModel;
class QListView;

namespace manager {

// The details view: rows of one height, each row selected whole, a header of captions. Rows
// appended at the end cost it only their own sections (a tree view lays out every row it holds
// again at each insertion), so a listing put in a slice at a time costs each turn that slice.
class ExplorerDetailsView : public QTableView {
public:
    explicit ExplorerDetailsView(QWidget* parent = nullptr);
    QHeaderView* header() const { return horizontalHeader(); }

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
};

class ExplorerListView : public QStackedWidget {
    Q_OBJECT
public:
    // The display modes, as the view codes number them.
    enum Mode { LargeIcons = 0, SmallIcons = 1, List = 2, Details = 3 };

    explicit ExplorerListView(QWidget* parent = nullptr);

    ExplorerRows* model() const { return model_; }
    QItemSelectionModel* selectionModel() const { return selection_; }
    ExplorerDetailsView* detailsView() const { return details_; }
    QListView* iconView() const { return icons_; }
    // The view that shows the rows now.
    QAbstractItemView* currentView() const;

    // Shows the rows in a mode; large icons take largeIconSize.
    void setDisplayMode(int mode, QSize largeIconSize = QSize(32, 32));

    int displayMode() const { return mode_; }

    // Runs in place of the views' own start of a drag.
    std::function<void()> startDragHandler;

private:
    ExplorerRows* model_;
    QItemSelectionModel* selection_;
    ExplorerDetailsView* details_;
    QListView* icons_;
    int mode_ = Details;
};

// Rows an icon view lays out at one turn of the event loop.
constexpr int IconLayoutBatch = 1024;

// Puts an icon view into one of the icon modes (LargeIcons, SmallIcons, List); large icons
// take largeIconSize. The view lays its rows out IconLayoutBatch at a turn: it lays out every
// row it holds again at each insertion, so a listing put in a slice at a time would otherwise
// cost each turn every row shown so far. (Callers: the explorer's lists, the local pane.)
void SetIconViewMode(QListView& view, int mode, QSize largeIconSize = QSize(32, 32));

} // namespace manager
