/*
 * Encodes a rectangle of a fill and a key picture into six-byte records, as the yardstick for the
 * encoder under test. Each row is first converted whole to luma, Cb, Cr and key, because the
 * chroma of a record needs its neighbours; then the records are packed from left to right. Shared
 * code with the real encoder would defeat the comparison.
 */
#pragma once
// The SD pixel records' formulas written out once more, independently of the
// encoder: bit-by-bit fields and the chroma terms in their stated order.
#include "platform/gdi/Dib.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sdreference {

// Takes each bit from 2048 down to 1 when v exceeds that bit's value less one. A fraction
// therefore rounds up (2048.25 leaves 0.25, which sets bit 0: 2049), anything above 4095 sets all
// twelve bits, and negative values give 0.
inline unsigned bitwiseField(double v)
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

// Pixels outside a picture read as black; a row's neighbours past its ends are its end records.
inline QByteArray referenceEncode(const gdi::Dib& fill, const gdi::Dib& key, int l0, int nl, int p0, int np)
{
    auto at = [](const gdi::Dib& dib, int x, int y) { return dib.contains(x, y) ? dib.pixel(x, y) : gdi::Black; };
    QByteArray out;
    for (int i = 0; i < nl; ++i) {
        std::vector<double> Y(np), Cb(np), Cr(np);
        std::vector<int> K(np);
        for (int j = 0; j < np; ++j) {
            const auto c = at(fill, p0 + j, l0 + i);
            const double R = double(c % 256), G = double((c / 256) % 256), B = double((c / 65536) % 256);
            const double yn = R / 255 * 0.299 + G / 255 * 0.587 + B / 255 * 0.114;
            const double cbn = 0.564 * (B / 255 - yn);
            const double crn = 0.713 * (R / 255 - yn);
            Y[j] = std::floor(yn * 3504 + 256 + 0.5);
            Cb[j] = std::floor(cbn * 3584 + 2048 + 0.5);
            Cr[j] = std::floor(crn * 3584 + 2048 + 0.5);
            K[j] = int(at(key, p0 + j, l0 + i) % 256);
        }
        // Only the right end needs clamping here; the left end is covered by the branches for j =
        // 0 and j = 1.
        auto cb = [&](int j) { return Cb[std::size_t(std::min(j, np - 1))]; };
        auto cr = [&](int j) { return Cr[std::size_t(std::min(j, np - 1))]; };
        unsigned pair = 0;
        for (int j = 0; j < np; ++j) {
            // Even records carry Cb and odd ones Cr. Both are centred on the pair's even pixel,
            // which is why the odd case looks back to j - 2.
            double chroma;
            if (j == 0)
                chroma = cb(0) / 4 + cb(0) / 2 + cb(1) / 4;
            else if (j == 1)
                chroma = cr(0) / 4 + cr(0) / 2 + cr(1) / 4;
            else if (j % 2 == 0)
                chroma = cb(j - 1) / 4 + cb(j) / 2 + cb(j + 1) / 4;
            else
                chroma = cr(j - 2) / 4 + cr(j - 1) / 2 + cr(j) / 4;
            const unsigned k = bitwiseField(std::floor(K[j] * 2048.0 / 255 + 0.5));
            // The even record's key is kept for the odd record that follows.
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

} // namespace sdreference
