#pragma once
// What the slate editor needs of the main window's slate controls.
#include <QColor>
#include <QStringList>

// The slate palette's two rows of colour cells: text colours and background colours.
enum class SlateSwatchRow { Text, Back };

class SlateHost {
public:
    virtual ~SlateHost() = default;

    // Paints colour cell index (0-15) of a palette row.
    virtual void setSlateSwatch(SlateSwatchRow row, int index, const QColor& colour) = 0;
    // The slate font list: its number of entries, and filling it with the
    // given families, sorted as the list sorts them.
    virtual int slateFontCount() const = 0;
    virtual void setSlateFonts(const QStringList& families) = 0;
    // The point size list: its number of entries and its selection (-1 for none).
    virtual int slatePointSizeCount() const = 0;
    virtual void setSlatePointSizeIndex(int index) = 0;
    // The background colour sample beside the palette.
    virtual void setSlateBackSample(const QColor& colour) = 0;
    // Alignment buttons 2 (left), 3 (centre) and 4 (right) of the slate tool bar.
    virtual void setSlateAlignButton(int button, bool down) = 0;
};
