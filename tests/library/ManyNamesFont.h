#pragma once
// A font file with thousands of extra "name" entries in its table directory, each pointing at
// a large name table of its own (pairs share one), all before the font's own "name" entry, so
// that the font's own names are still the ones that count. A reader that reads every such
// table in full takes time that grows with the square of the file's size. Header only, so that
// the tests and the benchmarks can share it.
#include "platform/fs/ByteReader.h"
#include "platform/fs/ByteWriter.h"
#include "tests/library/FontFixtures.h"

#include <QByteArray>

#include <cstdint>

namespace fontfixtures {

// The words of the extra tables' area: at any even offset in it a table starts with 4095
// records whose strings (at most 3 * 4095 bytes on) all lie inside the file.
inline constexpr uint16_t kDecoyWord = 0x0FFF;
inline constexpr int kDecoyTableBytes = 6 + 12 * kDecoyWord;

// `font` with `extra` more "name" entries at the front of its directory.
inline QByteArray withManyNameEntries(const QByteArray& font, int extra)
{
    fs::ByteReader in(font);
    in.skip(4);
    const uint16_t tables = in.u16be();
    const qsizetype shift = qsizetype(16) * extra;
    const qsizetype area = (qsizetype(font.size()) + shift + 1) & ~qsizetype(1);

    fs::ByteWriter out;
    out.bytes(font.left(4)).u16be(uint16_t(tables + extra)).bytes(font.mid(6, 6));
    for (int k = 0; k < extra; ++k)
        out.bytes("name").u32be(0).u32be(uint32_t(area + 2 * (k / 2))).u32be(kDecoyTableBytes);
    in.seek(12);
    for (int i = 0; i < tables; ++i) {
        const QByteArray tag = in.bytes(4);
        const uint32_t checksum = in.u32be();
        const uint32_t offset = in.u32be();
        const uint32_t length = in.u32be();
        out.bytes(tag).u32be(checksum).u32be(uint32_t(offset + shift)).u32be(length);
    }
    out.bytes(font.mid(12 + 16 * tables));
    out.zeros(area - (qsizetype(font.size()) + shift));
    for (qsizetype n = (extra + 1) + kDecoyTableBytes / 2; n > 0; --n)
        out.u16be(kDecoyWord);
    return out.take();
}

// A small hand-made font ("Many Names", PostScript "ManyNames", bold and italic) grown to
// 112 KB by 3623 more "name" entries.
inline QByteArray manyNamesFont()
{
    const QByteArray base = buildTrueType(microsoftNames("Many", "Names", "Many Names", "ManyNames"), 0x21);
    return withManyNameEntries(base, 3623);
}

} // namespace fontfixtures
