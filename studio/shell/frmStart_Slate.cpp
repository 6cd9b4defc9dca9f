// The main window as host of the slate editor: palette cells, font and point
// size lists, the entry box and handles, the canvas, the menus and file dialog
// the slate commands use, and the wiring of the slate buttons and menus.
#include "studio/shell/frmStart.h"

#include "studio/link/frmProgress.h"
#include "studio/logofile/frmEffects.h"
#include "studio/shell/AppInfo.h"
#include "studio/shell/BandContainer.h"
#include "studio/shell/StatusPanels.h"
#include "studio/shell/ToolStrip.h"
#include "studio/shell/clsSmartDialog.h"
#include "studio/shell/frmStart_Areas.h"
#include "studio/slate/SlateController.h"

#include "common/HandlerGuard.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/VbError.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

#include <cmath>

namespace {

// Sets the Window role of the cell's palette, the same role cellColour reads back, so a painted
// cell also serves as the store of its colour. A null cell is skipped, since a row may have empty
// places.
void paint(QFrame* cell, const QColor& colour)
{
    if (!cell)
        return;
    QPalette p = cell->palette();
    p.setColor(QPalette::Window, colour);
    cell->setPalette(p);
}

} // namespace

void frmStart::setSlateSwatch(SlateSwatchRow row, int index, const QColor& colour)
{
    const auto& cells = row == SlateSwatchRow::Text ? STColor : SAColor;
    // An index outside the row is ignored; the cast to size_t comes after the test for a negative
    // one, which would otherwise turn into a huge index.
    if (index >= 0 && static_cast<size_t>(index) < cells.size())
        paint(cells[static_cast<size_t>(index)], colour);
}

int frmStart::slateFontCount() const
{
    return cFontList->count();
}

void frmStart::setSlateFonts(const QStringList& families)
{
    cFontList->clear();
    cFontList->addItems(families);
    // Sorting the model puts the families in ascending order, whatever order the caller passed
    // them in.
    cFontList->model()->sort(0);
}

int frmStart::slatePointSizeCount() const
{
    return cPointSize->count();
}

void frmStart::setSlatePointSizeIndex(int index)
{
    // Setting the index from code does not emit activated, the signal wireSlateEditing connects,
    // so cPointSize_Click does not run. An index of -1 leaves no entry selected.
    cPointSize->setCurrentIndex(index);
}

bool frmStart::slateProgressVisible() const
{
    // The const_cast is needed because progressWindow() is not a const member; the question itself
    // only reads the window's visibility.
    return const_cast<frmStart*>(this)->progressWindow().isVisible();
}

void frmStart::setSlateProgress(int maximum, int value)
{
    unitlink::frmProgress& p = progressWindow();
    p.setMaximum(maximum);
    p.setValue(value);
}

void frmStart::hideSlateProgress()
{
    hideProgress();
}

void frmStart::setSlateBackSample(const QColor& colour)
{
    paint(sBack, colour);
}

void frmStart::setSlateAlignButton(int button, bool down)
{
    Toolbar1[0]->setValue(button, down);
}

bool frmStart::slateEntryEnabled() const
{
    // The box's own state: a window disabled around it does not hold the drawing back.
    return !rtEnter[0]->testAttribute(Qt::WA_ForceDisabled);
}
void frmStart::setSlateEntryEnabled(bool enabled)
{
    // setEnabled(false) on the box sets WA_ForceDisabled, the attribute slateEntryEnabled reads
    // back. Being disabled through a parent does not set it.
    rtEnter[0]->setEnabled(enabled);
}
void frmStart::setSlateEntryVisible(bool visible)
{
    rtEnter[0]->setVisible(visible);
}
QString frmStart::slateEntryText() const
{
    // The entry box separates lines with LF; the slate keeps CR.
    QString text = rtEnter[0]->toPlainText();
    // One character is swapped for one, so positions in the returned text still match cursor
    // positions in the box: "A\nB" becomes "A\rB", with B at 2 in both.
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return text;
}
void frmStart::setSlateEntryText(const QString& text)
{
    QString plain = text;
    // The pairs must go before the single CRs. "A\r\nB" becomes "A\nB" here; with the steps
    // reversed it would become "A\n\nB" and gain an empty line.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Text set from code raises none of the box's events; the editor runs them itself.
    const QSignalBlocker quiet(rtEnter[0]);
    // The whole text keeps the formatting the box had.
    QTextCursor c(rtEnter[0]->document());
    // Read before the old text is replaced, because the insert removes the selected text and the
    // formatting at the cursor with it.
    const QTextCharFormat format = rtEnter[0]->currentCharFormat();
    c.select(QTextCursor::Document);
    // Inserting over a selection that spans the document replaces everything; an empty string just
    // clears the box. The cursor ends up behind the new text and is handed to the box while its
    // signals are still blocked, so rtEnter_SelChange does not run either.
    c.insertText(plain, format);
    rtEnter[0]->setTextCursor(c);
}
QRect frmStart::slateEntryGeometry() const
{
    return rtEnter[0]->geometry();
}
void frmStart::setSlateEntryGeometry(const QRect& box)
{
    rtEnter[0]->setGeometry(box);
}

void frmStart::setSlateHandlesVisible(bool visible)
{
    for (QFrame* handle : prtMove)
        if (handle)
            handle->setVisible(visible);
}

QSize frmStart::slateHandleSize() const
{
    // The first handle's size stands for them all.
    return prtMove[0]->size();
}

void frmStart::setSlateHandlePosition(int handle, double left, double top)
{
    // Rounds to the nearest pixel instead of cutting off: 10.6 goes to 11, where a plain cast
    // would give 10. A handle number outside the array is ignored.
    if (handle >= 0 && static_cast<size_t>(handle) < prtMove.size())
        prtMove[static_cast<size_t>(handle)]->move(int(std::lround(left)), int(std::lround(top)));
}

gdi::PictureSurface& frmStart::slateCanvas()
{
    return pbSlate->surface();
}
QString frmStart::slateCanvasFontName() const
{
    return pbSlate->font().family();
}
double frmStart::slateCanvasFontSize() const
{
    return pbSlate->font().pointSizeF();
}

void frmStart::setSlateCanvasFont(const QString& name, double pointSize)
{
    QFont font = pbSlate->font();
    font.setFamily(name);
    // A size of zero or less means keep the present size; Qt does not accept such a point size.
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    pbSlate->setFont(font);
}

gdi::PictureSurface& frmStart::slateFillPicture()
{
    return PictPixnew[0]->surface();
}

void frmStart::raiseSlateWindow()
{
    raise();
    update();
}

qint32 frmStart::slateCanvasBackColor() const
{
    return qint32(pbSlate->surface().backColor());
}

void frmStart::setSlateCanvasBackColor(qint32 colour)
{
    // The colour is kept in two places that must agree: the surface, which slateCanvasBackColor
    // reads, and the widget's palette. The mask drops the top byte, so only the three colour bytes
    // reach the surface.
    pbSlate->surface().setBackColor(gdi::ColorRef(colour) & 0xFFFFFF);
    QPalette p = pbSlate->palette();
    p.setColor(QPalette::Window, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    pbSlate->setPalette(p);
}

QSize frmStart::slateCanvasSize() const
{
    // The contents rectangle leaves out the widget's frame, so this is the area that can be drawn
    // on, not the outer size.
    return pbSlate->contentsRect().size();
}

void frmStart::selectSlateStandard(int standard)
{
    selectStandard(standard);
}
bool frmStart::slateGpiChecked(int index) const
{
    return IsGpiChecked(index);
}
void frmStart::setSlateGpiChecked(int index, bool checked)
{
    SetGpiChecked(index, checked);
}
bool frmStart::slateQuickSelectChecked(int number) const
{
    return IsQuickSelectChecked(number);
}
void frmStart::setSlateQuickSelectChecked(int number, bool checked)
{
    SetQuickSelectChecked(number, checked);
}

EffectSliderPositions frmStart::slateEffects()
{
    return frmEffects::instance(windows, this).positions();
}

void frmStart::setSlateEffects(const EffectSliderPositions& positions)
{
    frmEffects::instance(windows, this).setPositions(positions);
}

bool frmStart::slateBackgroundChecked() const
{
    return mnuSBack->isChecked();
}
void frmStart::setSlateBackgroundChecked(bool checked)
{
    mnuSBack->setChecked(checked);
}
bool frmStart::slateSavePromptChecked() const
{
    return mnuSaveSlate->isChecked();
}
void frmStart::setSlateSavePromptChecked(bool checked)
{
    mnuSaveSlate->setChecked(checked);
}

// Shows the shared dialog for opening or saving a slate and returns true when a name was chosen,
// which slateDialogFileName then delivers. Cancelling returns false; any other error is passed on
// to the caller.
bool frmStart::showSlateFileDialog(bool save, const QString& fileName, const QString& title)
{
    // Makes the dialog report a cancel as a cdlCancel error, which the catch below turns into
    // false.
    CD1.setCancelError(true);
    CD1.setFlags(forms::cdlOFNHideReadOnly);
    CD1.setFilter(QStringLiteral("Orvane Tessaline Slate File|*.ovv"));
    CD1.setFilterIndex(1);
    CD1.setFileName(fileName);
    CD1.setDialogTitle(title);
    // A name given without an extension becomes a slate file.
    CD1.setDefaultExt(save ? QStringLiteral("ovv") : QString());
    try {
        if (save)
            CD1.showSave();
        else
            CD1.showOpen();
    } catch (const vb::VbError& e) {
        // Cleared before the error is examined, so neither a cancel nor a failure leaves the slate
        // extension behind. CD1 is also used for other kinds of file, whose names must not get it.
        CD1.setDefaultExt(QString());
        if (e.number() == forms::cdlCancel)
            return false;
        throw;
    }
    CD1.setDefaultExt(QString());
    return true;
}

QString frmStart::slateDialogFileName() const
{
    return CD1.fileName();
}
void frmStart::setSlateDialogFileName(const QString& path)
{
    CD1.setFileName(path);
}
void frmStart::checkSlateFileType(const QString& loadKind)
{
    CheckFileType(loadKind);
}
void frmStart::rememberSlateFolder(int mode)
{
    pictures().RememberLoadFolder(std::int16_t(mode));
}

void frmStart::setSlateStatus(const QString& text, int image)
{
    SetStatusText(3, text);
    SetStatusImage(image);
    // The refresh comes last so that the new text and the new image appear together.
    RefreshStatusBar();
}

void frmStart::setSlateStatusText(const QString& text)
{
    SetStatusText(3, text);
    RefreshStatusBar();
}

bool frmStart::slateButtonHeld(int index) const
{
    // Reads the flags slatePanelEvent keeps; an index outside the array counts as not held.
    return index >= 0 && static_cast<size_t>(index) < bMoveDown.size() && bMoveDown[static_cast<size_t>(index)];
}

bool frmStart::slateMouseHeld() const
{
    return MouseHeld;
}
void frmStart::setSlateMouseHeld(bool held)
{
    MouseHeld = held;
}
bool frmStart::slateSingleStep() const
{
    return cSingleStep->isChecked();
}
bool frmStart::slateZoomDown() const
{
    return Toolbar1[1]->value(6);
}
bool frmStart::slateHandlesShown() const
{
    return !prtMove[0]->isHidden();
}

SlateNudgeView frmStart::slateNudgeView() const
{
    // Value 1 picks the second element's panes, every other value the first. The other pane
    // methods here map the same way and have to stay in step.
    const size_t e = state_.CurrentLogo == 1 ? 1 : 0;
    const gdi::PictureSurface& fill = Picture5[e]->surface();
    SlateNudgeView v;
    // One shown pane of the three is enough, yet the position and size below come from the fill
    // pane, even when only the key or combo pane is visible.
    v.paneShown = fill.visible() || PictKey[e]->surface().visible() || PictCombo[e]->surface().visible();
    v.left = fill.left();
    v.top = fill.top();
    v.width = fill.width();
    v.height = fill.height();
    v.canvasWidth = Picture1->width();
    v.canvasHeight = Picture1->height();
    v.canvasLeft = Picture1->x();
    v.canvasTop = Picture1->y();
    // The near edges of the two scroll bars are taken as the right and lower limits of the visible
    // part of the canvas, which may itself be larger.
    v.visibleRight = VScroll1->x();
    v.visibleBottom = HScroll1->y();
    v.hValue = HScroll1->value();
    v.hMax = HScroll1->maximum();
    v.vValue = VScroll1->value();
    v.vMax = VScroll1->maximum();
    return v;
}

QPointF frmStart::slateFillPanePosition(int element) const
{
    const gdi::PictureSurface& fill = Picture5[element == 1 ? 1 : 0]->surface();
    return {fill.left(), fill.top()};
}

void frmStart::setSlateFillPanePosition(int element, double left, double top)
{
    Picture5[element == 1 ? 1 : 0]->surface().move(left, top);
}

void frmStart::moveSlateKeyPanes(double left, double top)
{
    const size_t e = state_.CurrentLogo == 1 ? 1 : 0;
    // The key and combo panes go to the same point. The fill pane is not touched here;
    // setSlateFillPanePosition moves it.
    PictKey[e]->surface().move(left, top);
    PictCombo[e]->surface().move(left, top);
}

void frmStart::setSlateScrollValue(Qt::Orientation bar, int value)
{
    (bar == Qt::Horizontal ? HScroll1 : VScroll1)->setValue(value);
}

void frmStart::setSlatePositionReadouts(const QString& top, const QString& left)
{
    lIT->setText(top);
    lIL->setText(left);
}

void frmStart::moveSlateMapMarker(double left, double top)
{
    // The marker is moved through a hook; while none is set, the call does nothing.
    if (MoveMapLogoMarker)
        MoveMapLogoMarker(left, top);
}

void frmStart::setSlateNudgeTimer(bool running)
{
    // start() on a running timer begins its interval again, so repeated calls while a button is
    // held would keep putting off the next tick. The test leaves a running timer alone.
    if (running && !tNudge->isActive())
        tNudge->start();
    else if (!running)
        tNudge->stop();
}

void frmStart::setSlatePaletteTimer(bool running)
{
    if (running)
        tcScroll->start();
    else
        tcScroll->stop();
}

// Follows press and release of the nudge buttons, on which wireSlate installs the filter. It
// returns false on every path, so the button still handles the event itself and shows as pressed.
bool frmStart::slatePanelEvent(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return false;
    const auto found = std::find(bMove.begin(), bMove.end(), watched);
    if (found == bMove.end())
        return false;
    const int index = int(found - bMove.begin());
    const bool press = type == QEvent::MouseButtonPress;
    // Set before the controller runs, so slateButtonHeld already gives the new state inside
    // bMove_MouseDown and bMove_MouseUp.
    bMoveDown[static_cast<size_t>(index)] = press;
    guardedHandler(studio::kAppTitle, [&] {
        // The controller is made anew for each event and dropped afterwards; whatever must last
        // from press to release has to live in state_ or in the window.
        SlateController slate(state_, *this);
        if (press)
            slate.bMove_MouseDown(index);
        else
            slate.bMove_MouseUp();
    });
    return false;
}

void frmStart::slateMessage(const QString& text)
{
    forms::MsgBox(text, forms::vbOKOnly);
}

void frmStart::wireSlate()
{
    // Wraps a handler so that each signal builds a short-lived controller over state_ and this
    // window and runs it inside guardedHandler. The handler is copied into the returned lambda,
    // because it is called long after wireSlate has returned.
    auto guarded = [this](auto handler) {
        return [this, handler] { guardedHandler(studio::kAppTitle, [&] { handler(SlateController(state_, *this)); }); };
    };
    connect(bNewSlate, &QPushButton::clicked, this, guarded([](SlateController c) { c.bNewSlate_Click(); }));
    connect(bGetSlate, &QPushButton::clicked, this, guarded([](SlateController c) { c.bGetSlate_Click(); }));
    connect(bSaveSlate, &QPushButton::clicked, this, guarded([](SlateController c) { c.bSaveSlate_Click(); }));
    connect(mnuSaveSlate, &QAction::triggered, this, guarded([](SlateController c) { c.mnuSaveSlate_Click(); }));
    // Unlike the button handlers, this hook and DeleteSlateObject below have no guard of their
    // own, so an error travels to whoever calls them.
    GoSlateCrazy = [this] { SlateController(state_, *this).GoSlateCrazy(); };
    for (QPushButton* b : bMove)
        b->installEventFilter(this);
    pbSlate->installEventFilter(this);
    wireSlateEditing();
    // setSlateNudgeTimer starts and stops this timer; every tick runs one nudgeTick.
    connect(tNudge, &QTimer::timeout, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { SlateController(state_, *this).nudgeTick(); }); });
    DeleteSlateObject = [this] { SlateController(state_, *this).DeleteSlateObject(); };
}

namespace {

QColor colourOfValue(qint32 value)
{
    // Red is in the lowest byte, then green, then blue: 0x4080FF gives red 255, green 128 and blue
    // 64. valueOfColour is the reverse.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

qint32 valueOfColour(const QColor& c)
{
    // The shifts bind tighter than the ors. Red 255, green 128, blue 64 gives 255 + 32768 +
    // 4194304 = 4227327, which is 0x4080FF. Alpha is dropped.
    return c.red() | c.green() << 8 | c.blue() << 16;
}

qint32 cellColour(const QFrame* cell)
{
    // A null cell yields 0, which is also the value of black, so a caller cannot tell the two
    // apart.
    return cell ? valueOfColour(cell->palette().color(QPalette::Window)) : 0;
}

} // namespace

bool frmStart::slateToolButton(int button) const
{
    return Toolbar2[0]->value(button);
}
void frmStart::setSlateToolButton(int button, bool down)
{
    Toolbar2[0]->setValue(button, down);
}
bool frmStart::slateOutlineBandVisible() const
{
    // isHidden() looks at the band's own state, so a band that was shown counts as visible even
    // while the window around it is not on screen.
    return !CBtools[2]->isHidden();
}

void frmStart::setSlateOutlineBandVisible(bool visible)
{
    if (visible) {
        // The top left corner of fdisplay[2] is converted to coordinates of interior_, which mapTo
        // requires to be one of its ancestors. Raising after showing puts the band above its
        // siblings.
        CBtools[2]->move(fdisplay[2]->mapTo(interior_, QPoint(0, 0)));
        CBtools[2]->show();
        CBtools[2]->raise();
    } else {
        CBtools[2]->hide();
    }
}

void frmStart::setSlateOutlineButton(int button, bool down)
{
    Toolbar2[1]->setValue(button, down);
}
void frmStart::setSlateLockButton(int button, bool down)
{
    Toolbar1[2]->setValue(button, down);
}
QString frmStart::slateFontText() const
{
    return cFontList->currentText();
}

void frmStart::setSlateFontText(const QString& name)
{
    const QSignalBlocker quiet(cFontList);
    // MatchFixedString ignores case, hence the exact comparison that follows. With "Arial" in the
    // list, "arial" is found but differs, so it is written as edit text and keeps the spelling it
    // was given.
    const int found = cFontList->findText(name, Qt::MatchFixedString);
    if (found >= 0 && cFontList->itemText(found) == name)
        cFontList->setCurrentIndex(found);
    else
        cFontList->setEditText(name);
}

QString frmStart::slatePointSizeText() const
{
    return cPointSize->currentText();
}

void frmStart::setSlatePointSizeText(const QString& text)
{
    const QSignalBlocker quiet(cPointSize);
    const int found = cPointSize->findText(text, Qt::MatchExactly);
    // A size missing from the list gives -1, which selects nothing and can empty the edit field,
    // so the text has to be written afterwards. With 10 and 12 listed, "11" ends as typed text
    // without an entry.
    cPointSize->setCurrentIndex(found);
    if (found < 0)
        cPointSize->setEditText(text);
}

int frmStart::slatePointSizeIndex() const
{
    // A typed size that is not in the list selects no entry.
    const int index = cPointSize->currentIndex();
    // Typing leaves currentIndex on the entry chosen last, so the texts are compared too. If 12
    // was chosen and 13 typed over it, the index still points at 12, the texts differ and the
    // result is -1.
    return index >= 0 && cPointSize->itemText(index) == cPointSize->currentText() ? index : -1;
}

qint32 frmStart::slateSampleColor(SlateSwatchRow row) const
{
    return cellColour(row == SlateSwatchRow::Text ? sFill : sBack);
}

void frmStart::setSlateFillSample(const QColor& colour)
{
    paint(sFill, colour);
}

qint32 frmStart::slateSwatchColor(SlateSwatchRow row, int index) const
{
    const auto& cells = row == SlateSwatchRow::Text ? STColor : SAColor;
    // As with a null cell, an index outside the row gives 0.
    return index >= 0 && static_cast<size_t>(index) < cells.size() ? cellColour(cells[static_cast<size_t>(index)]) : 0;
}

void frmStart::setSlateSwatchToolTip(SlateSwatchRow row, int index, const QString& tip)
{
    QFrame* cell = nullptr;
    // A negative index means the row's sample box instead of a palette cell, the same convention
    // slateEditEvent uses when it reports -1.
    if (index < 0)
        cell = row == SlateSwatchRow::Text ? sFill : sBack;
    else if (static_cast<size_t>(index) < SAColor.size())
        cell = (row == SlateSwatchRow::Text ? STColor : SAColor)[static_cast<size_t>(index)];
    if (cell)
        cell->setToolTip(tip);
}

int frmStart::slateRotation() const
{
    return udRot->value();
}

void frmStart::setSlateRotation(int degrees)
{
    // Blocked so that valueChanged does not run udRot_Change for a value set from code. The text
    // field is therefore written here directly.
    const QSignalBlocker quiet(udRot);
    udRot->setValue(degrees);
    tRote->setText(QString::number(degrees));
}

void frmStart::setSlateRotationText(const QString& text)
{
    tRote->setText(text);
}

QString frmStart::slateEntryFontName() const
{
    return rtEnter[0]->currentFont().family();
}

void frmStart::setSlateEntryFont(const QString& name, double points)
{
    const QSignalBlocker quiet(rtEnter[0]);
    // Starts from the present font, so an empty name or a size of zero or less leaves that part as
    // it was.
    QFont font = rtEnter[0]->font();
    if (!name.isEmpty())
        font.setFamily(name);
    if (points > 0)
        font.setPointSizeF(points);
    rtEnter[0]->setFont(font);
    // The document's default font applies where text has no font of its own; characters formatted
    // through setSlateEntrySelectionFont keep theirs.
    rtEnter[0]->document()->setDefaultFont(font);
}

void frmStart::setSlateEntryBackColor(qint32 colour)
{
    QPalette p = rtEnter[0]->palette();
    // A text box paints its background with the Base role, not with Window as the swatch cells do.
    p.setColor(QPalette::Base, colourOfValue(colour));
    rtEnter[0]->setPalette(p);
}

int frmStart::slateEntrySelStart() const
{
    return rtEnter[0]->textCursor().selectionStart();
}

void frmStart::setSlateEntrySelection(int start, int length)
{
    const QSignalBlocker quiet(rtEnter[0]);
    QTextCursor c = rtEnter[0]->textCursor();
    // characterCount includes the closing paragraph mark, so the last valid position is one less.
    // "ABC" counts 4 and ends at 3; a start of 2 with length 5 is cut from 7 to 3 and selects just
    // "C".
    const int end = std::max(0, rtEnter[0]->document()->characterCount() - 1);
    c.setPosition(std::clamp(start, 0, end));
    c.setPosition(std::clamp(start + length, 0, end), QTextCursor::KeepAnchor);
    rtEnter[0]->setTextCursor(c);
}

void frmStart::setSlateEntrySelectionColor(qint32 colour)
{
    const QSignalBlocker quiet(rtEnter[0]);
    // Colours the selected characters; with no selection it applies to what is typed next.
    rtEnter[0]->setTextColor(colourOfValue(colour));
}

void frmStart::setSlateEntrySelectionFont(const QString& name, double points)
{
    const QSignalBlocker quiet(rtEnter[0]);
    // Starts empty and receives only the properties that were given. Merging leaves the others,
    // such as colour, as they are, so a mixed selection keeps its differences.
    QTextCharFormat format;
    if (!name.isEmpty())
        format.setFontFamilies({name});
    if (points > 0)
        format.setFontPointSize(points);
    rtEnter[0]->mergeCurrentCharFormat(format);
}

void frmStart::setSlateEntryAlignment(int code)
{
    const QSignalBlocker quiet(rtEnter[0]);
    // Code 1 is right, 2 is centred and any other value is left. It applies to the paragraphs the
    // selection touches, or to the cursor's paragraph.
    rtEnter[0]->setAlignment(code == 1 ? Qt::AlignRight : code == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
}

bool frmStart::slateEntryVisible() const
{
    return !rtEnter[0]->isHidden();
}

void frmStart::raiseSlateEntry()
{
    rtEnter[0]->update();
    rtEnter[0]->raise();
}

void frmStart::focusSlateEntry()
{
    // The box's GotFocus follows, as for a click into it.
    rtEnter[0]->setFocus(Qt::OtherFocusReason);
}

void frmStart::raiseSlateHandles()
{
    for (QFrame* h : prtMove)
        h->raise();
}

QPointF frmStart::slateHandlePosition(int handle) const
{
    // A handle number outside the array gives the point (0, 0).
    return handle >= 0 && static_cast<size_t>(handle) < prtMove.size()
               ? QPointF(prtMove[static_cast<size_t>(handle)]->pos())
               : QPointF();
}

void frmStart::showSlateReadout(const QString& caption)
{
    lMPoint->setText(caption);
    // The label must take its new size first, because the box is measured from it. A label 120
    // wide gives 122.4, cut to 122, plus 1: a box of 123.
    lMPoint->adjustSize();
    lmpBox->resize(int(lMPoint->width() * 1.02) + 1, lMPoint->height());
    lmpBox->show();
    lmpBox->raise();
}

void frmStart::hideSlateReadout()
{
    lmpBox->hide();
}
bool frmStart::slateSnapChecked() const
{
    return chkSnap->isChecked();
}

std::array<double, 8> frmStart::slateSnapGuides() const
{
    // Horizontal positions on the canvas: 0 and 1 are the left and right edges of sGrat1, 2 and 3
    // those of sGrat2, 4 to 7 the lines lSlateV0 to lSlateV3. An sGrat1 at 20 with width 600 gives
    // 20 and 620. The guides of a child that is not found stay 0.
    std::array<double, 8> guides{};
    auto child = [this](const QString& name) { return pbSlate->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly); };
    const QWidget* outer = child(QStringLiteral("sGrat1"));
    const QWidget* inner = child(QStringLiteral("sGrat2"));
    if (outer) {
        guides[0] = outer->x();
        guides[1] = outer->x() + outer->width();
    }
    if (inner) {
        guides[2] = inner->x();
        guides[3] = inner->x() + inner->width();
    }
    for (int i = 0; i < 4; ++i)
        if (const QWidget* line = child(QStringLiteral("lSlateV%1").arg(i)))
            guides[size_t(4 + i)] = line->x();
    return guides;
}

bool frmStart::slatePageSelected() const
{
    return oView[1]->isChecked();
}

void frmStart::popUpSlateSpecs(double pickX, double pickY)
{
    // The point goes into the shared state before the hook runs, since popUpSpecs takes no
    // arguments.
    state_.MouseStartX = float(pickX);
    state_.MouseStartY = float(pickY);
    if (popUpSpecs)
        popUpSpecs();
}

std::optional<QString> frmStart::showSlatePictureDialog(const QString& folder)
{
    try {
        return ShowFileDialog(CD1, state_.SettingsRegistry.get(), folder, QStringLiteral("Get Logo"));
    } catch (const vb::VbError& e) {
        // A cancel becomes an empty result; other errors go on to the caller.
        if (e.number() == forms::cdlCancel)
            return std::nullopt;
        throw;
    }
}

namespace {

int buttonsOf(Qt::MouseButtons held)
{
    // A sum of the buttons held during a move: left and middle together give 1 + 4 = 5. buttonOf
    // instead names the single button that caused a press.
    return (held & Qt::LeftButton ? 1 : 0) | (held & Qt::RightButton ? 2 : 0) | (held & Qt::MiddleButton ? 4 : 0);
}

int buttonOf(Qt::MouseButton b)
{
    return b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 4 : 0;
}

// Focus that comes and goes with the window or a pop-up is not the box's own.
bool ownFocusChange(QEvent* event)
{
    // The cast is valid for focus events alone, so callers test the event type first and rely on
    // && to stop there.
    const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason;
}

} // namespace

// Sorts the events of the canvas, handles, entry box, point size list and swatches to the
// controller. As a filter it sees them before the widget does, and it returns false throughout so
// that the widget still acts on them.
bool frmStart::slateEditEvent(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Runs the handler at once, within this call, so the lambdas may capture the event and local
    // variables by reference.
    auto run = [this](auto handler) {
        guardedHandler(studio::kAppTitle, [&] {
            SlateController slate(state_, *this);
            handler(slate);
        });
    };
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseMove
                       || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
    // Qt sends a double click in place of the second press, so the sequence is MouseDown, MouseUp,
    // DblClick, MouseUp, without a second MouseDown.
    if (watched == pbSlate && mouse) {
        auto* m = static_cast<QMouseEvent*>(event);
        const QPointF at = m->position();
        if (type == QEvent::MouseButtonPress)
            run([&](SlateController& c) { c.pbSlate_MouseDown(buttonOf(m->button()), at.x(), at.y()); });
        else if (type == QEvent::MouseMove)
            run([&](SlateController& c) { c.pbSlate_MouseMove(buttonsOf(m->buttons()), at.x(), at.y()); });
        else if (type == QEvent::MouseButtonRelease)
            run([&](SlateController& c) { c.pbSlate_MouseUp(at.x(), at.y()); });
        else if (type == QEvent::MouseButtonDblClick)
            run([&](SlateController& c) { c.pbSlate_DblClick(); });
        return false;
    }
    const auto handle = std::find(prtMove.begin(), prtMove.end(), watched);
    if (handle != prtMove.end()) {
        const int index = int(handle - prtMove.begin());
        if (type == QEvent::MouseButtonPress)
            run([&](SlateController& c) { c.prtMove_MouseDown(index); });
        else if (type == QEvent::MouseMove) {
            auto* m = static_cast<QMouseEvent*>(event);
            run([&](SlateController& c) {
                // The position is relative to the handle, not to the canvas, so its reference
                // point shifts as the handle is moved.
                c.prtMove_MouseMove(index, buttonsOf(m->buttons()), m->position().x(), m->position().y());
            });
        } else if (type == QEvent::MouseButtonRelease)
            run([&](SlateController& c) { c.prtMove_MouseUp(index); });
        else if (type == QEvent::FocusOut && ownFocusChange(event))
            run([&](SlateController& c) { c.prtMove_LostFocus(index); });
        return false;
    }
    if (watched == rtEnter[0]) {
        if (type == QEvent::FocusIn && ownFocusChange(event))
            run([&](SlateController& c) { c.rtEnter_GotFocus(); });
        else if (type == QEvent::FocusOut && ownFocusChange(event))
            run([&](SlateController& c) { c.rtEnter_LostFocus(); });
        else if (type == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            run([&](SlateController& c) {
                // The box has not yet taken the key, so its text is still the old one. Typing "A"
                // runs KeyDown and then KeyPress with 65; both Enter keys give 13, and a key
                // without text, such as an arrow, runs KeyDown alone.
                c.rtEnter_KeyDown();
                if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
                    c.rtEnter_KeyPress(13);
                else if (!k->text().isEmpty())
                    c.rtEnter_KeyPress(k->text().at(0).unicode());
            });
        } else if (type == QEvent::KeyRelease)
            run([&](SlateController& c) { c.rtEnter_KeyDown(); });
        return false;
    }
    // Mouse events over a text box arrive at its viewport, while keys and focus go to the box, so
    // the two are watched separately.
    if (watched == rtEnter[0]->viewport()) {
        if (type == QEvent::MouseMove)
            run([&](SlateController& c) { c.rtEnter_MouseMove(); });
        return false;
    }
    if (watched == cPointSize && type == QEvent::FocusOut && ownFocusChange(event)) {
        run([&](SlateController& c) { c.cPointSize_LostFocus(); });
        return false;
    }
    for (const SlateSwatchRow row : {SlateSwatchRow::Back, SlateSwatchRow::Text}) {
        const auto& cells = row == SlateSwatchRow::Text ? STColor : SAColor;
        QFrame* box = row == SlateSwatchRow::Text ? sFill : sBack;
        const auto cell = std::find(cells.begin(), cells.end(), watched);
        // -1 is the row's sample box, 0 and up a palette cell, -2 neither. For the fourth text
        // cell the Back pass gives -2 and moves on, then the Text pass gives 3.
        const int index = watched == box ? -1 : cell != cells.end() && *cell ? int(cell - cells.begin()) : -2;
        if (index == -2)
            continue;
        if (type == QEvent::MouseMove || type == QEvent::Enter)
            run([&](SlateController& c) { c.swatch_MouseMove(row, index); });
        else if (type == QEvent::MouseButtonRelease && index >= 0
                 && static_cast<QWidget*>(watched)->rect().contains(
                     static_cast<QMouseEvent*>(event)->position().toPoint()))
            run([&](SlateController& c) {
                // A click counts on release, and only with the pointer still inside the cell, so
                // dragging off it cancels. Sample boxes have index -1 and take no click.
                if (row == SlateSwatchRow::Text)
                    c.STColor_Click(index);
                else
                    c.SAColor_Click(index);
            });
        return false;
    }
    return false;
}

void frmStart::wireSlateEditing()
{
    // Without tracking, Qt reports moves only while a button is down; the handlers for plain
    // hovering need them at other times too.
    pbSlate->setMouseTracking(true);
    for (QWidget* w : std::initializer_list<QWidget*>{rtEnter[0], rtEnter[0]->viewport(), cPointSize, sBack, sFill})
        w->installEventFilter(this);
    rtEnter[0]->viewport()->setMouseTracking(true);
    for (QFrame* h : prtMove)
        h->installEventFilter(this);
    for (auto* cells : {&SAColor, &STColor})
        for (QFrame* cell : *cells)
            if (cell) {
                cell->setMouseTracking(true);
                cell->installEventFilter(this);
            }
    auto guarded = [this](auto handler) {
        // Accepts and drops whatever arguments the signal carries, so one wrapper fits
        // textChanged, activated and valueChanged alike.
        return [this, handler](auto&&...) {
            guardedHandler(studio::kAppTitle, [&] {
                SlateController slate(state_, *this);
                handler(slate);
            });
        };
    };
    for (int bar = 0; bar < 2; ++bar)
        connect(Toolbar2[static_cast<size_t>(bar)], &ToolStrip::ButtonClick, this, [this, bar](int position) {
            // The button is passed on by its caption, looked up from its position at the time of
            // the click.
            guardedHandler(studio::kAppTitle, [&] {
                SlateController(state_, *this)
                    .Toolbar2_ButtonClick(bar, Toolbar2[static_cast<size_t>(bar)]->caption(position));
            });
        });
    // These two signals also fire for changes made from code, which is why the entry box setters
    // that alter text, cursor or format block them first.
    connect(rtEnter[0], &QTextEdit::textChanged, this, guarded([](SlateController& c) { c.rtEnter_Change(); }));
    connect(rtEnter[0], &QTextEdit::cursorPositionChanged, this,
            guarded([](SlateController& c) { c.rtEnter_SelChange(); }));
    // activated comes from a choice by the user, not from setSlatePointSizeIndex or
    // setSlatePointSizeText.
    connect(cPointSize, &QComboBox::activated, this, guarded([](SlateController& c) { c.cPointSize_Click(); }));
    connect(udRot, &QSpinBox::valueChanged, this, guarded([](SlateController& c) { c.udRot_Change(); }));
}
