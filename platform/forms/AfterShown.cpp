#include "platform/forms/AfterShown.h"

#include "platform/log/Logging.h"

#include <QEvent>

#include <exception>
#include <utility>

namespace forms {

AfterShown::AfterShown(QWidget* main, std::function<void()> step, int limitMs)
    : QObject(main), main_(main), step_(std::move(step))
{
    limit_.setSingleShot(true);
    limit_.setInterval(limitMs);
    connect(&limit_, &QTimer::timeout, this, &AfterShown::runNow);
    main->installEventFilter(this);
    if (main->isVisible())
        watchWindow();
}

void AfterShown::watchWindow()
{
    if (window_ || !main_)
        return;
    window_ = main_->windowHandle();
    if (window_)
        window_->installEventFilter(this);
    limit_.start();
}

bool AfterShown::eventFilter(QObject* watched, QEvent* event)
{
    if (!step_)
        return false;
    if (watched == main_ && event->type() == QEvent::Show) {
        watchWindow();
    } else if (watched == window_ && event->type() == QEvent::Expose && !exposed_ && window_->isExposed()) {
        exposed_ = true;
        // After the exposure's paint.
        QTimer::singleShot(0, this, &AfterShown::runNow);
    }
    return false;
}

void AfterShown::runNow()
{
    if (!step_)
        return;
    limit_.stop();
    if (main_)
        main_->removeEventFilter(this);
    if (window_)
        window_->removeEventFilter(this);
    const std::function<void()> step = std::exchange(step_, {});
    try {
        step();
    } catch (const std::exception& e) {
        qCDebug(lcPlatformForms) << "the step after the window was shown failed:" << e.what();
    } catch (...) {
        qCDebug(lcPlatformForms) << "the step after the window was shown failed";
    }
}

} // namespace forms
