// The text-logo choices through a fake main window: settings to boxes, boxes to flags and settings.
#include "studio/clocks/ClocksController.h"
#include "studio/model/StudioState.h"
#include "tests/studio/clocks/FakeClocksHost.h"

#include "library/clsOrvansRegistry.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace {

class FakeChoiceBoxes : public FakeClocksHost {
public:
    explicit FakeChoiceBoxes(ClocksController*& controller) : controller_(controller) {}

    Qt::CheckState textChoiceState(int index) const override { return boxes[size_t(index)]; }
    void setTextChoiceState(int index, Qt::CheckState state) override
    {
        // A box runs its click handling only when its state changes, as a check box does.
        if (boxes[size_t(index)] == state)
            return;
        boxes[size_t(index)] = state;
        clicks.push_back(index);
        if (controller_)
            controller_->ChkText_Click(index);
    }

    std::array<Qt::CheckState, 4> boxes{Qt::Unchecked, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked};
    std::vector<int> clicks;

private:
    ClocksController*& controller_;
};

class ClocksControllerTest : public ::testing::Test {
protected:
    ClocksControllerTest()
    {
        static int n = 0;
        settings->setAppName(QStringLiteral("TessalineClocksTest%1").arg(++n));
        s.SettingsRegistry = settings;
    }

    std::shared_ptr<orvanetalun::clsOrvansRegistry> settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    StudioState s;
    ClocksController* current = nullptr;
    FakeChoiceBoxes boxes{current};
    ClocksController clocks{s, boxes};
};

} // namespace

TEST_F(ClocksControllerTest, ChoicesComeFromTheSettingsAndSetTheFlags)
{
    // Temperature off, digital clock partly, analog clock and date missing (on).
    settings->SaveSetting("ACLK", "TemperatureChoosen", "0");
    settings->SaveSetting("ACLK", "DigitalClockChoosen", "2");
    current = &clocks;
    clocks.LoadLogoChoices();

    EXPECT_EQ(boxes.boxes, (std::array<Qt::CheckState, 4>{Qt::Unchecked, Qt::PartiallyChecked, Qt::Checked, Qt::Checked}));
    EXPECT_EQ(boxes.clicks, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(s.TextChoosen[0]);
    EXPECT_FALSE(s.TextChoosen[1]); // partly ticked does not choose the logo
    EXPECT_TRUE(s.ACLKChoosen);
    EXPECT_TRUE(s.DateChoosen);
    EXPECT_EQ(settings->GetSetting("ACLK", "DigitalClockChoosen"), "0");
    EXPECT_EQ(settings->GetSetting("ACLK", "DateChoosen"), "1");
}

TEST_F(ClocksControllerTest, ClickSavesTheChoiceAndIgnoresOtherBoxes)
{
    boxes.boxes[0] = Qt::Checked;
    clocks.ChkText_Click(0);
    EXPECT_TRUE(s.TextChoosen[0]);
    EXPECT_EQ(settings->GetSetting("ACLK", "TemperatureChoosen"), "1");

    boxes.boxes[0] = Qt::Unchecked;
    clocks.ChkText_Click(0);
    EXPECT_FALSE(s.TextChoosen[0]);
    EXPECT_EQ(settings->GetSetting("ACLK", "TemperatureChoosen"), "0");

    clocks.ChkText_Click(4);
    clocks.ChkText_Click(-1);
    EXPECT_EQ(settings->GetSetting("ACLK", "ACLKChoosen", "<none>"), "<none>");

    clocks.UnloadAnalogClock();
    EXPECT_EQ(boxes.unloads, 1);
}
