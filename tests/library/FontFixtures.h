#pragma once
// Font files for the font tests: the pinned DejaVu and Liberation files, hand-made TrueType
// files with chosen tables, and copies of real fonts under another family name.
#include "platform/fs/ByteWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace fontfixtures {

// The pinned test fonts: every .ttf of fonts-dejavu-core and fonts-liberation2.
QStringList pinnedFontFiles();
QString dejaVuSans();     // DejaVuSans.ttf
QString liberationSans(); // LiberationSans-Regular.ttf

struct NameSpec {
    uint16_t platformID;
    uint16_t encodingID;
    uint16_t languageID;
    uint16_t nameID;
    QByteArray bytes;
};

// A TrueType file of a "head" table (magic as given), an optional "OS/2" table with the
// selection bits and a "name" table of the records; utf16be gives a name's bytes and
// microsoftNames the names of a Microsoft-platform font (family, subfamily, full name and
// PostScript name). Defined here, so that the benchmarks can build fonts too.
inline QByteArray utf16be(const QString& text)
{
    QByteArray out;
    for (QChar c : text) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

inline QByteArray buildTrueType(const std::vector<NameSpec>& names, std::optional<uint16_t> fsSelection,
                                uint32_t magic = 0x5F0F3CF5)
{
    struct Table {
        QByteArray tag;
        QByteArray data;
    };
    std::vector<Table> tables;

    fs::ByteWriter head;
    head.u32be(0x00010000).u32be(0x00010000).u32be(0).u32be(magic).zeros(54 - 16);
    tables.push_back({"head", head.take()});

    if (fsSelection) {
        fs::ByteWriter os2;
        os2.u16be(1).zeros(60).u16be(*fsSelection).zeros(86 - 64);
        tables.push_back({"OS/2", os2.take()});
    }

    fs::ByteWriter name;
    const uint16_t storage = uint16_t(6 + 12 * names.size());
    name.u16be(0).u16be(uint16_t(names.size())).u16be(storage);
    QByteArray strings;
    for (const NameSpec& n : names) {
        name.u16be(n.platformID).u16be(n.encodingID).u16be(n.languageID).u16be(n.nameID);
        name.u16be(uint16_t(n.bytes.size())).u16be(uint16_t(strings.size()));
        strings += n.bytes;
    }
    name.bytes(strings);
    tables.push_back({"name", name.take()});

    fs::ByteWriter file;
    file.u32be(0x00010000).u16be(uint16_t(tables.size())).u16be(0).u16be(0).u16be(0);
    uint32_t offset = uint32_t(12 + 16 * tables.size());
    for (const Table& t : tables) {
        file.bytes(t.tag).u32be(0).u32be(offset).u32be(uint32_t(t.data.size()));
        offset += uint32_t((t.data.size() + 3) & ~3);
    }
    for (const Table& t : tables) {
        file.bytes(t.data);
        file.zeros(((t.data.size() + 3) & ~3) - t.data.size());
    }
    return file.take();
}

inline std::vector<NameSpec> microsoftNames(const QString& family, const QString& subFamily, const QString& full,
                                            const QString& postscript, uint16_t language = 1033)
{
    return {
        {3, 1, language, 1, utf16be(family)},
        {3, 1, language, 2, utf16be(subFamily)},
        {3, 1, language, 4, utf16be(full)},
        {3, 1, language, 6, utf16be(postscript)},
    };
}

// A real font whose naming table says `to` wherever it said `from` (same length), so that it is
// a font no installed family knows.
QByteArray renamedFont(const QString& sourceFile, const QString& from, const QString& to);

bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace fontfixtures
