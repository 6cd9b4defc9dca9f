#pragma once
// Lets a long loop keep the windows painted: runs the events that are waiting
// (paints, timers, socket and posted events) and returns. Mouse and keyboard
// input waits until the running command has ended, so the user cannot start a
// second command inside the first. A call made while another is running (from
// a handler that DoEvents itself ran) returns at once.
namespace forms {

void DoEvents();

// While one lives, a window paints at most once a frame (16 ms) over the
// DoEvents calls made: for loops that yield at every small step. What is held
// back is painted by a later call or by the event loop.
class PacedPaints {
public:
    PacedPaints();
    ~PacedPaints();
    PacedPaints(const PacedPaints&) = delete;
    PacedPaints& operator=(const PacedPaints&) = delete;
};

// True while DoEvents is running events.
bool insideDoEvents();

} // namespace forms
