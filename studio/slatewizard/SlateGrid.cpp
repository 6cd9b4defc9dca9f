/*
 * Lays out the box grid of a video standard and turns presses on it into a selection rectangle.
 * slateGridLayout places the lines, slateGridHit uses them to find the box under a point, and
 * slateGridPress applies that box to the caller's selection. The usable column positions are twice
 * those in the kGrids table of SlateFormatter.cpp, so the two tables have to stay in step.
 */
#include "studio/slatewizard/SlateGrid.h"

namespace slatewizard {

namespace {

struct StandardGrid {
    double frameWidth, frameHeight;
    double boxWidth, rowHeight;
    double columnLeft[4];
    double lineOffset; // vertical line k: k * (W + 2 * offset) / columns - offset
    int columns;       // the divisor of the vertical lines
    int rows;          // the divisor of the horizontal lines
};

constexpr StandardGrid kGrids[4] = {
    {1440, 960, 512, 320, {-48, 464, 976, 1488}, 24, 3, 3},
    {1440, 1152, 512, 384, {-48, 464, 976, 1488}, 24, 3, 3},
    {3840, 2160, 1024, 540, {-128, 896, 1920, 2944}, 128, 4, 4},
    {2560, 1440, 1024, 480, {-256, 768, 1792, 2816}, 256, 3, 3},
};

// Column or row 1 to 4 of a coordinate by the line edges; 0 on the last edge itself.
int band(double v, const std::array<double, 3>& edges)
{
    for (int k = 0; k < 3; ++k)
        if (v < edges[std::size_t(k)])
            return k + 1;
    return v > edges[2] ? 4 : 0;
}

bool onStrip(double v, const std::array<double, 3>& edges)
{
    // A strip includes its start but not its end: an edge at 482 covers 482 up to just below 497.
    for (double e : edges)
        if (v >= e && v < e + kGridLineTwips)
            return true;
    return false;
}

} // namespace

std::optional<SlateGridLayout> slateGridLayout(int standard, double twipsX, double twipsY)
{
    if (standard < 0 || standard > 3)
        return std::nullopt;
    const StandardGrid& g = kGrids[standard];
    SlateGridLayout out;
    out.standard = standard;
    out.width = g.frameWidth + 2 * twipsX;
    out.height = g.frameHeight + 2 * twipsY;
    for (int k = 1; k <= 3; ++k) {
        // At 15 twips per pixel, 525 has width 1470 and vertical lines at 482, 988 and 1494. The
        // third lies outside the preview, so slateGridHit finds no fourth column there.
        out.vertical[std::size_t(k - 1)] = k * (out.width + 2 * g.lineOffset) / g.columns - g.lineOffset;
        out.horizontal[std::size_t(k - 1)] = k * out.height / g.rows;
    }
    return out;
}

int slateGridHit(const SlateGridLayout& layout, const SlateBoxSelection& selection, double x, double y)
{
    if (x < 0 || y < 0 || x >= layout.width || y >= layout.height)
        return 0;
    if (onStrip(x, layout.vertical) || onStrip(y, layout.horizontal))
        return 0;
    if (selection.visible && x >= selection.left && x < selection.left + selection.width && y >= selection.top
        && y < selection.top + selection.height)
        return 0;
    const int column = band(x, layout.vertical);
    const int row = band(y, layout.horizontal);
    if (column == 0 || row == 0)
        return 0;
    return 4 * (row - 1) + column;
}

// The layout must come from slateGridLayout, as its standard indexes kGrids unchecked.
QString slateGridPress(SlateBoxSelection& selection, const SlateGridLayout& layout, int box, int keys)
{
    const StandardGrid& g = kGrids[layout.standard];
    double x0 = 0, y0 = 0;
    if (box >= 1 && box <= 16) {
        // Box 7 gives column 2 and row 1.
        const int column = (box - 1) % 4;
        const int row = (box - 1) / 4;
        x0 = g.columnLeft[column];
        y0 = row == 0 ? 0 : layout.horizontal[std::size_t(row - 1)];
    }
    if (keys == GridCtrl) {
        selection = SlateBoxSelection{};
        return {};
    }
    // The keys are compared as a whole, so Shift with Ctrl (3) is a plain choice.
    if (keys != GridShift || !selection.visible) {
        selection = {true, x0, y0, g.boxWidth, g.rowHeight};
        return {};
    }
    // Shift: the smallest rectangle holding the old one and the box.
    const SlateBoxSelection was = selection;
    // In 525 at 15 twips per pixel, box 1 extended to box 5 gets height 330 + 320 - 0 = 650.
    if (y0 + g.rowHeight >= was.top + was.height)
        selection.height = y0 + g.rowHeight - was.top;
    else if (y0 < was.top)
        selection.height = was.top + was.height - y0;
    // Stays empty when the box lies within the old width, which is then kept.
    std::optional<double> width;
    if (x0 + g.boxWidth >= was.left + was.width)
        width = x0 + g.boxWidth - was.left;
    else if (x0 < was.left)
        width = was.left + was.width - x0;
    QString message;
    const bool hd = layout.standard == 2 || layout.standard == 3;
    // In 1080i, going from column 0 to column 2 needs 1920 + 1024 + 128 = 3072 twips, so width and
    // left edge keep their old values.
    if (width && hd && *width > 2048)
        message = kHdSlateWidthMessage;
    else if (width)
        selection.width = *width;
    if (message.isEmpty() && x0 <= was.left)
        selection.left = x0;
    if (y0 <= was.top)
        selection.top = y0;
    return message;
}

} // namespace slatewizard
