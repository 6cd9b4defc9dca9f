// Creating slate objects on the canvas (text, pictures, samples) and the
// in-place entry box that keeps a text object's text.
#include "library/SettingsAccess.h"
#include "studio/slate/SlateController.h"
#include "studio/slate/SlateRender.h"

#include "studio/model/StudioState.h"

#include "library/PathNames.h"
#include "library/clsFileSystem.h"
#include "library/clsOrvansRegistry.h"
#include "platform/forms/MousePointer.h"
#include "platform/gdi/Text.h"
#include "platform/vb/Vb.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// removePlaceholder recognises a freshly opened, still untouched entry box by exactly this text,
// so five blanks typed by hand count as untouched too.
const QString kPlaceholder = QStringLiteral("     ");

// The width and height of a text in a font, as the canvas measures it.
gdi::Size extentIn(const QString& face, double points, const QString& text)
{
    gdi::DeviceContext dc;
    gdi::selectObject(&dc, slaterender::objectFont(face, points, 0));
    gdi::Size size;
    gdi::getTextExtentPoint(&dc, text, &size);
    return size;
}

} // namespace

// Index 0 passes here although it is only the reserved first slot; code that needs a real object
// must test for 1 or more itself, as rtEnter_LostFocus does. The pointer leads into the vector, so
// it is void once objects are appended or removed.
SlateObject* SlateController::current()
{
    const int cur = s_.CurSlateObject;
    if (cur < 0 || std::size_t(cur) >= s_.SlateObjects.size())
        return nullptr;
    return &s_.SlateObjects[std::size_t(cur)];
}

bool SlateController::contentsLocked()
{
    const SlateObject* o = current();
    return o && o->ContentsLocked;
}

double SlateController::pointSizeValue() const
{
    return vb::Val(host_.slatePointSizeText());
}

// Slot 0 is filled first on an empty slate, so real objects start at index 1. The size before the
// append is the new object's index, and it must fit the qint16 of CurSlateObject, which limits the
// slate to index 32767. References into SlateObjects do not survive this call.
bool SlateController::appendObject()
{
    StudioState& s = s_;
    if (s.SlateObjects.empty())
        s.SlateObjects.emplace_back();
    const std::size_t n = s.SlateObjects.size();
    if (n > std::size_t(std::numeric_limits<qint16>::max()))
        return false;
    s.SlateObjects.emplace_back();
    s.CurSlateObject = qint16(n);
    // The highest layer number puts the new object in front of the earlier ones.
    s.SlateObjects.back().Layer = qint16(n);
    return true;
}

void SlateController::pbSlate_MouseDown(int button, double x, double y)
{
    // The box is hidden for every button and tool; openEntryBox shows it again when a text object
    // follows.
    host_.setSlateEntryVisible(false);
    if (button != 1 && button != 2)
        return;
    switch (ToolPointer()) {
    case forms::vbIbeam: textTool(x, y); break;
    case forms::vbCrosshair: pictureTool(x, y); break;
    case forms::vbDefault: selectTool(x, y, button); break;
    default: break;
    }
}

void SlateController::textTool(double x, double y)
{
    openEntryBox(kPlaceholder, y, x, s_.SlateAlign);
}

void SlateController::AddSlateSample(qint16 sampleType)
{
    StudioState& s = s_;
    const QString sample = sampleType == 0   ? QStringLiteral("-25C")
                           : sampleType == 1 ? QStringLiteral("12:10:15")
                                             : QString();
    if (s.SlateObjects.empty())
        s.SlateObjects.emplace_back();
    const SlateObject previous = s.SlateObjects.back();
    // This changes the editor's own setting, so text objects placed later with the text tool are
    // centred as well.
    s.SlateAlign = QStringLiteral("Center");
    // The new object starts from the last object's corner, or from slot 0's on an empty slate.
    openEntryBox(sample, previous.Top, previous.Left, s.SlateAlign);
}

// A new text object at (left, top) with the editor's settings, and the entry
// box open over it holding five selected blanks. The sample is the text whose
// width in the canvas's font anchors the alignment.
void SlateController::openEntryBox(const QString& sample, double top, double left, const QString& align)
{
    StudioState& s = s_;
    if (!appendObject())
        return;
    // o points into the vector and is used down to the end of the method, so nothing in between
    // may append or remove objects.
    SlateObject& o = s.SlateObjects.back();
    o.Kind = 0;
    o.Top = top;
    o.Left = left;
    QRect box = host_.slateEntryGeometry();
    box.moveTo(slaterender::whole(left), slaterender::whole(top));
    host_.setSlateEntryText(QString());

    const gdi::Size sampleSize = extentIn(host_.slateCanvasFontName(), host_.slateCanvasFontSize(), sample);
    box.setWidth(sampleSize.cx);
    host_.setSlateEntryGeometry(box);
    // A size the slate file cannot hold (1 to 255) gives way to the list's first, 8.
    double points = pointSizeValue();
    // The negated test also replaces a NaN. A box reading "300" gives 8, and so does one without a
    // number, whose value is 0.
    if (!(points >= 1 && points <= 255)) {
        points = 8;
        host_.setSlatePointSizeText(QStringLiteral("8"));
    }
    host_.setSlateEntryFont(QString(), points);

    // The anchor is the point that stays put for the alignment. With left 100 and width 41, Right
    // anchors at 141 and the object's left comes back as 100 below; Center anchors at 100 + 20 =
    // 120 and the left becomes 120 - 20.5 = 99.5.
    const double w = host_.slateEntryGeometry().width();
    if (align == QLatin1String("Right"))
        s.TextAnchorX = o.Left + w;
    else if (align == QLatin1String("Center"))
        s.TextAnchorX = o.Left + std::floor(w / 2);
    else
        s.TextAnchorX = o.Left;

    const qint32 back = host_.slateSampleColor(SlateSwatchRow::Back);
    host_.setSlateEntryBackColor(back);
    o.BackColor = back;
    // Transparency is decided by colour value alone: a sample colour equal to that of swatch 20
    // counts as transparent.
    o.BackTransparent = back == host_.slateSwatchColor(SlateSwatchRow::Back, 20);

    o.FontName = host_.slateFontText();
    o.PointSize = points;
    o.Align = align;
    // The object keeps tenths, so 45 on the up-down becomes 450. The clamp keeps large values
    // within qint16: 4000 gives 32767, not a wrapped negative number.
    o.Rotation = qint16(std::clamp(host_.slateRotation() * 10, -32768, 32767));

    if (align == QLatin1String("Left")) {
        host_.setSlateEntryAlignment(0);
        o.Left = s.TextAnchorX;
    } else if (align == QLatin1String("Center")) {
        o.Left = s.TextAnchorX - w / 2;
        host_.setSlateEntryAlignment(2);
    } else if (align == QLatin1String("Right")) {
        o.Left = s.TextAnchorX - w;
        host_.setSlateEntryAlignment(1);
    }
    // Only the box's left edge moves to the aligned position; whole() is needed because centring
    // can leave half a pixel in o.Left.
    box = host_.slateEntryGeometry();
    box.moveLeft(slaterender::whole(o.Left));
    host_.setSlateEntryGeometry(box);

    if (host_.slateFontText().isEmpty())
        host_.setSlateFontText(host_.slateEntryFontName());
    host_.setSlateEntryFont(host_.slateFontText(), 0);
    host_.setSlateEntrySelectionFont(QString(), points);
    const qint32 text = host_.slateSampleColor(SlateSwatchRow::Text);
    host_.setSlateEntrySelectionColor(text);
    o.TextColor = text;
    o.TextTransparent = text == host_.slateSwatchColor(SlateSwatchRow::Text, 20);
    // This must come before the measuring below, since extentIn is given the canvas's current font
    // and size.
    host_.setSlateCanvasFont(host_.slateEntryFontName(), points);

    // The sample's width only served the anchor. The visible box gets room for five wide letters
    // in the chosen font.
    const gdi::Size m = extentIn(host_.slateCanvasFontName(), host_.slateCanvasFontSize(), QStringLiteral("MMMMM"));
    box = host_.slateEntryGeometry();
    box.setSize(QSize(m.cx, m.cy));
    host_.setSlateEntryGeometry(box);

    host_.setSlateEntrySelection(0, 0);
    host_.setSlateEntrySelectionColor(qint32(o.TextColor));
    host_.setSlateEntryText(kPlaceholder);
    host_.setSlateEntrySelection(0, int(kPlaceholder.size()));

    // The box has to be shown and enabled before it is given the focus, because a disabled control
    // does not accept it.
    host_.setSlateEntryVisible(true);
    host_.setSlateEntryEnabled(true);
    host_.raiseSlateEntry();
    host_.focusSlateEntry();
    host_.setSlateLockButton(1, false);
    host_.setSlateLockButton(2, false);
}

void SlateController::pictureTool(double x, double y)
{
    StudioState& s = s_;
    const QString fallback = s.AppDataFolder + QLatin1Char('/');
    const QString stored =
        orvanetalun::readSetting(s.SettingsRegistry.get(), QStringLiteral("File"), QStringLiteral("Load"), fallback);
    s.LoadFolder = orvanetalun::AddTrailingBackslash(stored);
    host_.setSlateStatus(QStringLiteral("Getting Graphic"), 3);
    s.KeyLoaded = false;

    const std::optional<QString> chosen = host_.showSlatePictureDialog(s.LoadFolder);
    // Cancelling leaves the slate without a new object, though LoadFolder and KeyLoaded have
    // already been set.
    if (!chosen)
        return;
    const QString& path = *chosen;
    // The name after the last separator of either kind must hold a dot.
    const qsizetype separator = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // A dot in a folder name does not count: "C:/a.b/logo" is refused, "C:/a/logo.bmp" goes on.
    if (separator < 0 || !path.mid(separator + 1).contains(QLatin1Char('.')))
        return;
    QString folder = orvanetalun::parentFolderOf(path);
    if (folder.isEmpty())
        folder = path.left(separator + 1);
    // The folder is stored before the object is appended, so it is remembered even when the slate
    // is full.
    orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("File"), QStringLiteral("load"),
                              orvanetalun::AddTrailingBackslash(folder));

    if (!appendObject())
        return;
    // The index is copied because RepaintRTEnter takes CurSlateObject by reference and the drawing
    // can remove objects; the test after the repaint compares against this copy.
    const qint16 index = s.CurSlateObject;
    SlateObject& o = s.SlateObjects.back();
    o.Kind = 1;
    o.FontName = QStringLiteral("0");
    o.Top = y;
    o.Left = x;
    o.Align = QStringLiteral("0");
    o.PictureFile = path;
    host_.setSlateLockButton(1, false);
    host_.setSlateLockButton(2, false);

    // A press on empty canvas leaves the hidden box disabled, which holds the
    // drawing back: the new picture is drawn all the same.
    host_.setSlateEntryEnabled(true);
    RepaintRTEnter(s.CurSlateObject);
    // A picture the drawing refused is gone again: no handles for it.
    if (s.CurSlateObject != index || std::size_t(index) >= s.SlateObjects.size()
        || s.SlateObjects[std::size_t(index)].PictureFile != path)
        return;
    // The object is fetched anew, as o may be void after the repaint. Bottom and Right were not
    // set above, so the box is read only now.
    const SlateObject& drawn = s.SlateObjects[std::size_t(index)];
    placeHandlesAround(drawn.Top, drawn.Left, drawn.Bottom, drawn.Right);
}

// Calling rtEnter_Change carries the emptied text into the current object and repaints, unless its
// contents are locked.
void SlateController::removePlaceholder()
{
    if (host_.slateEntryText() != kPlaceholder)
        return;
    host_.setSlateEntryText(QString());
    rtEnter_Change();
}

void SlateController::rtEnter_GotFocus()
{
    if (!current())
        return;
    removePlaceholder();
    // The object is looked up again because removePlaceholder may have repainted, and a repaint
    // can change the list.
    if (const SlateObject* o = current()) {
        syncControls(*o, ColourAndFont | PointSizeFirst | AlignmentDisplay);
    }
}

void SlateController::rtEnter_SelChange()
{
    if (!current())
        return;
    removePlaceholder();
    if (const SlateObject* o = current()) {
        syncControls(*o, ColourAndFont | AlignmentDisplay | LockDisplay | HandlesAroundEntry | HandleVisibility);
        host_.raiseSlateEntry();
        // The handles are raised after the box so that they lie on top of it.
        host_.raiseSlateHandles();
    }
}

// For a locked object the box's text is not taken over; the key handlers write the stored text
// back into the box instead.
void SlateController::rtEnter_Change()
{
    SlateObject* o = current();
    if (!o || o->ContentsLocked)
        return;
    host_.setSlateEntrySelectionColor(qint32(o->TextColor));
    o->Text = host_.slateEntryText();
    RepaintRTEnter(s_.CurSlateObject);
}

// Since this also runs on the key's release, text that a key has put into a locked object's box is
// replaced again at that moment.
void SlateController::rtEnter_KeyDown()
{
    const SlateObject* o = current();
    if (o && o->ContentsLocked)
        host_.setSlateEntryText(o->Text);
}

void SlateController::rtEnter_KeyPress(int character)
{
    SlateObject* o = current();
    if (!o)
        return;
    if (o->ContentsLocked) {
        host_.setSlateEntryText(o->Text);
        return;
    }
    o->Text = host_.slateEntryText();
    // Character 13 is the Enter key. The height doubles to make room for the new line: 20 pixels
    // become 40, and 80 after a second Enter.
    if (character == 13) {
        QRect box = host_.slateEntryGeometry();
        box.setHeight(box.height() * 2);
        host_.setSlateEntryGeometry(box);
    }
}

void SlateController::rtEnter_LostFocus()
{
    StudioState& s = s_;
    SlateObject* o = current();
    if (!o || s.CurSlateObject < 1)
        return;
    const QString text = host_.slateEntryText();
    // Only the last object is dropped for an empty box. For an earlier one the empty text is not
    // stored here, just the repaint follows.
    if (text.isEmpty() && std::size_t(s.CurSlateObject) == s.SlateObjects.size() - 1) {
        DeleteSlateObject(); // repaints
        // o is void after the deletion, so the method must end here.
        return;
    }
    if (!text.isEmpty() && !o->ContentsLocked)
        o->Text = text;
    RepaintRTEnter(s.CurSlateObject);
}

void SlateController::rtEnter_MouseMove()
{
    host_.hideSlateReadout();
}
