/*
 * Builds entries and batches for the explorer view tests and sends made-up mouse and drop events
 * to a view. Events go straight to the viewport with QApplication::sendEvent, so they are handled
 * before the helper returns and need no event loop. Points are therefore in viewport coordinates,
 * as visualItemRect gives them.
 */
#pragma once
// Entries, synthetic mouse events and drops for the explorer view tests.
#include "library/clsEntries.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace explorertest {

// Address and size stay empty unless given. A parent is not set here; the caller adds it before
// the entry goes into a batch.
inline orvanetalun::clsEntryInfoPtr entry(orvanetalun::eEntryType type, const QString& key, const QString& text,
                                          const QString& ip = QString(), const QString& size = QString())
{
    auto e = orvanetalun::clsEntryInfo::create();
    e->setEntryType(type);
    e->setKey(key);
    e->setEntryText(text);
    e->setIPAddress(ip);
    e->setSize(size);
    return e;
}

inline orvanetalun::clsEntries batch(std::initializer_list<orvanetalun::clsEntryInfoPtr> list)
{
    orvanetalun::clsEntries entries;
    // Elements of an initializer_list are const, so Add gets a temporary copy of each pointer.
    for (const auto& e : list)
        entries.Add(orvanetalun::clsEntryInfoPtr(e));
    return entries;
}

inline void press(QWidget* viewport, const QPoint& at, Qt::MouseButton button,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), button, button, modifiers);
    QApplication::sendEvent(viewport, &event);
}

inline void release(QWidget* viewport, const QPoint& at, Qt::MouseButton button,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // On release the button is already up, so it is named as the cause but is missing from the
    // held buttons, unlike in press.
    QMouseEvent event(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), button, Qt::NoButton, modifiers);
    QApplication::sendEvent(viewport, &event);
}

inline void click(QWidget* viewport, const QPoint& at, Qt::MouseButton button,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    press(viewport, at, button, modifiers);
    release(viewport, at, button, modifiers);
}

// Drags data over the viewport to the point and drops it there.
inline void drop(QWidget* viewport, const QPoint& at, QMimeData* data, Qt::KeyboardModifiers modifiers,
                 Qt::MouseButtons buttons = Qt::NoButton)
{
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, buttons, modifiers);
    QApplication::sendEvent(viewport, &enter);
    // Takes the same data and buttons as the enter event. Neither event owns the data; the caller
    // frees it after the call.
    QDropEvent event(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, buttons, modifiers);
    QApplication::sendEvent(viewport, &event);
}

} // namespace explorertest
