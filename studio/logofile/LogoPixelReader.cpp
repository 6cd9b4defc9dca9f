#include "studio/logofile/LogoPixelReader.h"

#include "studio/model/StudioState.h"

#include "platform/gdi/Raster.h"
#include "platform/vb/Vb.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Number of values 0, 1, ... up to and including limit (a loop "0 To limit").
int loopCount(double limit)
{
    return limit < 0 ? 0 : int(std::floor(limit)) + 1;
}

bool used(gdi::ColorRef colour)
{
    return colour != gdi::ClrInvalid && colour > 0;
}

// The index of the first byte of bytes[0..n) that is not 0, or n; eight at a time.
std::size_t firstSetByte(const std::uint8_t* bytes, std::size_t n)
{
    std::size_t i = 0;
    for (std::uint64_t word = 0; i + 8 <= n; i += 8) {
        std::memcpy(&word, bytes + i, 8);
        if (word != 0)
            break;
    }
    while (i < n && bytes[i] == 0)
        ++i;
    return i;
}

// The index of the last byte of bytes[0..n) that is not 0; n when there is none.
std::size_t lastSetByte(const std::uint8_t* bytes, std::size_t n)
{
    std::size_t end = n;
    for (std::uint64_t word = 0; end >= 8; end -= 8) {
        std::memcpy(&word, bytes + end - 8, 8);
        if (word != 0)
            break;
    }
    while (end > 0 && bytes[end - 1] == 0)
        --end;
    return end == 0 ? n : end - 1;
}

} // namespace

LogoPlacementRect ReadLogoPixels(gdi::DeviceContext& FormattedKeyDC, const LogoPixelReaderInput& input)
{
    const double H = input.keyPaneHeight;
    const double W = input.keyPaneWidth;

    // The first two pixels of the key's last line never count as content, and stay black.
    const int lastLine = vb::CLng(H - 1);
    gdi::setPixelV(&FormattedKeyDC, 0, lastLine, gdi::Black);
    gdi::setPixelV(&FormattedKeyDC, 1, lastLine, gdi::Black);

    // Scan every pixel: the first and last lines and columns that hold a non-black key pixel.
    const int lines = loopCount(H - 1);
    const int columns = loopCount(W - 1);
    int firstLine = -1, lastUsedLine = -1, firstColumn = -1, lastColumn = -1;
    auto mark = [&](int x, int y) {
        if (firstLine < 0)
            firstLine = y;
        lastUsedLine = y;
        if (firstColumn < 0 || x < firstColumn)
            firstColumn = x;
        if (x > lastColumn)
            lastColumn = x;
    };
    const gdi::Dib* key = FormattedKeyDC.bitmap().get();
    const bool direct = key && key->bitCount() == 24;
    for (int y = 0; y < lines; ++y) {
        if (direct && y < key->absHeight()) {
            // Same result as reading each pixel: inside the bitmap a pixel is used when any byte is set,
            // outside it reads as black.
            // The first and last set bytes of the row give its first and last used pixels.
            const std::uint8_t* row = key->row(y);
            const std::size_t bytes = std::size_t(std::max(0, std::min(columns, key->width()))) * 3;
            const std::size_t first = firstSetByte(row, bytes);
            if (first < bytes) {
                mark(int(first / 3), y);
                mark(int(lastSetByte(row, bytes) / 3), y);
            }
            continue;
        }
        if (direct)
            continue;
        for (int x = 0; x < columns; ++x)
            if (used(gdi::getPixel(&FormattedKeyDC, x, y)))
                mark(x, y);
    }

    LogoPlacementRect p;
    const int F = firstLine < 0 ? 0 : firstLine;
    const int L = lastUsedLine < 0 ? 0 : lastUsedLine;
    int lineCount = L - F + 2;
    if (lineCount % 2 != 0)
        ++lineCount;
    p.FirstLine = vb::CInt(F);
    p.LineCount = vb::CInt(lineCount);
    if (p.LineCount > H - 1)
        p.LineCount = vb::CInt(H - 1);

    const int FX = firstColumn < 0 ? 0 : firstColumn;
    const int LX = lastColumn < 0 ? 0 : lastColumn;
    int firstPixel = FX % 2 != 0 ? FX - 1 : FX;
    p.FirstPixel = vb::CInt(firstPixel);
    p.PixelCount = firstColumn < 0 ? std::int16_t(1) : vb::CInt(LX - firstPixel + 1);

    // Text elements drawn through the key take the rectangle from the panes.
    const bool textChosen = input.TextChoosen[0] || input.TextChoosen[1] || input.DateChoosen;
    const bool under256 = p.PixelCount < 256 || p.LineCount < 256;
    const bool allFill = input.FontMode[0] == 1 && input.FontMode[1] == 1 && input.FontMode[2] == 1;
    if (textChosen && under256 && !allFill) {
        const PaneGeometry& P = input.formattedFill;
        const PaneGeometry& S = input.unformattedFill;
        const double pTop = P.Top, pLeft = P.Left, pBottom = double(P.Top) + P.Height,
                     pRight = double(P.Left) + P.Width;
        const double sTop = S.Top, sLeft = S.Left, sBottom = double(S.Top) + S.Height,
                     sRight = double(S.Left) + S.Width;
        p.FirstLine = vb::CInt(pTop < sTop ? sTop - pTop - 1 : 0);
        p.FirstPixel = vb::CInt(pLeft < sLeft ? sLeft - pLeft - 1 : 0);
        const double vertical = sTop < pTop ? pTop - sTop : pBottom < sBottom ? sBottom - pBottom : 0;
        const double horizontal = sLeft < pLeft ? pLeft - sLeft : pRight < sRight ? sRight - pRight : 0;
        p.LineCount = vb::CInt(256 - vertical);
        p.PixelCount = vb::CInt(256 - horizontal);
    }

    // A whole number of 4-pixel groups, growing to the right and moving left at the right edge.
    while (p.PixelCount % 4 != 0) {
        p.PixelCount = vb::CInt(p.PixelCount + 1);
        if (p.FirstPixel + p.PixelCount - 1 > W - 1)
            p.FirstPixel = vb::CInt(p.FirstPixel - 1);
    }
    return p;
}

LogoPixelReaderInput textElementInput(const StudioState& state)
{
    LogoPixelReaderInput input;
    input.TextChoosen = state.TextChoosen;
    input.DateChoosen = state.DateChoosen;
    const TextLogoItem* items[] = {&state.TemperatureItem, &state.DigitalClockItem, &state.DateItem};
    for (int i = 0; i < 3; ++i) {
        const QByteArray& mode = items[i]->ModeBytes;
        input.FontMode[std::size_t(i)] = mode.size() >= 2 ? std::uint8_t(mode[1]) : 0;
    }
    return input;
}
