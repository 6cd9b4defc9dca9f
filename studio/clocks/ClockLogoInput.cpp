/*
 * Connects the clock model in StudioState to the save and to the logo writers. ClockSaveHands
 * reads and writes the state live through its reference, while analogClockInputFromState copies
 * the plain settings once and wraps the costly image work in callbacks that run when the writer
 * asks. CheckHandsFiles has to fill the custom lists before the custom callback is run.
 */
#include "studio/clocks/ClockLogoInput.h"

#include "studio/clocks/AnalogClock.h"
#include "studio/clocks/ClockHandsFiles.h"
#include "studio/clocks/HandRasteriser.h"
#include "studio/model/StudioState.h"

#include "platform/vb/VbError.h"
#include "studio/model/StudioLogging.h"

namespace {

// Base added to the clock's own error number: error 5 becomes -2147221499.
constexpr int vbObjectError = -2147221504;

} // namespace

bool ClockSaveHands::AutoHands() const
{
    return s_.AnalogClock && s_.AnalogClock->AutoHands;
}

void ClockSaveHands::setAutoHands(bool on)
{
    // Without a clock model the new value is dropped, and the getter goes on answering false.
    if (s_.AnalogClock)
        s_.AnalogClock->AutoHands = on;
}

bool ClockSaveHands::GenerateAutoHands() const
{
    return s_.AnalogClock && s_.AnalogClock->GenerateAutoHands;
}

void ClockSaveHands::setGenerateAutoHands(bool on)
{
    if (s_.AnalogClock)
        s_.AnalogClock->GenerateAutoHands = on;
}

bool ClockSaveHands::customHandsChosen() const
{
    return bool(s_.CustomHandsFiles);
}

bool ClockSaveHands::handsFileImagesLoaded() const
{
    return !s_.HandsImageData.isEmpty();
}

int ClockSaveHands::CheckHandsFiles(QString& description)
{
    // With no custom files there is nothing to check: the result is 0 and description stays as the
    // caller passed it.
    if (!s_.CustomHandsFiles)
        return 0;
    try {
        s_.CustomHandsFiles->CheckHandsFiles();
    } catch (const vb::VbError& e) {
        // The exception ends here and becomes a return value, so a picked name that is too short
        // reaches the caller in the same way as an incomplete set.
        qCDebug(lcStudioClocks) << "ClockSaveHands::CheckHandsFiles: CheckHandsFiles failed:" << e.what();
        description = e.description();
        return e.number();
    }
    description = s_.CustomHandsFiles->ErrDescription;
    return s_.CustomHandsFiles->ErrNumber;
}

HandsSource handsSourceOf(const StudioState& s)
{
    if (!s.AnalogClock)
        return HandsSource::None;
    // The order decides: custom files win even when AutoHands or GenerateAutoHands is also on.
    if (s.CustomHandsFiles)
        return HandsSource::Custom;
    if (s.AnalogClock->AutoHands)
        return HandsSource::HandsFile;
    if (s.AnalogClock->GenerateAutoHands)
        return HandsSource::Generated;
    return HandsSource::None;
}

void analogClockInputFromState(SdAnalogClockInput& in, const StudioState& s)
{
    in.AnalogTimeOffset = s.AnalogTimeOffset;
    in.HandsImageData = s.HandsImageData;
    in.HandsDataLength = s.HandsDataLength;
    in.source = handsSourceOf(s);
    const std::shared_ptr<clsAnalogClock> clock = s.AnalogClock;
    // Without a clock the source is None, and the face fields and callbacks below keep whatever
    // the caller's object held.
    if (!clock)
        return;
    in.CreateOVHFile = clock->CreateOVHFile;
    in.ClockFormat = clock->ClockFormat;
    in.ClockRadius = clock->ClockRadius;
    in.Offset = clock->Offset;
    in.n_Hour = clock->n_Hour;
    in.n_Minute = clock->n_Minute;
    in.n_Second = clock->n_Second;
    // Keeps the low 24 bits, so 0x01FFFFFF becomes 0xFFFFFF.
    in.HoursColor = clock->HoursColor & 0xFFFFFF;
    in.MinutesColor = clock->MinutesColor & 0xFFFFFF;
    in.SecondsColor = clock->SecondsColor & 0xFFFFFF;
    // The lambda shares ownership of the clock, so it can still run after the state has released
    // its pointer. The sizes are worked out at the call, so changes made to the clock until then
    // count.
    in.generatedHandImages = [clock] { return GenerateHandsData(handSizesFor(*clock)); };
    if (const std::shared_ptr<clsClockHandsFiles> files = s.CustomHandsFiles) {
        in.customHandImages = [clock, files] {
            CustomHandLists lists;
            // The lists are copied when the callback runs, not when it is made, so a check made in
            // between is seen.
            lists.HoursFiles = files->HoursFiles;
            lists.MinutsFiles = files->MinutsFiles;
            lists.SecondsFiles = files->SecondsFiles;
            lists.L_HoursFiles = files->L_HoursFiles;
            lists.L_MinutesFiles = files->L_MinutesFiles;
            lists.L_SecondsFiles = files->L_SecondsFiles;
            return customHandImages(lists, [clock](const QString& path) {
                QByteArray levels = clock->GetBMPArray(path);
                // An empty array means the bitmap could not be used; the path is added to the
                // message so that the user can tell which of the many files it was.
                if (levels.isEmpty())
                    throw vb::VbError(vbObjectError + clock->ErrNumber, QStringLiteral("GetBMPArray"),
                                      clock->ErrDescription + QStringLiteral(" (") + path + QLatin1Char(')'));
                return levels;
            });
        };
    }
}
