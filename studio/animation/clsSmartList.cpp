/*
 * Keeps a list box of frame files in step with the file entries behind it. AddItems gives each row
 * an id and stores its entry in files_ under the key made from that id; ReturnFiles,
 * SequantialSort and DeleteItem go from row to id to entry. The order lives in the list box alone,
 * so moving and sorting leave files_ as it is. Drops pass through eventFilter and dropFiles into
 * AddItems. The list must be attached first, since adding, moving and sorting do nothing without
 * it.
 */
#include "studio/animation/clsSmartList.h"

#include "library/clsFileSys.h"
#include "library/clsFileSystem.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>

#include <algorithm>
#include <vector>

namespace animation {

namespace {

constexpr int kIdRole = Qt::UserRole;

qint32 idOf(const QListWidgetItem* item)
{
    return item->data(kIdRole).toInt();
}

} // namespace

clsSmartList::clsSmartList(QObject* parent) : QObject(parent) {}

clsSmartList::~clsSmartList()
{
    if (box_)
        box_->removeEventFilter(this);
    if (viewport_)
        viewport_->removeEventFilter(this);
}

void clsSmartList::setList(QListWidget* list)
{
    if (box_)
        box_->removeEventFilter(this);
    if (viewport_)
        viewport_->removeEventFilter(this);
    list_ = list;
    box_ = list;
    viewport_ = nullptr;
    if (!list)
        return;
    list->setAcceptDrops(true);
    list->setDragDropMode(QAbstractItemView::DropOnly);
    list->viewport()->setAcceptDrops(true);
    list->installEventFilter(this);
    viewport_ = list->viewport();
    // Drag and drop events of a scroll area go to its viewport, and the filter installed last runs
    // first, so a drop is seen here before the list handles it.
    viewport_->installEventFilter(this);
}

void clsSmartList::setLabel(QLabel* label)
{
    label_ = label;
    RefreshCount();
}

void clsSmartList::RefreshCount()
{
    const int rows = list_ ? list_->count() : 0;
    if (label_)
        label_->setText(QString::number(rows) + QStringLiteral(" Frame(s)."));
    count_ = qint16(rows);
}

void clsSmartList::AddItems(const clsFiles* files)
{
    if (!files || files->Count() == 0 || !list_)
        return;
    if (!files_)
        files_ = std::make_unique<clsFiles>();
    for (const FileInfoRef& given : *files) {
        // A new entry, not the caller's own, because FileIndex and ListIndex are set below and
        // must not change in the source list.
        auto entry = std::make_shared<clsFileInfo>();
        entry->FileName = given->FileName;
        entry->FileExtension = given->FileExtension;
        entry->FileBaseName = given->FileBaseName;
        entry->FilePath = given->FilePath;
        entry->FileIndex = frameNumberOf(entry->FileBaseName);
        // Taken from the counter, not the row count: after adding ids 0, 1 and 2 and deleting 1,
        // the next is 3, while the count of 2 would clash with a live key.
        entry->ListIndex = nextId_++;
        auto* row = new QListWidgetItem(entry->FileBaseName);
        row->setData(kIdRole, entry->ListIndex);
        files_->Add(entry, frameKey(entry->ListIndex));
        list_->addItem(row);
    }
    list_->scrollToBottom();
    RefreshCount();
}

std::unique_ptr<clsFiles> clsSmartList::ReturnFiles() const
{
    if (!list_ || list_->count() == 0 || !files_)
        return nullptr;
    auto result = std::make_unique<clsFiles>();
    // Keys follow the rows, not the ids: rows with ids 2 and 0 come back as "000" and "001".
    // frameKey gets the count from before Add raises it.
    for (int i = 0; i < list_->count(); ++i)
        result->Add(files_->Item(frameKey(idOf(list_->item(i)))), frameKey(result->Count()));
    return result;
}

int clsSmartList::chosenRow() const
{
    if (!list_)
        return -1;
    const int row = list_->currentRow();
    // A row can be current without being selected; moving and deleting need both.
    if (row < 0 || !list_->item(row)->isSelected())
        return -1;
    return row;
}

void clsSmartList::moveRow(int from, int to)
{
    // takeItem hands the row over and insertItem gives it back to the list. The target counts rows
    // after the removal: moving B from 1 to 2 in A, B, C leaves A, C and puts B last.
    QListWidgetItem* row = list_->takeItem(from);
    list_->insertItem(to, row);
    list_->setCurrentRow(to);
}

void clsSmartList::MoveUp()
{
    const int row = chosenRow();
    if (!list_ || list_->count() <= 1 || row <= 0)
        return;
    moveRow(row, row - 1);
}

void clsSmartList::MoveDown()
{
    const int row = chosenRow();
    if (!list_ || list_->count() <= 1 || row < 0 || row >= list_->count() - 1)
        return;
    moveRow(row, row + 1);
}

void clsSmartList::SequantialSort()
{
    if (!files_ || files_->Count() == 0 || !list_)
        return;
    struct Row {
        QString text;
        qint32 id;
        qint32 frame;
    };
    // The rows' contents are copied out, sorted and written back into the same widget items. The
    // items do not move, so the current row keeps its position and may show another file
    // afterwards.
    std::vector<Row> rows;
    for (int i = 0; i < list_->count(); ++i) {
        const qint32 id = idOf(list_->item(i));
        rows.push_back({list_->item(i)->text(), id, files_->Item(frameKey(id))->FileIndex});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.frame < b.frame; });
    for (int i = 0; i < list_->count(); ++i) {
        list_->item(i)->setText(rows[std::size_t(i)].text);
        list_->item(i)->setData(kIdRole, rows[std::size_t(i)].id);
    }
}

void clsSmartList::DeleteItem()
{
    const int p = chosenRow();
    if (!list_ || list_->count() == 0 || p < 0)
        return;
    // Read before the row is deleted, as the row holds the only link to its entry.
    const qint32 id = idOf(list_->item(p));
    delete list_->takeItem(p);
    if (files_ && files_->ItemExists(frameKey(id)))
        files_->Remove(frameKey(id));
    // The row that took its place, or the new last row (none when empty).
    list_->setCurrentRow(std::min(p, list_->count() - 1));
    RefreshCount();
}

void clsSmartList::ClearAll()
{
    if (!list_ || list_->count() == 0)
        return;
    list_->clear();
    files_.reset();
    // Ids can restart at 0 here because no row or entry is left to clash with.
    nextId_ = 0;
    RefreshCount();
}

void clsSmartList::dropFiles(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return;
    orvanetalun::clsFileSys parser;
    parser.ParseImages(data);
    clsFiles dropped;
    const orvanetalun::clsEntriesPtr entries = parser.Files();
    for (int i = 1; i <= entries->Count(); ++i) {
        const orvanetalun::clsEntryInfoPtr e = entries->Item(i);
        auto info = std::make_shared<clsFileInfo>();
        info->FileName = e->SourceFilePath();
        info->FileBaseName = e->SourceFileName();
        info->FileExtension = orvanetalun::clsFileSystem::Get_Extension(e->SourceFilePath());
        QString folder = orvanetalun::clsFileSystem::Get_Path(e->Path());
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        info->FilePath = folder;
        dropped.Add(info);
    }
    // AddItems copies the entries and works out their frame numbers, so the local list can end
    // with this function.
    AddItems(&dropped);
}

bool clsSmartList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != box_.data() && watched != viewport_.data())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            return true;
        }
        return false;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        dropFiles(drop->mimeData());
        drop->acceptProposedAction();
        // Consumes the drop, so the list box does not handle it a second time.
        return true;
    }
    default: return QObject::eventFilter(watched, event);
    }
}

} // namespace animation
