#include "studio/formatting/FormatSelection.h"

namespace formatting {

namespace {

struct Span {
    int first = -1; // first set bit
    int last = -1;  // last set bit
};

Span spanOf(std::uint8_t mask)
{
    Span s;
    for (int b = 0; b < 4; ++b) {
        if (mask & (1u << b)) {
            if (s.first < 0)
                s.first = b;
            s.last = b;
        }
    }
    return s;
}

int rowHeight(int videoStandard)
{
    switch (videoStandard) {
    case 0: return 160;
    case 1: return 192;
    case 2: return 270;
    default: return 240;
    }
}

} // namespace

SelectionMasks selectionMasks(const std::array<bool, 16>& segUsed)
{
    SelectionMasks m;
    for (int c = 0; c < 4; ++c)
        if (segUsed[c] || segUsed[c + 4] || segUsed[c + 8] || segUsed[c + 12])
            m.column = std::uint8_t(m.column | (1u << c));
    for (int r = 0; r < 4; ++r)
        if (segUsed[4 * r] || segUsed[4 * r + 1] || segUsed[4 * r + 2] || segUsed[4 * r + 3])
            m.row = std::uint8_t(m.row | (1u << r));
    return m;
}

SelectionResult selectionWindow(SelectionMasks masks, int videoStandard, int platform)
{
    SelectionResult result;
    const bool sd = videoStandard == 0 || videoStandard == 1;
    const Span cols = spanOf(masks.column & 0x0F);
    const Span rows = spanOf(masks.row & 0x0F);

    // Columns.
    if (cols.first < 0) {
        result.error = SelectionError::A;
        return result;
    }
    if (sd) {
        if (cols.last == 3) {
            result.error = SelectionError::A;
            return result;
        }
        // SD masks 5 and 7 span three columns.
    } else if (platform == 1) {
        // One column or two adjacent ones; 12 (columns 2, 3) is two adjacent.
        if (cols.last - cols.first > 1 || (cols.last - cols.first == 1 && masks.column != (3u << cols.first))) {
            result.error = SelectionError::C;
            return result;
        }
    }
    const int columnWidth = sd ? 256 : 512;
    result.window.W = (cols.last - cols.first + 1) * columnWidth;
    result.window.GX = cols.first * columnWidth;

    // Rows.
    if (rows.first < 0 || (sd && rows.last == 3)) {
        result.error = SelectionError::B;
        return result;
    }
    // A window that includes the fourth row takes the 1080i numbers in both HD standards.
    const int height = rows.last == 3 ? 270 : rowHeight(videoStandard);
    result.window.H = (rows.last - rows.first + 1) * height;
    result.window.GY = rows.first * height;
    return result;
}

QString selectionErrorText(SelectionError error)
{
    switch (error) {
    case SelectionError::A:
        return QStringLiteral("Selection error, Restart Tessaline, if problem persists contact Orvan.");
    case SelectionError::B: return QStringLiteral("You Must Select an area of the Picture to format");
    case SelectionError::C: return QStringLiteral("Improper selection, Selection must be 1 or 2 boxes wide only");
    case SelectionError::None: break;
    }
    return {};
}

FormatWindow optimisedWindow(std::int32_t cropLeft, std::int32_t cropTop, std::int32_t cropWidth,
                             std::int32_t cropHeight)
{
    FormatWindow w;
    w.W = (cropWidth / 256 + 1) * 256;
    w.H = (cropHeight % 2 == 0) ? cropHeight + 2 : cropHeight + 1;
    w.GX = cropLeft;
    w.GY = cropTop;
    return w;
}

TextKeyRule textKeyRule(const std::array<bool, 3>& textChosen, const std::array<int, 3>& fontMode, bool keySupplied)
{
    if (keySupplied || !(textChosen[0] || textChosen[1] || textChosen[2]))
        return TextKeyRule::Nothing;
    static constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& p : pairs)
        if (textChosen[p[0]] && textChosen[p[1]] && fontMode[p[0]] != fontMode[p[1]])
            return TextKeyRule::MixedModes;
    for (int i = 0; i < 3; ++i)
        if (textChosen[i])
            return fontMode[i] == 0 ? TextKeyRule::EmptyKey : TextKeyRule::Nothing;
    return TextKeyRule::Nothing;
}

QString mixedModesText()
{
    return QStringLiteral("A key must be supplied to use mixed mode font rendering. Set all font modes "
                          "either to Key rendering or Fill rendering.");
}

} // namespace formatting
