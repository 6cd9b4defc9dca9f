#pragma once
// The logo details panel of the "File Utilities" page as plain state: the
// frames, the value labels, the time offset boxes, the colour swatches, the
// preview with its six grid lines, the logo outline and the thumbnail. The
// logo file reader and the procedures below change it; the main window shows
// it, putting the texts into its labels with setPlainText.
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class QLabel;

struct PanelFrame {
    QString caption;
    int left = 0; // twips, relative to the File Utilities frame
    int top = 0;
    int width = 0;
    int height = 0;
    bool visible = false;
};

class LogoDetailsPanel {
public:
    static constexpr int ValueCount = 32;
    static constexpr int TimeOffsetBoxCount = 8;

    enum class ScaleUnit { Twips, Pixels };

    struct Outline {
        bool visible = false;
        double left = 0;
        double top = 0;
        double width = 0;
        double height = 0;
    };

    // The panel as designed.
    LogoDetailsPanel();

    // fPreview 0 main, 1 temperature, 2 network information (not part of the panel),
    // 3 digital clock, 4 analog clock.
    std::array<PanelFrame, 5> fPreview;
    // Value labels; their titles do not change.
    std::array<QString, ValueCount> lPrevInfo;
    // Background colours set on value labels (the hand colour swatches 29 to 31); white otherwise.
    std::array<std::optional<std::uint32_t>, ValueCount> lPrevInfoBackColor;
    // 0 to 3 the digital clock's sign, hours, minutes, seconds; 4 to 7 the analog clock's.
    std::array<QString, TimeOffsetBoxCount> lblTimeOffset;
    // Frame 3 stands in front of frame 1 after a digital clock without temperature.
    bool digitalClockFrameInFront = false;
    // The animation check box cAnimation.
    bool cAnimation = false;

    // The preview pPreview inside Picture6: unit, place, inner size, grid lines and what it shows.
    ScaleUnit previewUnit = ScaleUnit::Twips;
    double previewLeft = 0;
    double previewTop = 0;
    double previewWidth = 3840;
    double previewHeight = 2190;
    // vpLine 0 to 2: left of the vertical lines; 3 to 5: top of the horizontal lines.
    std::array<double, 6> vpLine{896, 1920, 2944, 540, 1080, 1620};
    Outline pLogo;    // the logo outline, in twips
    QImage thumbnail; // drawn unscaled at (0, 0); null when the preview is clear

    // Texts of a temperature (kind 1) or digital clock element (kind 2 alone, 3 beside a
    // temperature) with its frame; timeOffsets (8 bytes, sign at 1, hours 3, minutes 5,
    // seconds 7) only for the clock. Any other kind changes nothing.
    void LogoDetailsText(std::int16_t kind, std::int16_t format, std::int16_t horizontal, std::int16_t vertical,
                         std::int16_t fontSize, std::int16_t mode, const QString& fontName,
                         const std::array<std::uint8_t, 8>* timeOffsets = nullptr);

    // Places the six grid lines for a thumbnail's video standard over the preview's inner
    // size (pixels). A standard outside 0 to 3 raises vb::VbError 11 before any line moves.
    void LayoutPreviewGrid(std::int16_t standard);

    // The preview reset of the main window: outline hidden at 0, values 0 to 10 "Logo Not Selected".
    void resetLogoPreview();
    // Hides the temperature, digital clock and analog clock frames.
    void hideElementFrames();
    // Empties values 0 to 10 and hides the outline (a cancelled logo choice).
    void clearMainValues();

    // Texts of the codes as the frames show them.
    static QString temperatureFormatText(int code);
    static QString clockFormatText(int code);
    static QString fontSizeText(int code);
    static QString modeText(int code);
    static QString fontNameText(const QString& fontName);
    static QString analogFormatText(int code); // empty for a code without a text
};

// Grid line positions for a preview of inner size width x height: three vertical
// lefts and three horizontal tops. Throws vb::VbError 11 for a standard outside 0 to 3.
std::array<double, 6> previewGridLines(int standard, double width, double height);

// Sets a label's text as plain text: names and texts from files never render as rich text.
void setPlainText(QLabel& label, const QString& text);
