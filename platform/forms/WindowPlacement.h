#pragma once
// Where a window opens: beside the window that owns it, or at a stored
// placement kept on the screens there are now.
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>

#include <functional>

class QWidget;

namespace forms {

// Brings window's own record of its frame (frameGeometry, pos, the corner move takes) up
// to the margins the window system gives it now: the widget reads them again only when
// its native window moves or is resized, and a window manager may set them after the last
// of those. Every function here that reads a frame does it first. Callers: those functions
// (frameNow among them).
void syncFrameMargins(const QWidget& window);

// Where window's frame stands now, by the margins the window system gives it now; a window
// not framed yet, its own place and size. Code outside this file reads a window's frame
// only through this and frameMargins, and places one only through the functions here.
// Callers: the studio's saved placements (main, clock and animation windows) and the clock
// logo controls' title bar; the manager's saved main window place.
QRect frameNow(const QWidget& window);

// Moves window so that its frame is centred on `area`, then keeps it inside its work area
// (keepInsideWorkArea). Until it is framed its owner's margins stand in for its own, and it
// is centred again once it is (whenFramed).
// Callers: the slate windows (the work area), the send progress and the insert frames
// windows (the screen).
void centreFrameOn(QWidget& window, const QRect& area);

// Moves window so that its frame is centred on the owner's frame, kept on the
// owner's screen. A window not yet shown is measured by its size hint, and
// by the owner's frame margins.
void centreOnOwner(QWidget& window, const QWidget& owner);

// Moves window, at its size, so that its frame lies inside the work area of
// its screen (the primary screen while it has none); a window larger than the
// area keeps its top left corner on it. Call it after the window has placed
// itself and before it is shown.
void keepInsideWorkArea(QWidget& window);

// Like keepInsideWorkArea, but a window whose frame is larger than the work area
// is first made smaller, so that the whole frame lies inside it. The promise holds
// for the frame the window manager makes: a window not framed yet is fitted again
// once it is (whenFramed). Callers: the manager's main window (its load, show and
// Arrange Windows) and the studio's active window at a change of the work area.
void fitInsideWorkArea(QWidget& window);

// The margins of window's frame: its own once the window manager has framed it,
// else standIn's where that one is framed, else none.
QMargins frameMargins(const QWidget& window, const QWidget* standIn);

// Puts window's frame's top left corner at `corner`. A window manager places the
// frame of a window not yet made there itself; a window made but not framed yet
// is placed by its inside's corner, which goes to `corner` plus the margins
// frameMargins gives.
void moveFrameTo(QWidget& window, const QPoint& corner, const QWidget* standIn);

// Calls `again` once the window manager has framed window and its frame's margins
// are known (at the first paint after that), once; at once when it is framed already.
// Placements made before the frame exists use `again` to be made anew by it.
void whenFramed(QWidget& window, std::function<void()> again);

// place moved, at its size, inside area; a place larger than area goes to
// area's top left on that axis.
QRect clampedInto(const QRect& place, const QRect& area);

// Where a window whose frame is `outer` opens inside `area` clear of `keepClear`
// (the owner's controls it must not hide): where it stands, beside them on the
// right, below them at the area's right edge, below them at their left, or
// beside them on the left, the first that lies inside the area without
// covering them; when none does, the one that covers the least of them.
// Returns the frame's place.
QRect placedClearOf(const QRect& outer, const QRect& area, const QRect& keepClear);

// The same for several places to keep clear of (controls apart from each other,
// the owner's title bar): of the places inside `area` that line up with the
// area's or the places' edges, the nearest to `outer` that covers none of them;
// when every one covers some, the one that covers the least. Returns the
// frame's place.
QRect placedClearOf(const QRect& outer, const QRect& area, const QList<QRect>& keepClear);

// Where a window whose frame is `outer` fits inside `area` covering none of
// `keepClear` when it may be made smaller, down to `least`: of the places that
// line up with the area's or the places' edges, the largest, and of equal ones
// the nearest to `outer`. Returns the frame's place and size; empty when no
// place of at least `least` is clear.
QRect shrunkClearOf(const QRect& outer, const QSize& least, const QRect& area, const QList<QRect>& keepClear);

// The primary screen's work area in twips; empty without a screen.
QRect workAreaTwips();

// A stored placement in twips as it may open: unchanged when it meets the work
// area of some screen; otherwise (a screen since removed) moved, at its size,
// to the top left of the primary work area.
QRect keepOnScreenTwips(const QRect& placement);

} // namespace forms
