// Selecting slate objects, showing them in the editor's controls, moving them
// by their handles, and the point size, rotation and colour controls.
#include "library/SettingsAccess.h"
#include "studio/slate/SlateController.h"
#include "studio/slate/SlateRender.h"

#include "studio/model/StudioState.h"

#include "library/clsOrvansRegistry.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/DoEvents.h"
#include "platform/forms/MousePointer.h"
#include "platform/vb/Vb.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Turns mouse and control events on the slate into changes of the current object, and carries that
// object's fields back into the controls. A click or double-click looks for objects under the
// pointer, sets CurSlateObject and runs syncControls with a set of step flags; later handlers
// reach the object through current() and leave the model's objects alone when there is none. The
// tool pointer doubles as drag state, a custom pointer meaning that a move may run. Size, rotation
// and colour edits change the object first and then call RepaintRTEnter.
QColor colorOf(qint32 value)
{
    // Red is in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The slate file holds a box edge in 16 bits.
constexpr double kEdgeLimit = 32767;

qint16 clamp16(double value)
{
    // Rounding comes before clamping, so 32767.6 rounds to 32768 and is then held at 32767; the
    // cast cannot wrap.
    return qint16(std::clamp(vb::RoundHalfEven(value), -32768.0, 32767.0));
}

// The point sizes a slate file can hold.
bool usablePointSize(double points)
{
    return points >= 1 && points <= 255;
}

// The codes do not follow the left, center, right order: right is 1 and center is 2. The result -1
// for any other text makes syncControls leave the alignment controls as they are.
int alignmentCode(const QString& align)
{
    if (align == QLatin1String("Left"))
        return 0;
    if (align == QLatin1String("Center"))
        return 2;
    if (align == QLatin1String("Right"))
        return 1;
    return -1;
}

} // namespace

// Gives the x position that stays fixed for an alignment: the right edge, the middle or the left
// edge. Half of an odd width is rounded down, so a centred box at 100 with width 55 has its anchor
// at 127.
double SlateController::anchorOf(const QString& align, double left, double width)
{
    if (align == QLatin1String("Right"))
        return left + width;
    if (align == QLatin1String("Center"))
        return left + std::floor(width / 2);
    return left;
}

void SlateController::showObjectStatus()
{
    if (const SlateObject* c = current())
        host_.setSlateStatusText(QStringLiteral("Object: ") + vb::Str(double(s_.CurSlateObject))
                                 + QStringLiteral(" Layer: ") + vb::Str(double(c->Layer)));
}

void SlateController::takeBoxFromEntry(SlateObject& o)
{
    const QRect e = host_.slateEntryGeometry();
    o.Top = e.top();
    o.Left = e.left();
    // Top plus height, not QRect's own bottom(), which is one less for historical reasons; width
    // and height therefore survive the trip from entry to object and back.
    o.Bottom = e.top() + e.height();
    o.Right = e.left() + e.width();
}

void SlateController::placeHandlesAround(double top, double left, double bottom, double right)
{
    // A temporary object that carries the four edges, which are all that placeHandles reads. Mind
    // the argument order: top, left, bottom, right.
    SlateObject box;
    box.Top = top;
    box.Left = left;
    box.Bottom = bottom;
    box.Right = right;
    placeHandles(box);
}

void SlateController::placeHandlesAroundEntry()
{
    const QRect e = host_.slateEntryGeometry();
    placeHandlesAround(e.top(), e.left(), e.top() + e.height(), e.left() + e.width());
}

// Each flag in steps switches on one block, and the blocks run in the order written here, whatever
// the caller's order. That matters for HandlesAroundEntry, which reads the entry geometry that
// EntryPlacement has set before it.
void SlateController::syncControls(const SlateObject& o, unsigned steps)
{
    StudioState& s = s_;
    const int code = alignmentCode(o.Align);
    if (steps & EntryPlacement) {
        const bool exact = steps & ExactEntryWidth;
        QRect box(slaterender::whole(o.Left), slaterender::whole(o.Top), 0, 0);
        if (!exact)
            host_.setSlateEntryVisible(true);
        // Unless the exact width is asked for, the entry is 5 pixels wider than the object: edges
        // 100 and 180 give 85, or 80 when exact. An inverted box is held at zero size.
        box.setWidth(std::max(0, slaterender::whole(o.Right - o.Left + (exact ? 0 : 5))));
        box.setHeight(std::max(0, slaterender::whole(o.Bottom - o.Top)));
        host_.setSlateEntryGeometry(box);
        host_.setSlateEntryText(o.Text);
        host_.setSlateEntryBackColor(qint32(o.BackColor));
        host_.setSlateEntrySelectionColor(qint32(o.TextColor));
        host_.setSlateEntrySelectionFont(o.FontName, o.PointSize);
        host_.setSlateEntryFont(exact ? QString() : o.FontName, o.PointSize);
    }
    if (steps & RotationDisplay)
        host_.setSlateRotation(int(vb::RoundHalfEven(o.Rotation / 10.0)));
    if ((steps & EntryAlignmentOnly) && code >= 0)
        host_.setSlateEntryAlignment(code);
    if (steps & EntryFormatting) {
        host_.setSlateEntryFont(o.FontName, o.PointSize);
        host_.setSlateEntrySelectionFont(o.FontName, o.PointSize);
        host_.setSlateEntryText(o.Text);
        const int length = int(host_.slateEntryText().size());
        // The whole text is selected so that alignment and colour apply to all of it; the
        // selection is collapsed to the end of the text afterwards.
        host_.setSlateEntrySelection(0, length);
        if (code >= 0)
            host_.setSlateEntryAlignment(code);
        host_.setSlateEntrySelectionColor(qint32(o.TextColor));
        if (!(steps & KeepEntryHidden))
            host_.setSlateEntryVisible(true);
        host_.raiseSlateEntry();
        host_.setSlateEntrySelection(length, 0);
    }
    if (steps & ColourAndFont) {
        host_.setSlateFillSample(colorOf(qint32(o.TextColor)));
        host_.setSlateBackSample(colorOf(qint32(o.BackColor)));
        const QString points = QLocale::system().toString(o.PointSize, 'g', QLocale::FloatingPointShortest);
        if (steps & PointSizeFirst)
            host_.setSlatePointSizeText(points);
        host_.setSlateFontText(o.FontName);
        if (!(steps & PointSizeFirst))
            host_.setSlatePointSizeText(points);
    }
    if (steps & BackBoxOnly)
        host_.setSlateBackSample(colorOf(qint32(o.BackColor)));
    // Besides setting the buttons, this stores the object's alignment in the settings and in
    // SlateAlign, so selecting an object changes the remembered alignment. An unknown alignment
    // leaves all of it untouched.
    if ((steps & AlignmentDisplay) && code >= 0) {
        host_.setSlateAlignButton(2, o.Align == QLatin1String("Left"));
        host_.setSlateAlignButton(3, o.Align == QLatin1String("Center"));
        host_.setSlateAlignButton(4, o.Align == QLatin1String("Right"));
        orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("Slate"), QStringLiteral("Align"), o.Align);
        s.SlateAlign = o.Align;
    }
    if (steps & LockDisplay) {
        host_.setSlateLockButton(2, o.ContentsLocked);
        host_.setSlateLockButton(1, o.PositionLocked);
    }
    if (steps & OutlineWidthDisplay)
        host_.setSlateOutlineButton(o.OutlineWidth >= 0 && o.OutlineWidth <= 4 ? o.OutlineWidth + 2 : 2, true);
    if (steps & HandlesAroundEntry)
        placeHandlesAroundEntry();
    if (steps & HandlesAroundBox)
        placeHandlesAround(o.Top, o.Left, o.Bottom, o.Right);
    if (steps & HandleVisibility)
        host_.setSlateHandlesVisible(!o.PositionLocked);
    if (steps & TextToolSelection) {
        host_.setSlateToolButton(3, true);
        setToolPointer(forms::vbIbeam);
    }
}

namespace {

bool hits(const SlateObject& o, double x, double y)
{
    // Compared in single precision, to which selectTool also narrows the point. The comparisons
    // are strict, so a point exactly on an edge misses, and an empty box cannot be hit.
    return float(o.Left)<x&& float(o.Right)> x && float(o.Top)<y&& float(o.Bottom)> y;
}

} // namespace

void SlateController::selectTool(double x, double y, int button)
{
    StudioState& s = s_;
    x = float(x);
    y = float(y);
    bool found = false;
    host_.setSlateEntryVisible(false);
    // DrawSlateObjects returns at once while the entry is disabled, so nothing is redrawn from a
    // half-updated selection until it is enabled again.
    host_.setSlateEntryEnabled(false);
    qint16 top = 0;
    const std::size_t n = s.SlateObjects.size();
    // The size is read again on each turn, and the object below is copied, because the host calls
    // in the loop could change the vector.
    for (std::size_t i = 0; i < n && i < s.SlateObjects.size(); ++i) {
        const SlateObject o = s.SlateObjects[i];
        if (!hits(o, x, y))
            continue;
        s.TextAnchorX = anchorOf(o.Align, o.Left, o.Right - o.Left);
        found = true;
        // top holds the highest layer taken so far, so an object replaces the selection only if it
        // lies above it. Starting at 0, it also passes over objects whose layer is 0 or less.
        if (o.Kind == 0 && o.Layer > top) {
            top = o.Layer;
            s.CurSlateObject = qint16(i);
            // KeepEntryHidden and ExactEntryWidth together leave the entry invisible after a
            // single click; pbSlate_DblClick shows it for typing.
            syncControls(o, EntryPlacement | ExactEntryWidth | RotationDisplay | EntryFormatting | KeepEntryHidden
                                | ColourAndFont | AlignmentDisplay | LockDisplay | HandlesAroundEntry
                                | HandleVisibility);
        } else if (o.Kind == 1 && o.Layer > top) {
            top = o.Layer;
            s.CurSlateObject = qint16(i);
            syncControls(o, EntryAlignmentOnly | BackBoxOnly | AlignmentDisplay | LockDisplay | OutlineWidthDisplay
                                | HandlesAroundBox | HandleVisibility);
            if (button == 2) {
                // With a logo current and the slate page not selected, the position is multiplied
                // by 4 before the pop-up: 50, 20 becomes 200, 80.
                const bool quarter = !host_.slatePageSelected() && s.CurrentLogo > 0;
                host_.popUpSlateSpecs(quarter ? x * 4 : x, quarter ? y * 4 : y);
            }
        }
        showObjectStatus();
    }
    if (found) {
        host_.setSlateEntryEnabled(true);
        if (const SlateObject* c = current(); c && c->Kind == 1)
            host_.setSlateEntryVisible(false);
        return;
    }
    if (button == 2) {
        forms::ColorDialogRequest request;
        request.flags = 1;
        request.color = host_.slateCanvasBackColor();
        const std::optional<qint32> chosen =
            forms::ServiceSlot<forms::CommonDialogService>::current().showColor(request);
        if (!chosen)
            return;
        host_.setSlateCanvasBackColor(*chosen);
        host_.raiseSlateWindow();
        host_.setSlateEntryEnabled(true);
        host_.setSlateBackgroundChecked(true);
        RepaintRTEnter(s.CurSlateObject);
    } else if (button == 1) {
        // A left click on empty slate hides the handles but keeps CurSlateObject, whereas a
        // double-click there sets it to 0.
        host_.setSlateHandlesVisible(false);
    }
}

void SlateController::pbSlate_MouseMove(int buttons, double x, double y)
{
    StudioState& s = s_;
    auto whole32 = [](double v) { return qint32(std::clamp(vb::RoundHalfEven(v), -2147483648.0, 2147483647.0)); };
    // Kept for pbSlate_DblClick, which receives no position of its own.
    s.SlateMouseX = whole32(x);
    s.SlateMouseY = whole32(y);
    // With the left button down the pointer must stay as it is, since the release handlers read it
    // to tell whether a move is under way.
    if (buttons == 1)
        return;
    const QPointF h = host_.slateHandlePosition(0);
    const QSize size = host_.slateHandleSize();
    // Only handle 0, at the top left, is tested here. Over it the pointing cursor is used;
    // elsewhere the pointer follows the pressed tool button.
    if (x > h.x() && x < float(h.x() + size.width()) && y > h.y() && y < float(h.y() + size.height())) {
        useSlateCursor(QStringLiteral("H_point.cur"));
    } else if (host_.slateToolButton(1)) {
        setToolPointer(forms::vbDefault);
    } else if (host_.slateToolButton(2)) {
        setToolPointer(forms::vbCrosshair);
    } else if (host_.slateToolButton(3)) {
        setToolPointer(forms::vbIbeam);
    } else {
        setToolPointer(forms::vbDefault);
        host_.hideSlateReadout();
    }
}

void SlateController::pbSlate_MouseUp(double x, double y)
{
    StudioState& s = s_;
    // The custom pointer marks a move; the visible entry's top left corner then goes to the point
    // of release.
    if (ToolPointer() == forms::vbCustom && host_.slateEntryVisible()) {
        QRect box = host_.slateEntryGeometry();
        box.moveTo(slaterender::whole(x), slaterender::whole(y));
        host_.setSlateEntryGeometry(box);
        if (SlateObject* o = current()) {
            o->Top = box.top();
            o->Left = box.left();
        }
    }
    host_.setSlateMouseHeld(false);
    s.PaletteScrollHeld = false;
    RepaintRTEnter(s.CurSlateObject);
}

void SlateController::pbSlate_DblClick()
{
    StudioState& s = s_;
    // The last position recorded by pbSlate_MouseMove, in whole pixels, stands in for the click's
    // own.
    const double x = s.SlateMouseX, y = s.SlateMouseY;
    bool found = false;
    s.CurSlateObject = 0;
    host_.setSlateEntryVisible(false);
    host_.setSlateEntryEnabled(false);
    qint16 top = 0;
    const std::size_t n = s.SlateObjects.size();
    for (std::size_t i = 0; i < n && i < s.SlateObjects.size(); ++i) {
        const SlateObject o = s.SlateObjects[i];
        if (!(x > o.Left && x < o.Right && y > o.Top && y < o.Bottom))
            continue;
        s.TextAnchorX = anchorOf(o.Align, o.Left, o.Right - o.Left);
        s.CurSlateObject = qint16(i);
        found = true;
        if (o.Kind == 0) {
            if (o.Layer > top) {
                top = o.Layer;
                syncControls(o, EntryPlacement | RotationDisplay | EntryFormatting | ColourAndFont | AlignmentDisplay
                                    | LockDisplay | OutlineWidthDisplay | HandlesAroundEntry | HandleVisibility
                                    | TextToolSelection);
            }
        } else if (o.Kind == 1) {
            if (o.Layer > top) {
                top = o.Layer;
                syncControls(o, RotationDisplay | EntryAlignmentOnly | BackBoxOnly | AlignmentDisplay | LockDisplay
                                    | OutlineWidthDisplay | HandleVisibility);
            }
            showObjectStatus();
        }
    }
    if (found) {
        host_.setSlateEntryEnabled(true);
        // The entry is shown and given the focus for a text object; over a picture it stays hidden
        // though enabled.
        if (const SlateObject* c = current(); c && c->Kind == 0) {
            host_.setSlateEntryVisible(true);
            host_.focusSlateEntry();
        }
    } else {
        host_.setSlateHandlesVisible(false);
    }
}

void SlateController::prtMove_MouseDown(int /*index*/)
{
    host_.setSlateMouseHeld(true);
    useSlateCursor(QStringLiteral("H_move.cur"));
    // prtMove_MouseMove drags only while this pointer is set, so it must be in place before the
    // first move with the button down.
    setToolPointer(forms::vbCustom);
}

// Whichever handle is held, the whole box moves and keeps its size; index selects what the readout
// shows. x and y are taken as the distance to add to the current position.
void SlateController::prtMove_MouseMove(int index, int buttons, double x, double y)
{
    StudioState& s = s_;
    SlateObject* o = current();
    if (!o)
        return;
    if (ToolPointer() == forms::vbCustom && buttons == 1) {
        // The drag stops where an edge would leave the range the slate file holds.
        const double dx =
            std::clamp(x, -kEdgeLimit - std::min(o->Left, o->Right), kEdgeLimit - std::max(o->Left, o->Right));
        const double dy =
            std::clamp(y, -kEdgeLimit - std::min(o->Top, o->Bottom), kEdgeLimit - std::max(o->Top, o->Bottom));
        if (o->Kind == 0) {
            const QRect box = host_.slateEntryGeometry();
            host_.setSlateEntryGeometry(QRect(slaterender::whole(box.left() + dx), slaterender::whole(box.top() + dy),
                                              slaterender::whole(o->Right - o->Left),
                                              slaterender::whole(o->Bottom - o->Top)));
        }
        o->Top += dy;
        o->Left += dx;
        o->Bottom += dy;
        o->Right += dx;
        placeHandlesAround(o->Top, o->Left, o->Bottom, o->Right);
        // Without snapping the anchor follows the drag. With snapping it is left for
        // prtMove_MouseUp to set from the nearest guide.
        if (!host_.slateSnapChecked())
            s.TextAnchorX = anchorOf(o->Align, o->Left, o->Right - o->Left);
    } else {
        useSlateCursor(QStringLiteral("H_point.cur"));
        setToolPointer(forms::vbCustom);
    }

    // The factor scales the readout alone and not the stored box. With VideoStandard 3, Top 50 and
    // Bottom 80 give t = 100 and h = 60, so a bottom handle shows 160.
    const double f = s.VideoStandard == 2 ? 4 : s.VideoStandard == 3 ? 2 : 1;
    const qint16 t = clamp16(f * o->Top);
    const qint16 l = clamp16(f * o->Left);
    const qint16 h = clamp16((o->Bottom - std::abs(o->Top)) * f);
    const qint16 w = clamp16((o->Right - std::abs(o->Left)) * f);
    // Added as int and then held within 16 bits, so two large values stop at the limit and do not
    // wrap.
    auto sum = [](qint16 a, qint16 b) { return double(std::clamp(int(a) + int(b), -32768, 32767)); };
    static const char* const prefixes[] = {"T/L: ", "T/R: ", "B/L: ", "B/R: ", "T/M: ", "B/M: "};
    // Checked after the drag has been applied, so an index without a prefix loses its readout but
    // not the movement.
    if (index < 0 || index > 5)
        return;
    const double vertical = (index == 0 || index == 1 || index == 4) ? double(t) : sum(t, h);
    double horizontal = l;
    if (index == 1 || index == 3)
        horizontal = sum(l, w);
    else if (index == 4 || index == 5)
        horizontal = double(l) + double(w) / 2;
    host_.showSlateReadout(QLatin1String(prefixes[index]) + vb::Str(vertical) + QLatin1Char('/') + vb::Str(horizontal)
                           + QLatin1Char(' '));
}

void SlateController::prtMove_MouseUp(int /*index*/)
{
    StudioState& s = s_;
    SlateObject* o = current();
    if (o && host_.slateSnapChecked()) {
        const std::array<double, 8> guides = host_.slateSnapGuides();
        const QRect e = host_.slateEntryGeometry();
        const double a = anchorOf(o->Align, e.left(), e.width());
        // One pass finds the smallest distance and a second picks the guide that has it. On a tie
        // the later guide wins: an anchor of 150 between guides at 100 and 200 goes to 200.
        double nearest = std::abs(guides[0] - a);
        for (double g : guides)
            nearest = std::min(nearest, std::abs(g - a));
        for (double g : guides)
            if (std::abs(g - a) == nearest)
                s.TextAnchorX = g;
        QRect box = e;
        if (o->Align == QLatin1String("Right")) {
            o->Right = s.TextAnchorX;
            o->Left = s.TextAnchorX - e.width();
            // The entry is placed back from the anchor by its width: right aligned, 80 wide and
            // snapped to 300, it starts at 220. The centred case subtracts half the width rounded
            // down, matching anchorOf.
            box.moveLeft(slaterender::whole(s.TextAnchorX - e.width()));
        } else if (o->Align == QLatin1String("Center")) {
            box.moveLeft(slaterender::whole(s.TextAnchorX - std::floor(e.width() / 2.0)));
        } else {
            box.moveLeft(slaterender::whole(s.TextAnchorX));
        }
        host_.setSlateEntryGeometry(box);
        RepaintRTEnter(s.CurSlateObject);
    }
    // Ends the move state, so that further mouse movement does not count as a drag until the
    // pointer becomes custom again.
    if (ToolPointer() == forms::vbCustom)
        setToolPointer(forms::vbIbeam);
    RepaintRTEnter(s.CurSlateObject);
}

void SlateController::prtMove_LostFocus(int /*index*/)
{
    // Gives back the pointer of the pressed tool; with none of the three pressed it stays
    // unchanged.
    if (host_.slateToolButton(3))
        setToolPointer(forms::vbIbeam);
    else if (host_.slateToolButton(2))
        setToolPointer(forms::vbCrosshair);
    else if (host_.slateToolButton(1))
        setToolPointer(forms::vbDefault);
    host_.hideSlateReadout();
}

void SlateController::cPointSize_Click()
{
    StudioState& s = s_;
    const double points = pointSizeValue(); // before the entry box's selection shows the object's own size
    auto remember = [&] {
        orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("Slate"), QStringLiteral("Point"),
                                  QString::number(host_.slatePointSizeIndex()));
    };
    // With no object current, the chosen index is just remembered.
    if (s.CurSlateObject < 0) {
        remember();
        return;
    }
    SlateObject* o = current();
    // A locked object, a picture, an empty entry or a size outside 1 to 255 ends the call before
    // anything is changed or remembered.
    if (!o || o->ContentsLocked || o->Kind != 0 || host_.slateEntryText().isEmpty() || !usablePointSize(points))
        return;
    // The caret position is saved because the whole text must be selected for the new size to
    // reach all of it; it is put back after the repaint.
    const int start = host_.slateEntrySelStart();
    host_.setSlateEntrySelection(0, int(host_.slateEntryText().size()));
    host_.setSlateCanvasFont(host_.slateCanvasFontName(), points);
    o->PointSize = points;
    host_.setSlateEntrySelectionFont(QString(), points);
    takeBoxFromEntry(*o);
    RepaintRTEnter(s.CurSlateObject);
    host_.setSlateEntrySelection(start, 0);
    placeHandlesAroundEntry();
    remember();
}

void SlateController::cPointSize_LostFocus()
{
    StudioState& s = s_;
    // Unlike in cPointSize_Click, the index is written here even when the object is locked or the
    // size unusable.
    orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("Slate"), QStringLiteral("Point"),
                              QString::number(host_.slatePointSizeIndex()));
    if (s.CurSlateObject >= 1) {
        const SlateObject* o = current();
        if (!o || o->ContentsLocked)
            return;
        const double points = pointSizeValue();
        if (usablePointSize(points)) {
            host_.setSlateEntrySelectionFont(QString(), points);
            RepaintRTEnter(s.CurSlateObject);
        }
    }
    host_.slateCanvas().refresh();
    forms::DoEvents();
}

void SlateController::udRot_Change()
{
    StudioState& s = s_;
    SlateObject* o = current();
    // A current picture ends the call before the rotation text is touched. Without an object the
    // text is still updated, but nothing is rotated.
    if (s.CurSlateObject >= 0 && o && o->Kind != 0)
        return;
    host_.setSlateRotationText(QString::number(host_.slateRotation()));
    if (!o || s.CurSlateObject < 1)
        return;
    // Whole degrees are stored as tenths, so 45 becomes 450; the product is held within 16 bits
    // before the cast.
    o->Rotation = qint16(std::clamp(host_.slateRotation() * 10, -32768, 32767));
    takeBoxFromEntry(*o);
    RepaintRTEnter(s.CurSlateObject);
}

void SlateController::SAColor_Click(int index)
{
    StudioState& s = s_;
    const qint32 c = host_.slateSwatchColor(SlateSwatchRow::Back, index);
    host_.setSlateBackSample(colorOf(c));
    // Stored before the object is checked, so the choice is kept even when no object is current or
    // it is locked.
    s.SlateBackColor = c;
    SlateObject* o = current();
    if (!o || o->Kind != 0 || o->ContentsLocked)
        return;
    o->BackColor = c;
    // Swatch 20 means no background: drawTextBody then leaves out the box, though the colour is
    // stored all the same.
    o->BackTransparent = index == 20;
    RepaintRTEnter(s.CurSlateObject);
}

void SlateController::STColor_Click(int index)
{
    StudioState& s = s_;
    const qint32 c = host_.slateSwatchColor(SlateSwatchRow::Text, index);
    s.SlateTextColor = c;
    host_.setSlateFillSample(colorOf(c));
    if (SlateObject* o = current()) {
        if (o->ContentsLocked || o->Kind != 0)
            return;
        const int start = host_.slateEntrySelStart();
        host_.setSlateEntrySelection(0, int(host_.slateEntryText().size()));
        o->TextColor = c;
        host_.setSlateEntrySelectionColor(c);
        // Swatch 20 makes the letters see-through; drawTextBody fills them with what lay under the
        // object and ignores TextColor.
        o->TextTransparent = index == 20;
        RepaintRTEnter(s.CurSlateObject);
        host_.setSlateEntrySelection(start, 0);
    }
    forms::DoEvents();
}

void SlateController::swatch_MouseMove(SlateSwatchRow row, int index)
{
    // A negative index stands for the row's current sample and not for one of its swatches.
    const qint32 c = index < 0 ? host_.slateSampleColor(row) : host_.slateSwatchColor(row, index);
    const QString prefix = index < 0 ? QStringLiteral("Current RGB Color: ") : QStringLiteral("RGB Color: ");
    // The parts are shown from the lowest byte up, as red, green, blue: 0xFF8000 reads 0,128,255.
    host_.setSlateSwatchToolTip(
        row, index, prefix + QStringLiteral("%1,%2,%3").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF));
}
