#pragma once
// The slate editor's work on the main window's slate controls, through its host.
#include "studio/slate/SlateHost.h"

#include <QPoint>
#include <QtGlobal>

struct StudioState;
struct SlateObject;

class SlateController {
public:
    SlateController(StudioState& state, SlateHost& host) : s_(state), host_(host) {}

    // Builds the 256-colour slate palette and paints the colour cells from it.
    void setcScroll();
    // Fills the slate font list with the screen fonts and selects the
    // remembered point size (setting Slate/Point).
    void LoadFonts();
    // The slate editor's starting state: colours, alignment (setting
    // Slate/Align) on the alignment buttons, no current object.
    void SlateStart();
    // The editor's refresh after a change: fits the entry box to a current
    // text object's text, places the handles and redraws the canvas. An empty
    // slate clears the canvas.
    void RepaintRTEnter(qint16& index);
    // Redraws every object on the canvas in layer order, while the entry box is
    // enabled; takes the current text object's box from the entry box first.
    void DrawSlateObjects();
    // Renders the slate at output resolution into the new-logo picture, the
    // slate point placement landing at the picture's origin.
    void RenderSlateFill(QPoint placement);

    // Removes the current object (1..N; any other index is ignored), lowers the
    // layers above it, hides the entry box and the handles, and redraws.
    void DeleteSlateObject();
    // "Clear Slate", "Retrieve Previously Saved Text" and "Save Slate as Editable Text".
    void bNewSlate_Click();
    void bGetSlate_Click();
    void bSaveSlate_Click();
    // Reads the slate file named by CD1. A refused file leaves the slate as it
    // was; a file that breaks off keeps the objects read before the break.
    void GoSlateCrazy();

    // The panel buttons: 0-3 nudge the logo (up, down, left, right), 4-7
    // scroll the palette cells (background forward, text forward, background
    // back, text back), 8-11 change the current object's layer (to the back,
    // one back, one forward, to the front), 12 deletes it. A held nudge button
    // repeats on the nudge timer, a held palette button on the palette timer.
    void bMove_MouseDown(int index);
    void bMove_MouseUp();
    // The ticks of the two repeat timers.
    void nudgeTick();
    void paletteTick();

    // "Save Slate Prompt": the check mark toggles and Slate/mPrompt follows it.
    void mnuSaveSlate_Click();
    void setSlateSavePrompt();
    // "Slate Background": toggles its check mark.
    void SetSlateBCGD();

private:
    // Hands a picture object to the dispatcher; false when the dispatcher
    // removed objects (the caller's order no longer holds).
    bool drawSlatePicture(int index, const QString& loadKind);
    void forgetUnusedPictures();
    // A current text object takes its box from the entry box over it.
    void takeEntryBox();
    void placeHandles(const SlateObject& object);
    void fitEntryBox(SlateObject& object);
    void nudgePass(int index);
    void paletteStep(int index, bool bothGroups);
    void paintPaletteGroup(bool back);
    void changeLayer(int index);
    void deleteFromPanel();

    StudioState& s_;
    SlateHost& host_;
};

// Entry p of the slate palette: group p div 8 with its two levels 8 closer
// together for each group, red, green and blue high by the bits 4, 2, 1 of p mod 8.
qint32 slatePaletteEntry(int p);
