#pragma once
// The four effect values of a logo as the effects window's sliders hold them,
// and the FAD4 section a writer stores for them.
#include "common/logofile/LogoSections.h"

struct EffectSliderPositions {
    int FadeIn = 560;  // sFadeIn, 0..600; the stored duration is 600 - position
    int FadeOut = 560; // sFadeOut
    int Hold = 600;    // sHold
    int MaxIntens = 0; // sMaxIntens, percent
    friend bool operator==(const EffectSliderPositions&, const EffectSliderPositions&) = default;
};

// Cue 0, the three durations and the maximum level on the scale of the file's
// Logo_Type (2048 for 2, 512 for 1). Throws vb::VbError 6 for a value that does
// not fit its two bytes.
inline logofile::Fad4Section fad4FromSliders(const EffectSliderPositions& p, int scale)
{
    logofile::Fad4Section f;
    f.Logo_FadIn = logofile::durationFromSlider(p.FadeIn);
    f.Logo_MaxLevel = logofile::maxLevelFromPercent(p.MaxIntens, scale);
    f.Logo_Hold = logofile::durationFromSlider(p.Hold);
    f.Logo_FadeOut = logofile::durationFromSlider(p.FadeOut);
    return f;
}
