/*
 * Keeps the text images of the three elements in the shared studio state and paints their samples
 * onto the panes. A pointer drag runs through ImgText_MouseDown, ImgText_MouseMove and
 * ImgText_MouseUp; a changed setting enters through redraw, which acts as the end of a drag. Both
 * paths align the element's images and then repaint, and TextDragActive is the gate they must
 * pass. Each pane has one font size shared by all elements, so SetTextSize has to run before an
 * element is measured or drawn. RenderFormattedText is a separate path that reuses the samples,
 * colours and positions left by the others.
 */
#include "studio/clocks/TextElements.h"

#include "studio/clocks/frmAnalogClock.h"
#include "studio/formatting/CommandSupport.h"
#include "studio/logofile/TextElementData.h"
#include "studio/model/StudioState.h"

#include "common/SampleText.h"
#include "common/clsDateFormatter.h"
#include "platform/forms/MsgBox.h"
#include "platform/gdi/GdiError.h"
#include "platform/gdi/PictureSurface.h"
#include "platform/gdi/Raster.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"
#include "studio/model/StudioLogging.h"

#include <QTabWidget>

#include <cmath>

namespace {

const QChar kDegree(0x00B0);

// Rounds to the nearest whole number with halves going to the even one, where a plain cast would
// cut off: 3.5 gives 4 and 2.5 gives 2.
int whole(double value)
{
    return int(vb::CLng(value));
}

} // namespace

// An unknown number falls back to the full fill pane and is not reported, so callers that must
// reject it check elementOf or the range themselves. Image 9, for example, is the date on the full
// combined pane.
TextPane TextElements::paneOf(int image)
{
    static constexpr TextPane panes[12] = {TextPane::Fill0, TextPane::Fill0,  TextPane::Combo0, TextPane::Combo0,
                                           TextPane::Fill1, TextPane::Fill1,  TextPane::Combo1, TextPane::Combo1,
                                           TextPane::Fill0, TextPane::Combo0, TextPane::Fill1,  TextPane::Combo1};
    return image >= 0 && image < 12 ? panes[image] : TextPane::Fill0;
}

// The first eight images alternate, so the remainder is the element: image 5 gives 1, the digital
// clock.
int TextElements::elementOf(int image)
{
    if (image >= 0 && image < 8)
        return image % 2;
    return image >= 8 && image < 12 ? 2 : -1;
}

int TextElements::firstImage(int element)
{
    return element == 2 ? 8 : element;
}

// Element 1 gives 1, 3, 5 and 7. The date has its own run because its images were appended after
// the first eight.
std::array<int, 4> TextElements::imagesOf(int element)
{
    if (element == 2)
        return {8, 9, 10, 11};
    return {element, element + 2, element + 4, element + 6};
}

bool TextElements::chosen(int element) const
{
    return element == 2 ? s_.DateChoosen : element == 0 || element == 1 ? s_.TextChoosen[std::size_t(element)] : false;
}

// Any number other than 0 and 1 gives the date item, so the range has to be checked before the
// call.
TextLogoItem& TextElements::item(int element)
{
    return element == 0 ? s_.TemperatureItem : element == 1 ? s_.DigitalClockItem : s_.DateItem;
}

// There is no bounds check here. The date's images exist only after SetUpDateImages, so callers
// compare the index with the vector's size first.
TextImage& TextElements::image(int index)
{
    return s_.TextImages.ImgText[std::size_t(index)];
}

// The counter only goes up, so the image raised last has the highest Front; imageAt relies on
// this.
void TextElements::bringToFront(TextImage& img)
{
    img.Front = ++s_.TextImages.FrontCounter;
}

// ---- samples and colours ----

void TextElements::SetTextInfo()
{
    std::array<QString, 3>& samples = s_.LogoTextSamples;
    // Only the low byte selects the sample. 0 empties it, and a value without a case leaves the
    // previous text standing.
    switch (lowByte(s_.TemperatureItem.FormatBytes)) {
    case 0: samples[0].clear(); break;
    case 1: samples[0] = QStringLiteral("-10C"); break;
    case 2: samples[0] = QStringLiteral("-10") + kDegree + QLatin1Char('C'); break;
    case 3: samples[0] = QStringLiteral("-10"); break;
    case 4: samples[0] = QStringLiteral("110F"); break;
    case 5: samples[0] = QStringLiteral("110") + kDegree + QLatin1Char('F'); break;
    case 6: samples[0] = QStringLiteral("110"); break;
    case 7: samples[0] = QStringLiteral("-10") + kDegree; break;
    case 8: samples[0] = QStringLiteral("110") + kDegree; break;
    default: break;
    }
    switch (lowByte(s_.DigitalClockItem.FormatBytes)) {
    case 0: samples[1].clear(); break;
    case 1: samples[1] = QStringLiteral("00:00:00:00"); break;
    case 2:
    case 6: samples[1] = QStringLiteral("00:00:00"); break;
    case 3:
    case 7: samples[1] = QStringLiteral("00:00"); break;
    case 4: samples[1] = QStringLiteral("00:00:00 AM"); break;
    case 5: samples[1] = QStringLiteral("00:00 AM"); break;
    default: break;
    }
    try {
        samples[2] = clsDateFormatter().FormatDate(s_.DateItem.DateFormat);
    } catch (const vb::VbError& e) {
        qCDebug(lcStudioClocks) << "TextElements::SetTextInfo: clsDateFormatter failed:" << e.what();
        // The date sample stays as it was.
    }
    // Drawing reads this copy, not the items, so a new colour shows only after SetTextInfo has
    // run.
    s_.TextElementColors = {s_.TemperatureItem.Color, s_.DigitalClockItem.Color, s_.DateItem.Color};
}

bool TextElements::anyPaneShown()
{
    for (TextPane pane : {TextPane::Fill0, TextPane::Combo0, TextPane::Fill1, TextPane::Combo1})
        if (host_.textPane(pane).visible())
            return true;
    return false;
}

void TextElements::ChangeTextColor(int element)
{
    // A colour does not alter the extent of the text, so the images are not measured again here as
    // they are in refreshTextElement.
    if (!anyPaneShown() || element < 0 || element > 2 || !chosen(element))
        return;
    SetTextInfo();
    redraw(firstImage(element));
}

// Safe to repeat, since each list is only ever grown. Entry 0 of both lists must already exist: it
// is the template from which the new entries take their remaining fields.
void TextElements::SetUpDateImages()
{
    TextElementImages& t = s_.TextImages;
    if (t.ImgText.size() < 12) {
        TextImage copy = t.ImgText[0];
        copy.Visible = false;
        copy.Border = false;
        t.ImgText.resize(12, copy);
    }
    if (t.ImgTextFormatted.size() < 14) {
        TextImage copy = t.ImgTextFormatted[0];
        copy.Visible = false;
        copy.Tag = QStringLiteral("Date");
        t.ImgTextFormatted.resize(14, copy);
    }
}

// Only visibility changes. Sizes, positions and the Placed marks stay for the next time the images
// are shown.
void TextElements::HideTextImages()
{
    for (TextImage& img : s_.TextImages.ImgText)
        img.Visible = false;
    host_.textImagesChanged();
}

void TextElements::setElementVisible(int element, bool visible)
{
    // The size test lets this run for the date before SetUpDateImages has added its images; the
    // missing ones are skipped.
    for (int i : imagesOf(element))
        if (std::size_t(i) < s_.TextImages.ImgText.size())
            image(i).Visible = visible;
    host_.textImagesChanged();
}

// ---- sizes and places ----

std::optional<double> TextElements::textSize(const QString& setting, int videoStandard, bool quarter)
{
    const double scale = quarter ? 4.0 : 1.0;
    bool numeric = false;
    const double n = setting.trimmed().toDouble(&numeric);
    // A number is rounded before it is scaled, so "30" gives 30 on a full pane and 7.5 on a
    // quarter pane.
    if (numeric)
        return double(vb::CInt(n)) / scale;
    // Size names are fractions of a base that depends on the video standard, compared without
    // regard to case. With a base of 480, "Medium" would give 48 on a full pane and 12 on a
    // quarter pane.
    const double base = TextSizeBase(videoStandard);
    const QString upper = setting.toUpper();
    if (upper == QLatin1String("SMALL"))
        return base / 20 / scale;
    if (upper == QLatin1String("MEDIUM"))
        return base / 10 / scale;
    if (upper == QLatin1String("LARGE"))
        return base / 8 / scale;
    return std::nullopt;
}

// The slot belongs to the pane, not to the element, so the last call wins. Call it for the right
// element just before measuring or drawing. A setting that gives no size leaves the slot as it
// was.
void TextElements::SetTextSize(int element, TextPane pane)
{
    if (element < 0 || element > 2)
        return;
    if (const std::optional<double> size = textSize(item(element).FontSize, s_.VideoStandard, isQuarterPane(pane)))
        s_.TextImages.PaneFontSize[std::size_t(pane)] = *size;
}

void TextElements::SetImageSize(int index, const QString& text)
{
    const int element = elementOf(index);
    if (element < 0 || std::size_t(index) >= s_.TextImages.ImgText.size())
        return;
    // Uses whatever size the pane holds now, so SetTextSize must have run for this element and
    // pane.
    const double size = s_.TextImages.PaneFontSize[std::size_t(paneOf(index))];
    const QSize extent = sampletext::extent(sampletext::faceFor(item(element).FontName), size, text);
    TextImage& img = image(index);
    img.Width = float(extent.width());
    img.Height = float(extent.height());
    // The frame stays until RedrawTextElements draws the text and takes it off.
    img.Border = true;
    host_.textImagesChanged();
}

// Needs the width and height from SetImageSize, as it centres the image on its line.
void TextElements::SetDefaultTextPosition(int index)
{
    const int element = elementOf(index);
    if (element < 0 || std::size_t(index) >= s_.TextImages.ImgText.size())
        return;
    const gdi::PictureSurface& pane = host_.textPane(paneOf(index));
    TextImage& img = image(index);
    // Both halves are whole-number divisions: on a pane 720 wide an image 101 wide gets 360 - 50 =
    // 310.
    img.Left = float(whole(pane.width()) / 2 - whole(img.Width) / 2);
    const int line = element == 0 ? 1 : element == 1 ? 3 : 5;
    // The rounded product is divided by 7 in whole numbers: for the digital clock on a pane 480
    // high, 1440 / 7 gives 205, and an image 40 high starts at 185.
    img.Top = float(whole(pane.height() * line) / 7 - whole(img.Height) / 2);
    host_.textImagesChanged();
}

void TextElements::layOutTextElement(int element)
{
    if (element < 0 || element > 2)
        return;
    // Shown first, because RedrawTextElements passes over hidden images.
    setElementVisible(element, true);
    placeTextElement(element);
    redraw(firstImage(element));
}

void TextElements::placeTextElement(int element)
{
    if (element < 0 || element > 2)
        return;
    // The order matters: the sample text and the pane sizes feed SetImageSize, and its result
    // feeds SetDefaultTextPosition.
    SetTextInfo();
    for (TextPane pane : {TextPane::Fill0, TextPane::Combo0, TextPane::Fill1, TextPane::Combo1})
        SetTextSize(element, pane);
    const std::array<int, 4> images = imagesOf(element);
    for (int i : images)
        SetImageSize(i, s_.LogoTextSamples[std::size_t(element)]);
    for (int i : images)
        SetDefaultTextPosition(i);
    // Keeps placeUnplacedElements from moving the element back to its default place at a later
    // repaint.
    s_.TextImages.Placed[std::size_t(element)] = true;
}

void TextElements::placeUnplacedElements()
{
    // Without a loaded picture nothing is placed or marked, so the element gets its turn at the
    // first repaint after one is loaded.
    if (!s_.PictureLoaded)
        return;
    for (int element = 0; element < 3; ++element) {
        if (s_.TextImages.Placed[std::size_t(element)] || !chosen(element))
            continue;
        const int first = firstImage(element);
        // Testing one image is enough, as setElementVisible switches the four together.
        if (std::size_t(first) < s_.TextImages.ImgText.size() && image(first).Visible)
            placeTextElement(element);
    }
}

// Keeps the element where the operator left it: only width and height change, so the text grows or
// shrinks from its top left corner.
void TextElements::refreshTextElement(int element)
{
    if (element < 0 || element > 2 || !chosen(element))
        return;
    SetTextInfo();
    for (TextPane pane : {TextPane::Fill0, TextPane::Fill1, TextPane::Combo0, TextPane::Combo1})
        SetTextSize(element, pane);
    for (int i : imagesOf(element))
        SetImageSize(i, s_.LogoTextSamples[std::size_t(element)]);
    redraw(firstImage(element));
}

void TextElements::redraw(int index)
{
    // ImgText_MouseUp does nothing unless a drag is active, so one is declared here.
    // RedrawTextElements ends it again.
    s_.TextImages.TextDragActive = true;
    // Settings change while no picture is loaded; only a drag reports the missing picture.
    quietWithoutPicture_ = true;
    ImgText_MouseUp(index);
    quietWithoutPicture_ = false;
}

// ---- dragging ----

void TextElements::ImgText_MouseDown(int index, float x, float y)
{
    const int element = elementOf(index);
    if (element < 0 || std::size_t(index) >= s_.TextImages.ImgText.size())
        return;
    s_.TextImages.TextDragActive = true;
    // The pane slots may still hold another element's sizes, and the image is measured from them
    // below.
    for (TextPane pane : {TextPane::Fill0, TextPane::Fill1, TextPane::Combo0, TextPane::Combo1})
        SetTextSize(element, pane);
    // The settings window comes to the element's tab; it is loaded, not shown.
    frmAnalogClock::instance(s_, host_).SSTab2->setCurrentIndex(element == 2 ? 3 : element);
    SetImageSize(index, s_.LogoTextSamples[std::size_t(element)]);
    // The grab point inside the image, against which DragTextImage measures each move.
    s_.TextImages.TextDragStartX = x;
    s_.TextImages.TextDragStartY = y;
}

void TextElements::ImgText_MouseMove(int index, float x, float y)
{
    if (s_.TextImages.TextDragActive && index >= 0 && std::size_t(index) < s_.TextImages.ImgText.size() && index < 12)
        DragTextImage(index, x, y);
}

void TextElements::ImgText_MouseUp(int index)
{
    if (!s_.TextImages.TextDragActive)
        return;
    // Aligning comes first so that the repaint draws the text at the new place on all four panes.
    SyncTextImages(index);
    RedrawTextElements();
}

// Moves only the image under the pointer; its three twins follow in SyncTextImages when the button
// is released.
void TextElements::DragTextImage(int index, float x, float y)
{
    const gdi::PictureSurface& pane = host_.textPane(paneOf(index));
    TextImage& img = image(index);
    // Pointer positions are pixels: the movement is taken in whole pixels.
    const int dx = whole(double(x) - double(s_.TextImages.TextDragStartX));
    const int dy = whole(double(y) - double(s_.TextImages.TextDragStartY));
    const float width = float(pane.width());
    const float height = float(pane.height());
    // Only one branch runs per move. At an edge with the pointer pushing outward, that side is set
    // to the edge and the movement along the other axis is dropped for this event. A free move may
    // step past an edge; the next outward one brings it back.
    if (img.Left <= 0 && dx < 0)
        img.Left = 0;
    else if (img.Top <= 0 && dy < 0)
        img.Top = 0;
    else if (dx > 0 && img.Left + img.Width >= width)
        img.Left = width - img.Width;
    else if (dy > 0 && img.Top + img.Height >= height)
        img.Top = height - img.Height;
    else {
        img.Left += float(dx);
        img.Top += float(dy);
    }
    host_.textImagesChanged();
}

void TextElements::SyncTextImages(int index)
{
    const int element = elementOf(index);
    if (element < 0 || std::size_t(index) >= s_.TextImages.ImgText.size())
        return;
    // Taken by value as the reference for the other three images of the element.
    const TextImage given = image(index);
    const bool givenQuarter = isQuarterPane(paneOf(index));
    for (int other : imagesOf(element)) {
        if (other == index || std::size_t(other) >= s_.TextImages.ImgText.size())
            continue;
        TextImage& img = image(other);
        const bool quarter = isQuarterPane(paneOf(other));
        // Quarter panes are a quarter of the full size in each direction: a left of 100 on a full
        // pane becomes 25 on a quarter pane, and 25 becomes 100 the other way. Width and height
        // are not scaled here, as each image is measured in its own pane's font.
        const float scale = quarter == givenQuarter ? 1.0f : quarter ? 0.25f : 4.0f;
        img.Left = given.Left * scale;
        img.Top = given.Top * scale;
    }
    host_.textImagesChanged();
}

void TextElements::RedrawTextElements()
{
    TextElementImages& t = s_.TextImages;
    // A call outside a drag or redraw paints nothing.
    if (!t.TextDragActive)
        return;
    // Ends the drag on every way out, so a failed picture copy cannot leave the image stuck to the
    // pointer.
    struct End {
        TextElementImages& t;
        ClocksHost& host;
        ~End()
        {
            t.TextDragActive = false;
            host.textImagesChanged();
        }
    } end{t, host_};

    // Has to come before the drawing loop, which uses the positions it sets.
    placeUnplacedElements();
    const int w = whole(s_.DibWidth);
    // The height may carry a sign, as bitmap heights do to give the row order; only its size
    // matters for copying.
    const int h = whole(std::abs(s_.DibHeight));
    const int w4 = whole(s_.DibWidth / 4);
    const int h4 = whole(std::abs(s_.DibHeight) / 4);
    // Copying the stored picture over the pane wipes the text of the last repaint. The quarter
    // pane is shrunk from the full one before any text is drawn, so it gets its own text at its
    // own size and not a second, scaled one.
    auto copy = [&](const gdi::DcPtr& source, TextPane full, TextPane quarter) {
        gdi::PictureSurface& pane = host_.textPane(full);
        if (!gdi::bitBlt(&pane.hdc(), 0, 0, w, h, source.get(), 0, 0, gdi::SrcCopy)) {
            if (!quietWithoutPicture_)
                forms::MsgBox(QStringLiteral("DIB copy Error, Contact Orvane with Error ")
                                  + vb::Str(gdi::getLastError()),
                              forms::vbOKOnly);
            return false;
        }
        pane.refresh();
        gdi::PictureSurface& small = host_.textPane(quarter);
        gdi::stretchBlt(&small.hdc(), 0, 0, w4, h4, &pane.hdc(), 0, 0, w, h, gdi::SrcCopy);
        small.refresh();
        return true;
    };
    // The first failure stops both the second copy and the text, so at most one message appears.
    if (!copy(s_.FillDC, TextPane::Fill0, TextPane::Fill1) || !copy(s_.ComboDC, TextPane::Combo0, TextPane::Combo1))
        return;

    for (std::size_t i = 0; i < t.ImgText.size() && i < 12; ++i) {
        TextImage& img = t.ImgText[i];
        if (!img.Visible)
            continue;
        img.Border = false;
        // Raising the images in drawing order makes the stacking match the paint: a later index
        // lies over an earlier one, both on the pane and for imageAt.
        bringToFront(img);
        const int element = elementOf(int(i));
        const TextPane paneId = paneOf(int(i));
        gdi::PictureSurface& pane = host_.textPane(paneId);
        // Each pane draws the element at the size its font was given for it.
        SetTextSize(element, paneId);
        sampletext::fillOutline(pane.hdc(), whole(img.Left), whole(img.Top),
                                sampletext::faceFor(item(element).FontName), t.PaneFontSize[std::size_t(paneId)],
                                gdi::ColorRef(s_.TextElementColors[std::size_t(element)]) & 0xFFFFFFu,
                                s_.LogoTextSamples[std::size_t(element)]);
        pane.refresh();
    }
}

int TextElements::imageAt(TextPane pane, float x, float y) const
{
    int found = -1;
    std::uint32_t front = 0;
    const std::vector<TextImage>& images = s_.TextImages.ImgText;
    for (std::size_t i = 0; i < images.size() && i < 12; ++i) {
        const TextImage& img = images[i];
        if (!img.Visible || paneOf(int(i)) != pane)
            continue;
        // The left and top edges belong to the image, the right and bottom ones do not: with a
        // left of 10 and a width of 20 it covers 10 up to but not including 30.
        if (x < img.Left || y < img.Top || x >= img.Left + img.Width || y >= img.Top + img.Height)
            continue;
        // On equal Front values the later index wins, which is the one drawn last.
        if (found < 0 || img.Front >= front) {
            found = int(i);
            front = img.Front;
        }
    }
    return found;
}

// ---- the formatted panes ----

void TextElements::RenderFormattedText()
{
    // The distance between the work pane and the formatted pane, which turns a position on one
    // into the same spot on the other. With lefts of 20 and 5 it is 15, so text at 100 goes to
    // 115.
    const int dx = whole(host_.textPane(TextPane::Fill0).left() - host_.textPane(TextPane::FormattedFill0).left());
    const int dy = whole(host_.textPane(TextPane::Fill0).top() - host_.textPane(TextPane::FormattedFill0).top());
    if (!chosen(0) && !chosen(1) && !chosen(2))
        return;
    // Guarantees the entries indexed below, up to 13 in the formatted list and 8 in the source
    // list, even if the date was not set up before.
    SetUpDateImages();
    std::vector<TextImage>& f = s_.TextImages.ImgTextFormatted;
    const std::vector<TextImage>& src = s_.TextImages.ImgText;
    for (std::size_t i = 0; i < 8; ++i) {
        // The tag decides which element an image follows, not its index. Both sources lie on the
        // full fill pane, so positions must have been aligned by SyncTextImages to hold for the
        // other panes.
        const TextImage& from = f[i].Tag == QLatin1String("Temperature") ? src[0] : src[1];
        // The first four are full size, the next four quarter size: 115 becomes 28.75.
        const float scale = i < 4 ? 1.0f : 0.25f;
        f[i].Left = (from.Left + float(dx)) * scale;
        f[i].Top = (from.Top + float(dy)) * scale;
    }
    // The date's images, 10 and 11 at full size and 12 and 13 at a quarter, follow image 8.
    // Entries 8 and 9 are not moved here.
    for (std::size_t i = 10; i < 14; ++i) {
        const float scale = i < 12 ? 1.0f : 0.25f;
        f[i].Left = (src[8].Left + float(dx)) * scale;
        f[i].Top = (src[8].Top + float(dy)) * scale;
    }
    // The three numbers are looked up by element, so they must stand in the order temperature,
    // digital clock, date.
    drawPaneText(TextPane::FormattedFill0, {0, 1, 10});
    drawPaneText(TextPane::FormattedCombo0, {2, 3, 11});
    // The quarter panes are 4:1 copies of their full-size twins, as the format made them.
    for (auto [quarter, full] : {std::pair{TextPane::FormattedFill1, TextPane::FormattedFill0},
                                 std::pair{TextPane::FormattedCombo1, TextPane::FormattedCombo0}}) {
        gdi::PictureSurface& to = host_.textPane(quarter);
        gdi::PictureSurface& from = host_.textPane(full);
        // Runs after the text has been drawn on the full panes, so the copy already contains it
        // and no text is drawn here.
        formatting::support::quarterCopy(from, to, from.pixelWidth(), from.pixelHeight());
        to.refresh();
    }
    host_.textImagesChanged();
}

// Draws onto what the pane already holds and does not restore the picture first, unlike
// RedrawTextElements. The samples and colours are those of the last SetTextInfo.
void TextElements::drawPaneText(TextPane paneId, const std::array<int, 3>& formattedImages)
{
    gdi::PictureSurface& pane = host_.textPane(paneId);
    for (int element = 0; element < 3; ++element) {
        if (!chosen(element))
            continue;
        TextImage& img = s_.TextImages.ImgTextFormatted[std::size_t(formattedImages[std::size_t(element)])];
        img.Visible = true;
        img.Border = false;
        bringToFront(img);
        // Needed for each element in turn, because the one before may have left its own size in
        // the pane's slot.
        SetTextSize(element, paneId);
        sampletext::fillOutline(pane.hdc(), whole(img.Left), whole(img.Top),
                                sampletext::faceFor(item(element).FontName),
                                s_.TextImages.PaneFontSize[std::size_t(paneId)],
                                gdi::ColorRef(s_.TextElementColors[std::size_t(element)]) & 0xFFFFFFu,
                                s_.LogoTextSamples[std::size_t(element)]);
        pane.refresh();
    }
}
