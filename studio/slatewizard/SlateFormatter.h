#pragma once
// The slate turned into logo fill and key: which boxes of the 4 x 4 grid the
// slate objects touch, the rectangle those boxes select, and the key and
// combined pictures of a rendered fill. Pure functions over the model and
// the pictures; the save dialog applies them.
#include "studio/model/SlateObject.h"

#include "platform/gdi/Color.h"
#include "platform/gdi/Dib.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace slatewizard {

// The chosen boxes (index 4 * row + column) and what they reduce to.
struct SlateSelection {
    std::array<bool, 16> SegUsed{};
    std::uint8_t SegColumnMask = 0; // bit c: column c holds a chosen box
    std::uint8_t SegRowMask = 0;    // bit r: row r holds a chosen box
    std::int16_t SelectionLeft = 0; // picture x of the leftmost chosen column; 0 when none
    friend bool operator==(const SlateSelection&, const SlateSelection&) = default;
};

// The boxes the objects touch for VideoStandard (0 525, 1 625, 2 1080i, 3
// 720p). With the slate background every box starts chosen. An object marks,
// in the row of its top edge and the row of its bottom edge, the boxes from
// the column of its left edge to the column of its right edge; element 0 and
// objects without text or picture mark nothing. Object edges are canvas
// pixels, scaled by the standard's preview factor.
SlateSelection slateSelection(const std::vector<SlateObject>& objects, int videoStandard, bool slateBackground);

// The logo rectangle a selection gives, in picture pixels, or the message
// that refuses it.
struct SlateFormatRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    QString error; // empty when the selection is sound
    bool ok() const { return error.isEmpty(); }
};
SlateFormatRect slateFormatRect(const SlateSelection& selection, int videoStandard);

// The key of a rendered fill: with the slate background a full white key
// with a soft border; without it white exactly where the fill differs from
// the background colour and black where it equals it. Same size as the
// fill, 24 bits, rows bottom line first.
gdi::DibPtr slateKey(const gdi::Dib& fill, gdi::ColorRef background, bool slateBackground);

// The combined picture, floor(fill x key / 255) byte by byte, top-down.
gdi::DibPtr slateCombo(const gdi::Dib& fill, const gdi::Dib& key);

} // namespace slatewizard
