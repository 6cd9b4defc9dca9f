/*
 * Draws clock hands as grey-level images by measuring how far each pixel lies from a tapered
 * outline with round ends. Sizes come from the clock's ratio or its customised values through
 * handSizesFor, and GenerateHandsData passes them to DrawHandPositions once per hand. There a
 * shape is prepared once, then each position turns the pixel grid into the hand's own axes, where
 * HandPixelValue picks the distance and SmoothEdge turns it into a level.
 */
#include "studio/clocks/HandRasteriser.h"

#include "studio/clocks/AnalogClock.h"

#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

#include <cmath>

namespace {

const QString kSource = QStringLiteral("GenerateHandsData");

// A circle of radius r0 at the pivot and one of radius r1 at distance L, joined by their common
// tangents. u0 and u1 are where the tangents touch the circles, measured along the hand, and phi
// is the tilt of the sides.
struct HandShape {
    double r0 = 0, L = 0, r1 = 0;
    double u0 = 0, u1 = 0;
    double sinPhi = 0, cosPhi = 0;
};

HandShape PrepareHandShape(double r0, double L, double r1)
{
    if (!(L != 0))
        throw vb::VbError(vb::ErrDivisionByZero, kSource, QStringLiteral("Division by zero"));
    // Sine of the side's tilt: r0 = 8, r1 = 4 and L = 40 give k = 0.1, u0 = 0.8 and u1 = 40.4.
    const double k = (r0 - r1) / L;
    // At 1 or more one circle lies inside the other and has no such tangent. The negated test also
    // refuses NaN.
    if (!(std::abs(k) < 1))
        throw vb::VbError(vb::ErrInvalidCall, kSource, QStringLiteral("Invalid procedure call or argument"));
    // ArcCos as arctan(-k / sqrt(1 - k^2)) + 2 arctan 1.
    const double arcCos = std::atan(-k / std::sqrt(1 - k * k)) + 2 * std::atan(1.0);
    const double phi = HandPi / 2 - arcCos;
    HandShape h;
    h.r0 = r0;
    h.L = L;
    h.r1 = r1;
    h.u0 = k * r0;
    h.u1 = k * r1 + L;
    h.sinPhi = std::sin(phi);
    h.cosPhi = std::cos(phi);
    return h;
}

double SmoothEdge(double a, double b, double d, double r, double gain)
{
    const double t = (d - r) * gain;
    if (t <= -HandPi)
        return a;
    if (t >= HandPi)
        return b;
    // Exactly on the outline t is 0 and the result is halfway between a and b. The sine term makes
    // the slope zero at both ends of the band, so it joins the flat parts without a visible step.
    return a + (b - a) * (t + std::sin(t) + HandPi) / (2 * HandPi);
}

double HandPixelValue(double u, double v, const HandShape& h, double gain)
{
    // Before u0 the start circle decides, up to u1 the straight side, and beyond it the end
    // circle. The absolute v lets one side serve for both.
    if (u < h.u0)
        return SmoothEdge(1, 0, std::sqrt(u * u + v * v), h.r0, gain);
    if (u <= h.u1)
        return SmoothEdge(1, 0, u * h.sinPhi + std::abs(v) * h.cosPhi, h.r0, gain);
    const double du = u - h.L;
    return SmoothEdge(1, 0, std::sqrt(du * du + v * v), h.r1, gain);
}

char level(double w)
{
    // Full cover gives 128, which a signed char holds as byte 0x80, so readers have to take the
    // bytes as unsigned.
    return char(int(vb::RoundHalfEven(w * 128)));
}

} // namespace

double CalcEdgeFactor(double a, double b)
{
    return HandPi / (1.04 * a * b);
}

double HandEdgeFactor1()
{
    // The band reaches 2.08 pixels each side here and 4.16 with the second factor, so luma edges
    // are twice as soft.
    return CalcEdgeFactor(2, 1);
}

double HandEdgeFactor2()
{
    return CalcEdgeFactor(2, 2);
}

double ChordLength(double R, double N)
{
    const double a = 2 * HandPi / N;
    const double dx = R - R * std::cos(a);
    const double dy = R * std::sin(a);
    // A radius of 0 divides zero by zero; the NaN runs through the automatic sizes and is refused
    // in PrepareHandShape.
    return dy / std::sin(std::atan(dy / dx));
}

void CalcAutoHandSizes(HandSizes& f, double ratio)
{
    const double s = ratio / 100;
    // At 100 percent R is 100: half of 256, less the pivot inset of 24 and a margin of 4.
    const double R = (256.0 / 2 - 24 - 4) * s;
    const double c = 17 * R / 16;
    // The order matters, as each length builds on the one before: at 100 percent the seconds
    // length is about 97.1, the minutes 87.4 and the hours 61.1.
    f[5] = ChordLength(c, 340);
    f[8] = R - 1.5 * f[5];
    f[7] = 0.9 * f[8];
    f[6] = 0.7 * f[7];
    f[1] = ChordLength(f[6], 60);
    f[3] = ChordLength(f[7], 120);
    f[4] = R / 16;
    f[2] = 4 * s + f[4];
    f[0] = 4 * s + f[2];
}

void GetCustomHandSizes(HandSizes& f, const clsAnalogClock& c)
{
    // Customised sizes are taken as they are, in HandSizes order; Ratio does not scale them.
    f = {c.Hours_WStart, c.Hours_WEnd,  c.Minutes_WStart, c.Minutes_WEnd, c.Seconds_WStart,
         c.Seconds_WEnd, c.Hour_Length, c.Minute_Length,  c.Second_Length};
}

HandSizes handSizesFor(const clsAnalogClock& clock)
{
    HandSizes sizes{};
    if (clock.AutoHandsSettings)
        GetCustomHandSizes(sizes, clock);
    else
        CalcAutoHandSizes(sizes, clock.Ratio);
    return sizes;
}

void DrawHandPositions(QByteArray& chroma, QByteArray& luma, double r0, double L, double r1, int N)
{
    const HandShape h = PrepareHandShape(r0, L, r1);
    const double gain1 = HandEdgeFactor1();
    const double gain2 = HandEdgeFactor2();
    chroma.resize(qsizetype(N + 1) * HandImageBytes);
    luma.resize(chroma.size());
    // Taken after the resize, which may move the buffers. Both pointers then advance one byte per
    // pixel through all images.
    char* c1 = chroma.data();
    char* c2 = luma.data();
    for (int p = 0; p <= N; ++p) {
        // Runs from 0 to a quarter turn with both ends included: N = 60 gives 61 images 1.5
        // degrees apart.
        const double theta = HandPi * p / (2.0 * N);
        const double s = std::sin(theta);
        const double c = std::cos(theta);
        for (int j = 0; j < HandImageSide; ++j) {
            const double y = j - HandPivot;
            for (int i = 0; i < HandImageSide; ++i) {
                const double x = i - HandPivot;
                // Turns the pixel into the hand's axes: u runs along the hand from the pivot, v
                // across it.
                const double u = x * c + y * s;
                const double v = x * s - y * c;
                *c1++ = level(HandPixelValue(u, v, h, gain1));
                *c2++ = level(HandPixelValue(u, v, h, gain2));
            }
        }
    }
}

QByteArray GenerateHandsData(const HandSizes& f)
{
    QByteArray sc, sl, mc, ml, hc, hl;
    DrawHandPositions(sc, sl, f[4], f[8], f[5], 15);
    DrawHandPositions(mc, ml, f[2], f[7], f[3], 60);
    DrawHandPositions(hc, hl, f[0], f[6], f[1], 24);
    QByteArray out;
    out.reserve(GeneratedHandsBytes);
    // This sequence is the file order, hours first, whatever order the hands were drawn in.
    out += hc;
    out += hl;
    out += mc;
    out += ml;
    out += sc;
    out += sl;
    return out;
}
