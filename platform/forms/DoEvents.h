#pragma once
// Lets a long loop keep the windows painted: runs the events that are waiting
// (paints, timers, socket and posted events) and returns. Mouse and keyboard
// input waits until the running command has ended, so the user cannot start a
// second command inside the first. A call made while another is running (from
// a handler that DoEvents itself ran) returns at once. A window paints at most
// once a frame (16 ms) across calls; what is held back is painted later.
namespace forms {

void DoEvents();

// True while DoEvents is running events.
bool insideDoEvents();

} // namespace forms
