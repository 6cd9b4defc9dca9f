#pragma once
// ReadLogoPixels: finds the rectangle of the formatted logo that the writers
// store, from the non-black pixels of the formatted key, or from the panes'
// positions when text elements are drawn through the key.
#include "studio/model/LogoPlacement.h"

#include "platform/gdi/DeviceContext.h"

#include <array>

struct StudioState;

// Position and size of a picture pane, in pixels and lines of the work area.
struct PaneGeometry {
    float Left = 0;
    float Top = 0;
    float Width = 0;
    float Height = 0;
};

struct LogoPixelReaderInput {
    // The formatted key pane PictPixnewKey(0): its size bounds the scan.
    float keyPaneWidth = 0;
    float keyPaneHeight = 0;
    PaneGeometry formattedFill;        // PictPixnew(0)
    PaneGeometry unformattedFill;      // Picture5(0)
    std::array<bool, 2> TextChoosen{}; // temperature, digital clock
    bool DateChoosen = false;
    // FontMode of the temperature, digital clock and date items: 0 key, 1 fill rendering.
    std::array<int, 3> FontMode{};
};

// Blackens the first two pixels of the key's last line, scans the key in
// FormattedKeyDC and returns the rectangle. Counts outside the 16-bit range
// raise vb::VbError 6.
LogoPlacementRect ReadLogoPixels(gdi::DeviceContext& FormattedKeyDC, const LogoPixelReaderInput& input);

// The text element choices and font modes of the studio's state; the caller adds the panes.
LogoPixelReaderInput textElementInput(const StudioState& state);
