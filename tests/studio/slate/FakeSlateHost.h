#pragma once
// The main window's slate controls as plain values, with a record of the calls.
#include "studio/slate/SlateHost.h"

#include <QPointF>
#include <QStringList>

#include <array>
#include <map>
#include <optional>
#include <utility>

class FakeSlateHost : public SlateHost {
public:
    void setSlateSwatch(SlateSwatchRow row, int index, const QColor& colour) override
    {
        (row == SlateSwatchRow::Text ? text : back)[size_t(index)] = colour;
    }
    int slateFontCount() const override { return int(fonts.size()); }
    void setSlateFonts(const QStringList& families) override
    {
        fonts = families;
        ++fontFills;
    }
    int slatePointSizeCount() const override { return 12; }
    void setSlatePointSizeIndex(int index) override { pointIndex = index; }
    bool slateProgressVisible() const override { return progressVisible; }
    void setSlateProgress(int maximum, int value) override
    {
        progressMax = maximum;
        progressValues << value;
    }
    void hideSlateProgress() override { progressVisible = false; }
    void setSlateBackSample(const QColor& colour) override { backSample = colour; }
    void setSlateAlignButton(int button, bool down) override { align[button] = down; }

    bool slateEntryEnabled() const override { return entryEnabled; }
    void setSlateEntryEnabled(bool enabled) override { entryEnabled = enabled; }
    void setSlateEntryVisible(bool visible) override { entryVisible = visible; }
    QString slateEntryText() const override { return entryText; }
    void setSlateEntryText(const QString& t) override { entryText = t; }
    QRect slateEntryGeometry() const override { return entryBox; }
    void setSlateEntryGeometry(const QRect& box) override { entryBox = box; }
    void setSlateHandlesVisible(bool visible) override { handlesVisible = visible; }
    QSize slateHandleSize() const override { return handleSize; }
    void setSlateHandlePosition(int handle, double left, double top) override
    {
        handles[size_t(handle)] = QPointF(left, top);
    }

    qint32 slateCanvasBackColor() const override { return canvasBack; }
    void setSlateCanvasBackColor(qint32 colour) override { canvasBack = colour; }
    QSize slateCanvasSize() const override { return canvasSize; }
    gdi::PictureSurface& slateCanvas() override { return canvas; }
    QString slateCanvasFontName() const override { return canvasFont; }
    double slateCanvasFontSize() const override { return canvasPoints; }
    void setSlateCanvasFont(const QString& name, double points) override
    {
        canvasFont = name;
        canvasPoints = points;
    }
    gdi::PictureSurface& slateFillPicture() override { return fill; }
    void raiseSlateWindow() override { ++raised; }

    void selectSlateStandard(int standard) override { selectedStandard = standard; }
    bool slateGpiChecked(int index) const override { return gpi[size_t(index)]; }
    void setSlateGpiChecked(int index, bool checked) override { gpi[size_t(index)] = checked; }
    bool slateQuickSelectChecked(int number) const override { return quick[size_t(number - 1)]; }
    void setSlateQuickSelectChecked(int number, bool checked) override { quick[size_t(number - 1)] = checked; }
    EffectSliderPositions slateEffects() override { return effects; }
    void setSlateEffects(const EffectSliderPositions& p) override { effects = p; }

    bool slateBackgroundChecked() const override { return backgroundChecked; }
    void setSlateBackgroundChecked(bool checked) override { backgroundChecked = checked; }
    bool slateSavePromptChecked() const override { return savePromptChecked; }
    void setSlateSavePromptChecked(bool checked) override { savePromptChecked = checked; }

    bool showSlateFileDialog(bool save, const QString& fileName, const QString& title) override
    {
        dialogs
            << QStringLiteral("%1|%2|%3").arg(save ? QStringLiteral("save") : QStringLiteral("open"), fileName, title);
        if (dialogAnswer.isEmpty())
            return false;
        dialogFile = dialogAnswer;
        return true;
    }
    QString slateDialogFileName() const override { return dialogFile; }
    void setSlateDialogFileName(const QString& path) override { dialogFile = path; }
    void checkSlateFileType(const QString& loadKind) override
    {
        calls << QStringLiteral("CheckFileType ") + loadKind;
        if (onCheckFileType)
            onCheckFileType();
    }
    void rememberSlateFolder(int mode) override { calls << QStringLiteral("RememberLoadFolder %1").arg(mode); }

    void setSlateStatus(const QString& t, int image) override
    {
        status = t;
        statusImage = image;
    }
    void setSlateStatusText(const QString& t) override { status = t; }

    bool slateButtonHeld(int index) const override { return held.count(index) && held.at(index); }
    bool slateMouseHeld() const override { return mouseHeld; }
    void setSlateMouseHeld(bool h) override { mouseHeld = h; }
    bool slateSingleStep() const override { return singleStep; }
    bool slateZoomDown() const override { return zoomDown; }
    bool slateHandlesShown() const override { return handlesVisible; }
    SlateNudgeView slateNudgeView() const override
    {
        SlateNudgeView v = nudge;
        v.left = panes[current].x();
        v.top = panes[current].y();
        return v;
    }
    QPointF slateFillPanePosition(int element) const override { return panes[size_t(element)]; }
    void setSlateFillPanePosition(int element, double left, double top) override
    {
        panes[size_t(element)] = QPointF(left, top);
    }
    void moveSlateKeyPanes(double left, double top) override { keyPanes = QPointF(left, top); }
    void setSlateScrollValue(Qt::Orientation bar, int value) override
    {
        scrolls << QStringLiteral("%1 %2").arg(bar == Qt::Vertical ? "V" : "H").arg(value);
    }
    void setSlatePositionReadouts(const QString& top, const QString& left) override
    {
        readTop = top;
        readLeft = left;
    }
    void moveSlateMapMarker(double left, double top) override { mapMarker = QPointF(left, top); }
    void setSlateNudgeTimer(bool running) override { nudgeTimer = running; }
    void setSlatePaletteTimer(bool running) override { paletteTimer = running; }
    void slateMessage(const QString& t) override { messages << t; }

    bool slateToolButton(int button) const override { return tools.count(button) && tools.at(button); }
    void setSlateToolButton(int button, bool down) override
    {
        if (down && button <= 3)
            for (int b = 1; b <= 3; ++b)
                tools[b] = false;
        tools[button] = down;
    }
    bool slateOutlineBandVisible() const override { return outlineBand; }
    void setSlateOutlineBandVisible(bool visible) override { outlineBand = visible; }
    void setSlateOutlineButton(int button, bool down) override
    {
        if (down && button >= 2)
            outlineButton = button;
    }
    void setSlateLockButton(int button, bool down) override { locks[button] = down; }
    QString slateFontText() const override { return fontText; }
    void setSlateFontText(const QString& name) override { fontText = name; }
    QString slatePointSizeText() const override { return pointText; }
    void setSlatePointSizeText(const QString& t) override { pointText = t; }
    int slatePointSizeIndex() const override { return pointIndex; }
    qint32 slateSampleColor(SlateSwatchRow row) const override
    {
        return row == SlateSwatchRow::Text ? valueOf(fillSample) : valueOf(backSample);
    }
    void setSlateFillSample(const QColor& colour) override { fillSample = colour; }
    qint32 slateSwatchColor(SlateSwatchRow row, int index) const override
    {
        if (index == 20)
            return 0xC0C0C0;
        return valueOf((row == SlateSwatchRow::Text ? text : back)[size_t(index)]);
    }
    void setSlateSwatchToolTip(SlateSwatchRow row, int index, const QString& tip) override
    {
        tips[{row == SlateSwatchRow::Text, index}] = tip;
    }
    int slateRotation() const override { return rotation; }
    void setSlateRotation(int degrees) override { rotation = degrees; }
    void setSlateRotationText(const QString& text) override { rotationText = text; }
    QString slateEntryFontName() const override { return entryFont; }
    void setSlateEntryFont(const QString& name, double points) override
    {
        if (!name.isEmpty())
            entryFont = name;
        if (points > 0)
            entryPoints = points;
    }
    void setSlateEntryBackColor(qint32 colour) override { entryBack = colour; }
    int slateEntrySelStart() const override { return selStart; }
    void setSlateEntrySelection(int start, int length) override
    {
        selStart = start;
        selLength = length;
    }
    void setSlateEntrySelectionColor(qint32 colour) override { selColour = colour; }
    void setSlateEntrySelectionFont(const QString& name, double points) override
    {
        if (!name.isEmpty())
            selFont = name;
        if (points > 0)
            selPoints = points;
    }
    void setSlateEntryAlignment(int code) override { entryAlign = code; }
    bool slateEntryVisible() const override { return entryVisible; }
    void raiseSlateEntry() override { ++entryRaised; }
    void focusSlateEntry() override { ++entryFocused; }
    void raiseSlateHandles() override { ++handlesRaised; }
    QPointF slateHandlePosition(int handle) const override { return handles[size_t(handle)]; }
    void showSlateReadout(const QString& caption) override
    {
        readout = caption;
        readoutVisible = true;
    }
    void hideSlateReadout() override { readoutVisible = false; }
    bool slateSnapChecked() const override { return snap; }
    std::array<double, 8> slateSnapGuides() const override { return guides; }
    bool slatePageSelected() const override { return pageSelected; }
    void popUpSlateSpecs(double pickX, double pickY) override { menus << QPointF(pickX, pickY); }
    std::optional<QString> showSlatePictureDialog(const QString& folder) override
    {
        pictureDialogs << folder;
        if (pictureAnswer.isEmpty())
            return std::nullopt;
        dialogFile = pictureAnswer;
        return pictureAnswer;
    }

    static qint32 valueOf(const QColor& c) { return c.red() | c.green() << 8 | c.blue() << 16; }

    bool progressVisible = false;
    int progressMax = -1;
    QList<int> progressValues;
    std::map<int, bool> tools{{1, true}};
    bool outlineBand = false;
    int outlineButton = 2;
    std::map<int, bool> locks;
    QString fontText = QStringLiteral("DejaVu Sans");
    QString pointText = QStringLiteral("12");
    QColor fillSample{255, 128, 64};
    std::map<std::pair<bool, int>, QString> tips;
    int rotation = 0;
    QString rotationText = QStringLiteral("0");
    QString entryFont = QStringLiteral("DejaVu Sans");
    double entryPoints = 8;
    qint32 entryBack = -1;
    int selStart = 0, selLength = 0;
    qint32 selColour = -1;
    QString selFont;
    double selPoints = 0;
    int entryAlign = -1;
    int entryRaised = 0, entryFocused = 0, handlesRaised = 0;
    QString readout;
    bool readoutVisible = false;
    bool snap = false;
    std::array<double, 8> guides{};
    bool pageSelected = true;
    QList<QPointF> menus;
    QString pictureAnswer; // the picture the dialog returns; empty cancels
    QStringList pictureDialogs;

    std::array<QColor, 16> text{};
    std::array<QColor, 16> back{};
    QStringList fonts;
    int fontFills = 0;
    int pointIndex = -2;
    QColor backSample;
    std::map<int, bool> align;

    bool entryEnabled = true;
    bool entryVisible = true;
    QString entryText;
    QRect entryBox;
    bool handlesVisible = true;
    QSize handleSize{6, 6};
    std::array<QPointF, 6> handles{};
    gdi::PictureSurface canvas;
    gdi::PictureSurface fill;
    QString canvasFont = QStringLiteral("DejaVu Sans");
    double canvasPoints = 8;
    int raised = 0;
    std::map<int, bool> held;
    bool mouseHeld = false;
    bool singleStep = false;
    bool zoomDown = false;
    SlateNudgeView nudge;
    size_t current = 0; // the element of the panes in view
    std::array<QPointF, 2> panes{};
    QPointF keyPanes;
    QStringList scrolls;
    QString readTop, readLeft;
    QPointF mapMarker;
    bool nudgeTimer = false;
    bool paletteTimer = false;
    qint32 canvasBack = 0;
    QSize canvasSize{720, 480};
    int selectedStandard = -1;
    std::array<bool, 4> gpi{};
    std::array<bool, 10> quick{};
    EffectSliderPositions effects;
    bool backgroundChecked = false;
    bool savePromptChecked = false;
    QString dialogAnswer; // the file the dialog returns; empty cancels
    QString dialogFile;
    QStringList dialogs;
    QStringList calls;
    std::function<void()> onCheckFileType;
    QString status;
    int statusImage = 0;
    QStringList messages;
};
