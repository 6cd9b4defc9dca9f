#pragma once
// The program-wide mouse pointer: one value for the whole program, shown over
// every window until it is set back to vbDefault. It is the only user of Qt's
// application override cursor; code sets the pointer through these functions.
#include <QCursor>
#include <QString>

#include <optional>

namespace forms {

enum VbMousePointer : int {
    vbDefault = 0,
    vbArrow = 1,
    vbCrosshair = 2,
    vbIbeam = 3,
    vbIconPointer = 4,
    vbSizePointer = 5,
    vbSizeNESW = 6,
    vbSizeNS = 7,
    vbSizeNWSE = 8,
    vbSizeWE = 9,
    vbUpArrow = 10,
    vbHourglass = 11,
    vbNoDrop = 12,
    vbArrowHourglass = 13,
    vbArrowQuestion = 14,
    vbSizeAll = 15,
    vbCustom = 99,
};

// The cursor that shows a pointer value; vbCustom shows the screen's mouse icon.
QCursor cursorForPointer(int pointer);

int screenMousePointer();
void setScreenMousePointer(int pointer);
// The cursor vbCustom shows (an arrow until one is set).
void setScreenMouseIcon(const QCursor& cursor);

// A cursor file (.cur, or an icon file with its hot spot in the centre):
// its first picture and hot spot; nothing when the file is missing or not a cursor.
std::optional<QCursor> loadCursorFile(const QString& path);

// Hourglass for the lifetime of the object; the pointer it found comes back
// at its end, so nested guards leave the hourglass until the outermost ends.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    int previous_;
};

// Held by a modal dialog while it is open: the dialog shows the normal arrow
// even while a long operation has the hourglass up; the program-wide pointer
// returns when the dialog closes.
class ModalArrow {
public:
    ModalArrow();
    ~ModalArrow();
    ModalArrow(const ModalArrow&) = delete;
    ModalArrow& operator=(const ModalArrow&) = delete;
};

} // namespace forms
