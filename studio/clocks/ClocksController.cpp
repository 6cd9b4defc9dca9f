#include "studio/clocks/ClocksController.h"

#include "studio/clocks/frmAnalogClock.h"
#include "studio/model/StudioState.h"

#include "library/clsOrvansRegistry.h"
#include "platform/vb/Vb.h"

namespace {

const char* const kChoiceKeys[4] = {"TemperatureChoosen", "DigitalClockChoosen", "ACLKChoosen", "DateChoosen"};

} // namespace

void ClocksController::SetUpDateImages()
{
    // The date logo's element images come with the text logo elements.
}

void ClocksController::LoadLogoChoices()
{
    const StudioState& s = s_;
    for (int i = 0; i < 4; ++i) {
        const QString value = s.SettingsRegistry
                                  ? s.SettingsRegistry->GetSetting(QStringLiteral("ACLK"), QLatin1String(kChoiceKeys[i]), QStringLiteral("1"))
                                  : QStringLiteral("1");
        // A stored value outside 0..2 gives the default (ticked).
        const double v = vb::Val(value);
        const int state = v >= -0.5 && v <= 2.5 ? vb::CInt(v) : 1;
        // Setting the box runs its click handling when the state changes.
        host_.setTextChoiceState(i, state == 0   ? Qt::Unchecked
                                    : state == 2 ? Qt::PartiallyChecked
                                                 : Qt::Checked);
    }
}

void ClocksController::ChkText_Click(int index)
{
    StudioState& s = s_;
    if (index < 0 || index > 3)
        return;
    const bool on = host_.textChoiceState(index) == Qt::Checked;
    if (s.SettingsRegistry)
        s.SettingsRegistry->SaveSetting(QStringLiteral("ACLK"), QLatin1String(kChoiceKeys[index]),
                                        on ? QStringLiteral("1") : QStringLiteral("0"));
    switch (index) {
    case 0:
        s.TextChoosen[0] = on;
        break;
    case 1:
        s.TextChoosen[1] = on;
        break;
    case 2:
        s.ACLKChoosen = on;
        break;
    case 3:
        s.DateChoosen = on;
        break;
    default:
        break;
    }
    // The samples on the work view come with the text logo elements.
}

void ClocksController::HideTextImages()
{
    // Hides the text logo samples; there are none until the text logo elements exist.
}

void ClocksController::UnloadAnalogClock()
{
    host_.unloadAnalogClockWindow();
}

void ClocksController::ShowAnalogClock()
{
    frmAnalogClock& window = frmAnalogClock::instance(s_, host_);
    window.show();
    window.raise();
}
