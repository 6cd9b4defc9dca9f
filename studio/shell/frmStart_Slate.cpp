// The main window as host of the slate editor: palette cells, font and point
// size lists, the entry box and handles, the canvas, the menus and file dialog
// the slate commands use, and the wiring of the slate buttons and menus.
#include "studio/shell/frmStart.h"

#include "studio/shell/AppInfo.h"
#include "studio/shell/StatusPanels.h"
#include "studio/shell/ToolStrip.h"
#include "studio/shell/frmStart_Areas.h"
#include "studio/logofile/frmEffects.h"
#include "studio/slate/SlateController.h"

#include "common/HandlerGuard.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/VbError.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QFont>
#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

#include <cmath>

namespace {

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
    cFontList->model()->sort(0);
}

int frmStart::slatePointSizeCount() const
{
    return cPointSize->count();
}

void frmStart::setSlatePointSizeIndex(int index)
{
    cPointSize->setCurrentIndex(index);
}

void frmStart::setSlateBackSample(const QColor& colour)
{
    paint(sBack, colour);
}

void frmStart::setSlateAlignButton(int button, bool down)
{
    Toolbar1[0]->setValue(button, down);
}

bool frmStart::slateEntryEnabled() const { return rtEnter[0]->isEnabled(); }
void frmStart::setSlateEntryEnabled(bool enabled) { rtEnter[0]->setEnabled(enabled); }
void frmStart::setSlateEntryVisible(bool visible) { rtEnter[0]->setVisible(visible); }
QString frmStart::slateEntryText() const
{
    // The entry box separates lines with LF; the slate keeps CR.
    QString text = rtEnter[0]->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return text;
}
void frmStart::setSlateEntryText(const QString& text)
{
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    rtEnter[0]->setPlainText(plain);
}
QRect frmStart::slateEntryGeometry() const { return rtEnter[0]->geometry(); }
void frmStart::setSlateEntryGeometry(const QRect& box) { rtEnter[0]->setGeometry(box); }

void frmStart::setSlateHandlesVisible(bool visible)
{
    for (QFrame* handle : prtMove)
        if (handle)
            handle->setVisible(visible);
}

QSize frmStart::slateHandleSize() const { return prtMove[0]->size(); }

void frmStart::setSlateHandlePosition(int handle, double left, double top)
{
    if (handle >= 0 && static_cast<size_t>(handle) < prtMove.size())
        prtMove[static_cast<size_t>(handle)]->move(int(std::lround(left)), int(std::lround(top)));
}

gdi::PictureSurface& frmStart::slateCanvas() { return pbSlate->surface(); }
QString frmStart::slateCanvasFontName() const { return pbSlate->font().family(); }
double frmStart::slateCanvasFontSize() const { return pbSlate->font().pointSizeF(); }

void frmStart::setSlateCanvasFont(const QString& name, double pointSize)
{
    QFont font = pbSlate->font();
    font.setFamily(name);
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    pbSlate->setFont(font);
}

gdi::PictureSurface& frmStart::slateFillPicture() { return PictPixnew[0]->surface(); }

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
    pbSlate->surface().setBackColor(gdi::ColorRef(colour) & 0xFFFFFF);
    QPalette p = pbSlate->palette();
    p.setColor(QPalette::Window, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    pbSlate->setPalette(p);
}

QSize frmStart::slateCanvasSize() const { return pbSlate->contentsRect().size(); }

void frmStart::selectSlateStandard(int standard) { selectStandard(standard); }
bool frmStart::slateGpiChecked(int index) const { return IsGpiChecked(index); }
void frmStart::setSlateGpiChecked(int index, bool checked) { SetGpiChecked(index, checked); }
bool frmStart::slateQuickSelectChecked(int number) const { return IsQuickSelectChecked(number); }
void frmStart::setSlateQuickSelectChecked(int number, bool checked) { SetQuickSelectChecked(number, checked); }

EffectSliderPositions frmStart::slateEffects() { return frmEffects::instance(windows, this).positions(); }

void frmStart::setSlateEffects(const EffectSliderPositions& positions)
{
    frmEffects::instance(windows, this).setPositions(positions);
}

bool frmStart::slateBackgroundChecked() const { return mnuSBack->isChecked(); }
void frmStart::setSlateBackgroundChecked(bool checked) { mnuSBack->setChecked(checked); }
bool frmStart::slateSavePromptChecked() const { return mnuSaveSlate->isChecked(); }
void frmStart::setSlateSavePromptChecked(bool checked) { mnuSaveSlate->setChecked(checked); }

bool frmStart::showSlateFileDialog(bool save, const QString& fileName, const QString& title)
{
    CD1.setCancelError(true);
    CD1.setFlags(forms::cdlOFNHideReadOnly);
    CD1.setFilter(QStringLiteral("Orvane Tessaline Slate File|*.ovv"));
    CD1.setFilterIndex(1);
    CD1.setFileName(fileName);
    CD1.setDialogTitle(title);
    try {
        if (save)
            CD1.showSave();
        else
            CD1.showOpen();
    } catch (const vb::VbError& e) {
        if (e.number() == forms::cdlCancel)
            return false;
        throw;
    }
    return true;
}

QString frmStart::slateDialogFileName() const { return CD1.fileName(); }
void frmStart::setSlateDialogFileName(const QString& path) { CD1.setFileName(path); }
void frmStart::checkSlateFileType(const QString& loadKind) { CheckFileType(loadKind); }
void frmStart::rememberSlateFolder(int mode) { pictures().RememberLoadFolder(std::int16_t(mode)); }

void frmStart::setSlateStatus(const QString& text, int image)
{
    SetStatusText(3, text);
    SetStatusImage(image);
    RefreshStatusBar();
}

void frmStart::setSlateStatusText(const QString& text)
{
    SetStatusText(3, text);
    RefreshStatusBar();
}

bool frmStart::slateButtonHeld(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < bMoveDown.size() && bMoveDown[static_cast<size_t>(index)];
}

bool frmStart::slateMouseHeld() const { return MouseHeld; }
void frmStart::setSlateMouseHeld(bool held) { MouseHeld = held; }
bool frmStart::slateSingleStep() const { return cSingleStep->isChecked(); }
bool frmStart::slateZoomDown() const { return Toolbar1[1]->value(6); }
bool frmStart::slateHandlesShown() const { return !prtMove[0]->isHidden(); }

SlateNudgeView frmStart::slateNudgeView() const
{
    const size_t e = state_.CurrentLogo == 1 ? 1 : 0;
    const gdi::PictureSurface& fill = Picture5[e]->surface();
    SlateNudgeView v;
    v.paneShown = fill.visible() || PictKey[e]->surface().visible() || PictCombo[e]->surface().visible();
    v.left = fill.left();
    v.top = fill.top();
    v.width = fill.width();
    v.height = fill.height();
    v.canvasWidth = Picture1->width();
    v.canvasHeight = Picture1->height();
    v.canvasLeft = Picture1->x();
    v.canvasTop = Picture1->y();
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
    if (MoveMapLogoMarker)
        MoveMapLogoMarker(left, top);
}

void frmStart::setSlateNudgeTimer(bool running)
{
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

bool frmStart::slatePanelEvent(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return false;
    if (watched == pbSlate) {
        if (type == QEvent::MouseButtonRelease) {
            MouseHeld = false;
            state_.PaletteScrollHeld = false;
        }
        return false;
    }
    const auto found = std::find(bMove.begin(), bMove.end(), watched);
    if (found == bMove.end())
        return false;
    const int index = int(found - bMove.begin());
    const bool press = type == QEvent::MouseButtonPress;
    bMoveDown[static_cast<size_t>(index)] = press;
    guardedHandler(studio::kAppTitle, [&] {
        SlateController slate(state_, *this);
        if (press)
            slate.bMove_MouseDown(index);
        else
            slate.bMove_MouseUp();
    });
    return false;
}

void frmStart::slateMessage(const QString& text) { forms::MsgBox(text, forms::vbOKOnly); }

void frmStart::wireSlate()
{
    auto guarded = [this](auto handler) {
        return [this, handler] { guardedHandler(studio::kAppTitle, [&] { handler(SlateController(state_, *this)); }); };
    };
    connect(bNewSlate, &QPushButton::clicked, this, guarded([](SlateController c) { c.bNewSlate_Click(); }));
    connect(bGetSlate, &QPushButton::clicked, this, guarded([](SlateController c) { c.bGetSlate_Click(); }));
    connect(bSaveSlate, &QPushButton::clicked, this, guarded([](SlateController c) { c.bSaveSlate_Click(); }));
    connect(mnuSaveSlate, &QAction::triggered, this, guarded([](SlateController c) { c.mnuSaveSlate_Click(); }));
    GoSlateCrazy = [this] { SlateController(state_, *this).GoSlateCrazy(); };
    for (QPushButton* b : bMove)
        b->installEventFilter(this);
    pbSlate->installEventFilter(this);
    connect(tNudge, &QTimer::timeout, this,
            [this] { guardedHandler(studio::kAppTitle, [&] { SlateController(state_, *this).nudgeTick(); }); });
    DeleteSlateObject = [this] { SlateController(state_, *this).DeleteSlateObject(); };
}
