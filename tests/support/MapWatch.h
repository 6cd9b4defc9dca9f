#pragma once
// A virtual X server of the caller's own (Xvfb, on a local socket only) and a
// client of it that starts a program there and records each top-level window
// the program maps, by the X server's own map events, with the time from the
// program's start; and what a test reads of the screen's frames or does with its mouse.
#include <QMargins>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace mapwatch {

struct MappedWindow {
    double seconds = 0; // from just before the program was started
    std::uint32_t id = 0;
    QString title;
    QSize size;
    bool overrideRedirect = false; // a menu, tooltip or drag image: never a window of its own
};

// Xvfb on a free display; stopped when this goes.
class VirtualScreen {
public:
    VirtualScreen() = default;
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    // Starts the server, waiting at most limitMs for it; false with a reason when it cannot.
    bool start(QSize screen, int limitMs, QString* error);
    // ":N"
    QString display() const { return display_; }

private:
    int pid_ = -1;
    QString display_;
};

// A window manager (openbox) on a display of the caller's own; ended when this goes.
class WindowManager {
public:
    WindowManager() = default;
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Starts it and waits, at most limitMs, until it manages the screen (it names itself on
    // the root window) and has ended its start (its event loop answers a request); false with
    // a reason when it is not installed or does not come. A window mapped while it starts may
    // be left unmanaged.
    bool start(const QString& display, int limitMs, QString* error);

private:
    int pid_ = -1;
};

// Where a top-level window lies on the screen as the X server has it: its outermost
// ancestor below the root (the window manager's frame, or the window itself when it has
// none), in root coordinates. Empty when the display or the window cannot be read.
QRect frameOnScreen(const QString& display, std::uint32_t window);
// The origin of window's own area in root coordinates, by the X server.
QPoint originOnScreen(const QString& display, std::uint32_t window);
// The frame's margins the window manager gives on window (its _NET_FRAME_EXTENTS);
// all -1 when it has set none or the display cannot be read.
QMargins frameExtents(const QString& display, std::uint32_t window);
// Whether window is mapped and all its ancestors are, by the X server.
bool viewable(const QString& display, std::uint32_t window);
// Sets window's _NET_FRAME_EXTENTS as a window manager does when it changes a frame; true
// once the server has it.
bool setFrameExtents(const QString& display, std::uint32_t window, const QMargins& m);
// Where window's frame (as frameOnScreen takes it) stands in the root's stacking order,
// counted from the bottom; -1 when the display or the window cannot be read.
int stackingIndex(const QString& display, std::uint32_t window);
// A press and release of the first mouse button at `at` (root coordinates), made through the
// server's XTEST extension as the mouse makes them, so that the window manager sees them
// first. False when the display cannot be reached or has no XTEST.
bool clickAt(const QString& display, QPoint at);

// Whether Xvfb and openbox are installed.
bool windowManagerInstalled();
// Runs this test executable again with only the cases of filter, on the xcb platform of a
// virtual screen of that size under openbox, with `marker` set to the screen's height in its
// environment; waits at most limitMs for it. Its output, or what kept it from running; in
// *passed whether it ended well with one case passed.
QString runUnderWindowManager(QSize size, const QString& filter, const char* marker, int limitMs, bool* passed);

// Starts program on screen's display and records every window it maps until
// done(maps so far, seconds since the start) says so, the program ends, or limitMs passes; then ends the
// program. An empty list with error set when the display cannot be watched.
std::vector<MappedWindow> watchMaps(const QString& display, const QString& program, const QStringList& args,
                                    QProcessEnvironment env,
                                    const std::function<bool(const std::vector<MappedWindow>&, double seconds)>& done,
                                    int limitMs, QString* error);

// The windows of maps that are windows of their own (not override-redirect).
std::vector<MappedWindow> ownWindows(const std::vector<MappedWindow>& maps);

} // namespace mapwatch
