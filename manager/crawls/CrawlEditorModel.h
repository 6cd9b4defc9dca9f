#pragma once
// The crawl editor's logic without its window: the stored options, the vertical placement and
// font sizes by standard, the moving preview's step, the right-to-left converter and the
// limits of the number boxes.
#include "library/clsOrvansRegistry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QValidator>

#include <cstdint>
#include <memory>
#include <optional>

namespace crawleditor {

// The editor's own standards: 1 525i/59.94, 2 625i/50, 3 1080i/59.94, 4 1080i/50, 5 720p/59.94.
inline const QStringList kStandardCaptions{QStringLiteral("525i/59.94"), QStringLiteral("625i/50"),
                                           QStringLiteral("1080i/59.94"), QStringLiteral("1080i/50"),
                                           QStringLiteral("720p/59.94")};

// The options kept in section "Crawl". A stored value that does not read as a number in its
// range gives its default.
struct CrawlEditorOptions {
    int left = 0, top = 0, width = 0, height = 0; // twips
    QString fileName = QStringLiteral("Crawl01");
    int videoStandard = 2; // option index 0 to 4
    int direction = 1;     // 1 LTR, 2 RTL, 3 TTB, 4 BTT; other stored numbers are kept
    int qrvBuffer = 2048;
    bool createOvl = true;
    bool fadeIn = true;
    int rate = 1, repeat = 3, pause = 1;
    int textTransparency = 100, backTransparency = 100;
    int verticalLine = 9; // placement list position 0 to 20
    uint32_t backColor = 255;
    uint32_t textColor = 16777215;

    // mainWidth and mainHeight (twips) give the default size: three quarters of each.
    static CrawlEditorOptions Load(const orvanetalun::clsOrvansRegistry* settings, int mainWidth, int mainHeight);
    // The options the window writes at close: position, size, direction and buffer.
    void SaveAtClose(const orvanetalun::clsOrvansRegistry* settings) const;
    // The crawl settings written on Send and when a crawl logo is saved.
    void SaveCrawlSettings(const orvanetalun::clsOrvansRegistry* settings) const;
};

// "0%" to "100%" in steps of 5.
QStringList PlacementItems();
// The font sizes of a standard (1 to 5) and the size shown after filling.
QStringList FontSizes(int standard);
QString DefaultFontSize(int standard);
// The first video line for a font size and a placement in percent; none for a standard
// outside 1 to 5.
std::optional<int> PlacementLine(int standard, double size, double percent);

// Key and paste limits: a box takes only digits, and the number it would hold is at most max.
// A clamping box turns a number above max into max instead of refusing it.
class NumberLimitValidator : public QValidator {
public:
    NumberLimitValidator(int max, QObject* parent = nullptr, bool clamp = false)
        : QValidator(parent), max_(max), clamp_(clamp)
    {}
    State validate(QString& input, int& pos) const override;

private:
    int max_;
    bool clamp_;
};
inline constexpr int kTimingLimit = 255;
inline constexpr int kFontSizeLimit = 150;
inline constexpr int kLineLimit = 1080;

// The moving preview: the box inside its container, moved one step per tick.
class CrawlPreviewMotion {
public:
    double left = 0, top = 0, width = 0, height = 0; // the box, twips
    double containerWidth = 0, containerHeight = 0;
    int direction = 1;
    int standard = 3;
    int rate = 1;
    int pauseSeconds = 0;
    int intervalMs = 10;
    int previewScale = 1;

    // Twips per tick: rate × fields per second × interval / 1000.
    double Step() const;
    // One tick; true when the box left the area and the pause (in ms, 32-bit) began.
    bool step();
    bool Pausing() const { return pauseMs_ > 0; }
    int32_t PauseMs() const { return pauseMs_; }
    // The pause timer's tick: the box moves again.
    void EndPause() { pauseMs_ = 0; }

private:
    bool restart(bool left);
    int32_t pauseMs_ = 0;
};

// Runs of the digits "0" to "9" reversed in place, a "." or "," between digits counting as part
// of the run: "ab 123" -> "ab 321", "12.5" -> "5.21", "12." -> "21.".
QString ReverseDigitRuns(const QString& text);

// The text a preview box shows for an entry: line breaks removed; for a vertical direction
// (any but 1 and 2) every character then stands on a line of its own, each line ending in "\n".
QString PreviewText(const QString& entry, int direction);

// Puts each line of right-to-left text into display order (characters reversed, paired
// brackets mirrored). The result is UTF-16LE after a two-byte order mark.
class RtlConverter {
public:
    int16_t Buffer() const { return buffer_; }
    void setBuffer(int16_t value) { buffer_ = value; }
    // Converts the text; the count n: n - 1 characters follow the mark.
    int32_t Convert(const QString& text);
    // Byte i of the last result; 0 outside it.
    uint8_t Byte(int32_t index) const;
    const QByteArray& Result() const { return result_; }

private:
    int16_t buffer_ = 2048;
    QByteArray result_;
};

} // namespace crawleditor
