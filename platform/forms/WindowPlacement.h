#pragma once
// Where a window opens beside the window that owns it.
class QWidget;

namespace forms {

// Moves window so that its frame is centred on the owner's frame, kept on the
// owner's screen. A window not yet shown is measured by its size hint, and
// by the owner's frame margins.
void centreOnOwner(QWidget& window, const QWidget& owner);

} // namespace forms
