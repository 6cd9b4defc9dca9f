#pragma once
// What a program's start leaves for after its main window is on the screen.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace forms {

// Runs `step` once: on the event loop's first turn after `main` was first exposed on the
// screen (its first paint done), or `limitMs` after `main` was shown when no exposure came
// by then (a window shown minimised); at once on runNow(). Never when `main` is not shown
// and nobody asks. An exception from `step` is logged and goes no further. It belongs to
// `main`.
class AfterShown : public QObject {
public:
    AfterShown(QWidget* main, std::function<void()> step, int limitMs = 1000);

    void runNow();
    // True until the step has run.
    bool pending() const { return static_cast<bool>(step_); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();

    QPointer<QWidget> main_;
    QPointer<QWindow> window_;
    std::function<void()> step_;
    QTimer limit_;
    bool exposed_ = false;
};

} // namespace forms
