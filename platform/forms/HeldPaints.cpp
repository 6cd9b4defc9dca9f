/*
 * Filters the application's events, swallows the paint events of the window's other widgets, notes
 * each such widget once and asks it to paint again on destruction.
 */
#include "platform/forms/HeldPaints.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace forms {

OnlyWidgetPaints::OnlyWidgetPaints(QWidget* widget) : widget_(widget)
{
    if (widget_ && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

OnlyWidgetPaints::~OnlyWidgetPaints()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    // The filter is already removed, so these paints get through. A widget destroyed meanwhile
    // reads as null and is skipped.
    for (const QPointer<QWidget>& held : held_)
        if (held)
            held->update();
}

bool OnlyWidgetPaints::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint || !widget_ || !watched->isWidgetType())
        return false;
    auto* painted = static_cast<QWidget*>(watched);
    if (painted == widget_ || painted->window() != widget_->window() || widget_->isAncestorOf(painted))
        return false;
    if (std::find(held_.begin(), held_.end(), painted) == held_.end())
        held_.emplace_back(painted);
    return true;
}

} // namespace forms
