#pragma once
// The drop-shadow group of the "Key Signal" frame: the three colour readouts,
// the gradient box, the swatch and the "Drop Shadow Color" menu item follow
// the "Drop" check box.
#include "platform/gdi/Color.h"

#include <QString>

#include <array>
#include <optional>

namespace formatting {

struct DropShadowLabel {
    bool enabled = false;
    std::optional<QString> caption;         // unchanged when empty
    std::optional<gdi::ColorRef> foreColor; // unchanged when empty
};

struct DropShadowState {
    std::array<DropShadowLabel, 3> labels;          // lDSR, lDSG, lDSB
    bool gradientEnabled = false;                   // cGrad
    gdi::ColorRef swatch = gdi::rgb(191, 191, 191); // Shape2 fill colour
    bool menuEnabled = false;                       // mnuSetDrop
};

// The group's state for a value of cDropShad: 1 switches it on with full
// readouts, any other value off (captions and colours stay as they are).
DropShadowState dropShadowState(int checkValue);

} // namespace formatting
