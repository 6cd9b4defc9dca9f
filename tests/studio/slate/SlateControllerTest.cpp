// The slate editor's start through a fake set of slate controls.
#include "studio/slate/SlateController.h"
#include "studio/model/StudioState.h"

#include "library/clsOrvansRegistry.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>

namespace {

class FakeSlateControls : public SlateHost {
public:
    void setSlateSwatch(SlateSwatchRow row, int index, const QColor& colour) override
    {
        (row == SlateSwatchRow::Text ? text : back)[size_t(index)] = colour;
    }
    int slateFontCount() const override { return int(fonts.size()); }
    void setSlateFonts(const QStringList& families) override
    {
        fonts = families;
        ++fontFills;
    }
    int slatePointSizeCount() const override { return 12; }
    void setSlatePointSizeIndex(int index) override { pointIndex = index; }
    void setSlateBackSample(const QColor& colour) override { backSample = colour; }
    void setSlateAlignButton(int button, bool down) override { align[button] = down; }

    std::array<QColor, 16> text{};
    std::array<QColor, 16> back{};
    QStringList fonts;
    int fontFills = 0;
    int pointIndex = -2;
    QColor backSample;
    std::map<int, bool> align;
};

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
        s.CurSlateObject = 3;
        s.SlateBackColor = 0x123456;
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
    EXPECT_EQ(controls.text[0], QColor(Qt::black));
    EXPECT_EQ(controls.text[7], QColor(Qt::magenta));
    EXPECT_EQ(controls.back[8], QColor(Qt::black));
    EXPECT_EQ(controls.back[15], QColor(Qt::magenta));
    EXPECT_FALSE(controls.back[0].isValid()); // the first background cells are not the palette's

    settings->SaveSetting("Slate", "Point", "5");
    slate.LoadFonts();
    EXPECT_EQ(controls.fontFills, 1);
    EXPECT_FALSE(controls.fonts.contains(QString()));
    EXPECT_EQ(controls.pointIndex, 5);
    EXPECT_EQ(s.SlateObjects[0].PointSize, 8);

    // A filled list stays; a point size beyond the list leaves the selection.
    controls.fonts = {"DejaVu Sans"};
    settings->SaveSetting("Slate", "Point", "40");
    slate.LoadFonts();
    EXPECT_EQ(controls.fontFills, 1);
    EXPECT_EQ(controls.pointIndex, 5);
}
