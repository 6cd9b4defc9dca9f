/*
 * Builds in-memory logo contents that tests can serialize and read back. plainStill sets little
 * beyond a placement and pixels, everySection fills in the optional sections too, and pixelLayouts
 * varies plainStill into cases with a hand-counted pixel size. The section builders rely on
 * helpers of LogoFile.h for levels, colours and image sizes, so those fields follow the format
 * code, while the byte counts in pixelLayouts are written out as plain products to check it
 * independently. bytes turns the contents into the final file image.
 */
#pragma once
// Logo files made by the format's own writer, for the tests of the format and of its readers.
#include "common/logofile/LogoFile.h"

#include <QByteArray>

#include <vector>

namespace sample {

// A 525 still of `lines` x `pixels` with the 12-bit pixel layout and nothing else.
inline logofile::LogoFileContents plainStill(int lines, int pixels)
{
    logofile::LogoFileContents c;
    c.placement->Logo_Top = 40;
    // Holds the last line counted from zero, so 20 lines give 19 here and 20 in Logo_HDHeight.
    c.placement->Logo_Height = std::uint16_t(lines - 1);
    c.placement->Logo_Width = 720;
    c.placement->Logo_HDHeight = std::uint16_t(lines);
    c.placement->Logo_HDWidth = std::uint16_t(pixels);
    // Six bytes a pixel: 20 lines of 48 pixels need 5760 bytes. The cast comes first so that the
    // product is computed in qsizetype and not in int.
    c.pixelData = QByteArray(qsizetype(lines) * pixels * 6, '\x5A');
    return c;
}

inline logofile::FontName32 name(const char* text)
{
    // Latin-1 maps each byte of text to one character, so plain ASCII names come through
    // unchanged.
    return logofile::storedFontName(QString::fromLatin1(text));
}

// A logo with every section the system writes: thumbnail of the standard, animation
// sequence, analog clock of radius `radius`, CLSP, CWND and the three text elements.
inline logofile::LogoFileContents everySection(int standard = 0, int radius = 4)
{
    using namespace logofile;
    LogoFileContents c;
    c.fad4->Logo_FadIn = 30;
    c.fad4->Logo_MaxLevel = maxLevelFromPercent(33, 2048);
    c.fad4->Logo_Hold = 600;
    c.fad4->Logo_FadeOut = 45;
    *c.placement = PlacementBlock{76, 19, PositionLeftOfEdgeSd, 720, 0, 6, 20, 48, 2, 7};

    ThumbnailSection t;
    t.Thumb_Standard = std::uint8_t(standard);
    t.Thumb_Type = 3;
    // Copies the placement, so it has to follow the assignment to c.placement above.
    t.placement = *c.placement;
    t.temperature.Temperature_Exists = 1;
    t.temperature.Temperature_Format = 2;
    t.temperature.Temperature_Horizontal = 100;
    // The 16-bit pattern of -10, which tests that a negative position survives the unsigned field.
    t.temperature.Temperature_Vertical = 0xFFF6;
    t.temperature.Temperature_FontSize = 1;
    t.temperature.Temperature_Color = 0x00FF8040;
    t.temperature.Temperature_FontName = name("Arial");
    t.digitalClock.DClock_Exists = 1;
    t.digitalClock.DClock_Format = 4;
    t.digitalClock.DClock_Horizontal = 200;
    t.digitalClock.DClock_Vertical = 120;
    t.digitalClock.DClock_Color = 0x0000FFFF;
    t.digitalClock.DClock_FontName = name("Default Font");
    t.digitalClock.DClock_OffsetFlag = 1;
    t.digitalClock.DClock_HourOffset = 5;
    t.digitalClock.DClock_MinuteOffset = 30;
    t.analogClock.ACLK_Exists = 1;
    t.analogClock.ACLK_Format = 2;
    // Keep radius within 0 to 255: the field narrows it to a byte, while handImageBytes below gets
    // the full int.
    t.analogClock.ACLK_Raduis = std::uint8_t(radius);
    t.analogClock.ACLK_OffSet = 3;
    t.analogClock.ACLK_HourColor = 0xFFFFFF;
    const auto size = thumbnailSize(standard).value();
    t.pixels = QByteArray(size.imageBytes(), '\0');
    // A running pattern makes shifted or swapped bytes show up. It repeats after 251 bytes, a
    // prime: index 35 gives 245 and index 36 gives 252 % 251 = 1.
    for (qsizetype i = 0; i < t.pixels.size(); ++i)
        t.pixels[i] = char(i * 7 % 251);
    c.thumbnail = t;

    AnimationSequence seq;
    seq.Seq_ImageCount = 2;
    // The three segments differ in length on purpose: five entries, nine entries and none at all,
    // so a reader has to cope with an empty list.
    seq.segments.push_back({maxLevelFromPercent(0, 2048), 0, {0, 0, 0, 0, 0}});
    seq.segments.push_back({maxLevelFromPercent(50, 2048), 3, {1, 0, 1, 0, 1, 0, 1, 0, 1}});
    seq.segments.push_back({0, 1, {}});
    c.sequence = seq;

    AnalogClockSection clock;
    clock.clockFormat = 2;
    clock.radius = std::uint8_t(radius);
    clock.offset = 3;
    clock.hourSteps = 24;
    clock.minuteSteps = 60;
    clock.secondSteps = 15;
    clock.hourColour = colourToEightByte(0xFFFFFF, HandsKeyLevel);
    clock.minuteColour = colourToEightByte(0x0000FF, HandsKeyLevel);
    clock.secondColour = colourToEightByte(0x000000, HandsKeyLevel);
    clock.timeOffset = logofile::ClockTimeOffset{1, 2, 15, 0};
    // The step counts must match hourSteps, minuteSteps and secondSteps set above, since the size
    // of the hand images is derived from them.
    clock.handImages = QByteArray(handImageBytes(radius, 24, 60, 15), '\x40');
    c.analogClock = clock;

    c.clsp = ClspSection{};
    c.textWindow = TextWindowSection{360, 128};

    TemperatureSection temp;
    temp.format = 2;
    temp.horizontal = 100;
    temp.vertical = 0xFFF6;
    temp.fontSize = 1;
    temp.mode = 0;
    // The same colour as in the thumbnail, but here in the eight-byte form that also carries a key
    // level.
    temp.colour = colourToEightByte(0x00FF8040, keyLevelFromPercent(100));
    temp.fontName = name("Arial");
    c.temperature = temp;

    DigitalClockSection clk;
    clk.format = 4;
    clk.horizontal = 200;
    clk.vertical = 120;
    clk.fontSize = 7;
    clk.mode = 1;
    clk.colour = colourToEightByte(0x0000FFFF, keyLevelFromPercent(80));
    clk.fontName = name("Default Font");
    clk.timeOffset = logofile::ClockTimeOffset{1, 5, 30, 0};
    c.digitalClock = clk;

    DateSection date;
    date.dateFormat = dateFormatField(QStringLiteral("%A %d %B %Y"));
    date.horizontal = 300;
    date.vertical = 400;
    date.fontSize = 2;
    date.mode = 0;
    date.colour = colourToEightByte(0x808080, keyLevelFromPercent(60));
    date.fontName = name("Liberation Sans");
    c.date = date;

    // With CLSP present a pixel takes 3 bytes, as in pixelLayouts, so the 2 images of the sequence
    // need 2 * 20 * 48 * 3 = 5760 bytes, which equals 20 * 48 * 6.
    c.pixelData = QByteArray(20 * 48 * 6, '\x11');
    return c;
}

// A logo of each pixel layout the system writes, of 20 lines by 48 pixels, with the
// pixel bytes it needs as counted by hand from the format.
struct PixelLayoutCase {
    const char* name;
    logofile::LogoFileContents contents;
    // The pixel data is filled to exactly this size, so a test can cut one byte off to get a file
    // that is too short.
    qsizetype neededBytes;
};

inline std::vector<PixelLayoutCase> pixelLayouts()
{
    using namespace logofile;
    // Starts each case without pixels; the loop at the end adds them once the layout is settled.
    auto still = [] {
        LogoFileContents c = plainStill(20, 48);
        c.pixelData.clear();
        return c;
    };
    AnimationSequence three;
    three.Seq_ImageCount = 3;
    three.segments.push_back({0, 0, {0, 1, 2}});
    std::vector<PixelLayoutCase> cases;
    cases.push_back({"SD still", still(), 20 * 48 * 6});
    LogoFileContents sdAnimation = still();
    sdAnimation.sequence = three;
    // The three images are followed by a repeat of the last, so four are stored: 4 * 5760 = 23040
    // bytes.
    cases.push_back({"SD animation of 3 images, and the last once more", sdAnimation, 4 * 20 * 48 * 6});
    LogoFileContents hdStill = still();
    hdStill.clsp = ClspSection{};
    cases.push_back({"HD still with CLSP", hdStill, 20 * 48 * 3});
    // Copied from hdStill to keep its CLSP section. That leaves 3 bytes a pixel and no repeated
    // image: 3 * 2880 = 8640 bytes.
    LogoFileContents hdAnimation = hdStill;
    hdAnimation.sequence = three;
    cases.push_back({"HD animation of 3 images with CLSP", hdAnimation, 3 * 20 * 48 * 3});
    LogoFileContents typeOne = still();
    // Type 1 halves the pixel to 3 bytes even without a CLSP section.
    typeOne.header.Logo_Type = 1;
    cases.push_back({"HD still of Logo_Type 1", typeOne, 20 * 48 * 3});
    for (PixelLayoutCase& c : cases) {
        c.contents.pixelData = QByteArray(c.neededBytes, '\0');
        for (qsizetype i = 0; i < c.neededBytes; ++i)
            c.contents.pixelData[i] = char(i * 13 % 251);
    }
    return cases;
}

inline QByteArray bytes(const logofile::LogoFileContents& c)
{
    // Padding works on the serialized bytes in place, so it has to come last.
    QByteArray b = logofile::serializeLogoFile(c);
    logofile::padToMultipleOf8(b);
    return b;
}

} // namespace sample
