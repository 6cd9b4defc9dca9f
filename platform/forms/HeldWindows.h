#pragma once
// Windows kept off the screen until a program's main window is on it.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace forms {

// From its making until `main` is first shown, every other window that is
// shown without being modal (a tool window, a progress window) is shown as
// usual (its handlers run, it counts as visible) but not put on the screen.
// Once `main` is on the screen, those of them that are still shown appear
// there, in the order they were shown; those hidden or closed meanwhile never
// appear. A held window is not painted while it is held (its updates stop, and come back
// when the holding ends, for those hidden meanwhile too; one whose updates were stopped
// before stays so). Modal windows, menus and tooltips are never held. It belongs to
// `main`. Caller: the studio's main window (frmStart), for the windows its start shows.
class WindowsHeldUntilShown : public QObject {
public:
    explicit WindowsHeldUntilShown(QWidget* main);
    ~WindowsHeldUntilShown() override;
    WindowsHeldUntilShown(const WindowsHeldUntilShown&) = delete;
    WindowsHeldUntilShown& operator=(const WindowsHeldUntilShown&) = delete;

    // True until main has been shown.
    bool holding() const { return holding_; }
    // Asked before main is shown: the holding goes on past main's showing until release()
    // (for a start that finishes once main is on the screen).
    void holdUntilReleased() { untilReleased_ = true; }
    // Ends a holdUntilReleased(): what is held appears now when main is shown, else once it is.
    void release();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void releaseHeld();

    QPointer<QWidget> main_;
    bool holding_ = true;
    bool untilReleased_ = false;
    bool mainShown_ = false;
    struct Held {
        QPointer<QWidget> window;
        bool updatesStopped = false; // stopped here, to come back at the release
    };
    std::vector<Held> held_;
};

} // namespace forms
