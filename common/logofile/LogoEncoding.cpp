/*
 * Converts numbers, colours and key levels to the bytes a logo file stores, and back again where a
 * reader needs it. Multi-byte values go out high byte first. The functions share no state, and
 * only the file padding touches the disk. The level functions work on twoByteFromReal, the colour
 * functions meet in EightByteColour, and both padding functions take their count from paddingTo8.
 */
#include "common/logofile/LogoEncoding.h"

#include "platform/fs/AtomicFile.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace logofile {

std::uint16_t twoByteFromReal(double x)
{
    // NaN and infinity are refused first, because the integer casts below are undefined for them.
    if (!std::isfinite(x))
        vb::raise(vb::ErrOverflow);
    // The two bytes are derived separately: 300.5 gives high 1, and its low byte is 300 Mod 256 =
    // 44, so the word is 0x012C. A negative x floors to a high byte below 0 and raises overflow.
    const double high = std::floor(x / 256.0);
    if (high < 0 || high > 255)
        vb::raise(vb::ErrOverflow);
    const double rounded = vb::RoundHalfEven(x);
    const auto low = static_cast<std::int64_t>(std::fmod(rounded, 256.0));
    return static_cast<std::uint16_t>((static_cast<int>(high) << 8) | static_cast<int>(low & 0xFF));
}

int maxLevelScale(std::uint16_t logoType)
{
    return logoType == 2 ? 2048 : 512;
}

std::uint16_t maxLevelFromPercent(double percent, int scale)
{
    // At scale 512, 75 percent stores 25 * 512 / 100 = 128 and 100 percent stores 0. A percentage
    // above 100 turns negative and raises overflow.
    return twoByteFromReal((100.0 - percent) * scale / 100.0);
}

double percentFromMaxLevel(std::uint16_t raw, int scale)
{
    return 100.0 - double(raw) * 100.0 / double(scale);
}

std::array<std::uint8_t, 8> EightByteColour::bytes() const
{
    return {std::uint8_t(Y >> 8),  std::uint8_t(Y),  std::uint8_t(Cb >> 8), std::uint8_t(Cb),
            std::uint8_t(Cr >> 8), std::uint8_t(Cr), std::uint8_t(K >> 8),  std::uint8_t(K)};
}

EightByteColour EightByteColour::fromBytes(QByteArrayView eight)
{
    auto word = [&](int i) { return std::uint16_t((std::uint8_t(eight[i]) << 8) | std::uint8_t(eight[i + 1])); };
    EightByteColour c;
    // Short input yields the all-zero colour instead of reading past the view, so a caller that
    // must tell the two apart checks the size itself.
    if (eight.size() < 8)
        return c;
    c.Y = word(0);
    c.Cb = word(2);
    c.Cr = word(4);
    c.K = word(6);
    return c;
}

std::uint16_t keyLevelFromPercent(int levelPercent)
{
    // Integer division drops the fraction: 50 percent gives 51150 / 100 = 511.
    return static_cast<std::uint16_t>(levelPercent * 1023 / 100);
}

EightByteColour colourToEightByte(std::uint32_t colour, std::uint16_t keyLevel)
{
    const double red = colour & 0xFF;
    const double green = (colour >> 8) & 0xFF;
    const double blue = (colour >> 16) & 0xFF;
    // Summed in this order, each channel normalised first: other orders round
    // differently for a few colours.
    const double y = (red / 255) * 0.299 + (green / 255) * 0.587 + (blue / 255) * 0.114;
    const double cb = 0.564 * (blue / 255 - y);
    const double cr = 0.713 * (red / 255 - y);
    EightByteColour c;
    // Adding 0.5 before floor rounds halves up. White (y = 1) gives 940, black gives 64, and any
    // grey has both chroma values at 512.
    c.Y = static_cast<std::uint16_t>(std::floor(876 * y + 64 + 0.5));
    c.Cb = static_cast<std::uint16_t>(std::floor(896 * cb + 512 + 0.5));
    c.Cr = static_cast<std::uint16_t>(std::floor(896 * cr + 512 + 0.5));
    c.K = keyLevel;
    return c;
}

std::int32_t YCbCrToColor(QByteArrayView colourBytes)
{
    if (colourBytes.size() < 8)
        return -1;
    // Looks at the high byte of all four words, so a K with its high bit set also gives -1
    // although K takes no part in the colour.
    for (int i = 0; i < 8; i += 2)
        if (std::uint8_t(colourBytes[i]) >= 128)
            return -1;
    const EightByteColour c = EightByteColour::fromBytes(colourBytes);
    const double y = (c.Y - 64.5) / 876;
    const double cb = (c.Cb - 512.5) / 896;
    const double cr = (c.Cr - 512.5) / 896;
    auto limit = [](double v) {
        const double r = vb::RoundHalfEven(v);
        return r <= 0 ? 0 : r > 255 ? 255 : int(r);
    };
    const int red = limit(255 * (y + cr / 0.713));
    const int blue = limit(255 * (y + cb / 0.564));
    // Green is solved from the already rounded and limited red and blue, so it must come last.
    const int green = limit((255 / 0.587) * (y - 0.299 * red / 255 - 0.114 * blue / 255));
    return red + 256 * green + 65536 * blue;
}

std::array<std::uint8_t, 6> packPixel12(std::uint16_t pairKey, std::uint16_t chroma, std::uint16_t key,
                                        std::uint16_t luma)
{
    // Each value is masked to 12 bits, so an oversized one loses its high bits instead of spilling
    // into its neighbour.
    const std::uint64_t bits = (std::uint64_t(pairKey & 0xFFF) << 36) | (std::uint64_t(chroma & 0xFFF) << 24)
                               | (std::uint64_t(key & 0xFFF) << 12) | std::uint64_t(luma & 0xFFF);
    std::array<std::uint8_t, 6> out{};
    for (int i = 0; i < 6; ++i)
        out[i] = std::uint8_t(bits >> (8 * (5 - i)));
    return out;
}

std::array<std::uint8_t, 3> packPixelType1(std::uint8_t keyCode, std::uint16_t luma, std::uint16_t chroma)
{
    // Key code 8, luma 940 and chroma 512 pack to 0x8EB200.
    const std::uint32_t bits =
        (std::uint32_t(keyCode & 0xF) << 20) | (std::uint32_t(luma & 0x3FF) << 10) | std::uint32_t(chroma & 0x3FF);
    return {std::uint8_t(bits >> 16), std::uint8_t(bits >> 8), std::uint8_t(bits)};
}

std::uint8_t keyCodeType1(int key)
{
    if (key <= 0)
        return 0;
    // Rounds to the nearest step: 15 gives 0, 16 gives 1, 128 gives 4 and 255 gives 8.
    const int code = (key + 16) / 32;
    return std::uint8_t(code > 8 ? 8 : code);
}

qsizetype paddingTo8(qsizetype length)
{
    // The outer remainder turns 8 into 0 for a length that already fits: 13 needs 3, 16 needs
    // none.
    return (8 - length % 8) % 8;
}

void padToMultipleOf8(QByteArray& bytes)
{
    const qsizetype pad = paddingTo8(bytes.size());
    if (pad > 0)
        bytes.append(pad, '\0');
}

bool padFileToMultipleOf8(const QString& path, QString* error)
{
    QFile file(path);
    const auto failed = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.errorString());
    const qint64 length = file.size();
    const qsizetype pad = paddingTo8(length);
    if (pad == 0)
        return true;
    // Copied a block at a time: a logo may be hundreds of MB.
    constexpr qint64 Block = 1024 * 1024;
    fs::AtomicFile out(path);
    if (!out.open())
        return failed(out.errorString());
    // The length is not 0 here, since an empty file needs no pad and has returned, so the block
    // holds at least one byte.
    QByteArray block(qsizetype(std::min(length, Block)), Qt::Uninitialized);
    for (qint64 done = 0; done < length;) {
        const qint64 got = file.read(block.data(), std::min<qint64>(block.size(), length - done));
        // A file that shrinks during the copy lands here too; returning before commit keeps the
        // partial copy from replacing it.
        if (got <= 0)
            return failed(file.error() != QFileDevice::NoError ? file.errorString()
                                                               : QStringLiteral("The file ended before its size."));
        if (!out.write(QByteArrayView(block.constData(), got)))
            return failed(out.errorString());
        done += got;
    }
    if (!out.write(QByteArray(pad, '\0')) || !out.commit())
        return failed(out.errorString());
    return true;
}

} // namespace logofile
