#pragma once
// The end of the hold on the settings a start-up stores before its window is on the screen
// (registry::HeldWrites): what is held is written once, and a write that fails then is said to
// the user once, in a message box.
#include <QString>

#include <memory>

namespace registry {
class HeldWrites;
}

// Writes what is held and ends this hold (held is reset); when a file cannot be written, says
// so in a box titled `title` and returns false. Nothing held: true at once.
bool endHeldWrites(std::unique_ptr<registry::HeldWrites>& held, const QString& title);

// The message a failed write of the held settings gives.
QString heldSettingsFailureText(const QString& reason);
