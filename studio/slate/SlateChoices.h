#pragma once
// The slate editor's font list (cFontList) and its custom colour buttons
// (bMoreB): they set the current object's face and colours, the entry box
// and the canvas, unless the object's contents are locked.
#include "studio/slate/SlateChoiceHost.h"
#include "studio/slate/SlateHost.h"

#include "studio/model/SlateObject.h"

#include <QStringList>

struct StudioState;

// The screen fonts as the slate's font lists hold them: every installed
// family with a name, sorted. The editor's list and the wizard's list are
// both built from it, so a stored position (Slate/Font) names one face in both.
QStringList slateFontFamilies();

class SlateChoices {
public:
    SlateChoices(StudioState& state, SlateHost& host, SlateChoiceHost& choice) : s_(state), host_(host), choice_(choice)
    {}

    // cFontList events.
    void cFontList_Change();
    void cFontList_Click();
    void cFontList_LostFocus();
    // bMoreB(index): 0 custom background colour, 1 custom text colour; any other index does nothing.
    void bMoreB_Click(int index);

private:
    // The current object, or null when there is none.
    SlateObject* current();
    void repaint();

    StudioState& s_;
    SlateHost& host_;
    SlateChoiceHost& choice_;
};
