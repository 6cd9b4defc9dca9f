#pragma once
// Value encodings of the logo file: two-byte values from real numbers, the
// maximum key level, the eight-byte colour, the packed pixels of the still and
// animation writers, and the padding of a finished file to a multiple of 8.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>

namespace logofile {

// A two-byte value from a real number: the high byte is Int(x / 256), the low
// byte (x rounded, halves to even) Mod 256. Returned as the 16-bit word those two
// bytes make. Throws vb::VbError (overflow) when the high byte falls outside 0..255.
std::uint16_t twoByteFromReal(double x);

// Scale of Logo_MaxLevel: 2048 for Logo_Type 2, 512 otherwise.
int maxLevelScale(std::uint16_t logoType);

// Logo_MaxLevel for a level slider at percent v: (100 - v) * scale / 100, split
// as a two-byte value from a real number.
std::uint16_t maxLevelFromPercent(double percent, int scale);

// The percentage a reader shows for a stored Logo_MaxLevel: 100 - raw * 100 / scale.
double percentFromMaxLevel(std::uint16_t raw, int scale);

// The eight-byte colour: luma, two chroma values and the key level, each a
// two-byte big-endian value.
struct EightByteColour {
    std::uint16_t Y = 0;
    std::uint16_t Cb = 0;
    std::uint16_t Cr = 0;
    std::uint16_t K = 0;

    std::array<std::uint8_t, 8> bytes() const;
    static EightByteColour fromBytes(QByteArrayView eight); // needs 8 bytes
    friend bool operator==(const EightByteColour&, const EightByteColour&) = default;
};

// Key level stored for the analog clock's hands.
inline constexpr std::uint16_t HandsKeyLevel = 1023;

// K of a text element whose key level is given in percent: level * 1023 \ 100.
std::uint16_t keyLevelFromPercent(int levelPercent);

// The eight-byte colour of a Windows colour value (red in the low byte): the one
// colour to YCbCr conversion of the system (10-bit levels, BT.601 weights,
// difference factors 0.564 and 0.713).
EightByteColour colourToEightByte(std::uint32_t colour, std::uint16_t keyLevel);

// The Windows colour of eight stored colour bytes (key level ignored); -1 when
// fewer than 8 bytes are given or a two-byte value has its high bit set.
std::int32_t YCbCrToColor(QByteArrayView colourBytes);

// Pixel of the 12-bit layout (SD stills and animations): pair key, chroma, the
// pixel's own key and luma, 12 bits each, most significant bit first.
std::array<std::uint8_t, 6> packPixel12(std::uint16_t pairKey, std::uint16_t chroma, std::uint16_t key,
                                        std::uint16_t luma);

// Pixel of a Logo_Type 1 file: key code (4 bits), luma and chroma (10 bits each).
std::array<std::uint8_t, 3> packPixelType1(std::uint8_t keyCode, std::uint16_t luma, std::uint16_t chroma);

// The key code 0..8 of an 8-bit key in a Logo_Type 1 file (steps of 32).
std::uint8_t keyCodeType1(int key);

// Zero bytes that make a file of this length a multiple of 8 long.
qsizetype paddingTo8(qsizetype length);

// Appends zero bytes up to the next multiple of 8; the data bytes are left as they are.
void padToMultipleOf8(QByteArray& bytes);

// Pads a file on disk the same way, through the atomic writer, copying it a block
// at a time (its length does not bound the memory it takes). A file whose
// length is already a multiple of 8 is not opened for writing. False with a
// reason when the file cannot be read or rewritten (it is then unchanged).
bool padFileToMultipleOf8(const QString& path, QString* error = nullptr);

} // namespace logofile
