#pragma once
// The format command's reading of the ticked segment boxes: the column and
// row masks, the window they select for a video standard and product series,
// the window of an optimised animation, and the rule for text elements drawn
// through the key. Pure functions; the command applies them.
#include <QString>

#include <array>
#include <cstdint>

namespace formatting {

// A window of the placed picture in segment-grid pixels: W samples wide and H
// lines high, its left edge at GX and its top at GY on the grid. The grid
// starts the standard's first active pixel left of the picture.
struct FormatWindow {
    std::int32_t W = 0;
    std::int32_t H = 0;
    std::int32_t GX = 0;
    std::int32_t GY = 0;
    friend bool operator==(const FormatWindow&, const FormatWindow&) = default;
};

// A: SD selection with a fourth column; B: SD selection with a fourth row;
// C: 7200-series HD selection that is not one or two adjacent columns.
enum class SelectionError { None, A, B, C };

struct SelectionMasks {
    std::uint8_t column = 0; // bit c: a box of column c is ticked
    std::uint8_t row = 0;    // bit r: a box of row r is ticked
};

struct SelectionResult {
    SelectionError error = SelectionError::None;
    FormatWindow window;
};

// The masks of the 16 boxes, index 4 * row + column.
SelectionMasks selectionMasks(const std::array<bool, 16>& segUsed);

// The window of the masks for VideoStandard (0 525, 1 625, 2 1080i, 3 720p)
// and Platform (1 the 7200 series, other values the 7300 series). The column
// table is decided first, so an error of the columns wins. A zero mask is
// error A (columns) or B (rows).
SelectionResult selectionWindow(SelectionMasks masks, int videoStandard, int platform);

// The message of a selection error; empty for None.
QString selectionErrorText(SelectionError error);

// The window that an optimised animation's crop rectangle replaces it with:
// the width rounded up to whole 256-sample blocks (one block more when it is
// already a multiple), the height to the next even number above it.
FormatWindow optimisedWindow(std::int32_t cropLeft, std::int32_t cropTop, std::int32_t cropWidth,
                             std::int32_t cropHeight);

// The first active pixel in force for the optimised animation's window,
// whatever the standard. Only that path uses it.
inline constexpr std::int16_t OptimisedFirstActivePixel = 24;

// What the text elements ask of the key before a format.
enum class TextKeyRule {
    Nothing,    // no text element, a key supplied, or fill rendering
    MixedModes, // refused: chosen elements differ in font mode and no key was supplied
    EmptyKey,   // key rendering without a key: the logo gets an empty black key
};

// textChosen: temperature, digital clock, date; fontMode likewise (0 key
// rendering, 1 fill rendering).
TextKeyRule textKeyRule(const std::array<bool, 3>& textChosen, const std::array<int, 3>& fontMode, bool keySupplied);

QString mixedModesText();

} // namespace formatting
