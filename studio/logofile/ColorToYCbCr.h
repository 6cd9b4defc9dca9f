#pragma once
// The colour bytes of a text element: Y, Cb, Cr and key, each a 10-bit level
// stored as 16 bits high byte first, from the element's colour and key level.
#include "studio/model/TextLogoItem.h"

#include <QByteArray>

#include <cstdint>

// The eight bytes for a colour (red in the low byte) and a key level in percent.
// Throws vb::VbError 6 for a colour with bit 31 set, a negative key level or one
// whose product with 1023 leaves the 32-bit range.
QByteArray colorBytesFor(std::int32_t color, std::int32_t keyLevel);

// Recomputes item.ColorBytes from item.Color and item.KeyLevel; nothing else changes.
// On an error the bytes keep their old values.
void ColorToYCbCr(TextLogoItem& item);
