#pragma once
// The crawl logo: a logo file that a unit plays as scrolling text. Its layout, every number
// high byte first:
//
//   header (00 02, 00 01), FAD4 (fade in and out 40, level 2048),
//   "CRWL" (left to right: rate, size, repeat, pause, text colour, background colour, font
//   name) or "CRW2" (the other directions: an item list filled with FF to a multiple of 4),
//   "TEXT" (the text), "PTXT" (right to left only: the text in display order),
//   end marker, placement block (the first video line, 0, 2, seven zeros),
//   zero bytes to a multiple of 8.
//
// Text sections are filled with zeros to a multiple of 4 that their length does not count.
#include "manager/crawls/CrawlEditorModel.h"
#include "manager/crawls/CrawlParams.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace orvanetalun {
class clsFontManager;
}

namespace crawleditor {

// The 8-byte colour record: 4, red, 0, green, 0, blue, 0, opacity (slider x 255 \ 100).
std::array<uint8_t, 8> BuildColorRecord(uint32_t colour, int opacity);

// The item list of "CRW2": rate, size, pause, repeat, font name (id 6 for a PostScript name,
// 5 otherwise; at most 31 bytes), background colour, text colour, direction code, closing 0.
QByteArray BuildCrawlItems(const CrawlParams& params);

// The whole file, padded to a multiple of 8. None, with the reason, when the text cannot be
// converted.
std::optional<QByteArray> BuildCrawlLogo(const CrawlParams& params, RtlConverter& converter, QString* error);

// Builds the file and writes it through the atomic writer: on any failure the previous file at
// the path is left as it was and the reason is given.
bool WriteCrawlLogo(const CrawlParams& params, const QString& path, RtlConverter& converter, QString* error);

// ---- reading back ---------------------------------------------------------------

struct CrawlColourRead {
    uint32_t colour = 0; // red + 256 x green + 65536 x blue
    int opacity = 0;     // slider value: byte x 100 / 255, halves to even
    friend bool operator==(const CrawlColourRead&, const CrawlColourRead&) = default;
};

// What a crawl logo holds; each part is present when the file held it.
struct CrawlLogoContents {
    std::optional<uint16_t> rate, fontSize, repeat, pause;
    std::optional<CrawlColourRead> textColour, backColour;
    std::optional<QString> fontName;  // as stored
    std::optional<int32_t> direction; // 1 for "CRWL", the code + 1 for "CRW2"
    std::optional<QString> text;      // of "TEXT"
    std::optional<uint16_t> verticalLine;
};

struct CrawlLogoRead {
    enum class Status { Read, NotALogo, Damaged };
    Status status = Status::Read;
    QString error; // "Invalid Logo Format" or why the file is damaged
    CrawlLogoContents contents;
};

// Reads a crawl logo: every section length is checked against the bytes left.
CrawlLogoRead ReadCrawlLogo(QByteArrayView file);
// The same from a file; a file that cannot be read is Damaged with the reason.
CrawlLogoRead ReadCrawlLogoFile(const QString& path);

// The entry of the font list a stored font name stands for: the full name of the catalogued
// font with that PostScript name, else of the one with that full name, else "Default Font".
QString CrawlFontListName(const QString& storedName, orvanetalun::clsFontManager* fonts);

} // namespace crawleditor
