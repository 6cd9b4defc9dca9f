#pragma once
// The drag payload of the explorer's views: what a list puts on a drag, and where a dropped
// payload came from (the file manager, the units explorer's list, the local files pane's list).
#include "library/Enumerations.h"
#include "library/clsEntries.h"

#include <QString>
#include <qnamespace.h>

#include <cstdint>
#include <functional>
#include <optional>

class QDropEvent;
class QEvent;
class QMimeData;

namespace manager {

inline const QString kRemoteListName = QStringLiteral("LISTRemote");
inline const QString kLocalListName = QStringLiteral("LISTLocal");

// The drag text of a list: the marker followed by the list's name.
QString DragText(const QString& listName);
// A new data object for a drag from the list listName.
QMimeData* MakeDragData(const QString& listName);

// The origin of a dropped data object, or none when the drop is to be ignored. Files (a
// uri-list with at least one file: URL) are tested before the marker text; their accepted
// entries are appended to dropped, in the order of the list.
std::optional<orvanetalun::eSourceType> ClassifyDrop(const QMimeData* data, orvanetalun::clsEntries& dropped);

// The shift state of the drop in the old bit form: 1 Shift, 2 Ctrl, 4 Alt.
int16_t ShiftState(Qt::KeyboardModifiers modifiers);
// The mouse buttons in the old bit form: 1 left, 2 right, 4 middle.
int16_t ButtonState(Qt::MouseButtons buttons);

// A view's handling of drag events: entering and moving accept a payload of files or text,
// a drop is accepted and handed to drop. True when the event was a drag event, which the view
// then takes in place of its own handling.
bool TakeDragEvent(QEvent* event, const std::function<void(const QDropEvent&)>& drop);

} // namespace manager
