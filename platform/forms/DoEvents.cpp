#include "platform/forms/DoEvents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace forms {

namespace {

bool running = false;
int pacedScopes = 0;

// While paints are paced, a window paints at most once a frame: the paint
// requests of a window painted less than a frame ago are held back and posted
// again, to be painted by a later DoEvents or by the event loop.
class PaintPacer : public QObject {
public:
    static constexpr qint64 kFrameMs = 16;

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest || !receiver->isWidgetType())
            return false;
        if (lastPaint_.isValid() && lastPaint_.elapsed() < kFrameMs) {
            if (std::find(held_.begin(), held_.end(), receiver) == held_.end())
                held_.emplace_back(static_cast<QWidget*>(receiver));
            return true;
        }
        lastPaint_.start();
        return false;
    }

    void postHeld()
    {
        for (const QPointer<QWidget>& window : held_)
            if (window)
                QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest));
        held_.clear();
    }

    void restart() { lastPaint_.invalidate(); }

private:
    QElapsedTimer lastPaint_;
    std::vector<QPointer<QWidget>> held_;
};

PaintPacer& pacer()
{
    static PaintPacer instance;
    return instance;
}

} // namespace

PacedPaints::PacedPaints()
{
    if (pacedScopes++ == 0)
        pacer().restart();
}

PacedPaints::~PacedPaints()
{
    --pacedScopes;
}

void DoEvents()
{
    if (running)
        return;
    QCoreApplication* app = pacedScopes > 0 ? QCoreApplication::instance() : nullptr;
    struct Reset {
        QCoreApplication* app;
        ~Reset()
        {
            if (app) {
                app->removeEventFilter(&pacer());
                pacer().postHeld();
            }
            running = false;
        }
    } reset{app};
    running = true;
    if (app)
        app->installEventFilter(&pacer());
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool insideDoEvents()
{
    return running;
}

} // namespace forms
