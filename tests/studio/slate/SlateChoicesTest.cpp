// The slate editor's font list and custom colour buttons on the current object.
#include "tests/studio/slate/FakeSlateHost.h"

#include "studio/model/StudioState.h"
#include "studio/slate/SlateChoices.h"

#include "library/clsOrvansRegistry.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <gtest/gtest.h>

namespace {

// Plays the controls SlateChoices reads and writes. Most setters write the very field the matching
// getter returns, so a caret that was moved and put back reads the same as at the start, while the
// lists of fonts and colours keep a record of each call in between.
class FakeChoiceHost : public SlateChoiceHost {
public:
    // The text follows the index while it points into fonts; outside that range the typed text
    // shows. With index 1 the answer is "Liberation Serif", with index -1 it is whatever typed
    // holds.
    QString slateFontListText() const override { return index >= 0 && index < fonts.size() ? fonts[index] : typed; }
    int slateFontListIndex() const override { return index; }
    void setSlateFontListIndex(int i) override { index = i; }
    void refreshSlateEntry() override { ++refreshes; }
    int slateEntrySelStart() const override { return selStart; }
    void setSlateEntrySelection(int start, int length) override
    {
        selStart = start;
        selLength = length;
    }
    void setSlateEntrySelectionFont(const QString& face) override { selectionFonts << face; }
    void setSlateEntrySelectionColor(qint32 colour) override { selectionColours.push_back(colour); }
    void setSlateEntryBackColor(qint32 colour) override { entryBack = colour; }
    qint32 slateBackBoxColor() const override { return backBox; }
    void setSlateBackBoxColor(qint32 colour) override { backBox = colour; }
    qint32 slateTextBoxColor() const override { return textBox; }
    void setSlateTextBoxColor(qint32 colour) override { textBox = colour; }

    QStringList fonts{QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Serif")};
    QString typed;
    // Position 1 differs from the object's own face, so a click on the list has a visible effect.
    int index = 1;
    int refreshes = 0;
    int selStart = 3;
    int selLength = 0;
    QStringList selectionFonts;
    std::vector<qint32> selectionColours;
    qint32 entryBack = -1;
    // The two boxes start with different colours, so a mix-up between background and text shows in
    // the expectations.
    qint32 backBox = 0x010203;
    qint32 textBox = 0x040506;
};

class SlateChoicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter gives each test its own application name, which keeps the settings of one
        // test out of the next.
        static int n = 0;
        settings->setAppName(QStringLiteral("TessalineSlateChoices%1").arg(++n));
        s.SettingsRegistry = settings;
        // The new object must land at index 1, where object() and CurSlateObject look for it;
        // index 0 holds the placeholder.
        SlateObject o;
        o.Layer = 1;
        o.FontName = QStringLiteral("DejaVu Sans");
        o.PointSize = 12;
        o.Text = QStringLiteral("Hello");
        o.Align = QStringLiteral("Left");
        o.Top = 10;
        o.Left = 10;
        o.Bottom = 30;
        o.Right = 60;
        s.SlateObjects.push_back(o);
        s.CurSlateObject = 1;
        // The entry box agrees with the object: left 10 plus width 50 gives Right 60, top 10 plus
        // height 20 gives Bottom 30.
        host.entryText = QStringLiteral("Hello");
        host.entryBox = QRect(10, 10, 50, 20);
        host.canvas.setWidth(200);
        host.canvas.setHeight(100);
    }
    void TearDown() override { settings->DeleteSetting(QStringLiteral("Slate")); }
    SlateObject& object() { return s.SlateObjects[1]; }
    // Each call builds a new SlateChoices, so whatever must last from one click to the next has to
    // live in s, host or choice.
    SlateChoices choices() { return SlateChoices(s, host, choice); }

    std::shared_ptr<orvanetalun::clsOrvansRegistry> settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    StudioState s;
    FakeSlateHost host;
    FakeChoiceHost choice;
    forms::FakeCommonDialogs dialogs;
    // Declared after dialogs, so it is built once the fake exists and destroyed before it.
    forms::ServiceGuard<forms::CommonDialogService> guard{dialogs};
};

} // namespace

TEST_F(SlateChoicesTest, AFaceGoesToTheObjectTheEntryBoxAndTheCanvas)
{
    choices().cFontList_Click();
    EXPECT_EQ(object().FontName, QStringLiteral("Liberation Serif"));
    EXPECT_EQ(choice.selectionFonts, QStringList{QStringLiteral("Liberation Serif")});
    EXPECT_EQ(host.canvasFont, QStringLiteral("Liberation Serif"));
    EXPECT_EQ(choice.selStart, 3); // the caret is back where it was
    EXPECT_EQ(choice.selLength, 0);
    // The first handle sits 6 units left of and above the box. The box is read after the click, so
    // the check also holds if the click resized it.
    EXPECT_EQ(host.handles[0], QPointF(host.entryBox.left() - 6, host.entryBox.top() - 6));

    // Leaving the list stores the position and applies the face once more.
    choice.index = 0;
    choices().cFontList_LostFocus();
    EXPECT_EQ(settings->GetSetting(QStringLiteral("Slate"), QStringLiteral("Font")), QStringLiteral("0"));
    EXPECT_EQ(object().FontName, QStringLiteral("DejaVu Sans"));

    // A typed name that is not in the list: the first face, stored as "0".
    choice.index = -1;
    choice.typed = QStringLiteral("Nonesuch");
    choices().cFontList_LostFocus();
    EXPECT_EQ(choice.index, 0);
    EXPECT_EQ(object().FontName, QStringLiteral("DejaVu Sans"));
}

TEST_F(SlateChoicesTest, LockedContentsKeepTheirFaceAndColours)
{
    object().ContentsLocked = true;
    choices().cFontList_Click();
    choices().cFontList_LostFocus();
    EXPECT_EQ(object().FontName, QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(choice.selectionFonts.isEmpty());
    // The lock protects the object only: leaving the list still stores the position, here 1.
    EXPECT_EQ(settings->GetSetting(QStringLiteral("Slate"), QStringLiteral("Font")), QStringLiteral("1"));

    dialogs.answerColor(0x00FF00);
    choices().bMoreB_Click(1);
    EXPECT_EQ(choice.textBox, 0x00FF00); // the box and the slate's colour change
    EXPECT_EQ(s.SlateTextColor, 0x00FF00);
    EXPECT_EQ(object().TextColor, 0); // the object does not
    EXPECT_TRUE(choice.selectionColours.empty());
}

TEST_F(SlateChoicesTest, CustomColoursAndCancel)
{
    // Cancel: the box keeps its colour, which the object then takes.
    dialogs.answerColor(std::nullopt);
    choices().bMoreB_Click(0);
    ASSERT_EQ(dialogs.colorRequests().size(), 1u);
    // The dialog opens on the colour the box shows at that moment.
    EXPECT_EQ(dialogs.colorRequests()[0].color, 0x010203);
    EXPECT_EQ(dialogs.colorRequests()[0].flags, 1);
    EXPECT_EQ(choice.backBox, 0x010203);
    EXPECT_EQ(s.SlateBackColor, 0x010203);
    EXPECT_EQ(object().BackColor, 0x010203);
    EXPECT_EQ(choice.entryBack, 0x010203);

    // A see-through background keeps its flag; the entry box shows black.
    object().BackTransparent = true;
    dialogs.answerColor(0xAABBCC);
    choices().bMoreB_Click(0);
    EXPECT_EQ(object().BackColor, 0xAABBCC);
    EXPECT_TRUE(object().BackTransparent);
    EXPECT_EQ(choice.entryBack, 0);

    // Text: the whole text takes the colour, the caret comes back.
    dialogs.answerColor(0x0000FF);
    choices().bMoreB_Click(1);
    EXPECT_EQ(object().TextColor, 0x0000FF);
    EXPECT_EQ(s.SlateTextColor, 0x0000FF);
    EXPECT_EQ(choice.selectionColours.back(), 0x0000FF);
    EXPECT_EQ(choice.selStart, 3);

    // No current object: only the box and the slate's colour.
    s.CurSlateObject = -1;
    dialogs.answerColor(0x111111);
    choices().bMoreB_Click(1);
    EXPECT_EQ(s.SlateTextColor, 0x111111);
    EXPECT_EQ(object().TextColor, 0x0000FF);
    choices().bMoreB_Click(2); // no such button
    // Four requests come from the cancel, the background, the text and the click without an
    // object; button 2 opened no dialog.
    EXPECT_EQ(dialogs.colorRequests().size(), 4u);
}
