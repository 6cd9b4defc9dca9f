#pragma once
// What the tests of windows under a window manager read of a window.
#include "tests/support/MapWatch.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QMargins>
#include <QMoveEvent>
#include <QRect>
#include <QString>
#include <QWidget>
#include <QWindow>

namespace testsupport {

// "x,y wxh"
inline QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The margins of w's frame as the window system has them now (the widget's own record of
// them is taken anew only when its native window moves or is resized).
inline QMargins marginsNow(const QWidget& w)
{
    return w.windowHandle() && w.windowHandle()->handle() ? w.windowHandle()->frameMargins() : QMargins();
}

// Where w's frame is by its place and those margins.
inline QRect frameOf(const QWidget& w)
{
    return w.geometry().marginsAdded(marginsNow(w));
}

// Shown, on the screen, and framed by the window manager.
inline bool framed(const QWidget& w)
{
    return w.isVisible() && w.windowHandle() && w.windowHandle()->isExposed() && !marginsNow(w).isNull();
}

inline QString marginsText(const QMargins& m)
{
    return QStringLiteral("%1 %2 %3 %4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom());
}

// What the X server and the window itself have of w's place, for a failure's message.
inline QString placementText(const QString& display, const QWidget& w)
{
    const auto id = std::uint32_t(w.winId());
    return QStringLiteral(
               "server: %8, frame %1, inside at %2,%3, extents %4; window: %9, frame %5, inside %6, margins %7")
        .arg(rectText(mapwatch::frameOnScreen(display, id)))
        .arg(mapwatch::originOnScreen(display, id).x())
        .arg(mapwatch::originOnScreen(display, id).y())
        .arg(marginsText(mapwatch::frameExtents(display, id)), rectText(w.frameGeometry()), rectText(w.geometry()),
             marginsText(marginsNow(w)),
             mapwatch::viewable(display, id) ? QStringLiteral("viewable") : QStringLiteral("not viewable"),
             w.windowHandle() && w.windowHandle()->isExposed() ? QStringLiteral("exposed")
                                                               : QStringLiteral("not exposed"));
}

// Leaves w's own record of its frame's margins at `held` while the window system and the X
// server have the window manager's own, as a manager that changes a frame after the window's
// last move or resize leaves it: the extents set to held, taken by the widget at a move of its
// native window where it stands, then the manager's own set back. False when a step does not come.
inline bool holdStaleMargins(const QString& display, QWidget& w, const QMargins& held)
{
    const auto id = std::uint32_t(w.winId());
    const QMargins real = mapwatch::frameExtents(display, id);
    if (real.left() < 0 || real == held || !w.windowHandle())
        return false;
    if (!mapwatch::setFrameExtents(display, id, held) || !pumpUntil([&] { return marginsNow(w) == held; }))
        return false;
    QMoveEvent here(w.windowHandle()->position(), w.windowHandle()->position());
    QCoreApplication::sendEvent(w.windowHandle(), &here);
    if (!pumpUntil([&] { return w.frameGeometry() == w.geometry().marginsAdded(held); }))
        return false;
    return mapwatch::setFrameExtents(display, id, real) && pumpUntil([&] { return marginsNow(w) == real; });
}

} // namespace testsupport
