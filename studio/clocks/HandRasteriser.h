#pragma once
// The hand generator: the nine hand sizes from the clock size or the
// customised ones, and every position of the three hands of a quarter turn as
// soft-edged 128 x 128 images, each level 0..128.
#include <QByteArray>

#include <array>

class clsAnalogClock;

// 0/1 hours start/end radius, 2/3 minutes, 4/5 seconds; 6/7/8 hours, minutes,
// seconds length. Pixels.
using HandSizes = std::array<double, 9>;

inline constexpr double HandPi = 3.14159265358979;
inline constexpr int HandImageSide = 128;
inline constexpr int HandPivot = 24;
// Bytes of one image and of the whole generated data (two sets of 25 + 61 + 16 images).
inline constexpr int HandImageBytes = HandImageSide * HandImageSide;
inline constexpr int GeneratedHandsBytes = 2 * (25 + 61 + 16) * HandImageBytes;

// pi / (1.04 a b): the smooth band then reaches 1.04 a b pixels each side of the outline.
double CalcEdgeFactor(double a, double b);
// The gains of the chroma and the luma sets.
double HandEdgeFactor1();
double HandEdgeFactor2();

// The sizes of a clock of `ratio` percent.
void CalcAutoHandSizes(HandSizes& sizes, double ratio);
// The sizes customised on the clock model.
void GetCustomHandSizes(HandSizes& sizes, const clsAnalogClock& clock);
// The sizes the writers use: customised when AutoHandsSettings, else from Ratio.
HandSizes handSizesFor(const clsAnalogClock& clock);

// 2 R sin(pi / N), computed as the chord of two points a step of 2 pi / N apart.
double ChordLength(double radius, double count);

// The six image sets in file order: hours chroma, hours luma, minutes chroma,
// minutes luma, seconds chroma, seconds luma. Throws vb::VbError when no outline
// fits the sizes (a length of 0, or radii that differ by the length or more).
QByteArray GenerateHandsData(const HandSizes& sizes);

// One hand's two sets (chroma, luma) of steps + 1 images; throws as above.
void DrawHandPositions(QByteArray& chroma, QByteArray& luma, double startRadius, double length, double endRadius,
                       int steps);
