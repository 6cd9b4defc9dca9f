#pragma once
// A command button pressed from code: its click handling runs at once, inside
// the caller, whether the button is enabled or not. QAbstractButton::click()
// does nothing on a disabled button, and the window disables its interior
// while a save, a send or a wizard runs.
#include <QAbstractButton>

inline void pressButton(QAbstractButton* button)
{
    if (button)
        Q_EMIT button->clicked(button->isChecked());
}
