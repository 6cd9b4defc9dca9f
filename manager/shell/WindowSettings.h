#pragma once
// Small helpers of the manager's windows: positions kept as whole numbers in the
// settings store, and the frame that holds a child window's position.
#include <QString>

class QWidget;

namespace orvanetalun {
class clsOrvansRegistry;
}

namespace manager {

// The setting as a whole number (rounded, halves to even); the fallback when the
// store is none, or the value is missing, no number or out of range.
int wholeNumberSetting(const orvanetalun::clsOrvansRegistry* settings, const QString& section, const QString& key,
                       int fallback);

// The window's frame: its sub-window when it sits in a child window area, else itself.
QWidget* frameOf(QWidget* window);

} // namespace manager
