#pragma once
// The slate editor's work on the main window's slate controls, through its host.
#include "studio/slate/SlateHost.h"

#include <QtGlobal>

struct StudioState;

class SlateController {
public:
    SlateController(StudioState& state, SlateHost& host) : s_(state), host_(host) {}

    // Builds the slate colour palette and paints the colour cells from it.
    void setcScroll();
    // Fills the slate font list with the screen fonts and selects the
    // remembered point size (setting Slate/Point).
    void LoadFonts();
    // The slate editor's starting state: colours, alignment (setting
    // Slate/Align) on the alignment buttons, no current object.
    void SlateStart();
    // Redraws the slate objects and places the entry box over the given object.
    void RepaintRTEnter(qint16& index);

private:
    StudioState& s_;
    SlateHost& host_;
};
