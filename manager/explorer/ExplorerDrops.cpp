/*
 * Writes the name of a source list into a drag as marked text and, at the other end, works out
 * from a dropped payload where it came from. MakeDragData and ClassifyDrop are the two ends of one
 * format, so a change to the marker or to a list name affects both. TakeDragEvent looks only for
 * URLs or text, so a drop it hands on may still classify as none.
 */
#include "manager/explorer/ExplorerDrops.h"

#include "library/clsFileSys.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace manager {

using orvanetalun::clsFileSys;
using orvanetalun::eSourceType;

QString DragText(const QString& listName)
{
    return clsFileSys::kDragMarker + listName;
}

QMimeData* MakeDragData(const QString& listName)
{
    auto* data = new QMimeData;
    data->setText(DragText(listName));
    return data;
}

namespace {

// A payload holding only web links gives false here, and ClassifyDrop then goes on to its text.
bool offersFiles(const QMimeData& data)
{
    if (!data.hasUrls())
        return false;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile())
            return true;
    }
    return false;
}

} // namespace

std::optional<eSourceType> ClassifyDrop(const QMimeData* data, orvanetalun::clsEntries& dropped)
{
    if (!data)
        return std::nullopt;
    if (offersFiles(*data)) {
        clsFileSys fileSys;
        fileSys.ParseFiles(data);
        dropped.Clone(*fileSys.Files());
        // The result is a files drop even if ParseFiles took no entry, so dropped may have gained
        // nothing.
        return eSourceType::tFilesSource;
    }
    // Both sides are put in upper case, so the comparison ignores case.
    const QString listName = clsFileSys().ParseText(data).toUpper();
    if (listName == kRemoteListName.toUpper())
        return eSourceType::tControlSource;
    if (listName == kLocalListName.toUpper())
        return eSourceType::tLocalControlSource;
    return std::nullopt;
}

int16_t ShiftState(Qt::KeyboardModifiers modifiers)
{
    // The bits add up: Shift with Alt gives 1 | 4 = 5.
    int16_t state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= 1;
    if (modifiers & Qt::ControlModifier)
        state |= 2;
    if (modifiers & Qt::AltModifier)
        state |= 4;
    return state;
}

int16_t ButtonState(Qt::MouseButtons buttons)
{
    int16_t state = 0;
    if (buttons & Qt::LeftButton)
        state |= 1;
    if (buttons & Qt::RightButton)
        state |= 2;
    if (buttons & Qt::MiddleButton)
        state |= 4;
    return state;
}

bool TakeDragEvent(QEvent* event, const std::function<void(const QDropEvent&)>& drop)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        const QMimeData* data = drag->mimeData();
        if (data && (data->hasUrls() || data->hasText()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        // A refused payload counts as handled too, which keeps the view's own handling from
        // accepting it.
        return true;
    }
    case QEvent::Drop: {
        auto* dropEvent = static_cast<QDropEvent*>(event);
        dropEvent->acceptProposedAction();
        drop(*dropEvent);
        return true;
    }
    default: return false;
    }
}

} // namespace manager
