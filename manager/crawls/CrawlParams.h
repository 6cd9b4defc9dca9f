#pragma once
// The values a crawl logo stores, gathered from the crawl editor's controls: rate, font size,
// repeat, pause, font name, colours, opacities, first video line, direction and text. The
// writer, the reader and the send command work on these plain values, so that none of them
// needs the window.
#include "common/logofile/LogoSections.h"
#include "library/clsOrvansRegistry.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace orvanetalun {
class clsFontManager;
}

namespace crawleditor {

// Crawl directions (the tool bar keys "LTR", "RTL", "TTB", "BTT").
enum CrawlDirection : int32_t {
    DirectionLeftToRight = 1,
    DirectionRightToLeft = 2,
    DirectionTopToBottom = 3,
    DirectionBottomToTop = 4,
};

// What goes into a crawl logo.
struct CrawlParams {
    uint8_t rate = 1;
    uint8_t fontSize = 60;
    uint8_t repeat = 3;
    uint8_t pause = 1;
    QString fontName = QStringLiteral("Default Font"); // the name the logo names
    // 1: fontName is a PostScript name, 2: a full name; 0 before any catalogued font was chosen.
    int32_t fontKind = 0;
    logofile::FontName32 fontNameBytes{};
    uint32_t textColor = 16777215; // red + 256 x green + 65536 x blue
    uint32_t backColor = 255;
    int textOpacity = 100; // slider values 0 to 100
    int backOpacity = 100;
    uint16_t verticalLine = 0; // first video line of the crawl
    int32_t direction = DirectionLeftToRight;
    QString text; // as typed, lines ending in CR LF
};

// The crawl editor's controls as the gathering reads them.
struct CrawlControls {
    QString rateText, fontSizeText, repeatText, pauseText; // the editable lists' texts
    int fontItemData = 0;                                  // serial number of the chosen font, 0 for "Default Font"
    QString fontListText = QStringLiteral("Default Font");
    int32_t fontKind = 0;          // the window's current value; kept for "Default Font"
    uint32_t textColor = 16777215; // of preview box 0
    uint32_t backColor = 255;
    int textOpacity = 100, backOpacity = 100;
    QString verticalLineText;   // "Line#"
    int placementIndex = 9;     // selected entry of the placement list
    int videoStandardIndex = 2; // option 0 to 4
    bool createOvl = true, fadeIn = true;
    QString fileNameText; // "File Name"
    QString enterText;    // the crawl text
    int32_t direction = DirectionLeftToRight;
};

// The parameters, or the reason the controls cannot be stored (in the program's words).
struct GatheredCrawl {
    std::optional<CrawlParams> params;
    QString error;
};

// Reads the controls as a crawl logo stores them. Rate, size, repeat and pause are the lists'
// numbers rounded (halves to even; blank or non-numeric text gives 0) and must lie in 0 to 255;
// the line in 0 to 65535, the colours in 0 to 16777215, the opacities in 0 to 100; the text
// must fit the crawl logo's code page. A chosen font is looked up by "FONT" and its serial
// number in five digits; a PostScript name that starts with a double quote gives its full name
// instead (kind 2), any other its PostScript name (kind 1).
GatheredCrawl GatherCrawlParameters(const CrawlControls& controls, orvanetalun::clsFontManager* fonts);

// The 32-byte font name: "Default Font" stands for "Arial-BoldMT"; at most 32 characters,
// without a terminating zero when all 32 are used; a character the code page cannot hold ends
// the copy there.
logofile::FontName32 CrawlFontNameToBytes(const QString& name);

// The lists of rate ("1" to "15"), repeat and pause ("0" to "30").
QStringList RateListItems();
QStringList RepeatListItems();
QStringList PauseListItems();

// The file name box must hold a plain name: not blank, not "." or "..", without "/", "\", ":"
// or control characters. Empty when it is fine, otherwise the message.
QString CrawlFileNameProblem(const QString& fileName);

// The crawl settings saved before a crawl logo is written (file name, timing, placement entry,
// opacities and the option boxes), from the controls and their gathered values.
void CrawlSettingsSave(const orvanetalun::clsOrvansRegistry* settings, const CrawlControls& controls,
                       const CrawlParams& params);

} // namespace crawleditor
