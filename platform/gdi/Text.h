#pragma once
// Fonts and text on surfaces.
//
// A logical font names a face, a height, a weight, italic, underline and
// strike-out, and an escapement: the angle of the baseline in tenths of a
// degree, counter-clockwise. The face is the installed font that
// fonts::matchFace gives for the name; everything is measured at 96 pixels
// per inch. Glyphs are the font's own outlines, unhinted, filled without
// anti-aliasing by the winding rule, so text has exactly the text colour and
// nothing between it and its surroundings.
//
// Output starts at the top left of the first character cell; a rotated string
// turns about that point. Each character advances by its whole-pixel width;
// there is no kerning. Text is drawn as given: "&" is an ordinary character.
// While a path is being recorded, text adds its outlines to the path and
// draws nothing.
#include "platform/fonts/FontMetrics.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Geometry.h"

#include <QString>
#include <QStringView>

#include <memory>

namespace gdi {

struct LogFont {
    int height = 0;     // < 0: the em height in pixels; > 0: the cell height; 0: 12 points
    int width = 0;      // average character width; 0 for the face's own
    int escapement = 0; // tenths of a degree, counter-clockwise
    int orientation = 0;
    int weight = 0; // 0 for normal (400); 700 bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = 0;
    QString faceName;
};

// The logical height of a point size: minus its pixels at 96 per inch, rounded.
int heightForPoints(double points);

class Font {
public:
    explicit Font(LogFont logFont);
    const LogFont& logFont() const { return logFont_; }
    // The face it draws with, opened on first use; null when no font can be read.
    const fonts::ScaledFace* face() const;

private:
    LogFont logFont_;
    mutable std::shared_ptr<const fonts::ScaledFace> face_;
    mutable bool opened_ = false;
};

enum StockObject : int { SystemFont = 13 };

// The stock font of that number (bold "System", 16 pixels high); null for another number.
FontPtr getStockFont(int object);
FontPtr createFontIndirect(const LogFont& logFont);
// Copies the font's logical font; false without a font.
bool getObject(const Font* font, LogFont* logFont);
bool deleteObject(FontPtr& font);

// The metrics of the surface's font.
bool getTextMetrics(const DeviceContext* dc, fonts::TextMetrics* metrics);
// Width (the characters' advances) and height (the font's cell height) of the text.
bool getTextExtentPoint(const DeviceContext* dc, QStringView text, Size* size);
// Draws the text in the text colour, its cells first filled with the background
// colour in the opaque background mode; records outlines in a path bracket.
bool textOut(DeviceContext* dc, int x, int y, QStringView text);

enum DrawTextFormat : unsigned {
    DtLeft = 0x0,
    DtCenter = 0x1,
    DtRight = 0x2,
    DtVCenter = 0x4, // single line only
    DtBottom = 0x8,  // single line only
    DtWordBreak = 0x10,
    DtSingleLine = 0x20,
    DtNoClip = 0x100,
    DtExternalLeading = 0x200,
    DtCalcRect = 0x400,
    DtNoPrefix = 0x800, // accepted; prefixes are never processed
};

// Formats text in a rectangle: lines end at CR LF, CR or LF (unless single
// line), and with word breaks also before a word that would pass the right
// edge (blanks at such a break are dropped; a word wider than the rectangle
// stands alone on its line). Lines are laid out from the top, each aligned left,
// centred or right; the output is clipped to the rectangle unless no-clip is
// asked for, or a path is being recorded. With calc-rect nothing is drawn and the
// rectangle's right and bottom edges are set around the text. Returns the
// height of the text, 0 on failure.
int drawText(DeviceContext* dc, QStringView text, Rect* rect, unsigned format);

} // namespace gdi
