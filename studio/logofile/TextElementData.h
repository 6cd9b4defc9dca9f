#pragma once
// The numbers a text logo element (temperature, digital clock, date) gives the
// unit: its position on the logo measured with the element's font, its size
// code, its colour bytes, and the fixed-width font name and date format fields.
#include "common/logofile/LogoSections.h"
#include "studio/model/TextLogoItem.h"

#include <QString>

#include <array>
#include <cstdint>

namespace orvanetalun {
class FontCoordinatesPicture;
}

// The element's image on the text preview (ImgText 0, 1 or 8).
struct TextElementImage {
    float Left = 0;
    float Top = 0;
    float Width = 0;
};

// What the measurement reads of the studio besides the element.
struct TextGlyphContext {
    std::int16_t VideoStandard = 0;
    std::int16_t FirstLine = 0; // first stored line of LogoPlacement
    float previewTop = 0;       // Picture5(0).Top
    float formattedTop = 0;     // PictPixnew(0).Top
};

// Base of the named sizes for a video standard: 487 for 0 to 3, else 0.
int TextSizeBase(int videoStandard);

// Measures the element's font on the preview picture and fills item's
// HorizontalBytes, VerticalBytes, FontSizeBytes[1] and ColorBytes. The face
// measured is item.FontName ("Default Font" measures as "Arrus BT"). Errors
// (a size or height outside 0 to 255, an overflow, a colour that cannot be
// converted) are raised as vb::VbError; fields already written keep their values.
void BuildTextGlyphData(const TextElementImage& elementImage, orvanetalun::FontCoordinatesPicture& previewPicture,
                        TextLogoItem& item, const TextGlyphContext& context);

// A font name as the unit gets it: ANSI codes, zero-filled to 32 bytes, cut when
// longer; "Default Font" and "" become "Utopia-Regular".
logofile::FontName32 MapFontName(const QString& fontName);

// A text (the date format) as ANSI bytes, zero-filled to 96 bytes, cut when longer.
std::array<std::uint8_t, 96> TextToBytes(const QString& text);

// The two bytes of a signed position: its low 16 bits, high byte first.
QByteArray positionBytes(std::int32_t value);

// A stored two-byte field read back: its word (high byte first) and its low
// byte; 0 for a field shorter than two bytes.
std::uint16_t wordFrom(const QByteArray& bytes);
std::uint8_t lowByte(const QByteArray& bytes);
