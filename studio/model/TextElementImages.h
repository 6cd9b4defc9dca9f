#pragma once
// Where the temperature, digital clock and date elements sit on the work
// panes: one rectangle ("image") per element and pane. An image has no
// picture: its place and size mark where the element's text is drawn on the
// pane and where the pointer takes hold of it; its visibility says whether the
// element is drawn there.
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The panes the elements lie on: the unformatted fill and combined panes and
// the formatted fill and combined panes, each full size (0) and quarter size (1).
enum class TextPane : int {
    Fill0,
    Fill1,
    Combo0,
    Combo1,
    FormattedFill0,
    FormattedFill1,
    FormattedCombo0,
    FormattedCombo1,
};
inline constexpr int TextPaneCount = 8;

// True for the quarter-size panes.
constexpr bool isQuarterPane(TextPane pane)
{
    return pane == TextPane::Fill1 || pane == TextPane::Combo1 || pane == TextPane::FormattedFill1
           || pane == TextPane::FormattedCombo1;
}

struct TextImage {
    float Left = 0;
    float Top = 0;
    float Width = 0;
    float Height = 0;
    bool Visible = false;
    bool Border = false;     // the thin frame of an element being held
    std::uint32_t Front = 0; // stacking: the highest lies in front
    QString Tag;             // "Temperature", "DClock" or "Date" (formatted images)
};

struct TextElementImages {
    // ImgText: 0 to 7 by design, 8 to 11 (the date's) added at start-up.
    std::vector<TextImage> ImgText = std::vector<TextImage>(8);
    // ImgTextFormatted: 0 to 7 by design; 8 and 9 are not element images;
    // 10 to 13 (the date's) added at start-up.
    std::vector<TextImage> ImgTextFormatted = designedFormatted();
    // Font size in points that each pane was last given for an element.
    std::array<double, TextPaneCount> PaneFontSize{8.25, 8.25, 8.25, 8.25, 8.25, 8.25, 8.25, 8.25};
    std::uint32_t FrontCounter = 0;
    // Each element (0 temperature, 1 digital clock, 2 date) has been sized and
    // put at its default place over a picture.
    std::array<bool, 3> Placed{};

    // A drag, or a request to commit the positions and repaint, is under way.
    bool TextDragActive = false;
    // Pointer position at the press, relative to the pressed image, in pixels.
    float TextDragStartX = 0;
    float TextDragStartY = 0;

    static std::vector<TextImage> designedFormatted()
    {
        std::vector<TextImage> images(10);
        for (int i = 0; i < 8; ++i)
            images[std::size_t(i)].Tag = i % 2 == 0 ? QStringLiteral("Temperature") : QStringLiteral("DClock");
        return images;
    }
};
