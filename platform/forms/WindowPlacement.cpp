#include "platform/forms/WindowPlacement.h"

#include "platform/forms/Twips.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

namespace forms {

void syncFrameMargins(const QWidget& window)
{
    if (!window.isWindow() || !window.isVisible())
        return;
    QWindow* native = window.windowHandle();
    if (!native || !native->handle())
        return;
    const QMargins now = native->frameMargins();
    const QRect frame = window.frameGeometry(), inner = window.geometry();
    const QMargins held(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom());
    if (now == held)
        return;
    // The widget takes the margins anew at a move of its native window; one where it stands
    // changes nothing else.
    QMoveEvent refresh(native->position(), native->position());
    QCoreApplication::sendEvent(native, &refresh);
}

QRect frameNow(const QWidget& window)
{
    syncFrameMargins(window);
    return window.frameGeometry();
}

void centreFrameOn(QWidget& window, const QRect& area)
{
    if (!window.isVisible() && !window.testAttribute(Qt::WA_Resized))
        window.adjustSize();
    const QMargins m = frameMargins(window, window.parentWidget());
    const QSize outer = window.size() + QSize(m.left() + m.right(), m.top() + m.bottom());
    moveFrameTo(
        window,
        QPoint(area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 2),
        window.parentWidget());
    keepInsideWorkArea(window);
    // Centred by its owner's margins, it is centred again by its own once it is framed.
    if (frameMargins(window, nullptr).isNull()) {
        QPointer<QWidget> guard(&window);
        whenFramed(window, [guard, area] {
            if (guard)
                centreFrameOn(*guard, area);
        });
    }
}

void centreOnOwner(QWidget& window, const QWidget& owner)
{
    syncFrameMargins(window);
    syncFrameMargins(owner);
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
        place = clampedInto(place, screen->availableGeometry());
    }
    window.move(place.topLeft());
}

QRect clampedInto(const QRect& place, const QRect& area)
{
    QRect moved = place;
    moved.moveLeft(std::max(area.left(), std::min(place.left(), area.right() + 1 - place.width())));
    moved.moveTop(std::max(area.top(), std::min(place.top(), area.bottom() + 1 - place.height())));
    return moved;
}

QRect placedClearOf(const QRect& outer, const QRect& area, const QRect& keepClear)
{
    const QRect here = clampedInto(outer, area);
    if (keepClear.isEmpty() || !here.intersects(keepClear))
        return here;
    const QRect candidates[] = {
        clampedInto(QRect(QPoint(keepClear.right() + 1, keepClear.top()), outer.size()), area),
        clampedInto(QRect(QPoint(area.right() + 1 - outer.width(), keepClear.bottom() + 1), outer.size()), area),
        clampedInto(QRect(QPoint(keepClear.left(), keepClear.bottom() + 1), outer.size()), area),
        clampedInto(QRect(QPoint(keepClear.left() - outer.width(), keepClear.top()), outer.size()), area),
    };
    auto covered = [&](const QRect& r) {
        const QRect both = r & keepClear;
        return both.isEmpty() ? 0LL : qint64(both.width()) * both.height();
    };
    QRect best = here;
    qint64 least = covered(here);
    for (const QRect& r : candidates) {
        const qint64 c = covered(r);
        if (c == 0)
            return r;
        if (c < least) {
            least = c;
            best = r;
        }
    }
    return best;
}

QRect placedClearOf(const QRect& outer, const QRect& area, const QList<QRect>& keepClear)
{
    QList<QRect> clear;
    for (const QRect& k : keepClear)
        if (!k.isEmpty())
            clear.append(k);
    const QRect here = clampedInto(outer, area);
    // The area the window covers of the places, counted only as far as `limit`: past it, limit + 1.
    // Every place is a proper rectangle; so is the window unless its size is negative, which the
    // toolkit's intersection alone reads (as the rectangle it spans).
    const bool proper = outer.width() >= 0 && outer.height() >= 0;
    auto covered = [&](const QRect& r, qint64 limit) {
        qint64 sum = 0;
        for (const QRect& k : clear) {
            qint64 both = 0;
            if (proper) {
                const int w = std::min(r.right(), k.right()) - std::max(r.left(), k.left()) + 1;
                const int h = std::min(r.bottom(), k.bottom()) - std::max(r.top(), k.top()) + 1;
                both = w > 0 && h > 0 ? qint64(w) * h : 0;
            } else if (const QRect b = r & k; !b.isEmpty()) {
                both = qint64(b.width()) * b.height();
            }
            if ((sum += both) > limit)
                return limit + 1;
        }
        return sum;
    };
    // Lefts and tops that put the window against an edge of the area or of a place, each once
    // (a main window's controls share their rows and columns: every left is tried with every top).
    QList<int> lefts;
    QList<int> tops;
    QSet<int> seenLefts;
    QSet<int> seenTops;
    auto addLeft = [&](int left) {
        if (!seenLefts.contains(left)) {
            seenLefts.insert(left);
            lefts.append(left);
        }
    };
    auto addTop = [&](int top) {
        if (!seenTops.contains(top)) {
            seenTops.insert(top);
            tops.append(top);
        }
    };
    for (const int left : {here.left(), area.left(), area.right() + 1 - outer.width()})
        addLeft(left);
    for (const int top : {here.top(), area.top(), area.bottom() + 1 - outer.height()})
        addTop(top);
    for (const QRect& k : clear) {
        addLeft(k.right() + 1);
        addLeft(k.left() - outer.width());
        addLeft(k.left());
        addTop(k.bottom() + 1);
        addTop(k.top() - outer.height());
        addTop(k.top());
    }
    auto distance = [&](const QRect& r) {
        return qint64(std::abs(r.left() - outer.left())) + qint64(std::abs(r.top() - outer.top()));
    };
    // The least covered, the nearest of those, the first found of those.
    QRect best = here;
    qint64 least = covered(here, std::numeric_limits<qint64>::max() - 1);
    qint64 bestDistance = distance(here);
    for (const int left : lefts) {
        for (const int top : tops) {
            if (least == 0 && bestDistance == 0)
                return best; // nothing can do better
            const QRect r = clampedInto(QRect(QPoint(left, top), outer.size()), area);
            const qint64 d = distance(r);
            // It wins covering less, or as much nearer.
            const qint64 limit = d < bestDistance ? least : least - 1;
            if (limit < 0)
                continue;
            const qint64 c = covered(r, limit);
            if (c <= limit) {
                least = c;
                best = r;
                bestDistance = d;
            }
        }
    }
    return best;
}

QRect shrunkClearOf(const QRect& outer, const QSize& least, const QRect& area, const QList<QRect>& keepClear)
{
    QList<QRect> clear;
    for (const QRect& k : keepClear)
        if (!k.isEmpty() && k.intersects(area))
            clear.append(k & area);
    QList<int> lefts{area.left(), std::clamp(outer.left(), area.left(), area.right())};
    QList<int> tops{area.top(), std::clamp(outer.top(), area.top(), area.bottom())};
    for (const QRect& k : clear) {
        lefts << k.right() + 1;
        tops << k.bottom() + 1;
    }
    // The widest clear run from `left` along the rows top .. top + height - 1, and
    // the tallest down the columns left .. left + width - 1.
    auto widthFrom = [&](int left, int top, int height) {
        int right = area.right() + 1;
        for (const QRect& k : clear)
            if (k.bottom() >= top && k.top() < top + height && k.right() >= left)
                right = std::min(right, k.left());
        return right - left;
    };
    auto heightFrom = [&](int left, int top, int width) {
        int bottom = area.bottom() + 1;
        for (const QRect& k : clear)
            if (k.right() >= left && k.left() < left + width && k.bottom() >= top)
                bottom = std::min(bottom, k.top());
        return bottom - top;
    };
    QRect best;
    qint64 bestArea = 0, bestDistance = 0;
    auto consider = [&](const QRect& r) {
        if (r.width() < least.width() || r.height() < least.height())
            return;
        const qint64 size = qint64(r.width()) * r.height();
        const qint64 d = qint64(std::abs(r.left() - outer.left())) + qint64(std::abs(r.top() - outer.top()));
        if (size > bestArea || (size == bestArea && d < bestDistance)) {
            best = r;
            bestArea = size;
            bestDistance = d;
        }
    };
    for (const int left : lefts) {
        for (const int top : tops) {
            if (left > area.right() || top > area.bottom())
                continue;
            // As wide as it may be, then as tall; and as tall as it may be, then as wide.
            const int wide = std::min(outer.width(), widthFrom(left, top, least.height()));
            if (wide > 0)
                consider(QRect(left, top, wide, std::min(outer.height(), heightFrom(left, top, wide))));
            const int tall = std::min(outer.height(), heightFrom(left, top, least.width()));
            if (tall > 0)
                consider(QRect(left, top, std::min(outer.width(), widthFrom(left, top, tall)), tall));
        }
    }
    return best;
}

void keepInsideWorkArea(QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    if (!window.isVisible() && !window.testAttribute(Qt::WA_Resized))
        window.adjustSize();
    syncFrameMargins(window);
    if (window.parentWidget())
        syncFrameMargins(*window.parentWidget());
    // pos() is the frame's top left; before the first show the frame's margins
    // are not known, and the parent's stand in for them.
    const QWidget* framed = window.isVisible() ? &window : window.parentWidget();
    const QSize frame = framed ? framed->frameGeometry().size() - framed->geometry().size() : QSize();
    const QRect outer(window.pos(), window.size() + frame);
    const QRect place = clampedInto(outer, screen->availableGeometry());
    if (place.topLeft() != outer.topLeft())
        window.move(place.topLeft());
}

QMargins frameMargins(const QWidget& window, const QWidget* standIn)
{
    auto known = [](const QWidget& w) -> std::optional<QMargins> {
        syncFrameMargins(w);
        const QRect frame = w.frameGeometry(), inner = w.geometry();
        if (!w.isVisible() || frame.size() == inner.size())
            return std::nullopt;
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom());
    };
    if (const auto own = known(window))
        return *own;
    if (standIn)
        if (const auto other = known(*standIn))
            return *other;
    return {};
}

void moveFrameTo(QWidget& window, const QPoint& corner, const QWidget* standIn)
{
    const bool made = window.testAttribute(Qt::WA_WState_Created);
    syncFrameMargins(window);
    const QRect frame = window.frameGeometry();
    if (!made || (window.isVisible() && frame.size() != window.geometry().size())) {
        // Not made yet, the window manager puts the frame's corner there; framed, the margins are known.
        if (window.pos() != corner)
            window.move(corner);
        return;
    }
    // Made, not framed: the inside goes where it will stand inside the frame to come.
    const QMargins m = frameMargins(window, standIn);
    const QPoint inside = corner + QPoint(m.left(), m.top());
    if (window.pos() != inside)
        window.move(inside);
}

namespace {

// Waits for the first paint of its window after the window manager framed it.
class FramedWatch : public QObject {
public:
    static constexpr char kName[] = "forms.FramedWatch";

    FramedWatch(QWidget& window, std::function<void()> again) : QObject(&window), again_(std::move(again))
    {
        setObjectName(QLatin1String(kName));
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w == parent() && event->type() == QEvent::Paint)
            syncFrameMargins(*w);
        if (w && w == parent() && event->type() == QEvent::Paint && w->isVisible()
            && w->frameGeometry().size() != w->geometry().size()) {
            w->removeEventFilter(this);
            // After the paint, not inside it: the call may move and resize the window.
            QMetaObject::invokeMethod(
                w,
                [again = std::move(again_)] {
                    if (again)
                        again();
                },
                Qt::QueuedConnection);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> again_;
};

} // namespace

void whenFramed(QWidget& window, std::function<void()> again)
{
    syncFrameMargins(window);
    if (window.isVisible() && window.frameGeometry().size() != window.geometry().size()) {
        again();
        return;
    }
    // One watch a window: a later call's `again` replaces the earlier's.
    const QObjectList children = window.children();
    for (QObject* child : children)
        if (auto* old = dynamic_cast<FramedWatch*>(child);
            old && old->objectName() == QLatin1String(FramedWatch::kName))
            delete old;
    new FramedWatch(window, std::move(again));
}

void fitInsideWorkArea(QWidget& window)
{
    if (window.isMaximized() || window.isFullScreen())
        return;
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Shown and framed, the frame is the window's own; before, its native window's margins, where it
    // has one yet.
    QMargins m = frameMargins(window, nullptr);
    const bool framed = !m.isNull();
    if (!framed)
        if (const QWindow* native = window.windowHandle())
            m = native->frameMargins();
    const QSize frame(m.left() + m.right(), m.top() + m.bottom());
    const QSize inner(std::min(window.width(), std::max(1, area.width() - frame.width())),
                      std::min(window.height(), std::max(1, area.height() - frame.height())));
    if (inner != window.size())
        window.resize(inner);
    const QRect outer(window.pos(), inner + frame);
    const QRect place = clampedInto(outer, area);
    if (place.topLeft() != outer.topLeft())
        moveFrameTo(window, place.topLeft(), nullptr);
    // The frame to come may be larger than the margins known now.
    if (!framed && window.isVisible()) {
        QPointer<QWidget> guard(&window);
        whenFramed(window, [guard] {
            if (guard)
                fitInsideWorkArea(*guard);
        });
    }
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
