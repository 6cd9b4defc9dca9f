#include "platform/forms/WindowPlacement.h"

#include "platform/forms/Twips.h"

#include <QGuiApplication>

#include <QScreen>
#include <QWidget>

namespace forms {

void centreOnOwner(QWidget& window, const QWidget& owner)
{
    if (!window.isVisible() && !window.testAttribute(Qt::WA_Resized))
        window.adjustSize();
    // The frame's own margins are known once the window has been shown; until
    // then the owner's stand in for them.
    const QWidget& framed = window.isVisible() ? window : owner;
    const QSize frame = framed.frameGeometry().size() - framed.geometry().size();
    const QSize outer = window.size() + frame;
    const QRect around = owner.frameGeometry();
    QRect place(QPoint(around.center().x() - outer.width() / 2, around.center().y() - outer.height() / 2), outer);
    if (const QScreen* screen = owner.screen()) {
        const QRect work = screen->availableGeometry();
        place.moveLeft(std::max(work.left(), std::min(place.left(), work.right() + 1 - place.width())));
        place.moveTop(std::max(work.top(), std::min(place.top(), work.bottom() + 1 - place.height())));
    }
    window.move(place.topLeft());
}

QRect workAreaTwips()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? pixelsToTwips(screen->availableGeometry()) : QRect();
}

QRect keepOnScreenTwips(const QRect& placement)
{
    for (const QScreen* screen : QGuiApplication::screens())
        if (pixelsToTwips(screen->availableGeometry()).intersects(placement))
            return placement;
    QRect moved = placement;
    moved.moveTopLeft(workAreaTwips().topLeft());
    return moved;
}

} // namespace forms
