#pragma once
// clsAnalogClock: everything the studio knows about an analog clock's hands:
// sizes, colours, image geometry, steps per quarter turn and where the hand
// images come from. StudioState::AnalogClock holds the one object.
#include "common/logofile/LogoEncoding.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

// Hand-size record the object carries; nothing reads or writes its values.
struct clsACLKHandsData {
    double Res = 0, Rem0 = 0, Reh = 0; // end radius: seconds, minutes, hours
    double Rcs = 0, Rcm = 0, Rch = 0;  // centre radius
    double Ls = 0, Lm = 0, Lh = 0;     // length
};

// Failure numbers of GetBMPArray, counted from the interface-error base.
inline constexpr int BmpNotABitmap = 1100;
inline constexpr int BmpNotWindows = 1200;
inline constexpr int BmpNot8Bit = 1300;
inline constexpr int BmpWrongSize = 1400;
// Side of a custom hand bitmap.
inline constexpr int HandBitmapSide = 128;

class clsAnalogClock {
public:
    std::int16_t Ratio = 0; // clock size in percent (1..100)
    clsACLKHandsData HandsData;
    bool CreateOVHFile = false;     // the writers also write a hands file
    bool AutoHandsSettings = false; // generated hands take the customised sizes
    double Seconds_WStart = 0;
    double Seconds_WEnd = 0;
    double Minutes_WEnd = 0;
    double Minutes_WStart = 0;
    double Hours_WEnd = 0;
    double Hours_WStart = 0;
    double Second_Length = 0;
    double Minute_Length = 0;
    double Hour_Length = 0;
    bool GenerateAutoHands = false; // hands drawn by geometry
    QString AutoHandsFile;          // hands file in use while AutoHands
    bool AutoHands = false;         // hands from the loaded hands file
    std::uint32_t SecondsColor = 0; // red in the low byte
    std::uint32_t MinutesColor = 0;
    std::uint32_t HoursColor = 0;
    std::uint8_t n_Second = 15; // steps per quarter turn
    std::uint8_t n_Minute = 60;
    std::uint8_t n_Hour = 24;
    std::uint8_t Offset = 0;      // pivot row and column in each hand image
    std::uint8_t ClockRadius = 0; // side of each hand image
    std::uint8_t ClockFormat = 0; // 0 no hands, 1 hours and minutes, 2 with seconds
    QString ErrDescription;       // last failure of GetBMPArray
    std::int32_t ErrNumber = 0;
    double BMPWidth = 0; // of the last bitmap that passed the header tests
    double BMPHeight = 0;

    std::int32_t GetHandByteSize() const { return 0; }

    // The stored colour bytes of a hand colour: Y, Cb, Cr high byte first, 03 FF.
    static std::array<std::uint8_t, 8> GetColorArray(std::uint32_t color);

    // The 16384 levels (0..128) of a custom hand bitmap, rows in file order.
    // Empty on failure, with ErrNumber and ErrDescription set; a later success
    // leaves them as they were.
    QByteArray GetBMPArray(const QString& fileName);
};

// The levels of a bitmap file's bytes (GetBMPArray without the file): an
// uncompressed 8-bit 128 x 128 Windows bitmap, pixel indices mapped through its
// palette (grey = the entry's red), read from the header's pixel-data offset.
// On failure returns empty and sets number and description.
QByteArray handBitmapLevels(QByteArrayView file, int& number, QString& description, double& width, double& height);
