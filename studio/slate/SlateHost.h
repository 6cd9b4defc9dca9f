#pragma once
// What the slate editor needs of the main window's slate controls.
#include "studio/logofile/EffectsValues.h"

#include "platform/gdi/PictureSurface.h"

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QStringList>

#include <array>
#include <optional>

// The slate palette's two rows of colour cells: text colours and background colours.
enum class SlateSwatchRow { Text, Back };

// What the logo nudge reads of the logo canvas, in canvas pixels: the fill pane
// in view, the canvas's size and place in its viewport (zero or negative while
// scrolled), the right and bottom edges of the visible part, and the scroll bars.
struct SlateNudgeView {
    bool paneShown = false; // the fill, key or combined pane in view is visible
    double left = 0, top = 0, width = 0, height = 0;
    double canvasWidth = 0, canvasHeight = 0;
    double canvasLeft = 0, canvasTop = 0;
    double visibleRight = 0, visibleBottom = 0;
    int hValue = 0, hMax = 0, vValue = 0, vMax = 0;
};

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
    // The progress window while the font list fills: whether it shows, its
    // bar's maximum and value, and hiding it.
    virtual bool slateProgressVisible() const = 0;
    virtual void setSlateProgress(int maximum, int value) = 0;
    virtual void hideSlateProgress() = 0;
    // The background colour sample beside the palette.
    virtual void setSlateBackSample(const QColor& colour) = 0;
    // Alignment buttons 2 (left), 3 (centre) and 4 (right) of the slate tool bar.
    virtual void setSlateAlignButton(int button, bool down) = 0;

    // The in-place entry box (rtEnter(0)) over the current text object, in canvas pixels.
    virtual bool slateEntryEnabled() const = 0;
    virtual void setSlateEntryEnabled(bool enabled) = 0;
    virtual void setSlateEntryVisible(bool visible) = 0;
    virtual QString slateEntryText() const = 0;
    virtual void setSlateEntryText(const QString& text) = 0;
    virtual QRect slateEntryGeometry() const = 0;
    virtual void setSlateEntryGeometry(const QRect& box) = 0;
    // The six selection handles (prtMove 0-5): visibility, the size of handle 0,
    // and placing one handle (canvas pixels).
    virtual void setSlateHandlesVisible(bool visible) = 0;
    virtual QSize slateHandleSize() const = 0;
    virtual void setSlateHandlePosition(int handle, double left, double top) = 0;

    // The canvas (pbSlate): its background colour and size in pixels.
    virtual qint32 slateCanvasBackColor() const = 0;
    virtual void setSlateCanvasBackColor(qint32 colour) = 0;
    virtual QSize slateCanvasSize() const = 0;
    // The canvas's persistent picture, which the slate is drawn on.
    virtual gdi::PictureSurface& slateCanvas() = 0;
    // The canvas's typeface and point size.
    virtual QString slateCanvasFontName() const = 0;
    virtual double slateCanvasFontSize() const = 0;
    virtual void setSlateCanvasFont(const QString& name, double pointSize) = 0;
    // The new-logo picture (PictPixnew(0)) that the slate fill is rendered into.
    virtual gdi::PictureSurface& slateFillPicture() = 0;
    // Brings the main window to the front and repaints it.
    virtual void raiseSlateWindow() = 0;

    // The standard options (selecting one switches the studio as a click does),
    // the GPI entries A-D (0-3), the quick-select entries 1-10 and the effects.
    virtual void selectSlateStandard(int standard) = 0;
    virtual bool slateGpiChecked(int index) const = 0;
    virtual void setSlateGpiChecked(int index, bool checked) = 0;
    virtual bool slateQuickSelectChecked(int number) const = 0;
    virtual void setSlateQuickSelectChecked(int number, bool checked) = 0;
    virtual EffectSliderPositions slateEffects() = 0;
    virtual void setSlateEffects(const EffectSliderPositions& positions) = 0;

    // The check items "Slate Background" (mnuSBack) and "Save Slate Prompt" (mnuSaveSlate).
    virtual bool slateBackgroundChecked() const = 0;
    virtual void setSlateBackgroundChecked(bool checked) = 0;
    virtual bool slateSavePromptChecked() const = 0;
    virtual void setSlateSavePromptChecked(bool checked) = 0;

    // The file dialog CD1 for slate files ("Get Slate" opens, "Save Slate"
    // saves): false when cancelled; the chosen path is CD1's file name.
    virtual bool showSlateFileDialog(bool save, const QString& fileName, const QString& title) = 0;
    virtual QString slateDialogFileName() const = 0;
    virtual void setSlateDialogFileName(const QString& path) = 0;
    // The file-kind dispatcher on CD1's file name.
    virtual void checkSlateFileType(const QString& loadKind) = 0;
    // RememberLoadFolder: 1 the current file cut to its name, its folder kept
    // and the caption set; 2 the caption only.
    virtual void rememberSlateFolder(int mode) = 0;

    // The panel of nudge, palette and layer buttons (bMove 0-12).
    // Whether a button is still pressed, by any mouse button.
    virtual bool slateButtonHeld(int index) const = 0;
    // MouseHeld: a mouse button is held on a nudge or palette button or a handle.
    virtual bool slateMouseHeld() const = 0;
    virtual void setSlateMouseHeld(bool held) = 0;
    // "Single Step" (cSingleStep), the Zoom button and handle 0's visibility.
    virtual bool slateSingleStep() const = 0;
    virtual bool slateZoomDown() const = 0;
    virtual bool slateHandlesShown() const = 0;
    virtual SlateNudgeView slateNudgeView() const = 0;
    // The fill pane of an element (0 full scale, 1 quarter scale).
    virtual QPointF slateFillPanePosition(int element) const = 0;
    virtual void setSlateFillPanePosition(int element, double left, double top) = 0;
    // The key and combined panes in view, moved to a place.
    virtual void moveSlateKeyPanes(double left, double top) = 0;
    // A scroll bar's value, set as a user would (the canvas follows).
    virtual void setSlateScrollValue(Qt::Orientation bar, int value) = 0;
    virtual void setSlatePositionReadouts(const QString& top, const QString& left) = 0;
    virtual void moveSlateMapMarker(double left, double top) = 0;
    // The nudge's repeat timer (16 ms) and the palette's one-shot 150 ms wait (tcScroll).
    virtual void setSlateNudgeTimer(bool running) = 0;
    virtual void setSlatePaletteTimer(bool running) = 0;

    // Status panel 3 with the picture of panel 2 (1 failure, 2 ready, 3 busy), shown at once.
    virtual void setSlateStatus(const QString& text, int image) = 0;
    // Status panel 3 alone.
    virtual void setSlateStatusText(const QString& text) = 0;
    virtual void slateMessage(const QString& text) = 0;

    // --- editing: tools, entry box, selection, handles, colours ---
    // The tools tool bar Toolbar2(0): 1 "select", 2 "image", 3 "text", 4 "outline".
    virtual bool slateToolButton(int button) const = 0;
    virtual void setSlateToolButton(int button, bool down) = 0;
    // The outline band CBtools(2), shown at the slate page's top-left corner,
    // and its tool bar Toolbar2(1): 1 "Color", 2 "None" to 6 "pixel4".
    virtual bool slateOutlineBandVisible() const = 0;
    virtual void setSlateOutlineBandVisible(bool visible) = 0;
    virtual void setSlateOutlineButton(int button, bool down) = 0;
    // The lock tool bar Toolbar1(2): 1 "Move", 2 "Edit".
    virtual void setSlateLockButton(int button, bool down) = 0;
    // The texts of the font list and the point size box, and the size list position.
    virtual QString slateFontText() const = 0;
    virtual void setSlateFontText(const QString& name) = 0;
    virtual QString slatePointSizeText() const = 0;
    virtual void setSlatePointSizeText(const QString& text) = 0;
    virtual int slatePointSizeIndex() const = 0;
    // The colour boxes (sBack, sFill) and the swatches (0-15, 20 transparent) as colour values.
    virtual qint32 slateSampleColor(SlateSwatchRow row) const = 0;
    virtual void setSlateFillSample(const QColor& colour) = 0;
    virtual qint32 slateSwatchColor(SlateSwatchRow row, int index) const = 0;
    // A swatch's tool tip; index -1 names the row's colour box.
    virtual void setSlateSwatchToolTip(SlateSwatchRow row, int index, const QString& tip) = 0;
    // The rotation up-down (udRot) in whole degrees; setting it runs no handler.
    virtual int slateRotation() const = 0;
    virtual void setSlateRotation(int degrees) = 0;
    // The angle's text box beside the up-down (tRote); nothing reads it back.
    virtual void setSlateRotationText(const QString& text) = 0;

    // The entry box's formatting: its base font (an empty name or a size of 0
    // or less keeps that part), background, selection and its formatting
    // (alignment 0 left, 1 right, 2 centre). Setting them from code raises none
    // of the box's events.
    virtual QString slateEntryFontName() const = 0;
    virtual void setSlateEntryFont(const QString& name, double points) = 0;
    virtual void setSlateEntryBackColor(qint32 colour) = 0;
    virtual int slateEntrySelStart() const = 0;
    virtual void setSlateEntrySelection(int start, int length) = 0;
    virtual void setSlateEntrySelectionColor(qint32 colour) = 0;
    virtual void setSlateEntrySelectionFont(const QString& name, double points) = 0;
    virtual void setSlateEntryAlignment(int code) = 0;
    virtual bool slateEntryVisible() const = 0;
    // Redraws the box and brings it to the front of the canvas's children.
    virtual void raiseSlateEntry() = 0;
    // Gives the box the keyboard focus.
    virtual void focusSlateEntry() = 0;
    // Brings the six handles to the front, 0 first.
    virtual void raiseSlateHandles() = 0;
    virtual QPointF slateHandlePosition(int handle) const = 0;

    // The handle position read-out (lmpBox with lMPoint), shown with a caption, or hidden.
    virtual void showSlateReadout(const QString& caption) = 0;
    virtual void hideSlateReadout() = 0;
    // "Snap" and its guides: the edges of sGrat1 and sGrat2, then lSlateV(0-3).
    virtual bool slateSnapChecked() const = 0;
    virtual std::array<double, 8> slateSnapGuides() const = 0;

    // The page selector's "Slate" option (oView(1)).
    virtual bool slatePageSelected() const = 0;
    // The pick point, then the "Logo Control" menu at the pointer.
    virtual void popUpSlateSpecs(double pickX, double pickY) = 0;
    // The picture file dialog "Get Logo" in a folder; nothing when cancelled.
    // CD1's file name is then the chosen path.
    virtual std::optional<QString> showSlatePictureDialog(const QString& folder) = 0;
};
