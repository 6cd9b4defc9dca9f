// The slate editor's start through a fake set of slate controls.
#include "studio/slate/SlateController.h"
#include "studio/model/StudioState.h"

#include "library/clsOrvansRegistry.h"
#include "tests/studio/slate/FakeSlateHost.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>

namespace {

using FakeSlateControls = FakeSlateHost;

// Sets up a controller on fake controls and settings of its own; the tests call one start step at
// a time and read the result from s and controls.
class SlateControllerTest : public ::testing::Test {
protected:
    SlateControllerTest()
    {
        static int n = 0;
        settings->setAppName(QStringLiteral("TessalineSlateTest%1").arg(++n));
        s.SettingsRegistry = settings;
    }

    std::shared_ptr<orvanetalun::clsOrvansRegistry> settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    StudioState s;
    FakeSlateControls controls;
    SlateController slate{s, controls};
};

} // namespace

TEST_F(SlateControllerTest, StartTakesTheAlignmentSettingOntoOneButton)
{
    // The case without a setting has to come first, because a saved value stays for the rest of
    // the test. "Justify" has no button here, so it switches all three off.
    const struct {
        const char* setting;
        std::map<int, bool> buttons;
    } cases[] = {
        {nullptr, {{2, false}, {3, true}, {4, false}}},
        {"Left", {{2, true}, {3, false}, {4, false}}},
        {"Right", {{2, false}, {3, false}, {4, true}}},
        {"Justify", {{2, false}, {3, false}, {4, false}}},
    };
    for (const auto& c : cases) {
        if (c.setting)
            settings->SaveSetting("Slate", "Align", c.setting);
        // Values that differ from the expected ones go in first, so the checks prove that
        // SlateStart resets them.
        s.CurSlateObject = 3;
        s.SlateBackColor = 0x123456;
        // An emptied map holds just the buttons set by this call, so the comparison also catches a
        // button that was left out.
        controls.align.clear();
        slate.SlateStart();
        EXPECT_EQ(controls.align, c.buttons) << (c.setting ? c.setting : "(none)");
        EXPECT_EQ(s.SlateAlign, c.setting ? QString::fromLatin1(c.setting) : QStringLiteral("Center"));
        EXPECT_EQ(s.CurSlateObject, -1);
        EXPECT_EQ(s.SlateBackColor, 0);
        EXPECT_EQ(s.SlateTextColor, 4227327);
        EXPECT_EQ(controls.backSample, QColor(Qt::black));
    }
}

TEST_F(SlateControllerTest, PaletteAndFontsFillTheirControls)
{
    slate.setcScroll();
    // Both columns read black, blue, green, cyan, red, magenta, yellow, white from the top.
    const QColor order[8] = {Qt::black, Qt::blue, Qt::green, Qt::cyan, Qt::red, Qt::magenta, Qt::yellow, Qt::white};
    for (size_t m = 0; m < 8; ++m) {
        EXPECT_EQ(controls.text[m], order[m]) << m;
        // The background column runs backwards: black is in cell 15 and white in cell 8.
        EXPECT_EQ(controls.back[15 - m], order[m]) << m;
    }
    EXPECT_FALSE(controls.back[0].isValid()); // the first background cells are not the palette's

    settings->SaveSetting("Slate", "Point", "5");
    slate.LoadFonts();
    EXPECT_EQ(controls.fontFills, 1);
    EXPECT_FALSE(controls.fonts.contains(QString()));
    // The setting is a position in the size list and not a size in points.
    EXPECT_EQ(controls.pointIndex, 5);
    EXPECT_EQ(s.SlateObjects[0].PointSize, 8);

    // A filled list stays; a point size beyond the list leaves the selection.
    controls.fonts = {"DejaVu Sans"};
    settings->SaveSetting("Slate", "Point", "40");
    slate.LoadFonts();
    EXPECT_EQ(controls.fontFills, 1);
    EXPECT_EQ(controls.pointIndex, 5);
}

TEST(SlatePalette, FollowsTheGroupRule)
{
    // The low three bits choose red, green and blue, from high to low; the rest of the entry is
    // the base. A clear bit gives the base, a set bit 255 minus the base. Entry 9 has base 8 and
    // only the blue bit, so it gives 8, 8, 247; entry 255 has base 248 and gives 7 three times.
    const struct {
        int entry, red, green, blue;
    } table[] = {
        {0, 0, 0, 0},         {1, 0, 0, 255},       {2, 0, 255, 0},       {3, 0, 255, 255}, {4, 255, 0, 0},
        {5, 255, 0, 255},     {6, 255, 255, 0},     {7, 255, 255, 255},   {8, 8, 8, 8},     {9, 8, 8, 247},
        {128, 128, 128, 128}, {135, 127, 127, 127}, {248, 248, 248, 248}, {255, 7, 7, 7},
    };
    for (const auto& t : table)
        EXPECT_EQ(slatePaletteEntry(t.entry), t.red + 256 * t.green + 65536 * t.blue) << t.entry;
    EXPECT_EQ(slatePaletteEntry(255), 460551);
    StudioState s;
    FakeSlateHost host;
    // The controller is gone after this line; the palette stays because it is stored in s.
    SlateController(s, host).setcScroll();
    ASSERT_EQ(s.SlatePalette.size(), 256u);
    EXPECT_EQ(s.SlatePalette[1], 16711680);
}

TEST_F(SlateControllerTest, PromptAndBackgroundToggle)
{
    controls.savePromptChecked = true;
    slate.mnuSaveSlate_Click();
    EXPECT_FALSE(controls.savePromptChecked);
    // The setting is the reverse of the check mark: "1" means the prompt is off. The two spellings
    // of the key reach the same value, so its case does not matter.
    EXPECT_EQ(settings->GetSetting("Slate", "mprompt", "?"), "1");
    slate.mnuSaveSlate_Click();
    EXPECT_TRUE(controls.savePromptChecked);
    EXPECT_EQ(settings->GetSetting("Slate", "mPrompt", "?"), "0");

    slate.SetSlateBCGD();
    EXPECT_TRUE(controls.backgroundChecked);
    slate.SetSlateBCGD();
    EXPECT_FALSE(controls.backgroundChecked);
}
