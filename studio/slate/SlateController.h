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

    // --- editing (SlateTools.cpp, SlateEditing.cpp, SlateSelection.cpp) ---
    // The tools (bar 0) and outline (bar 1) tool bars; key is the clicked button's key.
    void Toolbar2_ButtonClick(int bar, const QString& key);
    // The canvas's mouse, in canvas pixels; button 1 left, 2 right, 4 middle
    // (buttons: those held, added together).
    void pbSlate_MouseDown(int button, double x, double y);
    void pbSlate_MouseMove(int buttons, double x, double y);
    void pbSlate_MouseUp(double x, double y);
    void pbSlate_DblClick();
    // A centred sample object: 0 temperature "-25C", 1 time "12:10:15", else empty.
    void AddSlateSample(qint16 sampleType);

    // The entry box's events; each keeps the current object's text equal to the box's.
    void rtEnter_GotFocus();
    void rtEnter_SelChange();
    void rtEnter_Change();
    void rtEnter_KeyDown(); // also the key's release
    void rtEnter_KeyPress(int character);
    void rtEnter_LostFocus();
    void rtEnter_MouseMove();

    // The selection handles 0-5: x and y inside the handle, in pixels.
    void prtMove_MouseDown(int index);
    void prtMove_MouseMove(int index, int buttons, double x, double y);
    void prtMove_MouseUp(int index);
    void prtMove_LostFocus(int index);

    // The point size box: a list choice, and leaving the box.
    void cPointSize_Click();
    void cPointSize_LostFocus();
    // A change of the rotation up-down.
    void udRot_Change();
    // The colour swatches (20 is the transparent one) and their tool tips
    // (index -1: the row's colour box).
    void SAColor_Click(int index);
    void STColor_Click(int index);
    void swatch_MouseMove(SlateSwatchRow row, int index);

private:
    // The control synchronisation: the named steps that show an object in the
    // editor's controls, run in this order for the steps asked.
    enum SyncStep : unsigned {
        EntryPlacement = 1u << 0,  // the entry box over the object, 5 pixels wider
        ExactEntryWidth = 1u << 1, // with EntryPlacement: the box hidden and exactly as wide
        RotationDisplay = 1u << 2,
        EntryAlignmentOnly = 1u << 3, // the entry box's paragraph alignment alone
        EntryFormatting = 1u << 4,    // font, text, alignment and colour over the whole text
        KeepEntryHidden = 1u << 5,    // with EntryFormatting: repaint and raise, not show
        ColourAndFont = 1u << 6,
        PointSizeFirst = 1u << 7, // with ColourAndFont: the size before the font name
        BackBoxOnly = 1u << 8,    // the background colour box alone
        AlignmentDisplay = 1u << 9,
        LockDisplay = 1u << 10,
        OutlineWidthDisplay = 1u << 11,
        HandlesAroundEntry = 1u << 12,
        HandlesAroundBox = 1u << 13,
        HandleVisibility = 1u << 14,
        TextToolSelection = 1u << 15,
    };
    void syncControls(const SlateObject& object, unsigned steps);
    // The current object, or nothing for an index outside the slate.
    SlateObject* current();
    bool contentsLocked();
    // The horizontal anchor of a box by its alignment.
    static double anchorOf(const QString& align, double left, double width);
    void placeHandlesAround(double top, double left, double bottom, double right);
    void placeHandlesAroundEntry();
    void selectTool(double x, double y, int button);
    void textTool(double x, double y);
    void pictureTool(double x, double y);
    // A new object at the end of the slate, made current; false when the slate is full.
    bool appendObject();
    void openEntryBox(const QString& sample, double top, double left, const QString& align);
    void removePlaceholder();
    double pointSizeValue() const;
    // Status panel 3: "Object: " and "Layer: " of the current object.
    void showObjectStatus();
    // An object's box becomes the entry box's place and size.
    void takeBoxFromEntry(SlateObject& object);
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

// The slate tool is the program-wide mouse pointer: 0 select, 2 picture, 3
// text; 11 (the hourglass) and 99 (a handle's own cursor) name no tool.
int ToolPointer();
void setToolPointer(int value);
// Shows a cursor file of the program folder ("H_point.cur", "H_move.cur") as
// the handle pointer's picture; each file is read once, and a missing or
// unreadable file keeps the picture shown before.
void useSlateCursor(const QString& fileName);
