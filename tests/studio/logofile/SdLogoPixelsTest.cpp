// The SD pixel records of the still, slate and animation writers.
#include "studio/logofile/SdLogoPixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace sdpixels;

namespace {

std::vector<std::uint8_t> bytesOf(const QByteArray& a)
{
    return std::vector<std::uint8_t>(a.begin(), a.end());
}

LogoPixelTable uniformRow(std::uint8_t r, std::uint8_t g, std::uint8_t b, int key, int n)
{
    return LogoPixelTable{LogoPixelRow(std::size_t(n), convertSdPixel(r, g, b, std::int16_t(key)))};
}

// The formulas written out once more, independently: bit-by-bit fields and
// the chroma terms in their stated order.
unsigned bitwiseField(double v)
{
    unsigned out = 0;
    for (int bit = 11; bit >= 0; --bit) {
        const double p = std::pow(2.0, bit);
        if (v > p - 1) {
            out |= 1u << bit;
            v -= p;
        }
    }
    return out;
}

QByteArray referenceEncode(const gdi::Dib& fill, const gdi::Dib& key, int l0, int nl, int p0, int np)
{
    QByteArray out;
    for (int i = 0; i < nl; ++i) {
        std::vector<double> Y(np), Cb(np), Cr(np);
        std::vector<int> K(np);
        for (int j = 0; j < np; ++j) {
            const auto c = fill.pixel(p0 + j, l0 + i);
            const double R = double(c % 256), G = double((c / 256) % 256), B = double((c / 65536) % 256);
            const double yn = R / 255 * 0.299 + G / 255 * 0.587 + B / 255 * 0.114;
            const double cbn = 0.564 * (B / 255 - yn);
            const double crn = 0.713 * (R / 255 - yn);
            Y[j] = std::floor(yn * 3504 + 256 + 0.5);
            Cb[j] = std::floor(cbn * 3584 + 2048 + 0.5);
            Cr[j] = std::floor(crn * 3584 + 2048 + 0.5);
            K[j] = int(key.pixel(p0 + j, l0 + i) % 256);
        }
        unsigned pair = 0;
        for (int j = 0; j < np; ++j) {
            double chroma;
            if (j == 0)
                chroma = Cb[0] / 4 + Cb[0] / 2 + Cb[1] / 4;
            else if (j == 1)
                chroma = Cr[0] / 4 + Cr[0] / 2 + Cr[1] / 4;
            else if (j % 2 == 0)
                chroma = Cb[j - 1] / 4 + Cb[j] / 2 + Cb[j + 1] / 4;
            else
                chroma = Cr[j - 2] / 4 + Cr[j - 1] / 2 + Cr[j] / 4;
            const unsigned k = bitwiseField(std::floor(K[j] * 2048.0 / 255 + 0.5));
            if (j % 2 == 0)
                pair = k;
            const unsigned c = bitwiseField(chroma), y = bitwiseField(Y[j]);
            out.append(char(pair >> 4));
            out.append(char(((pair & 15) << 4) | (c >> 8)));
            out.append(char(c & 255));
            out.append(char(k >> 4));
            out.append(char(((k & 15) << 4) | (y >> 8)));
            out.append(char(y & 255));
        }
    }
    return out;
}

} // namespace

TEST(SdLogoPixels, WhiteAndBlackRecords)
{
    const auto white = bytesOf(encodeSdPixelRows(uniformRow(255, 255, 255, 255, 4)));
    ASSERT_EQ(white.size(), 24u);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(std::vector<std::uint8_t>(white.begin() + 6 * p, white.begin() + 6 * p + 6),
                  (std::vector<std::uint8_t>{0x80, 0x08, 0x00, 0x80, 0x0E, 0xB0}));
    const auto black = bytesOf(encodeSdPixelRows(uniformRow(0, 0, 0, 0, 2)));
    EXPECT_EQ(std::vector<std::uint8_t>(black.begin(), black.begin() + 6),
              (std::vector<std::uint8_t>{0x00, 0x08, 0x00, 0x00, 0x01, 0x00}));
}

TEST(SdLogoPixels, RedRowKeysAndChromaRounding)
{
    const auto red = uniformRow(255, 0, 0, 255, 4);
    EXPECT_EQ(red[0][0].Y, 1304);
    EXPECT_EQ(field12(sdChroma(red[0], 0)), 1444);
    EXPECT_EQ(field12(sdChroma(red[0], 1)), 3839);
    EXPECT_EQ(field12(sdChroma(red[0], 2)), 1444);
    EXPECT_EQ(field12(sdChroma(red[0], 3)), 3839);

    EXPECT_EQ(sdKeyField(128), 1028);
    EXPECT_EQ(sdKeyField(255), 2048);
    EXPECT_EQ(sdKeyField(0), 0);

    // Keys 255 and 0 on a pair: pixel 1 carries the pair key 2048 and its own 0.
    LogoPixelTable pair{{convertSdPixel(9, 9, 9, 255), convertSdPixel(9, 9, 9, 0)}};
    const auto b = bytesOf(encodeSdPixelRows(pair));
    EXPECT_EQ(b[6], 0x80);
    EXPECT_EQ(b[7] >> 4, 0x0);
    EXPECT_EQ(b[9], 0x00);
    EXPECT_EQ(b[10] >> 4, 0x0);

    // Cb 2048 and 2049 give 2048.25 for pixel 0, written as 2049.
    LogoPixelRow row(2);
    row[0].Cb = 2048;
    row[1].Cb = 2049;
    EXPECT_DOUBLE_EQ(sdChroma(row, 0), 2048.25);
    EXPECT_EQ(field12(2048.25), 2049);
    EXPECT_EQ(field12(5000), 4095);
    EXPECT_EQ(field12(-3), 0);
}

TEST(SdLogoPixels, RandomPictureMatchesAnIndependentEncoder)
{
    const int w = 40, h = 9;
    gdi::Dib fill(w, h, 24), key(w, h, 24);
    std::mt19937 rng(77);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            fill.setPixel(x, y, gdi::rgb(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
            const int k = int(rng() % 256);
            key.setPixel(x, y, gdi::rgb(k, k, k));
        }
    const LogoPlacementRect place{2, 6, 4, 32};
    const LogoPixelTable table = readSdPixelTable(fill, key, place);
    const QByteArray ours = encodeSdPixelRows(table);
    EXPECT_EQ(ours, referenceEncode(fill, key, 2, 6, 4, 32));
    // Appended to a file's bytes, the same records after what stood there.
    fs::ByteWriter file;
    file.bytes("HEAD");
    encodeSdPixelRows(table, file);
    EXPECT_EQ(file.data(), QByteArray("HEAD") + ours);
}
