#pragma once
// The analog clock as the save and the logo writers see it: the save's clock
// check over the clock model, and the writers' clock input (face settings,
// colours, hands source and the images of each source).
#include "studio/formatting/SaveLogo.h"
#include "studio/logofile/SdLogoWriter.h"

struct StudioState;

// The save's view of StudioState::AnalogClock and CustomHandsFiles.
class ClockSaveHands : public formatting::SaveClockHands {
public:
    explicit ClockSaveHands(StudioState& state) : s_(state) {}
    bool AutoHands() const override;
    void setAutoHands(bool on) override;
    bool GenerateAutoHands() const override;
    void setGenerateAutoHands(bool on) override;
    bool customHandsChosen() const override;
    bool handsFileImagesLoaded() const override;
    // A set whose picked name cannot stand for a set reports its error here.
    int CheckHandsFiles(QString& description) override;

private:
    StudioState& s_;
};

// The hands source the writers use: custom bitmaps when CustomHandsFiles is
// set, else the hands file when AutoHands, else the generator when
// GenerateAutoHands; None without a clock model.
HandsSource handsSourceOf(const StudioState& state);

// The writers' clock input from the clock model and the loaded hands data.
// Generated images are drawn on demand; custom images are read from the
// checked lists, a bitmap that cannot be used throwing vb::VbError.
void analogClockInputFromState(SdAnalogClockInput& clock, const StudioState& state);
