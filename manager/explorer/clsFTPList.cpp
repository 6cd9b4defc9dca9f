/*
 * Turns entries into records and rows of a two-column view, and turns clicks, drags and drops on
 * that view into signals. Entries wait in a queue worked off in slices of time; an entry becomes a
 * record in items_, a position in the index rows_ and a row of the view's model. Index and model
 * must change together, because the index's numbers are used as the model's row numbers. Rows can
 * be cleared and made again from the records, which is how the list goes to thumbnails and back.
 * Records dropped in bulk move to a second collection and are let go in batches.
 */
#include "manager/explorer/clsFTPList.h"

#include "manager/explorer/ExplorerDrops.h"
#include "manager/model/ManagerLogging.h"
#include "manager/model/ShownNames.h"
#include "manager/model/ThumbnailImage.h"

#include <QDebug>
#include <QDrag>
#include <QDropEvent>
#include <QHash>
#include <QHeaderView>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QTreeView>

#include <algorithm>
#include <limits>
#include <utility>

namespace manager {

using orvanetalun::clsEntries;
using orvanetalun::clsEntryInfo;
using orvanetalun::eDropLocation;
using orvanetalun::eEntryType;
using orvanetalun::toInt;

namespace {

constexpr int TagRole = ExplorerRows::TagRole;
// A long list goes in for this long at a turn of the event loop (FillSliceRows rows at most);
// records are freed FreeBatch at a turn.
constexpr int kFillSliceMs = 20;
constexpr int32_t kFreeBatch = clsFTPList::FreeBatch;

// RemoveItem takes a record with this key out of the records without searching for a row.
const QString kPlaceholderKey = QStringLiteral("*****");
const QString kNoThumb = QStringLiteral("NOTHUMB");
const QString kBytes = QStringLiteral(" Bytes");

// Needs the dot but not the case: "main.ovl" gives OVL, while a file named just "ovl" gives
// NotOVL.
QString filePicture(const QString& text)
{
    return text.endsWith(QLatin1String(".OVL"), Qt::CaseInsensitive) ? QStringLiteral("OVL") : QStringLiteral("NotOVL");
}

struct RowLook {
    QString picture;
    QString second;
    QString tooltip;
    QString tooltipTail;
};

// The picture, second column and tooltip of a row by kind; none for kinds without rows.
// unitPicture is the picture a unit shows.
std::optional<RowLook> rowLook(int32_t kind, const QString& text, const QString& ip, const QString& size,
                               const QString& unitPicture)
{
    switch (kind) {
    case toInt(eEntryType::tHardware): return RowLook{unitPicture, ip, ip, QString()};
    // A folder stands among files, under "Size": it has none to show.
    case toInt(eEntryType::tFolder): return RowLook{QStringLiteral("ClosedFolder"), QString(), ip, QString()};
    // The size serves as both second column and tooltip; the unit of measure goes apart as the
    // tail, so no joined text is built per row.
    case toInt(eEntryType::tFile): return RowLook{filePicture(text), size, size, kBytes};
    case toInt(eEntryType::tGroup): return RowLook{QStringLiteral("Group"), QString(), text, QString()};
    case toInt(eEntryType::tLocal): return RowLook{QString(), QString(), text, QString()};
    default: return std::nullopt;
    }
}

} // namespace

clsFTPList::clsFTPList(QObject* parent) : QObject(parent)
{
    // An interval of 0 fires once per turn of the event loop, so input and painting get their turn
    // between slices. Neither timer runs until there is work for it.
    fillTimer_.setInterval(0);
    connect(&fillTimer_, &QTimer::timeout, this, [this] { fillSome(kFillSliceMs); });
    freeTimer_.setInterval(0);
    connect(&freeTimer_, &QTimer::timeout, this, &clsFTPList::freeSomeRecords);
}

clsFTPList::~clsFTPList()
{
    // view_ is a QPointer, so it is null here when the view was destroyed first.
    if (view_) {
        view_->detailsView()->viewport()->removeEventFilter(this);
        view_->iconView()->viewport()->removeEventFilter(this);
        // The handler captures this list, so it must not stay in a view that outlives it.
        view_->startDragHandler = nullptr;
    }
    // Records are shared and may still be held elsewhere; without this they would keep a pointer
    // to a destroyed owner.
    for (const clsFTPListItemPtr& record : items_)
        record->setParent(nullptr);
}

void clsFTPList::setListView(ExplorerListView* view)
{
    // The old view is let go completely before the new one is taken, or its events and drags would
    // still arrive here.
    if (view_) {
        view_->removeEventFilter(this);
        view_->detailsView()->viewport()->removeEventFilter(this);
        view_->iconView()->viewport()->removeEventFilter(this);
        view_->startDragHandler = nullptr;
    }
    view_ = view;
    frame_ = view;
    if (!view_)
        return;
    view_->installEventFilter(this);
    detailsViewport_ = view_->detailsView()->viewport();
    iconViewport_ = view_->iconView()->viewport();
    detailsViewport_->installEventFilter(this);
    iconViewport_->installEventFilter(this);
    view_->startDragHandler = [this] { startDrag(); };
    // Starts the new view without rows; records already held stay but are marked as having none.
    PrepareListView(toInt(eEntryType::tFile));
}

void clsFTPList::setSmallListView(forms::ImageList* list)
{
    small_ = list;
    // Icons gathered so far came from the previous list. Rows already made are not touched here.
    icons_.clear();
}

void clsFTPList::setLargeImageList(forms::ImageList* list)
{
    large_ = list;
    icons_.clear();
}

void clsFTPList::setView(int16_t mode)
{
    viewMode_ = mode;
    if (view_)
        view_->setDisplayMode(mode);
}

orvanetalun::clsEntriesPtr clsFTPList::DropedItems()
{
    // Made on first request, so a caller gets an empty collection rather than null before any
    // drop.
    if (!droppedItems_)
        droppedItems_ = std::make_shared<clsEntries>();
    return droppedItems_;
}

clsFTPListItemsPtr clsFTPList::SelectedItems() const
{
    if (!view_ || items_.Count() == 0)
        return nullptr;
    QItemSelectionModel* selection = view_->selectionModel();
    clsFTPListItemsPtr selected;
    // Walks the records, not the selection, which gives record order. HasRow spares the index
    // search for records that show no row.
    for (const clsFTPListItemPtr& record : items_) {
        const int at = record->HasRow() ? rowOf(*record) : -1;
        if (at < 0 || !selection->isRowSelected(at, QModelIndex()))
            continue;
        if (!selected)
            selected = std::make_shared<clsFTPListItems>();
        selected->Add(record, record->Key());
    }
    return selected;
}

// Empties the index, the model and the records' row marks together. The records themselves stay,
// for the caller to release or to show again.
void clsFTPList::clearRows()
{
    rows_.clear();
    if (view_)
        view_->model()->clear();
    for (const clsFTPListItemPtr& record : items_)
        record->setHasRow(false);
}

void clsFTPList::PrepareListView(int32_t kind)
{
    inThumbnailMode_ = false;
    if (!view_)
        return;
    // Takes away rows only: AddItem releases the records afterwards, RestoreItems makes new rows
    // from them.
    clearRows();
    view_->setDisplayMode(ExplorerListView::Details);
    captionColumns(kind);
    fitColumns();
}

void clsFTPList::captionColumns(int32_t kind)
{
    if (!view_)
        return;
    // A unit's folder holds folders and files; only files have something to show beside
    // their names.
    QString second = QStringLiteral("Description");
    if (kind == toInt(eEntryType::tFile) || kind == toInt(eEntryType::tFolder))
        second = QStringLiteral("Size");
    else if (kind == toInt(eEntryType::tHardware))
        second = QStringLiteral("IP Address");
    view_->model()->setCaptions({QStringLiteral("Name"), second});
}

void clsFTPList::setListType(int32_t value)
{
    listType_ = value;
    captionColumns(value);
}

void clsFTPList::fitColumns()
{
    // A list 500 wide gives each of the two columns 200, or more where the caption needs it.
    if (!view_)
        return;
    // Two fifths of the width the list has now, never narrower than the column's caption.
    const int width = view_->width() * 2 / 5;
    QHeaderView* header = view_->detailsView()->header();
    for (int column = 0; column < 2; ++column)
        view_->detailsView()->setColumnWidth(column, std::max(width, header->sectionSizeHint(column)));
}

// Adds a single row at once, for thumbnails and restored rows; fillSome calls makeRow itself and
// hands over a whole slice.
bool clsFTPList::addRow(clsFTPListItem& record, const QString& picture, const QString& second, const QString& tooltip,
                        bool thumbnail, const QString& tooltipTail)
{
    if (!view_)
        return false;
    std::optional<ExplorerRows::Row> cells = makeRow(record, picture, second, tooltip, thumbnail, tooltipTail);
    if (!cells)
        return false;
    std::vector<ExplorerRows::Row> one;
    one.push_back(std::move(*cells));
    view_->model()->append(std::move(one));
    return true;
}

std::optional<ExplorerRows::Row> clsFTPList::makeRow(clsFTPListItem& record, const QString& picture,
                                                     const QString& second, const QString& tooltip, bool thumbnail,
                                                     const QString& tooltipTail)
{
    // On success the index already counts the row, so the caller must append the returned cells to
    // the model in the same order, or later row numbers point at the wrong rows. Without a view
    // nothing is registered.
    if (!view_ || !rows_.append(ExplorerRowIndex::keyOf(record)))
        return std::nullopt;
    ExplorerRows::Row cells{record.Key(), shownName(record.EntryText()), second, tooltip, picture, QIcon(),
                            tooltipTail};
    if (thumbnail) {
        // A picture missing from the list leaves the icon empty; the row is still made.
        if (thumbnails_) {
            if (const forms::ImageList::ListImage* image = thumbnails_->find(picture))
                cells.icon = QIcon(QPixmap::fromImage(image->picture));
        }
    } else if (!picture.isEmpty()) {
        cells.icon = icons_.icon(small_, large_, picture);
    }
    record.setHasRow(true);
    return cells;
}

void clsFTPList::removeRow(const clsFTPListItem& record)
{
    // The number is looked up once and used for both index and model. The record's row mark is
    // left to the caller.
    const int at = rowOf(record);
    if (at < 0)
        return;
    rows_.remove(at);
    if (view_)
        view_->model()->remove(at);
}

void clsFTPList::AddItem(const clsEntries& entries, bool append)
{
    // An empty collection leaves the list as it is, even without append; nothing is reset.
    if (entries.Count() == 0)
        return;
    // The first entry alone decides the kind, and so the captions, and the address of the whole
    // list. Item counts from 1.
    const orvanetalun::clsEntryInfoPtr first = entries.Item(1);
    listType_ = toInt(first->EntryType());
    ipAddress_ = first->IPAddress();
    if (!append) {
        // The order matters: waiting entries go first so that none enters the new listing, and the
        // rows are cleared while items_ still holds the records whose row marks must be reset.
        dropPending();
        PrepareListView(listType_);
        releaseRecords();
    } else {
        captionColumns(listType_);
    }
    // An append during a fill skips this and joins the queue behind the entries still waiting.
    if (!Filling()) {
        pending_.clear();
        pendingAt_ = 0;
    }
    pending_.reserve(pending_.size() + size_t(entries.Count()));
    for (const orvanetalun::clsEntryInfoPtr& entry : entries) {
        if (entry)
            pending_.push_back(entry);
    }
    // Room for every row to come: no slice of the fill rebuilds an index or moves the rows.
    const qsizetype coming = qsizetype(pending_.size() - pendingAt_);
    // Counts the entries still waiting as well as the new ones: with 100 queued, 30 of them done
    // and 50 more appended, 120 are to come. The sum is capped at the largest int32_t.
    items_.Reserve(int32_t(std::min<qsizetype>(items_.Count() + coming, std::numeric_limits<int32_t>::max())));
    rows_.reserve(rows_.size() + size_t(coming));
    if (view_)
        view_->model()->reserve(size_t(view_->model()->rowCount() + coming));
    // The first slice runs inside this call, so a short list is usually complete on return;
    // callers that need it all use FinishFilling.
    fillSome(kFillSliceMs);
}

void clsFTPList::FinishFilling()
{
    // No time given means neither the clock nor the row limit ends the slice.
    if (Filling())
        fillSome(std::nullopt);
}

void clsFTPList::fillSome(std::optional<int> sliceMs)
{
    QElapsedTimer clock;
    clock.start();
    std::vector<ExplorerRows::Row> rows;
    // The slice's rows are made in place: no slice moves the rows it has made so far.
    rows.reserve(std::min(pending_.size() - pendingAt_, size_t(FillSliceRows)));
    // A slice cannot end before it has made a row, so a fill always gets on, however little time
    // it is given.
    while (pendingAt_ < pending_.size()) {
        // A slice ends at FillSliceRows rows, or when its time is up (the clock read every 64
        // entries).
        if (sliceMs && !rows.empty()
            && (rows.size() >= size_t(FillSliceRows) || ((pendingAt_ & 63) == 0 && clock.elapsed() >= *sliceMs)))
            break;
        // Moves past the entry before looking at it, so a skipped one is not met again, and drops
        // the queue's hold on it as soon as it is used.
        const orvanetalun::clsEntryInfoPtr entry = std::exchange(pending_[pendingAt_++], nullptr);
        const int32_t kind = toInt(entry->EntryType());
        const auto look = rowLook(kind, entry->EntryText(), entry->IPAddress(), entry->Size(), entry->IconName());
        // A kind without a look gets neither record nor row.
        if (!look)
            continue;
        auto record = std::make_shared<clsFTPListItem>();
        record->setParent(this);
        record->setPath(entry->Path());
        record->setKey(entry->Key());
        record->setEntryType(kind);
        record->setSize(entry->Size());
        record->setEntryText(entry->EntryText());
        record->setIPAddress(entry->IPAddress());
        // The record first: one look-up tells whether its key is taken.
        bool added = items_.Add(record, entry->Key());
        // Two different record keys can still share a control key: "5" and "IP5" both stand for
        // "IP5". The second then gets no row, and its record is taken out again so that records
        // and rows agree.
        if (added) {
            std::optional<ExplorerRows::Row> cells =
                makeRow(*record, look->picture, look->second, look->tooltip, false, look->tooltipTail);
            added = cells.has_value();
            if (added)
                rows.push_back(std::move(*cells));
            else
                items_.Remove(entry->Key());
        }
        if (!added)
            qCDebug(lcManagerExplorer).noquote()
                << "Explorer list: the row" << entry->Key() << "is not added: its key is taken";
    }
    // The model gets the slice in one go; until here the index is ahead of it by the rows just
    // made.
    if (view_)
        view_->model()->append(std::move(rows));
    // Entries are left, so the rest goes on at the next turn of the event loop.
    if (Filling()) {
        fillTimer_.start();
        return;
    }
    fillTimer_.stop();
    pending_.clear();
    pending_.shrink_to_fit();
    pendingAt_ = 0;
}

// Waiting entries have no record or row yet, so dropping the queue is all there is to undo.
void clsFTPList::dropPending()
{
    fillTimer_.stop();
    pending_.clear();
    pending_.shrink_to_fit();
    pendingAt_ = 0;
}

void clsFTPList::releaseRecords()
{
    // A record still held elsewhere must no longer report to a list that has let it go.
    for (const clsFTPListItemPtr& record : items_)
        record->setParent(nullptr);
    if (items_.Count() == 0)
        return;
    // When nothing else is waiting, the swap leaves items_ empty at once and the freeing is spread
    // over later turns.
    if (freeing_.Count() == 0) {
        items_.Swap(freeing_);
        freeTimer_.start();
        return;
    }
    // Records already waiting: the new ones go now, as before.
    items_.Clear();
}

void clsFTPList::freeSomeRecords()
{
    // 10,000 records take turns of 4096, 4096 and 1808; the next turn finds none and stops the
    // timer.
    if (freeing_.RemoveLast(kFreeBatch) == 0)
        freeTimer_.stop();
}

void clsFTPList::RemoveItem(const clsFTPListItemPtr& record)
{
    // The test is by key, so a null record, or one whose key the list does not hold, changes
    // nothing.
    if (!record || !items_.ItemExists(record->Key()))
        return;
    items_.Remove(record->Key());
    if (record->Key() != kPlaceholderKey)
        removeRow(*record);
    record->setHasRow(false);
}

void clsFTPList::RemoveAll()
{
    // All rows at once rather than one at a time (each a search of the records).
    dropPending();
    clearRows();
    releaseRecords();
}

void clsFTPList::SetListForThumbnailView()
{
    // A unit's folder whose listing begins with a folder has the folders' kind.
    if (listType_ != toInt(eEntryType::tFile) && listType_ != toInt(eEntryType::tFolder)
        && listType_ != toInt(eEntryType::tLocal))
        return;
    // Entries still waiting would otherwise come in later as ordinary rows among the thumbnails.
    FinishFilling();
    inThumbnailMode_ = true;
    if (view_) {
        // The records stay; AddThumbnailItem gives them rows again one by one.
        clearRows();
        view_->setDisplayMode(ExplorerListView::LargeIcons, QSize(ThumbCanvasWidth, ThumbCanvasHeight));
    }
    icons_.clear();
    if (thumbnails_) {
        // Clearing also removes the picture for files without a thumbnail, so the reader makes it
        // anew.
        thumbnails_->clear();
        clsThumbProcess reader;
        reader.setImgList(thumbnails_);
        reader.setControlToUse(ThumbToImageList);
        reader.CreatNoThumbImage();
    }
}

void clsFTPList::AddThumbnailItem(const QString& key, const std::optional<clsThumbnailInfo>& thumbnail)
{
    // A thumbnail that arrives after the list has gone back to normal rows is ignored.
    if (!inThumbnailMode_)
        return;
    const clsFTPListItemPtr record = items_.Item(key);
    if (!record) {
        qCDebug(lcManagerExplorer).noquote() << "Explorer list: no record for the thumbnail of" << key;
        return;
    }
    // A row the record has already goes; the new one comes last, as the thumbnails come.
    removeRow(*record);
    // The file name doubles as the picture's key in the thumbnail list; without a thumbnail the
    // second column and the tooltip stay empty.
    const QString picture = thumbnail ? thumbnail->FileName : kNoThumb;
    const QString text = thumbnail ? thumbnail->FileName : QString();
    addRow(*record, picture, text, text, true);
}

void clsFTPList::RestoreItems()
{
    // All entries must be records before the rows are remade from them.
    FinishFilling();
    PrepareListView(listType_);
    for (const clsFTPListItemPtr& record : items_) {
        // Only kinds 1 to 4 get their rows back. A record does not keep its entry's icon name, so
        // units show the "Hardware" picture.
        const auto look = record->EntryType() >= 1 && record->EntryType() <= 4
                              ? rowLook(record->EntryType(), record->EntryText(), record->IPAddress(), record->Size(),
                                        QStringLiteral("Hardware"))
                              : std::nullopt;
        if (look)
            addRow(*record, look->picture, look->second, look->tooltip, false, look->tooltipTail);
    }
}

int clsFTPList::row(const QString& controlKey) const
{
    return rows_.find(controlKey);
}

int clsFTPList::rowOf(const clsFTPListItem& record) const
{
    return rows_.find(ExplorerRowIndex::keyOf(record));
}

ExplorerRowIndex::Key ExplorerRowIndex::keyOf(const clsFTPListItem& record)
{
    // MakeControlKey's form, without the text it makes.
    if (!record.ControlKeyGiven().isNull())
        return {record.ControlKeyGiven(), false};
    const QString& key = record.Key();
    // Key "7A" becomes {"7A", true} and stands for "IP7A"; "Main" stays {"Main", false}.
    return {key, !key.isEmpty() && key.at(0) >= QLatin1Char('0') && key.at(0) <= QLatin1Char('9')};
}

namespace {

const QString kIp = QStringLiteral("IP");

bool digitAt(QStringView text, qsizetype i)
{
    return text.size() > i && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9');
}

// Qt's hash with the process's seed (a unit chooses the names), over one form of a control key:
// "IP" and a digit on are hashed as the rest and a flag, so that a key held in two pieces needs
// no text of its own.
size_t seededHash(QStringView text, bool ip)
{
    const size_t hash = qHash(text, QHashSeed::globalSeed());
    // Inverting keeps "IP5" apart from a plain "5", though both hash the same text.
    return ip ? ~hash : hash;
}

} // namespace

// Must agree with the overload for whole text on the same control key, or a row added in pieces is
// not found by its text.
size_t ExplorerRowIndex::hashOf(const Key& key)
{
    if (!key.ip)
        return hashOf(QStringView(key.text));
    if (digitAt(key.text, 0))
        return seededHash(key.text, true);
    // keyOf sets the flag only before a digit; any other flagged text is joined and hashed whole,
    // as the text overload would do.
    return hashOf(QStringView(kIp + key.text));
}

size_t ExplorerRowIndex::hashOf(QStringView controlKey)
{
    // "IP7A" is hashed as "7A" with the flag, "IPX" as it stands.
    if (controlKey.startsWith(kIp) && digitAt(controlKey, kIp.size()))
        return seededHash(controlKey.sliced(kIp.size()), true);
    return seededHash(controlKey, false);
}

bool ExplorerRowIndex::same(const Key& key, QStringView controlKey)
{
    // {"7A", true} matches "IP7A" but not "7A".
    if (!key.ip)
        return controlKey == key.text;
    return controlKey.startsWith(kIp) && controlKey.sliced(kIp.size()) == key.text;
}

// {"5", true} and {"IP5", false} are the same control key, so the flags may differ between equal
// keys.
bool ExplorerRowIndex::same(const Key& a, const Key& b)
{
    if (a.ip == b.ip)
        return a.text == b.text;
    // "IP" + one text against the other whole.
    const Key& bare = a.ip ? b : a;
    const Key& prefixed = a.ip ? a : b;
    return same(prefixed, bare.text);
}

int ExplorerRowIndex::find(const Key& key) const
{
    // Also covers a table without slots, where size() - 1 would wrap around.
    if (count_ == 0)
        return -1;
    const size_t hash = hashOf(key);
    const size_t mask = slots_.size() - 1;
    // Linear probing: starts at the hash's home slot and ends at the first empty one. The table is
    // at most half full, so there is one. Texts are compared only when the full hashes match.
    for (size_t i = hash & mask; slots_[i].row >= 0; i = (i + 1) & mask) {
        if (slots_[i].hash == hash && same(keys_[size_t(slots_[i].row)], key))
            return slots_[i].row;
    }
    return -1;
}

int ExplorerRowIndex::find(QStringView controlKey) const
{
    if (count_ == 0)
        return -1;
    const size_t hash = hashOf(controlKey);
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask; slots_[i].row >= 0; i = (i + 1) & mask) {
        if (slots_[i].hash == hash && same(keys_[size_t(slots_[i].row)], controlKey))
            return slots_[i].row;
    }
    return -1;
}

bool ExplorerRowIndex::append(Key key)
{
    // Keeps at least half the slots empty: the first row makes 8 slots, the fifth (2 * 5 > 8)
    // makes 16. The mask below must be taken after this, since the size may have changed.
    if (2 * (keys_.size() + 1) > slots_.size())
        rebuild(std::max<size_t>(8, 2 * slots_.size()));
    const size_t hash = hashOf(key);
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    for (; slots_[i].row >= 0; i = (i + 1) & mask) {
        if (slots_[i].hash == hash && same(keys_[size_t(slots_[i].row)], key))
            return false;
    }
    // The new row's number is the count of keys before the push, so the slot is written first.
    slots_[i] = Slot{hash, int(keys_.size())};
    keys_.push_back(std::move(key));
    ++count_;
    return true;
}

void ExplorerRowIndex::remove(int row)
{
    if (row < 0 || size_t(row) >= keys_.size())
        return;
    const size_t mask = slots_.size() - 1;
    // Probes from the key's home for the slot with this row number; each row has one slot, so the
    // search ends.
    size_t i = hashOf(keys_[size_t(row)]) & mask;
    while (slots_[i].row != row)
        i = (i + 1) & mask;
    // Each later slot of the run moves back into the hole unless its home lies between.
    for (size_t j = (i + 1) & mask; slots_[j].row >= 0; j = (j + 1) & mask) {
        // Compares how far the entry sits from its home with how far it is from the hole, wrapping
        // at the table's end. With 8 slots, a hole at 2 and an entry at 4: home 2 gives 2 >= 2 and
        // it moves, home 3 gives 1 >= 2 and it stays.
        if (((j - (slots_[j].hash & mask)) & mask) >= ((j - i) & mask)) {
            slots_[i] = slots_[j];
            i = j;
        }
    }
    // Only the last hole is emptied; an empty slot inside a run would make find stop too early.
    slots_[i] = Slot{};
    --count_;
    keys_.erase(keys_.begin() + row);
    // Removing row 2 of 5 turns rows 3 and 4 into 2 and 3. This passes over the whole table for
    // each removal.
    for (Slot& slot : slots_) {
        if (slot.row > row)
            --slot.row;
    }
}

void ExplorerRowIndex::clear()
{
    // Swapping with empty vectors gives the memory back, which clear() alone would not.
    std::vector<Key>().swap(keys_);
    std::vector<Slot>().swap(slots_);
    count_ = 0;
}

void ExplorerRowIndex::reserve(size_t rows)
{
    size_t capacity = 8;
    // Doubling from 8 keeps the size a power of two, as the masks require: 100 rows give 256
    // slots. The table never shrinks here.
    while (capacity < 2 * rows)
        capacity *= 2;
    if (capacity > slots_.size())
        rebuild(capacity);
    keys_.reserve(rows);
}

void ExplorerRowIndex::rebuild(size_t capacity)
{
    std::vector<Slot> old(capacity);
    // After the swap old holds the filled slots and slots_ the empty ones.
    old.swap(slots_);
    const size_t mask = capacity - 1;
    for (const Slot& slot : old) {
        if (slot.row < 0)
            continue;
        // The stored hash gives the new home, so no text is read; the keys are known to differ and
        // row numbers stay as they are.
        size_t i = slot.hash & mask;
        while (slots_[i].row >= 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

QString clsFTPList::RowPicture(const QString& key) const
{
    const clsFTPListItemPtr record = items_.Item(key);
    const int at = record ? rowOf(*record) : -1;
    return at >= 0 && view_ ? view_->model()->at(at).picture : QString();
}

void clsFTPList::rowTextChanged(const clsFTPListItem& record)
{
    // A record without a row needs nothing here; its current text is read when a row is made.
    const int at = rowOf(record);
    if (at >= 0 && view_)
        view_->model()->setText(at, shownName(record.EntryText()));
}

clsFTPListItemPtr clsFTPList::recordAt(const QPoint& position) const
{
    if (!view_)
        return nullptr;
    const QModelIndex index = view_->currentView()->indexAt(position);
    if (!index.isValid())
        return nullptr;
    // A hit in either column leads to column 0, whose tag is the record's key.
    return items_.Item(index.siblingAtColumn(0).data(TagRole).toString());
}

clsFTPList::DragStart clsFTPList::myListView_OLEStartDrag() const
{
    return {MakeDragData(listName_), Qt::CopyAction | Qt::MoveAction};
}

void clsFTPList::startDrag()
{
    if (!view_)
        return;
    const DragStart start = myListView_OLEStartDrag();
    // Qt deletes the drag object once the drag is over, and the drag owns its data, so neither is
    // deleted here.
    auto* drag = new QDrag(view_->currentView());
    drag->setMimeData(start.data);
    drag->exec(start.effects, Qt::CopyAction);
}

void clsFTPList::myListView_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& position)
{
    const clsFTPListItemPtr record = recordAt(position);
    if (!record) {
        // A press on empty space also forgets an earlier press, so no item click can follow from
        // it.
        pressedKey_.reset();
        if (button == Qt::RightButton)
            emit ListControlRightClicked();
        return;
    }
    // The key is kept rather than the record, so a release still matches when the list was
    // refilled in between with the same key.
    pressedKey_ = record->Key();
    pressedModifiers_ = modifiers;
}

void clsFTPList::myListView_MouseUp(Qt::MouseButton button, const QPoint& position)
{
    // Taken and reset in one step: one press gives at most one click.
    const std::optional<QString> pressed = std::exchange(pressedKey_, std::nullopt);
    const clsFTPListItemPtr record = recordAt(position);
    if (!record || !pressed || record->Key() != *pressed)
        return;
    // A left click is not reported when either low bit of the press's shift state is set; a right
    // click is reported regardless.
    if (button == Qt::LeftButton && (ShiftState(pressedModifiers_) & 3) == 0)
        emit ItemClicked(record);
    else if (button == Qt::RightButton)
        emit ItemRightClicked(record);
}

void clsFTPList::myListView_OLEDragDrop(const QMimeData* data, Qt::MouseButtons buttons,
                                        Qt::KeyboardModifiers modifiers, const QPoint& position)
{
    // Target, location and entries are stored before the signal goes out, so its receiver can read
    // them from the list.
    targetItem_ = recordAt(position);
    if (!targetItem_) {
        dropLocation_ = toInt(eDropLocation::tControl);
    } else {
        const int at = rowOf(*targetItem_);
        const bool selected = at >= 0 && view_->selectionModel()->isRowSelected(at, QModelIndex());
        dropLocation_ = toInt(selected ? eDropLocation::tSelectedItems : eDropLocation::tItem);
    }
    // A new collection for each drop leaves alone the one a receiver may have kept from the last.
    droppedItems_ = std::make_shared<clsEntries>();
    const auto origin = ClassifyDrop(data, *droppedItems_);
    // A drop whose origin is not recognised sends no signal.
    if (origin)
        emit ItemsDragDrop(targetItem_, toInt(*origin), ButtonState(buttons), ShiftState(modifiers));
}

bool clsFTPList::eventFilter(QObject* watched, QEvent* event)
{
    // Compared by the viewports' own pointers, without touching view_: while the view is being
    // destroyed its viewports still send events here, and it is no ExplorerListView any more.
    if (watched == frame_.data()) {
        // Sized once the list has its laid-out width, and again whenever that changes.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            fitColumns();
        return QObject::eventFilter(watched, event);
    }
    if (watched != detailsViewport_.data() && watched != iconViewport_.data())
        return QObject::eventFilter(watched, event);
    // A drag event handled here goes no further; the view does not see it.
    if (TakeDragEvent(event, [this](const QDropEvent& drop) {
            myListView_OLEDragDrop(drop.mimeData(), drop.buttons(), drop.modifiers(), drop.position().toPoint());
        }))
        return true;
    // Presses and releases are only observed; they go on to the view, which still does its own
    // selecting.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        myListView_MouseDown(mouse->button(), mouse->modifiers(), mouse->position().toPoint());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        myListView_MouseUp(mouse->button(), mouse->position().toPoint());
        break;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace manager
