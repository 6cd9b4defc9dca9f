/*
 * Switches the clock between its three sources of hand images and remembers the choice and the
 * custom bitmap paths in the settings. selectHandsSource is the centre: it sets the model's flags,
 * makes or drops CustomHandsFiles and calls ApplyCustomHandsFiles or the caller's file reader as
 * the source needs. The load functions bring the saved values back, and PickHandBitmapFile
 * supplies a path for one box.
 */
#include "studio/clocks/HandsSourceChoice.h"

#include "library/SettingsAccess.h"
#include "studio/clocks/AnalogClock.h"
#include "studio/clocks/ClockHandsFiles.h"
#include "studio/model/StudioState.h"

#include "library/clsOrvansRegistry.h"
#include "platform/forms/CommonDialog.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("ACLK");

} // namespace

// The keys must match those ApplyCustomHandsFiles writes, or a saved path comes back as an empty
// box.
CustomHandsBoxes LoadCustomHandsSettings(const StudioState& s)
{
    CustomHandsBoxes b;
    b.hours = orvanetalun::readSetting(s.SettingsRegistry.get(), kSection, QStringLiteral("CustomHours"), QString());
    b.hours_L =
        orvanetalun::readSetting(s.SettingsRegistry.get(), kSection, QStringLiteral("CustomHours_L"), QString());
    b.minutes =
        orvanetalun::readSetting(s.SettingsRegistry.get(), kSection, QStringLiteral("CustomMinutes"), QString());
    b.minutes_L =
        orvanetalun::readSetting(s.SettingsRegistry.get(), kSection, QStringLiteral("CustomMinutes_L"), QString());
    b.seconds =
        orvanetalun::readSetting(s.SettingsRegistry.get(), kSection, QStringLiteral("CustomSeconds"), QString());
    b.seconds_L =
        orvanetalun::readSetting(s.SettingsRegistry.get(), kSection, QStringLiteral("CustomSeconds_L"), QString());
    return b;
}

void ApplyCustomHandsFiles(StudioState& s, const CustomHandsBoxes& b)
{
    // Without the object the paths are still saved below, so boxes edited under another source are
    // not lost.
    if (s.CustomHandsFiles) {
        clsClockHandsFiles& f = *s.CustomHandsFiles;
        f.setHoursPath(b.hours);
        f.setMinutsPath(b.minutes);
        f.setSecondsPath(b.seconds);
        f.setL_HoursPath(b.hours_L);
        f.setL_MinutesPath(b.minutes_L);
        f.setL_SecondsPath(b.seconds_L);
    }
    orvanetalun::writeSetting(s.SettingsRegistry.get(), kSection, QStringLiteral("CustomHours"), b.hours);
    orvanetalun::writeSetting(s.SettingsRegistry.get(), kSection, QStringLiteral("CustomHours_L"), b.hours_L);
    orvanetalun::writeSetting(s.SettingsRegistry.get(), kSection, QStringLiteral("CustomMinutes"), b.minutes);
    orvanetalun::writeSetting(s.SettingsRegistry.get(), kSection, QStringLiteral("CustomMinutes_L"), b.minutes_L);
    orvanetalun::writeSetting(s.SettingsRegistry.get(), kSection, QStringLiteral("CustomSeconds"), b.seconds);
    orvanetalun::writeSetting(s.SettingsRegistry.get(), kSection, QStringLiteral("CustomSeconds_L"), b.seconds_L);
}

void selectHandsSource(StudioState& s, int index, const CustomHandsBoxes& boxes,
                       const std::function<void(const QString& path)>& readHandsFile)
{
    // An unknown index changes nothing: no model is made and no setting is written.
    if (index < HandsShapeOvhFile || index > HandsShapeGenerator)
        return;
    if (!s.AnalogClock)
        s.AnalogClock = std::make_shared<clsAnalogClock>();
    clsAnalogClock& c = *s.AnalogClock;
    switch (index) {
    case HandsShapeOvhFile:
        c.GenerateAutoHands = false;
        // Set before the read, because a reader that ends in loadHandsFile may turn it off again
        // when the file fails.
        c.AutoHands = true;
        s.CustomHandsFiles.reset();
        if (!c.AutoHandsFile.isEmpty() && QFileInfo(c.AutoHandsFile).isFile() && readHandsFile)
            readHandsFile(c.AutoHandsFile);
        break;
    case HandsShapeCustomFiles:
        // A new object is made even if custom files were already chosen, and it must exist before
        // ApplyCustomHandsFiles, which otherwise only saves the settings.
        s.CustomHandsFiles = std::make_shared<clsClockHandsFiles>();
        ApplyCustomHandsFiles(s, boxes);
        c.AutoHands = false;
        c.GenerateAutoHands = false;
        break;
    case HandsShapeGenerator:
        c.AutoHands = false;
        c.GenerateAutoHands = true;
        s.CustomHandsFiles.reset();
        break;
    }
    // Reached for each valid index, also when the hands file was missing or not read, so the
    // choice itself is remembered.
    orvanetalun::writeSetting(s.SettingsRegistry.get(), kSection, QStringLiteral("HandsShapes"),
                              QString::number(index));
}

int rememberedHandsSource(const StudioState& s)
{
    const double value = vb::Val(orvanetalun::readSetting(s.SettingsRegistry.get(), kSection,
                                                          QStringLiteral("HandsShapes"), QStringLiteral("2")));
    // The limits are the halves that still round into 0 to 2, as CInt takes a half to the even
    // number: 2.5 gives 2 and -0.5 gives 0, while 2.6 falls back to the generator. Testing first
    // also keeps a huge value from overflowing CInt.
    return value < -0.5 || value > 2.5 ? int(HandsShapeGenerator) : int(vb::CInt(value));
}

QString PickHandBitmapFile(forms::CommonDialog& cd, const QString& title, const QString& current)
{
    // Makes cancelling arrive as a VbError, which the catch below turns into the unchanged name.
    // Other errors go on to the caller.
    cd.setCancelError(true);
    cd.setFilter(QStringLiteral("Custom Analog Hands Bitmaps|*.bmp"));
    cd.setFilterIndex(1);
    cd.setFlags(forms::cdlOFNHideReadOnly);
    cd.setDialogTitle(title);
    cd.setFileName(current);
    try {
        cd.showOpen();
    } catch (const vb::VbError& e) {
        if (e.number() == forms::cdlCancel)
            return current;
        throw;
    }
    return cd.fileName();
}
