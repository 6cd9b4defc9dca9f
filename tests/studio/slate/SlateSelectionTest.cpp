// Selecting slate objects, showing them in the controls, moving them by their
// handles, and the point size, rotation and colour controls, through a fake set of slate controls.
#include "tests/studio/slate/SlateEditFixture.h"

#include "studio/slate/SlateFile.h"

#include <memory>

namespace {

// The text is made from the layer, "T3" for layer 3, so the entry text shows which object was
// selected. Unlike the helper of the render tests, this one sets the whole box, so hits and handle
// positions follow from known edges.
SlateObject textObject(qint16 layer, double left, double top, double right, double bottom)
{
    SlateObject o;
    o.Layer = layer;
    o.Left = left;
    o.Top = top;
    o.Right = right;
    o.Bottom = bottom;
    o.Text = QStringLiteral("T%1").arg(layer);
    o.FontName = QStringLiteral("DejaVu Sans");
    o.PointSize = 12;
    o.Align = QStringLiteral("Left");
    return o;
}

// Starts from a text object and replaces what differs for a picture. The file need not exist,
// because the fixture's handler answers for it.
SlateObject pictureObject(qint16 layer, double left, double top, double right, double bottom)
{
    SlateObject o = textObject(layer, left, top, right, bottom);
    o.Kind = 1;
    o.Text.clear();
    o.FontName = QStringLiteral("0");
    o.Align = QStringLiteral("0");
    o.PictureFile = QStringLiteral("/pictures/p.bmp");
    return o;
}

// Replaces the picture loading with a fixed answer, so these tests are about selection and
// controls and need no image files.
class SlateSelectionTest : public SlateEditFixture {
protected:
    SlateSelectionTest()
    {
        // Pictures draw at 200 x 100 without a file.
        host.onCheckFileType = [this] {
            s.PictureLoaded = true;
            s.DibWidth = 200;
            s.DibHeight = 100;
        };
    }

    void doubleClick(int x, int y)
    {
        // The double click carries no position of its own. It acts on the point the last mouse
        // move recorded, so the move has to come first.
        slate.pbSlate_MouseMove(0, x, y);
        slate.pbSlate_DblClick();
    }
};

} // namespace

TEST_F(SlateSelectionTest, PressSelectsTheTopmostObjectUnderThePointer)
{
    // Three overlapping objects; index 2 holds the highest layer.
    s.SlateObjects.push_back(textObject(1, 10, 10, 110, 60));
    s.SlateObjects.push_back(textObject(3, 20, 20, 120, 70));
    s.SlateObjects.push_back(textObject(2, 30, 30, 130, 80));
    s.SlateObjects[2].Align = QStringLiteral("Center");
    s.SlateObjects[2].TextColor = 255;
    s.SlateObjects[2].Rotation = 455;
    // The point 50, 50 lies in all three boxes, so the layer decides: index 2 with layer 3 wins,
    // even though index 3 comes later in the list.
    slate.pbSlate_MouseDown(1, 50, 50);
    EXPECT_EQ(s.CurSlateObject, 2);
    EXPECT_EQ(host.entryText, QStringLiteral("T3"));
    EXPECT_EQ(host.entryBox, QRect(20, 20, 100, 50)); // exactly the object's box
    EXPECT_FALSE(host.entryVisible);
    EXPECT_TRUE(host.entryEnabled);
    // Tenths become whole degrees, and 45.5 is shown as 46.
    EXPECT_EQ(host.rotation, 46);
    // The colour number 255 has just its low byte set, which is red.
    EXPECT_EQ(host.fillSample, QColor(255, 0, 0));
    EXPECT_EQ(s.SlateAlign, QStringLiteral("Center"));
    EXPECT_EQ(host.status, QStringLiteral("Object:  2 Layer:  3"));
    // The anchor is that of the hit object with the highest index.
    EXPECT_EQ(s.TextAnchorX, 30);
    EXPECT_EQ(ToolPointer(), forms::vbDefault);

    // An edge misses; a left press outside everything selects none and hides the handles.
    host.handlesVisible = true;
    // x 10 is exactly the left edge of object 1 and lies outside the other two, so this press hits
    // nothing.
    slate.pbSlate_MouseDown(1, 10, 40);
    slate.pbSlate_MouseDown(1, 500, 400);
    // The index stays at 2 after a miss. The hidden handles and the disabled entry box are what
    // show that nothing is selected.
    EXPECT_EQ(s.CurSlateObject, 2);
    EXPECT_FALSE(host.handlesVisible);
    EXPECT_FALSE(host.entryEnabled);
    // A left press on empty canvas must not open the colour dialog; that belongs to the right
    // button.
    EXPECT_TRUE(dialogs.colorRequests().empty());
}

TEST_F(SlateSelectionTest, RightPressAsksForTheMenuOrTheCanvasColour)
{
    s.SlateObjects.push_back(pictureObject(1, 100, 100, 300, 200));
    s.SlateObjects[1].OutlineWidth = 3;
    // An odd value that no object has. It must survive the press, since a picture has no angle to
    // show.
    host.rotation = 9;
    slate.pbSlate_MouseDown(2, 150, 120);
    EXPECT_EQ(host.menus, (QList<QPointF>{QPointF(150, 120)}));
    // The outline buttons start at 2 for no outline, so width 3 is button 5.
    EXPECT_EQ(host.outlineButton, 5);
    EXPECT_EQ(host.rotation, 9);
    EXPECT_FALSE(host.entryVisible);
    // The press also places the handles: the top left one sits 6 pixels outside the corner at 100,
    // 100.
    EXPECT_EQ(host.handles[0], QPointF(94, 94));

    // The quarter view picks in the work picture's pixels.
    host.pageSelected = false;
    s.CurrentLogo = 1;
    slate.pbSlate_MouseDown(2, 150, 120);
    // The object is still found at canvas point 150, 120, but the menu point is multiplied by 4.
    EXPECT_EQ(host.menus.last(), QPointF(600, 480));

    // Empty canvas: the colour dialog with the canvas's colour; a cancel changes nothing.
    host.canvasBack = 0x112233;
    slate.pbSlate_MouseDown(2, 600, 400);
    ASSERT_EQ(dialogs.colorRequests().size(), 1u);
    // The first press has no answer prepared and counts as a cancel. The dialog must still have
    // been given the current canvas colour to start from.
    EXPECT_EQ(dialogs.colorRequests()[0].color, 0x112233);
    EXPECT_EQ(dialogs.colorRequests()[0].flags, 1);
    EXPECT_FALSE(host.backgroundChecked);
    // The answer has to be in place before the press, because the dialog is asked during the call.
    dialogs.answerColor(0x00FF00);
    slate.pbSlate_MouseDown(2, 600, 400);
    EXPECT_EQ(host.canvasBack, 0x00FF00);
    EXPECT_TRUE(host.backgroundChecked);
    EXPECT_TRUE(host.entryEnabled);
}

TEST_F(SlateSelectionTest, DoubleClickShowsEachFieldInItsControl)
{
    // Each row gives an object's fields and the control state expected from them. Halves of a
    // degree go to the even number, so 445 shows 44 while 455 shows 46. Outline 4 is button 6, but
    // 7 has no button of its own and falls back to 2, the one for no outline.
    const struct {
        const char* align;
        double points;
        qint16 rotation;
        int shownRotation;
        qint16 outline;
        int outlineButton;
        bool editLock, moveLock;
        std::map<int, bool> alignButtons;
    } cases[] = {
        {"Center", 12, 455, 46, 0, 2, false, false, {{2, false}, {3, true}, {4, false}}},
        {"Right", 10.5, 445, 44, 4, 6, true, false, {{2, false}, {3, false}, {4, true}}},
        {"Left", 72, -455, -46, 7, 2, false, true, {{2, true}, {3, false}, {4, false}}},
    };
    for (const auto& c : cases) {
        // Leaves just the blank object, so the object under test is at index 1 in every case.
        s.SlateObjects.assign(1, SlateObject{});
        SlateObject o = textObject(1, 100, 40, 200, 80);
        o.Align = QLatin1String(c.align);
        o.PointSize = c.points;
        o.Rotation = c.rotation;
        o.OutlineWidth = c.outline;
        o.ContentsLocked = c.editLock;
        o.PositionLocked = c.moveLock;
        o.TextColor = 255;
        o.BackColor = 0xFF0000;
        o.FontName = QStringLiteral("Liberation Serif");
        s.SlateObjects.push_back(o);
        // Emptying the map makes the comparison below exact: it then holds just the buttons set by
        // this double click.
        host.align.clear();
        // The handles start in the state expected at the end, so the check shows that the double
        // click doesn't flip them.
        host.handlesVisible = !c.moveLock;
        host.status = QStringLiteral("kept");
        doubleClick(150, 60);
        EXPECT_EQ(s.CurSlateObject, 1) << c.align;
        EXPECT_EQ(host.fontText, QStringLiteral("Liberation Serif")) << c.align;
        // The size is shown in the system's number format, so 10.5 may appear with a comma. The
        // expected text is built the same way to pass under any locale.
        EXPECT_EQ(host.pointText, QLocale::system().toString(c.points, 'g', QLocale::FloatingPointShortest)) << c.align;
        EXPECT_EQ(host.rotation, c.shownRotation) << c.align;
        EXPECT_EQ(host.fillSample, QColor(255, 0, 0)) << c.align;
        // Blue is the high byte of the colour number, so 0xFF0000 is shown as pure blue.
        EXPECT_EQ(host.backSample, QColor(0, 0, 255)) << c.align;
        EXPECT_EQ(host.align, c.alignButtons) << c.align;
        EXPECT_EQ(settings->GetSetting("Slate", "Align", ""), QLatin1String(c.align));
        // Lock 1 is the position lock and lock 2 the contents lock.
        EXPECT_EQ(host.locks, (std::map<int, bool>{{1, c.moveLock}, {2, c.editLock}})) << c.align;
        EXPECT_EQ(host.outlineButton, c.outlineButton) << c.align;
        EXPECT_EQ(host.handlesVisible, !c.moveLock) << c.align;
        // The box: 5 pixels wider, shown, focused, caret at the end; the text tool current.
        EXPECT_EQ(host.entryBox, QRect(100, 40, 105, 40)) << c.align;
        EXPECT_TRUE(host.entryVisible);
        // The text is "T1", so a caret at 2 is behind its last character.
        EXPECT_EQ(host.selStart, 2);
        EXPECT_EQ(host.selLength, 0);
        EXPECT_EQ(ToolPointer(), forms::vbIbeam);
        EXPECT_TRUE(host.slateToolButton(3));
        EXPECT_EQ(host.status, QStringLiteral("kept"));
        // The double click leaves the I-beam as the pointer. Resetting it keeps one case from
        // starting in the state left by the one before.
        setToolPointer(forms::vbDefault);
    }
}

TEST_F(SlateSelectionTest, DoubleClickOnEmptyCanvasSelectsTheBlank)
{
    s.SlateObjects.push_back(textObject(1, 100, 40, 200, 80));
    s.CurSlateObject = 1;
    host.handlesVisible = true;
    doubleClick(5, 5);
    // Unlike a single press beside the objects, which keeps the old index, a double click really
    // moves the selection to 0.
    EXPECT_EQ(s.CurSlateObject, 0);
    EXPECT_FALSE(host.handlesVisible);
    EXPECT_FALSE(host.entryEnabled);
    // The delete rule then ignores the panel's delete.
    slate.DeleteSlateObject();
    // The blank at index 0 can't be deleted, so the list still holds it and the text object.
    EXPECT_EQ(s.SlateObjects.size(), 2u);
}

TEST_F(SlateSelectionTest, MouseMoveRecordsThePointAndFollowsTheTool)
{
    slate.pbSlate_MouseMove(1, 10.5, 11.5);
    // Points are rounded to whole pixels with halves going to the even number: 10.5 becomes 10 and
    // 11.5 becomes 12.
    EXPECT_EQ(s.SlateMouseX, 10);
    EXPECT_EQ(s.SlateMouseY, 12);
    setToolPointer(forms::vbHourglass);
    slate.pbSlate_MouseMove(1, 3, 3);
    EXPECT_EQ(ToolPointer(), forms::vbHourglass); // a left drag leaves the pointer
    // Tool 2 is the one with the crosshair. With no tool pressed the pointer falls back to the
    // default.
    host.tools = {{2, true}};
    slate.pbSlate_MouseMove(0, 300, 300);
    EXPECT_EQ(ToolPointer(), forms::vbCrosshair);
    host.tools = {};
    host.readoutVisible = true;
    // A move with the right button is treated like a plain move: it updates the pointer and hides
    // the handle readout.
    slate.pbSlate_MouseMove(2, 300, 300);
    EXPECT_EQ(ToolPointer(), forms::vbDefault);
    EXPECT_FALSE(host.readoutVisible);
}

TEST_F(SlateSelectionTest, HandleDragMovesTheObjectByTheOffsetInTheHandle)
{
    s.SlateObjects.push_back(textObject(1, 100, 40, 300, 90));
    s.CurSlateObject = 1;
    host.entryBox = QRect(100, 40, 200, 50);
    slate.prtMove_MouseDown(3);
    EXPECT_EQ(ToolPointer(), forms::vbCustom);
    EXPECT_TRUE(host.mouseHeld);
    // Pressed 6 right and 4 down of the handle's corner, then 10 further right.
    slate.prtMove_MouseMove(3, 1, 6, 4);
    // The reference stays valid because nothing is added to the list below; adding an object could
    // move the elements.
    const SlateObject& o = s.SlateObjects[1];
    EXPECT_EQ(o.Left, 106);
    EXPECT_EQ(o.Top, 44);
    EXPECT_EQ(host.entryBox.topLeft(), QPoint(106, 44));
    slate.prtMove_MouseMove(3, 1, 16, 4);
    // The mouse position is relative to the handle, which travels with the object, so each move
    // adds its full offset: 100 + 6 + 16 is 122. The right edge makes the same way, from 300 to
    // 322, and the bottom goes 90 + 4 + 4 to 98.
    EXPECT_EQ(o.Left, 122);
    EXPECT_EQ(o.Right, 322);
    EXPECT_EQ(o.Bottom, 98);
    EXPECT_EQ(host.handles[3], QPointF(322, 98));
    EXPECT_EQ(s.TextAnchorX, 122);
    // The right button only hovers.
    slate.prtMove_MouseMove(3, 2, 50, 50);
    EXPECT_EQ(o.Left, 122);

    slate.prtMove_MouseUp(3);
    // Releasing the handle of a text object returns to text editing, hence the I-beam. Once the
    // handle loses focus, the pressed tool decides the pointer again.
    EXPECT_EQ(ToolPointer(), forms::vbIbeam);
    host.tools = {{1, true}};
    slate.prtMove_LostFocus(3);
    EXPECT_EQ(ToolPointer(), forms::vbDefault);
}

TEST_F(SlateSelectionTest, DragStopsAtTheStorableRange)
{
    s.SlateObjects.push_back(pictureObject(1, 100, 40, 300, 90));
    s.CurSlateObject = 1;
    slate.prtMove_MouseDown(0);
    // A hundred steps of 1000 would carry the box to about 100000, far past what a 16-bit
    // coordinate can hold.
    for (int i = 0; i < 100; ++i)
        slate.prtMove_MouseMove(0, 1, 1000, -1000);
    const SlateObject& o = s.SlateObjects[1];
    EXPECT_EQ(o.Right, 32767);
    // The box stops as a whole and keeps its size: 32767 - 200 gives the left edge and -32767 + 50
    // the bottom. Clamping each edge by itself would squash it.
    EXPECT_EQ(o.Left, 32567);
    EXPECT_EQ(o.Top, -32767);
    EXPECT_EQ(o.Bottom, -32717);
    QString error;
    // A list with the object at the limits can still be written, which is the reason for stopping
    // there.
    EXPECT_FALSE(slatefile::writeSlateFile({}, s.SlateObjects, &error).isEmpty()) << error.toStdString();
}

TEST_F(SlateSelectionTest, ReadoutsAreInTheStandardsPixels)
{
    s.SlateObjects.push_back(pictureObject(1, 100, 40, 300, 90));
    s.CurSlateObject = 1;
    // Captions give the vertical value first, then the horizontal one. Standards 0 and 1 use
    // canvas pixels as they are, 3 doubles them and 2 multiplies by 4. For the bottom middle under
    // standard 2, 90 * 4 is 360 and the centre 200 * 4 is 800.
    const struct {
        qint16 standard;
        int handle;
        const char* caption;
    } cases[] = {
        {0, 0, "T/L:  40/ 100 "},  {2, 1, "T/R:  160/ 1200 "}, {2, 5, "B/M:  360/ 800 "},
        {3, 3, "B/R:  180/ 600 "}, {1, 2, "B/L:  90/ 100 "},
    };
    for (const auto& c : cases) {
        s.VideoStandard = c.standard;
        // Button 0 means hovering: the readout appears without moving the object, so all cases can
        // share it.
        slate.prtMove_MouseMove(c.handle, 0, 1, 1);
        EXPECT_EQ(host.readout, QString::fromLatin1(c.caption)) << c.caption;
        EXPECT_TRUE(host.readoutVisible);
    }
    EXPECT_EQ(ToolPointer(), forms::vbCustom);
    // A negative top and an odd width.
    s.SlateObjects[1] = pictureObject(1, 10, -2, 110.25, 48);
    s.VideoStandard = 2;
    slate.prtMove_MouseMove(0, 0, 1, 1);
    // A minus sign takes the place of the leading blank that positive numbers have.
    EXPECT_EQ(host.readout, QStringLiteral("T/L: -8/ 40 "));
    slate.prtMove_MouseMove(4, 0, 1, 1);
    // The middle of 10 and 110.25 is 60.125, and times 4 that is 240.5. The fraction is kept, not
    // rounded.
    EXPECT_EQ(host.readout, QStringLiteral("T/M: -8/ 240.5 "));
}

TEST_F(SlateSelectionTest, SnapPutsTheAnchorOnTheNearestGuide)
{
    host.snap = true;
    // The list isn't sorted, so the search has to compare every guide. Among these, 72 is nearest
    // to the anchor at 74.
    host.guides = {36, 684, 72, 648, 100, 300, 500, 700};
    s.SlateObjects.push_back(textObject(1, 74, 40, 174, 80));
    s.CurSlateObject = 1;
    host.entryBox = QRect(74, 40, 100, 40);
    slate.prtMove_MouseUp(2);
    EXPECT_EQ(s.TextAnchorX, 72);
    EXPECT_EQ(host.entryBox.left(), 72);
    EXPECT_EQ(s.SlateObjects[1].Left, 74); // a left-aligned object's box stays
    EXPECT_EQ(s.SlateObjects[1].Right, 174);

    // A right-aligned text halfway between two guides: the later one wins and the box moves.
    SlateObject& o = s.SlateObjects[1];
    o.Align = QStringLiteral("Right");
    host.entryBox = QRect(100, 40, 100, 40); // anchor 200, halfway between 100 and 300
    slate.prtMove_MouseUp(2);
    EXPECT_EQ(s.TextAnchorX, 300);
    // The anchor of a right-aligned text is its right edge, so the box is placed at 300 minus its
    // width of 100.
    EXPECT_EQ(host.entryBox.left(), 200);
}

TEST_F(SlateSelectionTest, PointSizeClickAndLeaveDiffer)
{
    s.SlateObjects.push_back(textObject(1, 100, 40, 200, 80));
    s.CurSlateObject = 1;
    host.entryText = QStringLiteral("T1");
    host.entryBox = QRect(100, 40, 100, 40);
    host.selStart = 1;
    host.pointText = QStringLiteral("14");
    // The position in the list is set apart from the text, because the settings remember the
    // position and the object takes the size.
    host.pointIndex = 6;
    slate.cPointSize_Click();
    EXPECT_EQ(s.SlateObjects[1].PointSize, 14);
    EXPECT_EQ(host.selPoints, 14);
    EXPECT_EQ(host.canvasPoints, 14);
    // The caret is back where it was before the size was applied, with nothing selected.
    EXPECT_EQ(host.selStart, 1);
    EXPECT_EQ(host.selLength, 0);
    EXPECT_EQ(settings->GetSetting("Slate", "Point", ""), QStringLiteral("6"));

    // Typed and left: the selection only; the object keeps its size.
    host.pointText = QStringLiteral("13");
    host.pointIndex = -1;
    slate.cPointSize_LostFocus();
    EXPECT_EQ(host.selPoints, 13);
    EXPECT_EQ(s.SlateObjects[1].PointSize, 14);
    // A typed size that isn't in the list has position -1, and that is what gets remembered.
    EXPECT_EQ(settings->GetSetting("Slate", "Point", ""), QStringLiteral("-1"));

    // 300 is refused both ways.
    host.pointText = QStringLiteral("300");
    slate.cPointSize_LostFocus();
    slate.cPointSize_Click();
    // Still 13, the last size accepted; the refused 300 reaches neither the selection nor the
    // object.
    EXPECT_EQ(host.selPoints, 13);
    EXPECT_EQ(s.SlateObjects[1].PointSize, 14);

    // A locked object or no object changes nothing; no object still remembers the position.
    host.pointText = QStringLiteral("20");
    host.pointIndex = 8;
    s.SlateObjects[1].ContentsLocked = true;
    slate.cPointSize_Click();
    // For a locked object the click stops before the settings are written, so the old -1 remains.
    EXPECT_EQ(settings->GetSetting("Slate", "Point", ""), QStringLiteral("-1"));
    s.CurSlateObject = -1;
    slate.cPointSize_Click();
    EXPECT_EQ(settings->GetSetting("Slate", "Point", ""), QStringLiteral("8"));
    EXPECT_EQ(s.SlateObjects[1].PointSize, 14);
}

TEST_F(SlateSelectionTest, TypedPointSizeBeyondTheFileIsNotGivenToANewObject)
{
    host.pointText = QStringLiteral("300");
    // With the I-beam set, a press on empty canvas creates a new text object, which would take its
    // size from the size box.
    setToolPointer(forms::vbIbeam);
    slate.pbSlate_MouseDown(1, 10, 10);
    // The size falls back to 8, and the control is changed to match so that it doesn't go on
    // showing 300.
    EXPECT_EQ(s.SlateObjects.back().PointSize, 8);
    EXPECT_EQ(host.pointText, QStringLiteral("8"));
}

TEST_F(SlateSelectionTest, RotationIsStoredAndReadsBack)
{
    SlateObject o = textObject(1, 100, 40, 200, 80);
    o.ContentsLocked = true; // rotation takes no notice of the lock
    s.SlateObjects.push_back(o);
    s.CurSlateObject = 1;
    host.entryBox = QRect(110, 50, 90, 30);
    host.rotation = -46;
    slate.udRot_Change();
    // Whole degrees in the control become tenths in the object.
    EXPECT_EQ(s.SlateObjects[1].Rotation, -460);
    EXPECT_EQ(host.rotationText, QStringLiteral("-46"));
    // Changing the angle also takes over the entry box, so the object's left edge moves from 100
    // to 110.
    EXPECT_EQ(s.SlateObjects[1].Left, 110);

    QString error;
    const QByteArray bytes = slatefile::writeSlateFile({}, s.SlateObjects, &error);
    ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
    const slatefile::ReadResult read = slatefile::readSlateFile(bytes, {});
    ASSERT_EQ(read.objects.size(), 2u);
    // The file may give the same angle back as a positive turn, so both are compared modulo a full
    // circle: -460 and 3140 count as equal. Adding 3600 first avoids a negative remainder.
    EXPECT_EQ((read.objects[1].Rotation + 3600) % 3600, (-460 + 3600) % 3600);

    // A picture or the blank takes no angle.
    s.SlateObjects.push_back(pictureObject(2, 0, 0, 10, 10));
    s.CurSlateObject = 2;
    host.rotation = 30;
    slate.udRot_Change();
    EXPECT_EQ(s.SlateObjects[2].Rotation, 0);
    EXPECT_EQ(host.rotationText, QStringLiteral("-46")) << "a picture leaves the angle's text as it was";
    s.CurSlateObject = 0;
    slate.udRot_Change();
    EXPECT_EQ(s.SlateObjects[0].Rotation, 0);
}

TEST_F(SlateSelectionTest, SwatchesColourTheWholeTextAndShowTheirComponents)
{
    s.SlateObjects.push_back(textObject(1, 100, 40, 200, 80));
    s.CurSlateObject = 1;
    host.entryText = QStringLiteral("T1");
    host.selStart = 2;
    host.back[9] = QColor(0, 0, 255);
    host.text[3] = QColor(255, 128, 0);

    slate.SAColor_Click(20);
    // Swatch 20 stands for see-through. It stores a grey as well, so the flag and not the colour
    // value tells that the background is transparent; choosing a real colour has to clear it
    // again.
    EXPECT_TRUE(s.SlateObjects[1].BackTransparent);
    EXPECT_EQ(s.SlateObjects[1].BackColor, 0xC0C0C0);
    slate.SAColor_Click(9);
    EXPECT_FALSE(s.SlateObjects[1].BackTransparent);
    EXPECT_EQ(s.SlateObjects[1].BackColor, 0xFF0000);
    EXPECT_EQ(s.SlateBackColor, 0xFF0000);

    slate.STColor_Click(20);
    EXPECT_TRUE(s.SlateObjects[1].TextTransparent);
    slate.STColor_Click(3);
    EXPECT_FALSE(s.SlateObjects[1].TextTransparent);
    // The number is built with red lowest: 255 + 128 * 256 is 33023.
    EXPECT_EQ(s.SlateObjects[1].TextColor, 33023);
    EXPECT_EQ(host.selColour, 33023);
    EXPECT_EQ(host.selStart, 2);
    EXPECT_EQ(host.selLength, 0);

    // A locked object keeps its colours; the editor's colour changes all the same.
    s.SlateObjects[1].ContentsLocked = true;
    slate.STColor_Click(20);
    EXPECT_EQ(s.SlateObjects[1].TextColor, 33023);
    // The colour remembered for the editor is kept apart from the object's, so the lock protects
    // just the object.
    EXPECT_EQ(s.SlateTextColor, 0xC0C0C0);

    slate.swatch_MouseMove(SlateSwatchRow::Text, 3);
    slate.swatch_MouseMove(SlateSwatchRow::Back, 20);
    host.backSample = QColor(0, 0, 0);
    slate.swatch_MouseMove(SlateSwatchRow::Back, -1);
    // Tips are keyed by row, true for text and false for background, and by swatch. Index -1 is
    // the sample of the current colour and gets its own wording.
    EXPECT_EQ((host.tips[{true, 3}]), QStringLiteral("RGB Color: 255,128,0"));
    EXPECT_EQ((host.tips[{false, 20}]), QStringLiteral("RGB Color: 192,192,192"));
    EXPECT_EQ((host.tips[{false, -1}]), QStringLiteral("Current RGB Color: 0,0,0"));
}

TEST_F(SlateSelectionTest, CanvasReleaseDropsTheBoxOnlyForAHandlePointer)
{
    s.SlateObjects.push_back(textObject(1, 100, 40, 200, 80));
    s.CurSlateObject = 1;
    host.entryBox = QRect(100, 40, 100, 40);
    host.entryVisible = true;
    host.mouseHeld = true;
    s.PaletteScrollHeld = true;
    slate.pbSlate_MouseUp(10, 10);
    // With the default pointer a release on the canvas isn't the end of a handle drag, so the box
    // stays put, though both held flags are cleared.
    EXPECT_EQ(host.entryBox.topLeft(), QPoint(100, 40));
    EXPECT_FALSE(host.mouseHeld);
    EXPECT_FALSE(s.PaletteScrollHeld);
    setToolPointer(forms::vbCustom);
    slate.pbSlate_MouseUp(10, 20);
    // The custom pointer is the sign of a handle drag in progress. The release point becomes the
    // top left corner of the entry box, and the object follows it.
    EXPECT_EQ(host.entryBox.topLeft(), QPoint(10, 20));
    EXPECT_EQ(s.SlateObjects[1].Left, 10);
    EXPECT_EQ(s.SlateObjects[1].Top, 20);
}
