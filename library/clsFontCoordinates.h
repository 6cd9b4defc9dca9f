#pragma once
// Measures a font at a point size, as the text-logo writer places glyphs with it: the em size,
// the external leading, the calculated font height, the base line and the left line. Every
// measurement is taken at 96 pixels per inch from the font's own tables (platform/fonts).
//
// The results mix pixels and points on purpose: the scaled ascent and descent are the pixel
// ascent and descent times the point size divided by the pixel em, and they are added to pixel
// leadings and to the caller's start positions as they are. Stored logo files depend on it.
//
// Errors reach the caller: an em of 0 raises 11, a result outside 16 bits raises 6.
#include <QString>

#include <cstdint>

namespace gdi {
class PictureSurface;
}

namespace orvanetalun {

// What the measurement uses of the picture it is given: its persistent-drawing flag, its size
// in its own scale units, a line in a colour (red in the low byte) and a refresh.
class FontCoordinatesPicture {
public:
    virtual ~FontCoordinatesPicture() = default;
    virtual bool AutoRedraw() const = 0;
    virtual void setAutoRedraw(bool value) = 0;
    virtual double Width() const = 0;
    virtual double Height() const = 0;
    virtual void Line(double x1, double y1, double x2, double y2, uint32_t color) = 0;
    virtual void Refresh() = 0;
};

// A picture box's drawing surface as the measurement uses it. The surface keeps its drawing
// anyway, so AutoRedraw is only remembered; lines are drawn in whole pixels, the end point
// excluded, with the surface's pen put back afterwards.
class PictureSurfaceFontPicture : public FontCoordinatesPicture {
public:
    explicit PictureSurfaceFontPicture(gdi::PictureSurface& surface, bool autoRedraw = false)
        : surface_(surface), autoRedraw_(autoRedraw)
    {}
    bool AutoRedraw() const override { return autoRedraw_; }
    void setAutoRedraw(bool value) override { autoRedraw_ = value; }
    double Width() const override;
    double Height() const override;
    void Line(double x1, double y1, double x2, double y2, uint32_t color) override;
    void Refresh() override;

private:
    gdi::PictureSurface& surface_;
    bool autoRedraw_;
};

class clsFontCoordinates {
public:
    static constexpr const char* ClassId = "{A05B359D-C5A2-41D0-BE3E-A086C8724378}";
    static constexpr const char* InterfaceId = "{5EA1BA95-1AF2-4885-BC28-80F070ED137A}";

    // The longest face name a logical font holds; longer names are cut to it.
    static constexpr int kMaxFaceNameBytes = 31;

    int16_t ExternalLeading() const { return externalLeading_; }
    int16_t CalculatedFontHeight() const { return calculatedFontHeight_; }
    int16_t EMSize() const { return emSize_; }
    float LeftLine() const { return leftLine_; }
    float BaseLine() const { return baseLine_; }

    // Measures FontName at Size points. With DrawLines, draws in white a vertical line at the
    // left line across the picture's height and a horizontal line at the base line across its
    // width, then refreshes the picture. The picture's AutoRedraw is True during the call and
    // as it was afterwards, also when the measurement fails.
    void AnalysFont(int16_t Size, const QString& FontName, float LeftStart, float TopStart,
                    FontCoordinatesPicture& MyPicture, bool DrawLines = false);
    void AnalysFont(int16_t Size, const QString& FontName, float LeftStart, float TopStart,
                    gdi::PictureSurface& MyPicture, bool DrawLines = false);

    // The face name a logical font gets from FontName: one ANSI byte per character, cut to 31.
    static QString logicalFaceName(const QString& FontName);

    // Size * value / em rounded to a whole number with halves to the even neighbour;
    // error 11 when em is 0.
    static float scaleToPoints(int16_t size, int value, int em);

private:
    int16_t externalLeading_ = 0;
    int16_t calculatedFontHeight_ = 0;
    int16_t emSize_ = 0;
    float leftLine_ = 0;
    float baseLine_ = 0;
};

} // namespace orvanetalun
