#pragma once
// Where a window opens: beside the window that owns it, or at a stored
// placement kept on the screens there are now.
#include <QRect>

class QWidget;

namespace forms {

// Moves window so that its frame is centred on the owner's frame, kept on the
// owner's screen. A window not yet shown is measured by its size hint, and
// by the owner's frame margins.
void centreOnOwner(QWidget& window, const QWidget& owner);

// The primary screen's work area in twips; empty without a screen.
QRect workAreaTwips();

// A stored placement in twips as it may open: unchanged when it meets the work
// area of some screen; otherwise (a screen since removed) moved, at its size,
// to the top left of the primary work area.
QRect keepOnScreenTwips(const QRect& placement);

} // namespace forms
