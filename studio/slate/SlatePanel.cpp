// The main window's panel of nudge, palette and layer buttons. Held buttons
// repeat on timers: the nudge every 16 ms, the palette every 150 ms.
#include "studio/slate/SlateController.h"

#include "studio/model/StudioState.h"

#include "platform/vb/Vb.h"

#include <cmath>

namespace {

const QString kUnlockFirst = QStringLiteral("Objects must be Unlocked First");

// Buttons 0 to 3 move the pane up, down, left and right; nudgePass relies on this order.
bool isNudge(int index)
{
    return index >= 0 && index <= 3;
}
bool isPalette(int index)
{
    return index >= 4 && index <= 7;
}

bool isHd(const StudioState& s)
{
    return s.VideoStandard == 2 || s.VideoStandard == 3;
}

} // namespace

// Sorts the press by button number. Nudge and palette buttons act once at once and then repeat on
// their timers until bMove_MouseUp or a tick finds them released; layer and delete buttons act
// once.
void SlateController::bMove_MouseDown(int index)
{
    StudioState& s = s_;
    if (isNudge(index)) {
        if (!host_.slateNudgeView().paneShown)
            return;
        const bool single = host_.slateSingleStep();
        // Single Step gives 4 when CurrentLogo is 1, 1 when it is 0 and 5 for any other; without
        // it the step is 5. The halving for zoom is a whole-number division, so 5 becomes 2.
        qint16 step = qint16(single ? (s.CurrentLogo == 1 ? 4 : 1) : 5);
        if (single && s.CurrentLogo != 0 && s.CurrentLogo != 1)
            step = 5;
        if (host_.slateZoomDown())
            step = qint16(step / 2);
        s.NudgeStep = step;
        s.SlateHeldButton = qint16(index);
        host_.setSlateMouseHeld(true);
        // The first step runs before the timer starts. It also clears the hold under Single Step
        // or after a release, and the test below then leaves the timer off.
        nudgeTick();
        if (s.SlateHeldButton == index && host_.slateMouseHeld())
            host_.setSlateNudgeTimer(true);
        return;
    }
    if (isPalette(index)) {
        paletteStep(index, true);
        s.PaletteScrollHeld = true;
        s.SlateHeldButton = qint16(index);
        host_.setSlatePaletteTimer(true);
        return;
    }
    if (index >= 8 && index <= 11) {
        changeLayer(index);
        return;
    }
    if (index == 12) {
        deleteFromPanel();
        return;
    }
    host_.slateMessage(QStringLiteral("Button not programmed"));
}

void SlateController::bMove_MouseUp()
{
    host_.setSlateMouseHeld(false);
    s_.PaletteScrollHeld = false;
    // With -1 both isNudge and isPalette fail, so a tick that still arrives moves nothing.
    s_.SlateHeldButton = -1;
    host_.setSlatePaletteTimer(false);
    host_.setSlateNudgeTimer(false);
}

void SlateController::nudgeTick()
{
    StudioState& s = s_;
    const int index = s.SlateHeldButton;
    if (!isNudge(index) || !host_.slateMouseHeld()) {
        host_.setSlateNudgeTimer(false);
        return;
    }
    nudgePass(index);
    // The button is asked again after each pass, so the repeat ends even if no mouse-up arrived.
    if (host_.slateSingleStep())
        host_.setSlateMouseHeld(false); // one press, one step
    else
        host_.setSlateMouseHeld(host_.slateButtonHeld(index));
    if (!host_.slateMouseHeld()) {
        s.SlateHeldButton = -1;
        host_.setSlateNudgeTimer(false);
    }
}

// Moves the pane, lets the view follow, then brings the key panes, read-outs and map marker into
// line. The view is read again after each stage because the stage before may have moved the pane
// or scrolled the canvas.
void SlateController::nudgePass(int index)
{
    StudioState& s = s_;
    const float step = s.NudgeStep;
    SlateNudgeView v = host_.slateNudgeView();
    {
        const float L = float(v.left), T = float(v.top), W = float(v.width), H = float(v.height);
        const float CW = float(v.canvasWidth), CH = float(v.canvasHeight);
        switch (index) {
        case 0:
            // The pane may leave the canvas until its bottom edge reaches the top: with H 100 and
            // step 5, a top of -95 still moves to -100, and the next step is refused. Case 2 does
            // the same for the right edge.
            if (float(T + H - step) >= 0)
                host_.setSlateFillPanePosition(s.CurrentLogo, L, float(T - step));
            break;
        case 1:
            // A strip of the pane must stay on the canvas. With CH 486 the limit is about 481.67,
            // so a top of 476 moves to 481 and then stops.
            if (float(T + step) <= float(CH - 4.33333f))
                host_.setSlateFillPanePosition(s.CurrentLogo, L, float(T + step));
            break;
        case 2:
            if (float(L + W - step) >= 0)
                host_.setSlateFillPanePosition(s.CurrentLogo, float(L - step), T);
            break;
        default:
            if (float(L + step) <= float(CW - 3))
                host_.setSlateFillPanePosition(s.CurrentLogo, float(L + step), T);
            break;
        }
    }

    // The view follows a pane that runs out of the visible part, in HD.
    if (!host_.slateSingleStep() && isHd(s)) {
        v = host_.slateNudgeView();
        const float L = float(v.left), T = float(v.top), W = float(v.width), H = float(v.height);
        const float CW = float(v.canvasWidth), CH = float(v.canvasHeight);
        const float CL = float(v.canvasLeft), CT = float(v.canvasTop);
        const float VR = float(v.visibleRight), HB = float(v.visibleBottom);
        switch (index) {
        case 0:
            // Scrolls back only when the pane's top lies above the visible part and the new value
            // stays above 0. With CT -200, T 190, value 200 and step 5, the bar goes to 195.
            if (float(T + H - step) > 0 && T < CH && T < std::abs(CT) && float(v.vValue) - step > 0)
                host_.setSlateScrollValue(Qt::Vertical, int(float(v.vValue) - step));
            break;
        case 1:
            // The visible part ends at the scrolled distance plus HB. With CT -200 and HB 400, a
            // pane bottom of 620 lies past 600, so step 5 scrolls to 205, provided that is below
            // the bar's maximum.
            if (float(T + CH) > 0 && T < CH && float(std::abs(CT) + HB) < float(T + H)
                && std::abs(float(CT - step)) < float(v.vMax))
                host_.setSlateScrollValue(Qt::Vertical, int(vb::RoundHalfEven(std::abs(float(CT - step)))));
            break;
        case 2:
            if (float(L + W - step) > 0 && L < CW && L < std::abs(CL) && float(v.hValue) - step > 0)
                host_.setSlateScrollValue(Qt::Horizontal, int(float(v.hValue) - step));
            break;
        default:
            if (float(L + CW) > 0 && L < CW && float(std::abs(CL) + VR) < float(L + W)
                && std::abs(float(CL - step)) < float(v.hMax))
                host_.setSlateScrollValue(Qt::Horizontal, int(vb::RoundHalfEven(std::abs(float(CL - step)))));
            break;
        }
    }

    v = host_.slateNudgeView();
    host_.moveSlateKeyPanes(v.left, v.top);
    const double scale = s.ViewZoomDivisor;
    host_.setSlatePositionReadouts(
        QStringLiteral("Top: Line ") + vb::Str(std::floor(float(v.top * scale + s.FirstActiveLine))),
        QStringLiteral("Left: Pixel ") + vb::Str(std::floor(float(v.left * scale + s.FirstActivePixel))));
    // The quarter-scale pane leads and the full-scale one follows; the quarter pane is then set
    // from the floored full position so that the two agree. At scale 4, a quarter top of 25.5
    // gives 102 for the full pane and returns as 25.
    if (s.CurrentLogo == 1) {
        const QPointF quarter = host_.slateFillPanePosition(1);
        const double fullTop = std::floor(quarter.y() * scale);
        const double fullLeft = std::floor(quarter.x() * scale);
        host_.setSlateFillPanePosition(0, fullLeft, fullTop);
        host_.setSlateFillPanePosition(1, std::floor(fullLeft / 4), std::floor(fullTop / 4));
    }
    if (isHd(s) && scale < 2)
        host_.moveSlateMapMarker(2 * v.left, 2 * v.top);
}

// The timer is one-shot, so it is armed again after each step; returning early is what ends the
// repeat.
void SlateController::paletteTick()
{
    StudioState& s = s_;
    const int index = s.SlateHeldButton;
    if (!isPalette(index) || !s.PaletteScrollHeld)
        return;
    const bool held = host_.slateButtonHeld(index);
    host_.setSlateMouseHeld(held);
    s.PaletteScrollHeld = held;
    if (!held) {
        s.SlateHeldButton = -1;
        return;
    }
    paletteStep(index, false);
    host_.setSlatePaletteTimer(true);
}

void SlateController::paletteStep(int index, bool bothGroups)
{
    StudioState& s = s_;
    const bool back = index == 4 || index == 6;
    // A reference into the state, so the painting below already sees the new start. Buttons 4 and
    // 5 step forward, 6 and 7 back, within 0 to 255: 255 goes on to 0, and 0 back to 255.
    qint16& start = back ? s.BackPaletteStart : s.TextPaletteStart;
    start = qint16(index <= 5 ? (start >= 255 ? 0 : start + 1) : (start <= 0 ? 255 : start - 1));
    if (bothGroups) {
        paintPaletteGroup(true);
        paintPaletteGroup(false);
    } else {
        paintPaletteGroup(back);
    }
}

void SlateController::paintPaletteGroup(bool back)
{
    StudioState& s = s_;
    // The wrap below counts on 256 entries, so a shorter palette paints nothing.
    if (s.SlatePalette.size() < 256)
        return;
    const int start = back ? s.BackPaletteStart : s.TextPaletteStart;
    for (int k = 0; k < 8; ++k) {
        // The eight cells run over the palette's end: from start 252, cell 4 shows entry 0. Red is
        // in the low byte.
        const qint32 c = s.SlatePalette[size_t((start + k) % 256)];
        const QColor colour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        // Background cells fill downwards from 15 to 8, text cells upwards from 0 to 7.
        if (back)
            host_.setSlateSwatch(SlateSwatchRow::Back, 15 - k, colour);
        else
            host_.setSlateSwatch(SlateSwatchRow::Text, k, colour);
    }
}

// Expects elements 1..n to hold the layers 1..n once each, and every move keeps it so by shifting
// or swapping the others. Element 0 is left out.
void SlateController::changeLayer(int index)
{
    StudioState& s = s_;
    const int n = int(s.SlateObjects.size()) - 1;
    const int cur = s.CurSlateObject;
    if (cur < 1 || cur > n)
        return; // no current object: nothing to move
    auto object = [&](int i) -> SlateObject& { return s.SlateObjects[size_t(i)]; };
    // The range check above ensures n is at least 1, so elements 1 and n exist here.
    const bool refused = object(cur).PositionLocked || (index == 8 && object(1).PositionLocked)
                         || (index == 11 && object(n).PositionLocked);
    if (refused) {
        host_.setSlateStatusText(kUnlockFirst);
        return;
    }
    const qint16 layer = object(cur).Layer;
    switch (index) {
    case 8:
        // Layers below the current one move up to free layer 1: with 1, 2, 3 and the third
        // current, the result is 2, 3, 1.
        for (int i = 1; i <= n; ++i)
            if (object(i).Layer < layer)
                ++object(i).Layer;
        object(cur).Layer = 1;
        break;
    case 9:
        if (layer == 1)
            return;
        // Swaps with the neighbour one layer down. The loop must stop there, since the current
        // object now has the layer searched for and would be raised again if it came later.
        for (int i = 1; i <= n; ++i)
            if (object(i).Layer == layer - 1) {
                ++object(i).Layer;
                object(cur).Layer = qint16(layer - 1);
                break;
            }
        break;
    case 10:
        if (layer == n)
            return;
        for (int i = 1; i <= n; ++i)
            if (object(i).Layer == layer + 1) {
                --object(i).Layer;
                object(cur).Layer = qint16(layer + 1);
                break;
            }
        break;
    default:
        // Closes the gap the current object leaves: of four layers with 2 current, 3 becomes 2, 4
        // becomes 3 and the current one takes 4.
        for (int i = 1; i <= n; ++i)
            if (object(i).Layer > layer)
                --object(i).Layer;
        object(cur).Layer = qint16(n);
        break;
    }
    DrawSlateObjects();
}

// Either lock refuses the deletion with a status text. An unlocked object is deleted only while
// the selection handles show.
void SlateController::deleteFromPanel()
{
    StudioState& s = s_;
    const int cur = s.CurSlateObject;
    if (cur < 1 || size_t(cur) >= s.SlateObjects.size())
        return;
    const SlateObject& o = s.SlateObjects[size_t(cur)];
    if (o.ContentsLocked || o.PositionLocked) {
        host_.setSlateStatusText(kUnlockFirst);
        return;
    }
    if (host_.slateHandlesShown())
        DeleteSlateObject();
}
