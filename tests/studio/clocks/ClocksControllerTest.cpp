// The text-logo choices through a fake main window: settings to boxes, boxes to flags and settings.
#include "studio/clocks/ClocksController.h"
#include "studio/clocks/AnalogClock.h"
#include "studio/clocks/TextElements.h"
#include "studio/clocks/frmAnalogClock.h"
#include "studio/model/StudioState.h"
#include "tests/studio/clocks/FakeClocksHost.h"

#include "library/clsOrvansRegistry.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTabWidget>
#include <QWidget>

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace {

// Plays the part of four check boxes. Setting a state through the host interface can call back
// into the controller before it returns, as real boxes do.
class FakeChoiceBoxes : public FakeClocksHost {
public:
    // Takes a reference to the pointer, because the controller is built after its host and is
    // attached later by a test that wants the callbacks.
    explicit FakeChoiceBoxes(ClocksController*& controller) : controller_(controller) {}

    Qt::CheckState textChoiceState(int index) const override { return boxes[size_t(index)]; }
    void setTextChoiceState(int index, Qt::CheckState state) override
    {
        // A box runs its click handling only when its state changes, as a check box does.
        if (boxes[size_t(index)] == state)
            return;
        // The state is stored before the click runs, since the handler reads it back through
        // textChoiceState.
        boxes[size_t(index)] = state;
        clicks.push_back(index);
        // While no controller is attached, changes are recorded without being handled.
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
    // The body runs before the members are destroyed, so the windows are deleted while the model,
    // host and controller still exist.
    ~ClocksControllerTest() override
    {
        for (auto& [name, w] : boxes.windows)
            delete w.data();
    }
    ClocksControllerTest()
    {
        // The work panes are hidden: no redraw.
        for (gdi::PictureSurface& pane : boxes.panes)
            pane.setVisible(false);
        // The counter gives each test its own application name, so choices saved by one test do
        // not appear as stored settings in the next.
        static int n = 0;
        settings->setAppName(QStringLiteral("TessalineClocksTest%1").arg(++n));
        s.SettingsRegistry = settings;
    }

    std::shared_ptr<orvanetalun::clsOrvansRegistry> settings = std::make_shared<orvanetalun::clsOrvansRegistry>();
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> boxGuard{box};
    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard{dialogs};
    StudioState s;
    // Declaration order matters here: boxes binds to this pointer and clocks takes s and boxes, so
    // each must follow what it uses. Being null, it keeps the callbacks off until a test sets it.
    ClocksController* current = nullptr;
    FakeChoiceBoxes boxes{current};
    ClocksController clocks{s, boxes};
};

} // namespace

// A stored "0" unticks, "2" grays and a missing setting ticks the box. Loading goes through the
// boxes, so their click handling sets the flags.
TEST_F(ClocksControllerTest, ChoicesComeFromTheSettingsAndSetTheFlags)
{
    // Temperature off, digital clock grayed, analog clock and date missing (on).
    settings->SaveSetting("ACLK", "TemperatureChoosen", "0");
    settings->SaveSetting("ACLK", "DigitalClockChoosen", "2");
    // The controller must be attached before loading, or the boxes would change without any flag
    // being set.
    current = &clocks;
    clocks.LoadLogoChoices();

    EXPECT_EQ(boxes.boxes,
              (std::array<Qt::CheckState, 4>{Qt::Unchecked, Qt::PartiallyChecked, Qt::Checked, Qt::Checked}));
    // Box 0 starts unticked and is told to stay so, which is no change and therefore no click.
    EXPECT_EQ(boxes.clicks, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(s.TextChoosen[0]);
    EXPECT_FALSE(s.TextChoosen[1]); // a grayed box does not choose the logo
    EXPECT_TRUE(s.ACLKChoosen);
    EXPECT_TRUE(s.DateChoosen);
    EXPECT_EQ(settings->GetSetting("ACLK", "DigitalClockChoosen"), "2"); // a grayed box writes nothing
    // The setting was missing; the click caused by loading writes the default back as a real
    // value.
    EXPECT_EQ(settings->GetSetting("ACLK", "DateChoosen"), "1");
}

// No controller is attached, so the states are written directly and the handler is called by hand.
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

    // The unticking above closed the window once by itself. The direct call then adds one more
    // unload.
    EXPECT_EQ(boxes.unloads, 1); // no box is left ticked
    clocks.UnloadAnalogClock();
    EXPECT_EQ(boxes.unloads, 2);
}

// Runs each of the four boxes through the three states from the same starting point. Ticking and
// unticking save and set the flag, while graying leaves setting, flag and images as they were.
TEST_F(ClocksControllerTest, BoxStatesFlagsAndSettingsAgree)
{
    TextElements(s, boxes).SetUpDateImages();
    struct Row {
        int box;
        Qt::CheckState state;
        const char* key;
        const char* stored; // what the setting holds after the click ("<none>": untouched)
        bool flag;          // the flag after the click, from true before it
        bool imagesShown;   // the element's images after the click, from shown before it
    };
    const Row rows[] = {
        {0, Qt::Checked, "TemperatureChoosen", "1", true, true},
        {0, Qt::Unchecked, "TemperatureChoosen", "0", false, false},
        {0, Qt::PartiallyChecked, "TemperatureChoosen", "<none>", true, true},
        {1, Qt::Checked, "DigitalClockChoosen", "1", true, true},
        {1, Qt::Unchecked, "DigitalClockChoosen", "0", false, false},
        {1, Qt::PartiallyChecked, "DigitalClockChoosen", "<none>", true, true},
        {2, Qt::Checked, "ACLKChoosen", "1", true, true},
        {2, Qt::Unchecked, "ACLKChoosen", "0", false, true},
        {2, Qt::PartiallyChecked, "ACLKChoosen", "<none>", true, true},
        {3, Qt::Checked, "DateChoosen", "1", true, true},
        {3, Qt::Unchecked, "DateChoosen", "0", false, false},
        {3, Qt::PartiallyChecked, "DateChoosen", "<none>", true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "box " << r.box << " state " << int(r.state));
        settings->DeleteSetting("ACLK", QLatin1String(r.key));
        s.TextChoosen = {true, true};
        s.ACLKChoosen = true;
        s.DateChoosen = true;
        for (TextImage& img : s.TextImages.ImgText)
            img.Visible = true;
        // The other three boxes stay ticked, so unticking one does not close the settings window.
        boxes.boxes = {Qt::Checked, Qt::Checked, Qt::Checked, Qt::Checked};
        boxes.boxes[std::size_t(r.box)] = r.state;
        clocks.ChkText_Click(r.box);

        EXPECT_EQ(settings->GetSetting("ACLK", QLatin1String(r.key), "<none>"), QLatin1String(r.stored));
        const bool flag = r.box == 0   ? s.TextChoosen[0]
                          : r.box == 1 ? s.TextChoosen[1]
                          : r.box == 2 ? s.ACLKChoosen
                                       : s.DateChoosen;
        EXPECT_EQ(flag, r.flag);
        // The analog clock has no text images, so box 2 is left out and the date, box 3, is
        // element 2.
        if (r.box != 2) {
            for (int i : TextElements::imagesOf(r.box == 3 ? 2 : r.box))
                EXPECT_EQ(s.TextImages.ImgText[std::size_t(i)].Visible, r.imagesShown) << "image " << i;
        }
        // A ticked box shows the settings window with the ticked boxes' tabs.
        frmAnalogClock* window = frmAnalogClock::loaded(boxes);
        if (r.state == Qt::Checked) {
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(window->isVisible());
        }
        // An unticked box loses its tab while the window stays open for the others.
        if (window && r.state == Qt::Unchecked) {
            EXPECT_FALSE(window->SSTab2->isTabVisible(r.box));
        }
        // Unticking the analog clock drops the clock object, not just its flag.
        if (r.box == 2 && r.state == Qt::Unchecked) {
            EXPECT_FALSE(s.AnalogClock);
        }
    }
}

// The clock is dropped on unticking and built anew on ticking, even though the settings window
// stays loaded in between and is not created again.
TEST_F(ClocksControllerTest, TickingTheAnalogClockAgainBringsTheClockBack)
{
    boxes.boxes = {Qt::Checked, Qt::Unchecked, Qt::Checked, Qt::Unchecked};
    clocks.ChkText_Click(2);
    ASSERT_TRUE(s.AnalogClock);
    // Unticked while the temperature keeps the window open, then ticked again.
    boxes.boxes[2] = Qt::Unchecked;
    clocks.ChkText_Click(2);
    EXPECT_FALSE(s.AnalogClock);
    ASSERT_NE(frmAnalogClock::loaded(boxes), nullptr);
    boxes.boxes[2] = Qt::Checked;
    clocks.ChkText_Click(2);
    ASSERT_TRUE(s.AnalogClock);
    // A bare clsAnalogClock starts with GenerateAutoHands false, so these values show that the new
    // clock was also set up.
    EXPECT_EQ(s.AnalogClock->ClockRadius, 128);
    EXPECT_TRUE(s.AnalogClock->GenerateAutoHands);
}

// The window closes only when no box is ticked or grayed: the count stays 0 for the grayed
// temperature box and becomes 1 once it is unticked.
TEST_F(ClocksControllerTest, UntickingEveryBoxClosesTheSettingsWindow)
{
    boxes.boxes = {Qt::Checked, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked};
    clocks.ChkText_Click(0);
    EXPECT_EQ(boxes.unloads, 0);
    boxes.boxes[0] = Qt::PartiallyChecked;
    clocks.ChkText_Click(0);
    EXPECT_EQ(boxes.unloads, 0); // a grayed box keeps it
    boxes.boxes[0] = Qt::Unchecked;
    clocks.ChkText_Click(0);
    EXPECT_EQ(boxes.unloads, 1);
}
