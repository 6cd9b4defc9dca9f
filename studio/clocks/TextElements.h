#pragma once
// The temperature, digital clock and date elements on the main window's work
// panes: their sample texts and colours, their images' sizes and default
// places, the drag that moves the four images of an element in step, the
// repaint that draws every visible element's text as a filled outline, and
// the drawing of the chosen elements into the formatted panes.
//
// Elements: 0 temperature, 1 digital clock, 2 date. ImgText images: 0 to 7
// alternate temperature and digital clock on the full fill (0, 1), full
// combined (2, 3), quarter fill (4, 5) and quarter combined (6, 7) panes;
// 8 to 11 are the date's on the same four panes.
#include "studio/clocks/ClocksHost.h"
#include "studio/model/TextElementImages.h"

#include <QString>

#include <array>
#include <optional>

struct StudioState;
struct TextLogoItem;

class TextElements {
public:
    TextElements(StudioState& state, ClocksHost& host) : s_(state), host_(host) {}

    // Image tables.
    static TextPane paneOf(int image);  // the pane an ImgText image lies on
    static int elementOf(int image);    // its element; -1 for another number
    static int firstImage(int element); // 0, 1 or 8: the image on the full fill pane
    // The element's four images in pane order: full fill, full combined, quarter fill, quarter combined.
    static std::array<int, 4> imagesOf(int element);

    // Sample texts and colours from the items.
    void SetTextInfo();
    // Copies the element's new colour and redraws, when a pane is shown and the element chosen.
    void ChangeTextColor(int element);
    // Adds the date's images (ImgText 8 to 11, ImgTextFormatted 10 to 13), hidden.
    void SetUpDateImages();
    // Hides every ImgText image.
    void HideTextImages();
    // Shows or hides the element's four images.
    void setElementVisible(int element, bool visible);

    // The font size of a size setting on a full or quarter pane; none for a
    // setting that is neither a number nor a size name. Throws vb::VbError
    // (overflow) for a number outside the 16-bit range.
    static std::optional<double> textSize(const QString& setting, int videoStandard, bool quarter);
    // Gives the pane the element's font size.
    void SetTextSize(int element, TextPane pane);
    // Sizes the image to the text in its pane's font and its element's face, and frames it.
    void SetImageSize(int image, const QString& text);
    // Centres the image horizontally on its pane, on its element's line (1/7, 3/7, 5/7 of the height).
    void SetDefaultTextPosition(int image);

    // A new logo: the element's images shown, sized, put at their default places and drawn.
    void layOutTextElement(int element);
    // The element's images sized and put at their default places, not drawn.
    void placeTextElement(int element);
    // A setting of the element changed: its images are sized anew and the panes redrawn.
    void refreshTextElement(int element);
    // Commits the positions from the image and repaints (TextDragActive, then
    // ImgText_MouseUp); without a work picture it only aligns, without a message.
    void redraw(int image);

    // Pointer on an image; x and y are pixels relative to the image.
    void ImgText_MouseDown(int image, float x, float y);
    void ImgText_MouseMove(int image, float x, float y);
    void ImgText_MouseUp(int image);
    void DragTextImage(int image, float x, float y);
    void SyncTextImages(int image);
    void RedrawTextElements();
    // The visible image in front at a pane point, or -1.
    int imageAt(TextPane pane, float x, float y) const;

    // Whether any of the four work panes is shown.
    bool anyPaneShown();

    // The chosen elements on the formatted panes, placed where they were left
    // on the fill pane and drawn into the formatted fill and combined panes.
    void RenderFormattedText();

private:
    bool chosen(int element) const;
    TextLogoItem& item(int element);
    TextImage& image(int index);
    void bringToFront(TextImage& image);
    void drawPaneText(TextPane pane, const std::array<int, 3>& formattedImages);
    // Chosen, shown elements that no layout has placed yet take their default
    // places over the loaded picture before they are drawn.
    void placeUnplacedElements();

    StudioState& s_;
    ClocksHost& host_;
    bool quietWithoutPicture_ = false;
};
