// The slate tools, new text and picture objects and the entry box, through a fake set of slate controls.
#include "tests/studio/slate/SlateEditFixture.h"

#include "platform/gdi/Text.h"
#include "studio/slate/SlateRender.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

// Starts with the box and handles hidden and a black background sample, so a test that finds them
// shown or coloured knows that its own events did it.
class SlateEditingTest : public SlateEditFixture {
protected:
    SlateEditingTest()
    {
        host.entryVisible = false;
        host.handlesVisible = false;
        host.backSample = QColor(0, 0, 0);
    }

    // The width of a text in the canvas's font as the controller measures it.
    int widthIn(const QString& face, double points, const QString& text)
    {
        // Measuring here with the same font builder and text routine frees the expectations from
        // fixed pixel widths, which would depend on the fonts installed.
        gdi::DeviceContext dc;
        gdi::selectObject(&dc, slaterender::objectFont(face, points, 0));
        gdi::Size size;
        gdi::getTextExtentPoint(&dc, text, &size);
        return size.cx;
    }

    // A press with the text tool.
    void pressText(double x, double y)
    {
        // The tool is chosen on each call, so a press works whatever tool was set before.
        setToolPointer(forms::vbIbeam);
        slate.pbSlate_MouseDown(1, x, y);
    }

    // Replays the order of events a key stroke causes: down, press, the character entering the
    // box, change, release. The character is added by hand because the fake box does not react to
    // keys. The second rtEnter_KeyDown is the release.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            slate.rtEnter_KeyDown();
            slate.rtEnter_KeyPress(c.unicode());
            host.entryText += c;
            slate.rtEnter_Change();
            slate.rtEnter_KeyDown();
        }
    }
};

} // namespace

TEST_F(SlateEditingTest, ToolButtonsSetTheToolAndTheOutlineBand)
{
    const struct {
        const char* key;
        int pointer;
    } tools[] = {{"text", forms::vbIbeam}, {"image", forms::vbCrosshair}, {"select", forms::vbDefault}};
    for (const auto& t : tools) {
        // The band, its button and tool button 4 are put in the opposite state first, so each pass
        // proves that choosing a tool closes the outline band.
        host.outlineBand = true;
        host.outlineButton = 5;
        host.tools[4] = true;
        slate.Toolbar2_ButtonClick(0, QLatin1String(t.key));
        EXPECT_EQ(ToolPointer(), t.pointer) << t.key;
        EXPECT_FALSE(host.outlineBand) << t.key;
        EXPECT_EQ(host.outlineButton, 2) << t.key;
        EXPECT_FALSE(host.slateToolButton(4)) << t.key;
    }
    setToolPointer(forms::vbIbeam);
    // The outline key follows the state of tool button 4, showing the band when it is down and
    // hiding it when it is up, and leaves the chosen tool as it was.
    host.tools[4] = true;
    slate.Toolbar2_ButtonClick(0, QStringLiteral("outline"));
    EXPECT_TRUE(host.outlineBand);
    EXPECT_EQ(ToolPointer(), forms::vbIbeam);
    host.tools[4] = false;
    slate.Toolbar2_ButtonClick(0, QStringLiteral("outline"));
    EXPECT_FALSE(host.outlineBand);
}

TEST_F(SlateEditingTest, OutlineButtonsChangeOnlyAnUnlockedObject)
{
    SlateObject o;
    o.Layer = 1;
    o.Text = QStringLiteral("A");
    o.OutlineColor = 255;
    s.SlateObjects.push_back(o);
    // A twin below the current object would show a change that went to the wrong index.
    s.SlateObjects.push_back(o);
    s.SlateObjects[2].Layer = 2;
    s.CurSlateObject = 2;

    slate.Toolbar2_ButtonClick(1, QStringLiteral("pixel3"));
    EXPECT_EQ(s.SlateObjects[2].OutlineWidth, 3);
    dialogs.answerColor(16711680);
    slate.Toolbar2_ButtonClick(1, QStringLiteral("Color"));
    ASSERT_EQ(dialogs.colorRequests().size(), 1u);
    // The dialog opens on the object's present outline colour.
    EXPECT_EQ(dialogs.colorRequests()[0].color, 255);
    EXPECT_EQ(dialogs.colorRequests()[0].flags, 1);
    EXPECT_EQ(s.SlateObjects[2].OutlineColor, 16711680);
    EXPECT_EQ(host.raised, 1);

    s.SlateObjects[2].ContentsLocked = true;
    slate.Toolbar2_ButtonClick(1, QStringLiteral("hair"));
    slate.Toolbar2_ButtonClick(1, QStringLiteral("Color"));
    EXPECT_EQ(s.SlateObjects[2].OutlineWidth, 3);
    // Still one request: with the contents locked, the dialog does not even open.
    EXPECT_EQ(dialogs.colorRequests().size(), 1u);

    s.CurSlateObject = -1;
    slate.Toolbar2_ButtonClick(1, QStringLiteral("pixel4"));
    // Without a current object neither the real object nor the placeholder may pick up the width.
    EXPECT_EQ(s.SlateObjects[1].OutlineWidth, 0);
    EXPECT_EQ(s.SlateObjects[0].OutlineWidth, 0);
}

TEST_F(SlateEditingTest, TextToolPressCreatesAnObjectAndOpensTheBox)
{
    s.SlateAlign = QStringLiteral("Left");
    host.rotation = 45;
    host.back[9] = QColor(0, 0, 255);
    host.backSample = QColor(0, 0, 255);
    // Both locks start set, to show that a new object clears them.
    host.locks = {{1, true}, {2, true}};
    pressText(100, 50);

    ASSERT_EQ(s.SlateObjects.size(), 2u);
    EXPECT_EQ(s.CurSlateObject, 1);
    const SlateObject& o = s.SlateObjects[1];
    EXPECT_EQ(o.Layer, 1);
    EXPECT_EQ(o.Kind, 0);
    EXPECT_EQ(o.Left, 100);
    EXPECT_EQ(o.Top, 50);
    // A press only fixes the top left corner; Bottom and Right are still 0 at this point.
    EXPECT_EQ(o.Bottom, 0);
    EXPECT_EQ(o.Right, 0);
    // The five blanks live in the entry box alone; the object starts with no text.
    EXPECT_EQ(o.Text, QString());
    EXPECT_EQ(o.FontName, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(o.PointSize, 12);
    EXPECT_EQ(o.Align, QStringLiteral("Left"));
    // Blue sits in the third byte, so QColor(0, 0, 255) becomes 0xFF0000.
    EXPECT_EQ(o.BackColor, 0xFF0000);
    EXPECT_FALSE(o.BackTransparent);
    EXPECT_EQ(o.TextColor, 4227327);
    EXPECT_FALSE(o.TextTransparent);
    // Rotation is kept in tenths of a degree, so 45 becomes 450.
    EXPECT_EQ(o.Rotation, 450);
    EXPECT_EQ(s.TextAnchorX, 100);

    // The box: at the press, five selected blanks, the size of "MMMMM" in the object's font.
    EXPECT_EQ(host.entryText, QStringLiteral("     "));
    EXPECT_EQ(host.selStart, 0);
    EXPECT_EQ(host.selLength, 5);
    EXPECT_TRUE(host.entryVisible);
    EXPECT_TRUE(host.entryEnabled);
    EXPECT_EQ(host.entryFocused, 1);
    EXPECT_EQ(host.entryBox.topLeft(), QPoint(100, 50));
    EXPECT_EQ(host.entryBox.width(), widthIn(QStringLiteral("DejaVu Sans"), 12, QStringLiteral("MMMMM")));
    EXPECT_EQ(host.entryAlign, 0);
    EXPECT_EQ(host.entryBack, 0xFF0000);
    EXPECT_EQ(host.selColour, 4227327);
    EXPECT_EQ(host.canvasPoints, 12);
    EXPECT_EQ(host.locks, (std::map<int, bool>{{1, false}, {2, false}}));
    EXPECT_EQ(ToolPointer(), forms::vbIbeam);

    // A second press appends a second object above the first.
    pressText(10, 10);
    ASSERT_EQ(s.SlateObjects.size(), 3u);
    EXPECT_EQ(s.SlateObjects[2].Layer, 2);
    EXPECT_EQ(s.CurSlateObject, 2);
}

TEST_F(SlateEditingTest, AnchorFollowsTheAlignmentOfFiveBlanks)
{
    // Measured before the first press, while the canvas still has its starting font and size.
    const int blanks = widthIn(host.canvasFont, host.canvasPoints, QStringLiteral("     "));
    const struct {
        const char* align;
        double anchor, left;
        int code;
    } cases[] = {
        {"Right", 100.0 + blanks, 100, 1},
        {"Center", 100.0 + blanks / 2, 100.0 + blanks / 2 - blanks / 2.0, 2},
        {"Justify", 100, 100, -1},
    };
    for (const auto& c : cases) {
        // A press moves the canvas to the new object's size, so the size goes back to 8 to keep
        // blanks valid for each case.
        host.canvasPoints = 8;
        host.entryAlign = -1;
        s.SlateAlign = QLatin1String(c.align);
        pressText(100, 40);
        const SlateObject& o = s.SlateObjects.back();
        EXPECT_EQ(s.TextAnchorX, c.anchor) << c.align;
        EXPECT_EQ(o.Left, c.left) << c.align;
        EXPECT_EQ(host.entryAlign, c.code) << c.align;
    }
}

TEST_F(SlateEditingTest, TransparentSwatchColoursMarkTheNewObject)
{
    // This grey, 192 in each channel, marks transparency. The object gets the flag and still keeps
    // the colour 0xC0C0C0.
    host.backSample = QColor(192, 192, 192);
    host.fillSample = QColor(192, 192, 192);
    host.fontText.clear();
    host.entryFont = QStringLiteral("Liberation Serif");
    pressText(5, 5);
    const SlateObject& o = s.SlateObjects.back();
    EXPECT_TRUE(o.BackTransparent);
    EXPECT_TRUE(o.TextTransparent);
    EXPECT_EQ(o.BackColor, 0xC0C0C0);
    // An empty font list: the object keeps no name, the list shows the box's.
    EXPECT_EQ(o.FontName, QString());
    EXPECT_EQ(host.fontText, QStringLiteral("Liberation Serif"));
    EXPECT_EQ(host.canvasFont, QStringLiteral("Liberation Serif"));
}

TEST_F(SlateEditingTest, OtherButtonsAndToolsOnlyHideTheBox)
{
    setToolPointer(forms::vbIbeam);
    host.entryVisible = true;
    // The tool is the text tool, so only the button number stops an object from being made; the
    // box is hidden all the same.
    slate.pbSlate_MouseDown(4, 10, 10);
    EXPECT_FALSE(host.entryVisible);
    EXPECT_EQ(s.SlateObjects.size(), 1u);
    setToolPointer(forms::vbHourglass);
    slate.pbSlate_MouseDown(1, 10, 10);
    EXPECT_EQ(s.SlateObjects.size(), 1u);
    // The right button creates as the left one does.
    setToolPointer(forms::vbIbeam);
    slate.pbSlate_MouseDown(2, 10, 10);
    EXPECT_EQ(s.SlateObjects.size(), 2u);
}

TEST_F(SlateEditingTest, TypingKeepsTheObjectTextAndLeavingEmptyDeletesIt)
{
    pressText(100, 50);
    slate.rtEnter_GotFocus();
    // Focus clears the five blanks, so typing starts in an empty box and the blanks never become
    // the object's text.
    EXPECT_EQ(host.entryText, QString());
    EXPECT_EQ(s.SlateObjects[1].Text, QString());
    // Focus shows the object's settings, the point size before the font.
    EXPECT_EQ(host.pointText, QStringLiteral("12"));
    EXPECT_EQ(host.align[3], true);

    type(QStringLiteral("Hi"));
    EXPECT_EQ(s.SlateObjects[1].Text, QStringLiteral("Hi"));
    // The repaint fitted the box to the text and drew the object.
    const int hi = widthIn(QStringLiteral("DejaVu Sans"), 12, QStringLiteral("Hi"));
    const int m = widthIn(QStringLiteral("DejaVu Sans"), 12, QStringLiteral("M"));
    // The box is one "M" wider than its text, which leaves room for the next character.
    EXPECT_EQ(host.entryBox.width(), hi + m);
    EXPECT_EQ(host.status, QStringLiteral("Object:  1 Layer:  1"));

    // Enter doubles the box's height at once.
    const int height = host.entryBox.height();
    // 13 is Enter. The height changes on the key press itself, before any change event reports the
    // new line.
    slate.rtEnter_KeyPress(13);
    EXPECT_EQ(host.entryBox.height(), 2 * height);

    // A kept object survives leaving the box; a new empty one does not.
    slate.rtEnter_LostFocus();
    EXPECT_EQ(s.SlateObjects.size(), 2u);
    pressText(200, 100);
    slate.rtEnter_GotFocus();
    ASSERT_EQ(s.SlateObjects.size(), 3u);
    // The object is the last in the list and has no text, so leaving the box deletes it and object
    // 1 becomes current again.
    slate.rtEnter_LostFocus();
    EXPECT_EQ(s.SlateObjects.size(), 2u);
    EXPECT_EQ(s.CurSlateObject, 1);
    EXPECT_FALSE(host.entryVisible);

    // An older object emptied in the box is kept.
    SlateObject newer = s.SlateObjects[1];
    newer.Layer = 2;
    s.SlateObjects.push_back(newer);
    s.CurSlateObject = 1;
    host.entryText.clear();
    slate.rtEnter_LostFocus();
    EXPECT_EQ(s.SlateObjects.size(), 3u);
    // The box was emptied without a change event, so the object still holds its text.
    EXPECT_EQ(s.SlateObjects[1].Text, QStringLiteral("Hi"));
}

TEST_F(SlateEditingTest, PlaceholderIsExactlyFiveBlanks)
{
    pressText(10, 10);
    // One blank too few, one too many, and five blanks with a letter after them: all are text the
    // user may have typed and have to stay.
    for (const char* text : {"    ", "      ", "     a"}) {
        host.entryText = QLatin1String(text);
        slate.rtEnter_SelChange();
        EXPECT_EQ(host.entryText, QLatin1String(text));
    }
    host.entryText = QStringLiteral("     ");
    slate.rtEnter_SelChange();
    EXPECT_EQ(host.entryText, QString());
}

TEST_F(SlateEditingTest, ContentsLockedRefusesEdits)
{
    SlateObject o;
    o.Layer = 1;
    o.Text = QStringLiteral("Kept");
    o.ContentsLocked = true;
    o.PositionLocked = true;
    o.Align = QStringLiteral("Right");
    s.SlateObjects.push_back(o);
    s.CurSlateObject = 1;
    host.entryText = QStringLiteral("Kept");

    slate.rtEnter_KeyDown();
    // The extra letter is put in by hand, as if the control had accepted the key. The press, the
    // change and the release must each cope with it and leave "Kept" behind.
    host.entryText = QStringLiteral("Keptx");
    slate.rtEnter_KeyPress('x');
    EXPECT_EQ(host.entryText, QStringLiteral("Kept"));
    host.entryText = QStringLiteral("Keptx");
    slate.rtEnter_Change();
    EXPECT_EQ(s.SlateObjects[1].Text, QStringLiteral("Kept"));
    slate.rtEnter_KeyDown(); // the release
    EXPECT_EQ(host.entryText, QStringLiteral("Kept"));

    // A selection change shows the locks and hides the handles of a locked position.
    host.handlesVisible = true;
    slate.rtEnter_SelChange();
    EXPECT_FALSE(host.handlesVisible);
    EXPECT_EQ(host.locks, (std::map<int, bool>{{1, true}, {2, true}}));
    // The object's alignment becomes the editor's and goes into the settings, so the next object
    // starts with it.
    EXPECT_EQ(s.SlateAlign, QStringLiteral("Right"));
    EXPECT_EQ(settings->GetSetting("Slate", "Align", ""), QStringLiteral("Right"));
}

TEST_F(SlateEditingTest, NoCurrentObjectLeavesTheBoxEventsAlone)
{
    // With a current object these blanks would be cleared, so their survival shows that the
    // handlers stopped early.
    host.entryText = QStringLiteral("     ");
    slate.rtEnter_GotFocus();
    slate.rtEnter_SelChange();
    slate.rtEnter_Change();
    slate.rtEnter_KeyPress('a');
    slate.rtEnter_LostFocus();
    EXPECT_EQ(host.entryText, QStringLiteral("     "));
    EXPECT_EQ(s.SlateObjects.size(), 1u);
    host.readoutVisible = true;
    // Hiding the position readout does not depend on a current object.
    slate.rtEnter_MouseMove();
    EXPECT_FALSE(host.readoutVisible);
}

TEST_F(SlateEditingTest, PictureToolPlacesAChosenPicture)
{
    QTemporaryDir dir;
    // The name has two dots and the folder does not exist; only the text of the path matters here,
    // as the load is faked.
    const QString path = dir.path() + QStringLiteral("/logos/a.b.bmp");
    host.pictureAnswer = path;
    host.onCheckFileType = [&] {
        s.PictureLoaded = true;
        s.DibWidth = 200;
        // A negative height marks a bitmap stored from the top row down. The object takes its size
        // without the sign, so Bottom is 45 + 100 = 145.
        s.DibHeight = -100;
    };
    host.locks = {{1, true}, {2, true}};
    s.KeyLoaded = true;
    host.entryEnabled = false; // as a press on empty canvas leaves it
    setToolPointer(forms::vbCrosshair);
    slate.pbSlate_MouseDown(2, 120, 45);

    ASSERT_EQ(s.SlateObjects.size(), 2u);
    const SlateObject& o = s.SlateObjects[1];
    EXPECT_EQ(o.Kind, 1);
    EXPECT_EQ(o.Layer, 1);
    EXPECT_EQ(o.PictureFile, path);
    EXPECT_EQ(o.FontName, QStringLiteral("0"));
    EXPECT_EQ(o.Align, QStringLiteral("0"));
    EXPECT_EQ(o.Left, 120);
    EXPECT_EQ(o.Top, 45);
    // Left 120 plus the picture's width of 200.
    EXPECT_EQ(o.Right, 320);
    EXPECT_EQ(o.Bottom, 145);
    EXPECT_EQ(s.CurSlateObject, 1);
    EXPECT_FALSE(s.KeyLoaded);
    EXPECT_EQ(host.statusImage, 3); // "Getting Graphic", then the drawing's object status
    EXPECT_EQ(host.locks, (std::map<int, bool>{{1, false}, {2, false}}));
    // Only the folder is stored, up to and including its last slash.
    EXPECT_EQ(settings->GetSetting("File", "load", ""), dir.path() + QStringLiteral("/logos/"));
    EXPECT_EQ(host.handles[0], QPointF(120 - 6, 45 - 6));
    // The last handle sits right on the bottom right corner, while the first lies 6 units outside
    // the top left one.
    EXPECT_EQ(host.handles[3], QPointF(320, 145));
    // No folder was stored before this press, so the dialog starts in the application's data
    // folder.
    EXPECT_EQ(host.pictureDialogs, QStringList{s.AppDataFolder + QStringLiteral("/")});
}

TEST_F(SlateEditingTest, PictureToolRefusesACancelOrANameWithoutADot)
{
    setToolPointer(forms::vbCrosshair);
    settings->SaveSetting("File", "load", "/kept/");
    // The fake has no answer yet, which counts as a cancel.
    slate.pbSlate_MouseDown(1, 1, 1);
    host.pictureAnswer = QStringLiteral("/logos/Station");
    slate.pbSlate_MouseDown(1, 1, 1);
    // The same name with backslashes, to show that neither kind of separator helps a name without
    // a dot.
    host.pictureAnswer = QStringLiteral("C:\\Logos\\Station");
    slate.pbSlate_MouseDown(1, 1, 1);
    EXPECT_EQ(s.SlateObjects.size(), 1u);
    EXPECT_EQ(settings->GetSetting("File", "load", ""), QStringLiteral("/kept/"));
    EXPECT_EQ(host.pictureDialogs.size(), 3);
    // Refused choices leave the stored folder alone, and the dialog starts there.
    EXPECT_EQ(host.pictureDialogs[0], QStringLiteral("/kept/"));
}

TEST_F(SlateEditingTest, SampleObjectsAreCentredWithTheBoxOpen)
{
    SlateObject previous;
    previous.Layer = 1;
    previous.Top = 30;
    previous.Left = 100;
    previous.Text = QStringLiteral("x");
    s.SlateObjects.push_back(previous);
    s.SlateAlign = QStringLiteral("Left");
    for (const qint16 type : {qint16(0), qint16(1), qint16(7)}) {
        // Type 0 measures a temperature, type 1 a time, and type 7 has no sample, so its width is
        // 0.
        const QString sample = type == 0 ? QStringLiteral("-25C") : type == 1 ? QStringLiteral("12:10:15") : QString();
        host.canvasFont = QStringLiteral("DejaVu Sans");
        host.canvasPoints = 8;
        const int w = widthIn(host.canvasFont, host.canvasPoints, sample);
        const std::size_t before = s.SlateObjects.size();
        // A copy and not a reference, because adding an object may move the vector's storage.
        const SlateObject p = s.SlateObjects.back();
        slate.AddSlateSample(type);
        ASSERT_EQ(s.SlateObjects.size(), before + 1);
        const SlateObject& o = s.SlateObjects.back();
        EXPECT_EQ(s.CurSlateObject, qint16(before));
        EXPECT_EQ(o.Align, QStringLiteral("Center"));
        EXPECT_EQ(o.Top, p.Top);
        // Each sample starts from the Left of the object before it. With Left 100 and a width of
        // 31, the anchor is 100 + 15 = 115 and the left edge 115 - 15.5 = 99.5.
        EXPECT_EQ(o.Left, p.Left + w / 2 - w / 2.0) << type;
        EXPECT_EQ(s.TextAnchorX, p.Left + w / 2) << type;
        EXPECT_EQ(o.Text, QString());
        EXPECT_EQ(host.entryText, QStringLiteral("     "));
        EXPECT_EQ(host.selLength, 5);
        EXPECT_EQ(host.entryAlign, 2);
        EXPECT_TRUE(host.entryVisible);
    }
    // Adding a sample switches the editor from "Left" to centred, so objects made afterwards are
    // centred too.
    EXPECT_EQ(s.SlateAlign, QStringLiteral("Center"));
}

TEST_F(SlateEditingTest, FontFillCountsOnTheProgressWindow)
{
    host.progressVisible = true;
    slate.LoadFonts();
    ASSERT_GT(host.fonts.size(), 0);
    // The count runs from 0 up to and including the maximum, so there is one more value than the
    // maximum says.
    EXPECT_EQ(host.progressMax, host.progressValues.size() - 1);
    EXPECT_EQ(host.progressValues.first(), 0);
    EXPECT_EQ(host.progressValues.last(), host.progressMax);
    EXPECT_FALSE(host.progressVisible);
    // A filled list is not filled again and the window is left alone.
    host.progressVisible = true;
    slate.LoadFonts();
    EXPECT_TRUE(host.progressVisible);
}
