#include "platform/forms/HeldWindows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace forms {

namespace {

bool heldKind(const QWidget* w)
{
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop: return false;
    default: return w->windowModality() == Qt::NonModal;
    }
}

} // namespace

WindowsHeldUntilShown::WindowsHeldUntilShown(QWidget* main) : QObject(main), main_(main)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

WindowsHeldUntilShown::~WindowsHeldUntilShown()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    // A main window never shown: what was held stays off the screen with it.
}

bool WindowsHeldUntilShown::eventFilter(QObject* watched, QEvent* event)
{
    // The show event comes before a window is put on the screen, so the mark is in time.
    if (event->type() != QEvent::Show || !holding_ || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow())
        return false;
    if (w == main_) {
        mainShown_ = true;
        if (untilReleased_)
            return false;
        holding_ = false;
        // After the main window's own request to be mapped.
        QTimer::singleShot(0, this, [this] { releaseHeld(); });
        return false;
    }
    if (heldKind(w) && !w->testAttribute(Qt::WA_DontShowOnScreen)) {
        w->setAttribute(Qt::WA_DontShowOnScreen);
        if (std::none_of(held_.begin(), held_.end(), [w](const Held& h) { return h.window == w; })) {
            // Off the screen nobody sees its paints: a synchronous repaint (a progress bar's
            // every step) would draw it for nothing.
            const bool stop = w->updatesEnabled();
            if (stop)
                w->setUpdatesEnabled(false);
            held_.push_back({w, stop});
        }
    }
    return false;
}

void WindowsHeldUntilShown::release()
{
    if (!untilReleased_)
        return;
    untilReleased_ = false;
    if (!mainShown_ || !holding_)
        return;
    holding_ = false;
    releaseHeld();
}

void WindowsHeldUntilShown::releaseHeld()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    for (const Held& h : std::exchange(held_, {})) {
        QWidget* w = h.window;
        if (!w)
            continue;
        w->setAttribute(Qt::WA_DontShowOnScreen, false);
        if (h.updatesStopped)
            w->setUpdatesEnabled(true);
        if (w->isVisible()) {
            // Shown again, now for the screen.
            w->hide();
            w->show();
        }
    }
}

} // namespace forms
