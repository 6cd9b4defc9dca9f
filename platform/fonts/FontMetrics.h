#pragma once
// Metrics of a face at a given size, in whole pixels at 96 pixels per inch, taken from the font's
// own tables (FreeType reads them): what a device context reports as text metrics and as the
// A, B and C widths of a character.
//
// Scaling: a value v in font units becomes floor(v * em / unitsPerEm + 1/2) pixels, where em is
// the em height in pixels. Ascent and descent are the OS/2 table's usWinAscent and usWinDescent
// (the hhea ascender and descender when the font has no OS/2 table or both are 0); the height is
// ascent + descent, the internal leading height - em, and the external leading
// max(0, lineGap - ((winAscent + winDescent) - (hhea ascender - hhea descender))).
#include "platform/fonts/SystemFonts.h"

#include <QPointF>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace fonts {

struct TextMetrics {
    int emPixels = 0;
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int weight = 400;
    bool italic = false;
};

struct AbcWidths {
    int a = 0; // left side bearing
    int b = 0; // width of the glyph's ink
    int c = 0; // advance - a - b
};

// The outline of one glyph, unhinted, in pixels at the face's em height: closed contours flattened
// to polygons (curves within a twentieth of a pixel), x to the right and y downwards from the pen
// position on the baseline; advance is the pen's move in whole pixels, the same value as the
// character's a + b + c widths.
struct GlyphOutline {
    std::vector<std::vector<QPointF>> contours;
    int advance = 0;
};

// Where underline and strike-out lie, in whole pixels below (positive) or above (negative) the
// baseline, and how thick they are (at least 1).
struct Decorations {
    int underlinePosition = 1;
    int underlineThickness = 1;
    int strikeoutPosition = 0;
    int strikeoutThickness = 1;
};

// The em height in pixels of a logical font height: a negative height is the em height itself,
// a positive one the cell height (ascent + descent), 0 the default of 12 points (16 pixels).
// unitsPerEm and cellUnits (winAscent + winDescent) come from the font.
int emPixelsForHeight(int logicalHeight, int unitsPerEm, int cellUnits);

// Pixels of a value in font units at an em height: floor(units * em / unitsPerEm + 1/2).
int scaleUnits(int64_t units, int emPixels, int unitsPerEm);

// MulDiv: a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0.
int mulDiv(int a, int b, int c);

// An opened face, measured at one logical height.
class ScaledFace {
public:
    // Opens the face; isValid() is false when the file cannot be read as a font.
    ScaledFace(const FaceFile& face, int logicalHeight);
    ~ScaledFace();
    ScaledFace(const ScaledFace&) = delete;
    ScaledFace& operator=(const ScaledFace&) = delete;

    bool isValid() const { return valid_; }
    const TextMetrics& metrics() const { return metrics_; }
    int unitsPerEm() const { return unitsPerEm_; }

    // The widths of a character (a Unicode code point); empty when the font has no glyph for it.
    std::optional<AbcWidths> abcWidths(char32_t ch) const;

    // The outline of a character; a character the font has no glyph for gets the font's
    // missing-glyph outline. Kept once made, so the reference stays valid while the face lives.
    const GlyphOutline& glyphOutline(char32_t ch) const;

    const Decorations& decorations() const { return decorations_; }

private:
    struct Impl;
    Impl* impl_ = nullptr;
    bool valid_ = false;
    int unitsPerEm_ = 0;
    TextMetrics metrics_;
    Decorations decorations_;
    mutable std::unordered_map<char32_t, std::unique_ptr<GlyphOutline>> outlines_;
};

// The metrics of the face that a face name gets (matchFace), at a logical height.
std::optional<TextMetrics> textMetricsFor(const QString& faceName, int logicalHeight);

} // namespace fonts
