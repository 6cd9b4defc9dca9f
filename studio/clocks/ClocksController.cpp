/*
 * Applies the four text-logo check boxes to the stored settings, the state flags, the sample
 * images and the analog clock window. LoadLogoChoices sets the boxes through the host, which runs
 * ChkText_Click for a box whose state changes; that in turn opens, updates or closes the settings
 * window. The state and the host are shared references, and the short-lived TextElements objects
 * made here work on the same two.
 */
#include "studio/clocks/ClocksController.h"

#include "library/SettingsAccess.h"
#include "studio/clocks/TextElements.h"
#include "studio/clocks/frmAnalogClock.h"
#include "studio/model/StudioState.h"

#include "platform/gdi/PictureSurface.h"

#include "library/clsOrvansRegistry.h"
#include "platform/vb/Vb.h"

namespace {

// Indexed by box number, so the order has to stay that of the host's choice boxes; entry 2 is the
// analog clock.
const char* const kChoiceKeys[4] = {"TemperatureChoosen", "DigitalClockChoosen", "ACLKChoosen", "DateChoosen"};

} // namespace

void ClocksController::SetUpDateImages()
{
    TextElements(s_, host_).SetUpDateImages();
}

void ClocksController::LoadLogoChoices()
{
    const StudioState& s = s_;
    // The click handling runs inside this loop, so handling started by box 0 still sees boxes 1 to
    // 3 as they were before loading.
    for (int i = 0; i < 4; ++i) {
        const QString value = orvanetalun::readSetting(s.SettingsRegistry.get(), QStringLiteral("ACLK"),
                                                       QLatin1String(kChoiceKeys[i]), QStringLiteral("1"));
        // A stored value outside 0..2 gives the default (ticked).
        const double v = vb::Val(value);
        // The limits are the values that round half to even into 0..2: -0.5 gives 0 and 2.5 gives
        // 2, while 2.6 falls back to 1.
        const int state = v >= -0.5 && v <= 2.5 ? vb::CInt(v) : 1;
        // Setting the box runs its click handling when the state changes.
        host_.setTextChoiceState(i, state == 0 ? Qt::Unchecked : state == 2 ? Qt::PartiallyChecked : Qt::Checked);
    }
}

void ClocksController::ChkText_Click(int index)
{
    StudioState& s = s_;
    // Guards the key table and the flag array, both indexed below.
    if (index < 0 || index > 3)
        return;
    auto save = [&](const char* value) {
        orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("ACLK"), QLatin1String(kChoiceKeys[index]),
                                  QLatin1String(value));
    };
    TextElements elements(s_, host_);
    if (index == 2) {
        switch (host_.textChoiceState(2)) {
        case Qt::Unchecked:
            save("0");
            s.ACLKChoosen = false;
            // Drops the state's share of the clock model; from then on handsSourceOf answers None
            // until a clock is attached again.
            s.AnalogClock.reset();
            break;
        case Qt::Checked:
            save("1");
            s.ACLKChoosen = true;
            ShowAnalogClock();
            break;
        // A grayed box saves nothing and leaves its flag and the clock as they are.
        default: break;
        }
    } else {
        // The analog clock has no text element, so elements are numbered without it: boxes 0 and 1
        // keep their number and the date box 3 becomes element 2.
        const int element = index == 3 ? 2 : index;
        bool& flag = index == 3 ? s.DateChoosen : s.TextChoosen[std::size_t(index)];
        switch (host_.textChoiceState(index)) {
        case Qt::Unchecked:
            save("0");
            flag = false;
            elements.setElementVisible(element, false);
            break;
        case Qt::Checked:
            save("1");
            flag = true;
            elements.setElementVisible(element, true);
            ShowAnalogClock();
            break;
        default: break;
        }
        // Redrawn once for each size of pane that is shown.
        for (auto [fill, combo] :
             {std::pair{TextPane::Fill0, TextPane::Combo0}, std::pair{TextPane::Fill1, TextPane::Combo1}}) {
            if (host_.textPane(fill).visible() || host_.textPane(combo).visible()) {
                elements.SetTextInfo();
                elements.redraw(TextElements::firstImage(element));
            }
        }
    }
    // All four boxes are read again, not just the clicked one, because the window needs the state
    // of each tab.
    std::array<int, 4> flags{};
    bool anyOn = false;
    for (int i = 0; i < 4; ++i) {
        const Qt::CheckState st = host_.textChoiceState(i);
        flags[std::size_t(i)] = st == Qt::Unchecked ? 0 : st == Qt::Checked ? 1 : 2;
        anyOn = anyOn || st != Qt::Unchecked;
    }
    // Updates a window that is already loaded; this step does not create one.
    if (frmAnalogClock* window = frmAnalogClock::loaded(host_))
        window->ShowHidePanel(flags);
    // A grayed box counts as on, so the window closes only when all four boxes are unticked.
    if (!anyOn)
        UnloadAnalogClock();
}

void ClocksController::HideTextImages()
{
    TextElements(s_, host_).HideTextImages();
}

void ClocksController::UnloadAnalogClock()
{
    host_.unloadAnalogClockWindow();
}

void ClocksController::ShowAnalogClock()
{
    // A page the start sets up unseen is left before anyone could open the window: it is
    // loaded when its page is shown.
    if (host_.pageUnseen())
        return;
    frmAnalogClock& window = frmAnalogClock::instance(s_, host_);
    // A clock released by unticking its box while the window stayed open comes back.
    window.AttachClock();
    window.show();
    window.raise();
}
