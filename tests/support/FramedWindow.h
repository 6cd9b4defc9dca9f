#pragma once
// What the tests of windows under a window manager read of a window.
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

// Shown, on the screen, and framed by the window manager.
inline bool framed(const QWidget& w)
{
    return w.isVisible() && w.windowHandle() && w.windowHandle()->isExposed()
           && w.frameGeometry().size() != w.geometry().size();
}

} // namespace testsupport
