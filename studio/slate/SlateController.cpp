/*
 * Runs the slate editor: it keeps the slate objects and the current index in the shared
 * StudioState and reaches the controls through the host. Slot 0 of the object list is a
 * placeholder, so drawable objects start at 1 and a current index of -1 means none. Changes to the
 * list end in RepaintRTEnter, which brings the index into range, fits the entry box and redraws.
 * Loading parses the whole file before the old slate is cleared, and saving builds all bytes
 * before the target is written.
 */
#include "studio/slate/SlateController.h"
#include "library/SettingsAccess.h"
#include "studio/slate/SlateChoices.h"

#include "studio/model/StudioState.h"
#include "studio/slate/SlateFile.h"
#include "studio/slate/SlateRender.h"

#include "library/clsFileSystem.h"
#include "library/clsOrvansRegistry.h"
#include "platform/fonts/SystemFonts.h"
#include "platform/forms/DoEvents.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Twips.h"
#include "platform/fs/AtomicFile.h"
#include "platform/gdi/Text.h"
#include "platform/vb/Vb.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The lowest byte is red, then green, then blue, the order in which slatePaletteEntry packs them:
// 526583 gives red 247, green 8, blue 8.
QColor colorOf(qint32 value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Writes the slate file; a read-only target is replaced as the save command
// replaces it, and keeps its old bytes and mode when the write fails.
bool writeReplacing(const QString& path, const QByteArray& bytes, QString* error)
{
    return fs::writeFileAtomically(path, bytes, error, fs::ReadOnlyTarget::Replace);
}

} // namespace

// The quotient by 8 picks the shade step, and the three bits of the remainder say which channels
// get the high value. For p = 12 the step is 1 and the bits are 4, so red is 247, green and blue
// are 8, and the result is 526583. With p from 0 to 255 each channel stays within 0 to 255; from
// step 16 on, "low" is the larger value.
qint32 slatePaletteEntry(int p)
{
    const int n = p / 8;
    const int k = p % 8;
    const int low = 8 * n;
    const int high = 255 - 8 * n;
    const int red = (k & 4) ? high : low;
    const int green = (k & 2) ? high : low;
    const int blue = (k & 1) ? high : low;
    return red + 256 * green + 65536 * blue;
}

// Fills all 256 palette entries, but only the first eight reach the swatches.
void SlateController::setcScroll()
{
    s_.SlatePalette.assign(256, 0);
    for (int p = 0; p < 256; ++p)
        s_.SlatePalette[size_t(p)] = slatePaletteEntry(p);
    // The background row runs backwards: entry 0 goes to swatch 15 and entry 7 to swatch 8, while
    // the text row uses 0 to 7 in order.
    for (int m = 0; m < 8; ++m)
        host_.setSlateSwatch(SlateSwatchRow::Back, 15 - m, colorOf(s_.SlatePalette[size_t(m)]));
    for (int m = 0; m < 8; ++m)
        host_.setSlateSwatch(SlateSwatchRow::Text, m, colorOf(s_.SlatePalette[size_t(m)]));
}

// The font list is filled only while it is empty, so later calls skip that work; the point size is
// applied on every call.
void SlateController::LoadFonts()
{
    StudioState& s = s_;
    if (host_.slateFontCount() == 0) {
        // The progress window, when it shows, counts the fonts as they are listed.
        const QStringList families = slateFontFamilies();
        const bool progress = host_.slateProgressVisible();
        const int n = int(families.size());
        if (progress) {
            // The maximum is kept at 1 or more, so an empty font list does not give a zero range.
            host_.setSlateProgress(std::max(n, 1), 0);
            for (int p = 0; p < n; ++p)
                host_.setSlateProgress(std::max(n, 1), p + 1);
        }
        host_.setSlateFonts(families);
        if (progress)
            host_.hideSlateProgress();
    }
    // With no current object the placeholder in slot 0 gets the size instead.
    const size_t current = s.CurSlateObject < 0 ? 0 : static_cast<size_t>(s.CurSlateObject);
    if (current < s.SlateObjects.size())
        s.SlateObjects[current].PointSize = 8;
    const QString point = orvanetalun::readSetting(s.SettingsRegistry.get(), QStringLiteral("Slate"),
                                                   QStringLiteral("Point"), QStringLiteral("0"));
    // The setting holds a position in the size list, not a size. Val turns text without a leading
    // number into 0, and halves round to the even number, so "2.5" gives 2.
    const int index = static_cast<int>(vb::RoundHalfEven(vb::Val(point)));
    // -1 is let through as no selection; a position beyond the list leaves the present choice
    // alone.
    if (index >= -1 && index < host_.slatePointSizeCount())
        host_.setSlatePointSizeIndex(index);
    // Pending events are handled here, so other handlers can run before this method returns.
    forms::DoEvents();
}

// Sets the editor's starting colours and alignment and leaves no object current.
void SlateController::SlateStart()
{
    StudioState& s = s_;
    s.SlateBackColor = 0;
    s.SlateTextColor = 4227327;
    s.SlateAlign = orvanetalun::readSetting(s.SettingsRegistry.get(), QStringLiteral("Slate"), QStringLiteral("Align"),
                                            QStringLiteral("Center"));
    s.CurSlateObject = -1;
    host_.setSlateBackSample(colorOf(s.SlateBackColor));
    // All three buttons are released first, so a stored alignment other than the three known words
    // leaves none pressed.
    for (int b = 2; b <= 4; ++b)
        host_.setSlateAlignButton(b, false);
    if (s.SlateAlign == QLatin1String("Left"))
        host_.setSlateAlignButton(2, true);
    else if (s.SlateAlign == QLatin1String("Center"))
        host_.setSlateAlignButton(3, true);
    else if (s.SlateAlign == QLatin1String("Right"))
        host_.setSlateAlignButton(4, true);
}

// The argument is ignored: the method works on CurSlateObject in the shared state and may change
// it. With four entries the last index is 3, so a current index of 7 becomes 3 and -1 becomes 1.
void SlateController::RepaintRTEnter(qint16& /*index*/)
{
    StudioState& s = s_;
    // This is the last index, not the count. Below 1 only the placeholder, or nothing, is left, so
    // the canvas is just cleared.
    const int n = int(s.SlateObjects.size()) - 1;
    if (n < 1) {
        gdi::PictureSurface& canvas = host_.slateCanvas();
        canvas.cls();
        canvas.refresh();
        return;
    }
    if (s.CurSlateObject < 1)
        s.CurSlateObject = 1;
    if (s.CurSlateObject > n)
        s.CurSlateObject = qint16(n);
    SlateObject& o = s.SlateObjects[size_t(s.CurSlateObject)];
    // A text object without text or a picture object without a file ends the repaint here, and the
    // canvas keeps what it showed.
    if ((o.Kind == 0 && o.Text.isEmpty()) || (o.Kind == 1 && o.PictureFile.isEmpty()))
        return;
    if (o.Kind == 0)
        fitEntryBox(o);
    placeHandles(o);
    DrawSlateObjects();
}

// Sizes the entry box to its text in the object's font: the width is the widest measured line plus
// one "M", the height is the number of lines times the tallest measured line.
void SlateController::fitEntryBox(SlateObject& o)
{
    // A name shorter than three characters counts as missing. The canvas font is written into the
    // object itself, so the replacement lasts beyond this repaint.
    if (o.FontName.size() < 3)
        o.FontName = host_.slateCanvasFontName();
    host_.setSlateCanvasFont(o.FontName, float(o.PointSize));

    gdi::DeviceContext dc;
    gdi::selectObject(&dc, slaterender::objectFont(o.FontName, float(o.PointSize), 0));
    auto extent = [&](const QString& text) {
        gdi::Size size;
        gdi::getTextExtentPoint(&dc, text, &size);
        return size;
    };
    // Lines end at CR; of lines of one length only the first is measured.
    const QString text = host_.slateEntryText();
    int lines = 1;
    qsizetype longest = 0;
    int widest = 0;
    int tallest = 0;
    auto take = [&](const QString& line) {
        const gdi::Size size = extent(line);
        widest = std::max(widest, size.cx);
        tallest = std::max(tallest, size.cy);
    };
    QString line;
    for (const QChar c : text) {
        if (c == QLatin1Char('\r')) {
            ++lines;
            // Only a line with more characters than those before it is measured. In "ab", "abcd",
            // "xyz" the first two are measured and the third is only counted.
            if (line.size() > longest) {
                longest = line.size();
                take(line);
            }
            line.clear();
        } else {
            line.append(c);
        }
    }
    // The last line has no CR after it, so it is handled after the loop. The test for 0 makes sure
    // that empty text is measured once too.
    if (line.size() > longest || longest == 0)
        take(line);
    const int m = extent(QStringLiteral("M")).cx;

    QRect box = host_.slateEntryGeometry();
    if (o.Align == QLatin1String("Left")) {
        box.setWidth(widest + m);
    } else if (o.Align == QLatin1String("Right") || o.Align == QLatin1String("Center")) {
        box.setWidth(widest + m);
        // The left edge is taken from the object only when the text is exactly five spaces;
        // otherwise the box grows or shrinks at its right edge.
        if (text == QLatin1String("     "))
            box.moveLeft(slaterender::whole(o.Left));
    }
    box.setHeight(lines * tallest);
    host_.setSlateEntryGeometry(box);
}

// Removes the current object and closes the gap in the layer order: with layers 1, 2 and 3,
// deleting layer 2 turns 3 into 2. The deleted flag is set and the repaint runs even when there
// was nothing to remove.
void SlateController::DeleteSlateObject()
{
    StudioState& s = s_;
    s.SlateObjectDeleted = true;
    const int n = int(s.SlateObjects.size()) - 1;
    const int cur = s.CurSlateObject;
    // Index 0 is refused, so the placeholder survives.
    if (n >= 1 && cur >= 1 && cur <= n) {
        const qint16 layer = s.SlateObjects[size_t(cur)].Layer;
        for (int i = 0; i <= n; ++i)
            if (i != cur && s.SlateObjects[size_t(i)].Layer > layer)
                --s.SlateObjects[size_t(i)].Layer;
        s.SlateObjects.erase(s.SlateObjects.begin() + cur);
        // After the erase the last index is n - 1. Deleting object 3 of 3 makes 2 current;
        // deleting the only object leaves 0, and the repaint then clears the canvas.
        if (s.CurSlateObject > n - 1)
            s.CurSlateObject = qint16(n - 1);
        host_.setSlateEntryVisible(false);
        host_.setSlateHandlesVisible(false);
    }
    RepaintRTEnter(s.CurSlateObject);
}

// Empties the slate through DeleteSlateObject, so each object goes with the same steps as a single
// delete, and then starts again with one blank placeholder.
void SlateController::bNewSlate_Click()
{
    StudioState& s = s_;
    if (!s.SlateObjects.empty()) {
        host_.setSlateEntryEnabled(false);
        for (size_t k = s.SlateObjects.size() - 1; k >= 1 && s.SlateObjects.size() > 1; --k) {
            // DeleteSlateObject works on the current object, so the last one is made current in
            // each round. Going from the back means no remaining object changes its index.
            s.CurSlateObject = qint16(s.SlateObjects.size() - 1);
            DeleteSlateObject();
        }
        host_.setSlateEntryEnabled(true);
    }
    // The list must never be left empty here: the other methods count on slot 0 being the
    // placeholder.
    s.SlateObjects.assign(1, SlateObject{});
    RepaintRTEnter(s.CurSlateObject);
    s.CurrentFilePath = QStringLiteral("unsaved");
    host_.rememberSlateFolder(2);
    host_.setSlateHandlesVisible(false);
    // Leaves no object current, so the lock buttons on the tool bar find nothing to act on.
    s.CurSlateObject = -1;
}

// The read result comes back through SlateReadFailed, so the flag is cleared just before the host
// handles the chosen file. GoSlateCrazy also sets it for a partly read file, which then gets the
// failure status although its objects are loaded.
void SlateController::bGetSlate_Click()
{
    StudioState& s = s_;
    const QString fallback = s.AppDataFolder + QLatin1Char('/');
    s.LoadFolder = orvanetalun::AddTrailingBackslash(
        orvanetalun::readSetting(s.SettingsRegistry.get(), QStringLiteral("File"), QStringLiteral("Load"), fallback));
    host_.setSlateStatus(QStringLiteral("Getting Slate"), 3);
    if (!host_.showSlateFileDialog(false, s.LoadFolder + QStringLiteral("*.ovv"), QStringLiteral("Get Slate")))
        return;
    s.SlateReadFailed = false;
    host_.checkSlateFileType(QStringLiteral("Slate"));
    if (s.SlateReadFailed)
        host_.setSlateStatus(QStringLiteral("Slate Not Retrieved"), 1);
    else
        host_.setSlateStatus(QStringLiteral("Slate Retrieved"), 2);
}

void SlateController::bSaveSlate_Click()
{
    StudioState& s = s_;
    // One entry is just the placeholder, so a slate worth saving has at least two.
    if (s.SlateObjects.size() < 2) {
        host_.slateMessage(QStringLiteral("You must first create a slate."));
        return;
    }
    if (!host_.showSlateFileDialog(true, s.CurrentFilePath + QStringLiteral(".ovv"), QStringLiteral("Save Slate")))
        return;
    const QString path = host_.slateDialogFileName();

    slatefile::SlateHeader header;
    header.VideoStandard = s.VideoStandard;
    header.BackColor = host_.slateCanvasBackColor();
    // Stored from 1, with 0 for none, and the first checked box wins: box 2 gives 3.
    for (int i = 0; i < 4 && header.Gpi == 0; ++i)
        if (host_.slateGpiChecked(i))
            header.Gpi = i + 1;
    // Buttons 1 to 9 are stored as they are and 10 as 16; GoSlateCrazy turns 16 back into 10.
    for (int q = 1; q <= 10 && header.QuickSelect == 0; ++q)
        if (host_.slateQuickSelectChecked(q))
            header.QuickSelect = q == 10 ? 16 : q;
    const EffectSliderPositions effects = host_.slateEffects();
    header.FadeIn = effects.FadeIn;
    header.FadeOut = effects.FadeOut;
    header.Hold = effects.Hold;
    header.MaxIntens = effects.MaxIntens;

    QString error;
    const QByteArray bytes = slatefile::writeSlateFile(header, s.SlateObjects, &error);
    // Empty bytes mean that the slate could not be encoded. Leaving here keeps an existing file
    // untouched.
    if (bytes.isEmpty()) {
        host_.slateMessage(error);
        host_.setSlateStatus(QStringLiteral("Slate File Not Saved"), 1);
        return;
    }
    forms::setScreenMousePointer(forms::vbHourglass);
    host_.setSlateStatus(QStringLiteral("Writing Slate Data"), 3);
    const bool written = writeReplacing(path, bytes, &error);
    // Reset before the result is tested, so a failed write does not leave the hourglass on.
    forms::setScreenMousePointer(forms::vbDefault);
    if (!written) {
        host_.slateMessage(QStringLiteral("The slate could not be saved to %1: %2").arg(path, error));
        host_.setSlateStatus(QStringLiteral("Slate File Not Saved"), 1);
        return;
    }
    // The path changes only after a successful write, so a failed save keeps the old one.
    s.CurrentFilePath = path;
    host_.rememberSlateFolder(1);
    host_.setSlateStatus(QStringLiteral("Slate File Saved"), 2);
}

// Loads the file named in the dialog. A file that cannot be read or is refused leaves before
// bNewSlate_Click, so the slate on screen is kept.
void SlateController::GoSlateCrazy()
{
    StudioState& s = s_;
    const QString path = host_.slateDialogFileName();
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // One test covers both a failed open and a failed read.
    if (file.error() != QFileDevice::NoError) {
        s.SlateReadFailed = true;
        host_.slateMessage(slatefile::kCorrupt);
        return;
    }
    file.close();

    slatefile::OlderLayoutCanvas canvas;
    canvas.twipsPerPixelX = forms::kTwipsPerPixel;
    canvas.twipsPerPixelY = forms::kTwipsPerPixel;
    const QSize size = host_.slateCanvasSize();
    canvas.width = size.width();
    canvas.height = size.height();
    slatefile::ReadResult read = slatefile::readSlateFile(bytes, canvas);
    if (read.status == slatefile::ReadResult::Status::Refused) {
        s.SlateReadFailed = true;
        host_.slateMessage(read.message);
        return;
    }

    // This also sets the path to "unsaved" and the current index to -1, so both have to be set
    // again below, after the call.
    bNewSlate_Click();
    host_.setSlateHandlesVisible(false);
    // The header is applied only for the present layout; with an older one the standard, switches
    // and effects stay as they are.
    if (!read.olderLayout) {
        const slatefile::SlateHeader& h = read.header;
        host_.selectSlateStandard(h.VideoStandard);
        host_.setSlateCanvasBackColor(h.BackColor);
        for (int i = 0; i < 4; ++i)
            host_.setSlateGpiChecked(i, false);
        if (h.Gpi >= 1 && h.Gpi <= 4)
            host_.setSlateGpiChecked(h.Gpi - 1, true);
        for (int q = 1; q <= 10; ++q)
            host_.setSlateQuickSelectChecked(q, false);
        if (h.QuickSelect >= 1 && h.QuickSelect <= 9)
            host_.setSlateQuickSelectChecked(h.QuickSelect, true);
        else if (h.QuickSelect == 16)
            host_.setSlateQuickSelectChecked(10, true);
        // Starts from the present effects, so a slider without a header field keeps its position.
        EffectSliderPositions effects = host_.slateEffects();
        effects.FadeIn = h.FadeIn;
        effects.FadeOut = h.FadeOut;
        effects.Hold = h.Hold;
        effects.MaxIntens = h.MaxIntens;
        host_.setSlateEffects(effects);
    }
    s.SlateObjects = std::move(read.objects);
    if (!read.olderLayout) {
        // With 0 current, the repaint below moves on to object 1 if there is one. The entry box
        // first takes the placeholder's place and text, so the reader must deliver at least one
        // entry. An older file makes its last object current instead.
        s.CurSlateObject = 0;
        const SlateObject& blank = s.SlateObjects[0];
        host_.setSlateEntryGeometry(
            QRect(int(blank.Left), int(blank.Top), int(blank.Right - blank.Left), int(blank.Bottom - blank.Top)));
        host_.setSlateEntryText(blank.Text);
    } else {
        host_.setSlateBackgroundChecked(false);
        s.CurSlateObject = qint16(s.SlateObjects.size() - 1);
        host_.setSlateEntryText(s.SlateObjects[size_t(s.CurSlateObject)].Text);
    }
    host_.setSlateEntryEnabled(true);
    RepaintRTEnter(s.CurSlateObject);
    host_.setSlateDialogFileName(path);
    s.CurrentFilePath = path;
    host_.rememberSlateFolder(1);
    // A partly read slate stays loaded; the flag and the message tell the user that something is
    // lacking.
    if (read.status == slatefile::ReadResult::Status::Partial) {
        s.SlateReadFailed = true;
        host_.slateMessage(read.message);
    }
}

// The tick is flipped first, because setSlateSavePrompt stores whatever it then shows.
void SlateController::mnuSaveSlate_Click()
{
    host_.setSlateSavePromptChecked(!host_.slateSavePromptChecked());
    setSlateSavePrompt();
}

// The stored value is the reverse of the tick: ticked is "0", unticked is "1". Code that reads
// mPrompt must turn it round in the same way.
void SlateController::setSlateSavePrompt()
{
    orvanetalun::writeSetting(s_.SettingsRegistry.get(), QStringLiteral("Slate"), QStringLiteral("mPrompt"),
                              host_.slateSavePromptChecked() ? QStringLiteral("0") : QStringLiteral("1"));
}

// Flips the background tick through the host and stores no setting itself.
void SlateController::SetSlateBCGD()
{
    host_.setSlateBackgroundChecked(!host_.slateBackgroundChecked());
}
