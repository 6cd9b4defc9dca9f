// Pointer handling of the logo panes: the drag of the logo over the work view
// with its outline and readouts, and the right press that picks a point and
// pops up the logo control menu.
//
// The canvas owns the drag: the pressed pane is hidden, so the canvas takes
// the pointer (grabbed) until the release, and its moves and release are
// handled as the pressed pane's, in that pane's coordinates.
#include "studio/shell/frmStart_Areas.h"

#include "studio/shell/Map.h"
#include "studio/shell/StatusPanels.h"
#include "studio/shell/WorkViewModels.h"

#include "studio/shell/AppInfo.h"
#include "studio/slate/SlateController.h"

#include "common/HandlerGuard.h"
#include "platform/forms/MousePointer.h"

#include <QCheckBox>
#include <QCursor>
#include <QDropEvent>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace {

// Turns mouse and drop events on the logo panes, the canvas and the controls around them into logo
// drags, readouts, menus and scrolling. wirePointer installs the window as event filter, and
// pointerEvent sorts each event to a handler. The handlers pass the shared state to the workview
// functions and carry out the result on the widgets. dragPane_ holds the pane being dragged:
// logoPane_MouseDown sets it and grabs the mouse, and endCanvasDrag clears it and lets go.
// wirePointer must run first, because the drag code expects the outline frame it creates.
int buttonValue(Qt::MouseButtons buttons)
{
    // Qt's values for left, right and middle are 1, 2 and 4, so left and right together give 3.
    // Other buttons are masked out and give 0.
    return static_cast<int>(buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton));
}

} // namespace

void frmStart::wirePointer()
{
    // The menu is tested when the hook runs, so a missing mnuSpecs simply gives no popup.
    popUpSpecs = [this] {
        if (mnuSpecs)
            mnuSpecs->popup(QCursor::pos());
    };
    for (size_t i = 0; i < 2; ++i) {
        for (QWidget* w : {static_cast<QWidget*>(Picture5[i]), static_cast<QWidget*>(PictKey[i]),
                           static_cast<QWidget*>(PictCombo[i]), static_cast<QWidget*>(PictPixnew[i]),
                           static_cast<QWidget*>(PictPixnewKey[i]), static_cast<QWidget*>(PictPixnewCombo[i])}) {
            // Without tracking, Qt sends moves only while a button is held, and the readouts would
            // stand still as the pointer passes over.
            w->setMouseTracking(true);
            w->installEventFilter(this);
        }
    }
    // The canvas, the viewport, the corner box and its picture show readouts as the pointer moves.
    for (QWidget* w : {static_cast<QWidget*>(Picture1), static_cast<QWidget*>(Picture2),
                       static_cast<QWidget*>(Picture3), static_cast<QWidget*>(Picture4)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    // The position map: its window and its logo marker, loaded (hidden) on first use.
    ShowMap = [this] { Map::load(*this).showOwned(); };
    PlaceMapLogoMarker = [this](double width, double height, double top, double left) {
        // The hook takes width, height, top, left, while QRectF wants left, top, width, height;
        // callers must keep to the hook's order.
        Map::load(*this).setLogoRect(QRectF(left, top, width, height));
    };
    MoveMapLogoMarker = [this](double left, double top) {
        Map& map = Map::load(*this);
        map.MapPicture->update();
        map.setLogoPosition(left, top);
    };
    // Drops on the controls around the work view.
    auto dropTarget = [this](QWidget* w) {
        // Qt delivers drag events only to widgets that accept drops; the filter then handles them
        // in pointerEvent.
        w->setAcceptDrops(true);
        w->installEventFilter(this);
    };
    for (QWidget* c : endDropTargets())
        dropTarget(c);
    for (QWidget* c : resetDropTargets())
        dropTarget(c);
    // fKey already got the filter as an end drop target. Qt keeps one entry per filter object, so
    // a press is still handled once.
    fKey->installEventFilter(this);
    // The canvas follows a bar when its thumb is released, not while it is dragged.
    HScroll1->setTracking(false);
    VScroll1->setTracking(false);
    connect(HScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
    connect(VScroll1, &QScrollBar::valueChanged, this, [this] { VScroll1_Change(); });
    connect(tcScroll, &QTimer::timeout, this, [this] { tcScroll_Timer(); });
    // The drag outline: a frame over the canvas in the outline colour, hidden when the canvas is clear.
    auto* outline = new QFrame(Picture1);
    // outlineOf finds the frame by this name, so the two must stay the same.
    outline->setObjectName(QStringLiteral("dragOutline"));
    outline->setFrameShape(QFrame::Box);
    outline->setLineWidth(1);
    // The frame lies on top of the canvas, so the mouse has to pass through it.
    outline->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette p = outline->palette();
    p.setColor(QPalette::WindowText, QColor(255, 85, 0));
    outline->setPalette(p);
    outline->hide();
}

namespace {

// Looks only at the canvas's direct children. The callers use the result without a null test.
QFrame* outlineOf(QWidget* canvas)
{
    return canvas->findChild<QFrame*>(QStringLiteral("dragOutline"), Qt::FindDirectChildrenOnly);
}

} // namespace

// Returning true consumes the event, and false lets the widget have it as usual. The order of the
// tests counts: drops and fKey are dealt with before the event is treated as a mouse event for the
// panes.
bool frmStart::pointerEvent(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const auto ends = endDropTargets();
        const auto resets = resetDropTargets();
        const bool end = std::find(ends.begin(), ends.end(), widget) != ends.end();
        const bool reset = std::find(resets.begin(), resets.end(), widget) != resets.end();
        if (!end && !reset)
            return false;
        // Entering and moving are only accepted, which Qt needs before it will deliver a drop; the
        // drag is ended or reset on the drop itself.
        if (type == QEvent::Drop) {
            if (end)
                EndLogoDrag();
            else
                ResetLogoDrag();
        }
        // The enter and move events derive from QDropEvent, so one cast serves all three types.
        static_cast<QDropEvent*>(event)->acceptProposedAction();
        return true;
    }
    if (watched == fKey) {
        if (type == QEvent::MouseButtonPress)
            fKey_MouseDown(buttonValue(static_cast<QMouseEvent*>(event)->button()));
        // The press is passed on, so fKey still reacts to it in its own way.
        return false;
    }
    // Other event types leave here, which makes the cast to a mouse event below valid.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    // Picks the slot of the current logo: CurrentLogo 1 gives 1, and every other value gives 0.
    // The handlers below work out their slot the same way.
    const size_t e = static_cast<size_t>(state_.CurrentLogo == 1 ? 1 : 0);

    // The viewport, the corner box and its picture: only moves over the pane itself, not
    // those passed up from a child.
    for (QFrame* f : {Picture2, Picture3, Picture4}) {
        if (watched != f)
            continue;
        if (type != QEvent::MouseMove || f->childAt(me->position().toPoint()))
            return false;
        workPane_MouseMove(f == Picture2 ? 2 : f == Picture3 ? 3 : 4);
        return true;
    }
    // The canvas during a drag: its events are the pressed pane's.
    if (watched == Picture1) {
        // With no drag under way, moves and releases go to the canvas's own handlers, while a
        // press is left unhandled.
        if (!dragPane_) {
            // The canvas's own events; those passed up from an overlay are not its.
            if (type == QEvent::MouseButtonPress || Picture1->childAt(me->position().toPoint()))
                return false;
            const float x = static_cast<float>(me->position().x());
            const float y = static_cast<float>(me->position().y());
            if (type == QEvent::MouseMove)
                Picture1_MouseMove(buttonValue(me->buttons()), x, y);
            else
                Picture1_MouseUp(buttonValue(me->button()), x, y);
            return true;
        }
        const gdi::PictureSurface& fill = Picture5[e]->surface();
        const QPointF at = me->position();
        // Canvas coordinates become pane coordinates by taking off the fill pane's position: with
        // the fill at 100, 40, a pointer at 130, 55 gives 30, 15. The fill's position serves for a
        // key or combo drag too.
        const float x = static_cast<float>(at.x() - fill.left());
        const float y = static_cast<float>(at.y() - fill.top());
        // Read before the handlers run, since logoPane_MouseUp empties dragPane_.
        const LogoPane pane = *dragPane_;
        if (type == QEvent::MouseMove)
            logoPane_MouseMove(pane, buttonValue(me->buttons()), x, y);
        else if (type == QEvent::MouseButtonRelease)
            logoPane_MouseUp(pane, buttonValue(me->button()), x, y);
        else
            logoPane_MouseDown(pane, buttonValue(me->button()), x, y);
        return true;
    }

    std::optional<LogoPane> pane;
    bool pixel = false;
    for (size_t i = 0; i < 2; ++i) {
        if (watched == Picture5[i])
            pane = LogoPane::Fill;
        else if (watched == PictKey[i])
            pane = LogoPane::Key;
        else if (watched == PictCombo[i])
            pane = LogoPane::Combo;
        else if (watched == PictPixnew[i] || watched == PictPixnewKey[i] || watched == PictPixnewCombo[i])
            pixel = true;
    }
    // The pixel pictures react to presses only; their moves and releases pass on unhandled.
    if (pixel) {
        if (type == QEvent::MouseButtonPress)
            pixelPicture_MouseDown(buttonValue(me->button()));
        return type == QEvent::MouseButtonPress;
    }
    if (!pane)
        return false;
    const QPointF at = me->position();
    const float x = static_cast<float>(at.x());
    const float y = static_cast<float>(at.y());
    // Press and release pass the one button that changed, because after a release buttons() no
    // longer contains it. A move changes no button, so it passes the set still held down.
    if (type == QEvent::MouseButtonPress)
        logoPane_MouseDown(*pane, buttonValue(me->button()), x, y);
    else if (type == QEvent::MouseMove)
        logoPane_MouseMove(*pane, buttonValue(me->buttons()), x, y);
    else
        logoPane_MouseUp(*pane, buttonValue(me->button()), x, y);
    return true;
}

// pressLogoPane decides from the state and the button whether a drag starts, the map shows or the
// menu opens; this method only carries that out.
void frmStart::logoPane_MouseDown(LogoPane pane, int button, float x, float y)
{
    StudioState& s = state_;
    const size_t e = static_cast<size_t>(s.CurrentLogo == 1 ? 1 : 0);
    const workview::PressResult r = workview::pressLogoPane(s, button, x, y);
    if (r.startDrag) {
        const gdi::PictureSurface& fill = Picture5[e]->surface();
        if (r.showMap) {
            const int scale = workview::ViewMapping::of(s).viewScale;
            // The marker's size is twice the bitmap's, and its position is twice the view position
            // times the view scale: a fill left of 30 at scale 2 gives 120. abs() keeps the height
            // positive for a bitmap stored with a negative one.
            if (PlaceMapLogoMarker)
                PlaceMapLogoMarker(s.DibWidth * 2, std::abs(s.DibHeight) * 2, fill.top() * 2 * scale,
                                   fill.left() * 2 * scale);
            if (ShowMap)
                ShowMap();
        }
        forms::PictureBox* pressed = pane == LogoPane::Fill  ? Picture5[e]
                                     : pane == LogoPane::Key ? PictKey[e]
                                                             : PictCombo[e];
        // Only the pressed pane is hidden. logoPane_MouseUp shows that same pane again, which is
        // why dragPane_ records which one it was.
        pressed->surface().setVisible(false);
        dragPane_ = pane;
        // The grab brings moves and the release to the canvas even when the pointer leaves it;
        // endCanvasDrag must undo it.
        Picture1->grabMouse();
        drawDragOutline(0, 0);
    }
    if (r.popUpMenu && popUpSpecs)
        popUpSpecs();
}

// dx and dy are the offset from where the fill pane stands. The pane itself does not move until
// the release.
void frmStart::drawDragOutline(double dx, double dy)
{
    const size_t e = static_cast<size_t>(state_.CurrentLogo == 1 ? 1 : 0);
    const gdi::PictureSurface& fill = Picture5[e]->surface();
    QFrame* outline = outlineOf(Picture1);
    // Positions are rounded to whole pixels, so a left of 10.4 with dx 3 gives 13. The size is
    // held to at least 1, so the outline of a tiny logo does not vanish.
    outline->setGeometry(qRound(fill.left() + dx), qRound(fill.top() + dy), qMax(1, qRound(fill.width())),
                         qMax(1, qRound(fill.height())));
    outline->show();
    outline->raise();
    // repaint() draws at once, so the outline keeps up with the pointer instead of waiting for the
    // event loop.
    Picture1->repaint();
}

void frmStart::clearDragOutline()
{
    outlineOf(Picture1)->hide();
}

QRect frmStart::dragOutlineRect() const
{
    QFrame* outline = outlineOf(Picture1);
    // An empty rectangle stands for no outline on the screen.
    return outline->isVisible() ? outline->geometry() : QRect();
}

// The pane is not needed, since the outline and readouts follow the fill pane's position whichever
// pane was pressed.
void frmStart::logoPane_MouseMove(LogoPane, int button, float x, float y)
{
    StudioState& s = state_;
    const size_t e = static_cast<size_t>(s.CurrentLogo == 1 ? 1 : 0);
    const gdi::PictureSurface& fill = Picture5[e]->surface();
    const workview::MoveResult r = workview::moveOverLogoPane(s, button, x, y, fill.left(), fill.top());
    if (r.moveMapMarker && MoveMapLogoMarker)
        MoveMapLogoMarker(r.markerLeft, r.markerTop);
    if (r.drawOutline)
        drawDragOutline(r.dx, r.dy);
    // The logo's position readouts change only when the result asks for it; the mouse position
    // below is written on every move.
    if (r.statistics) {
        lIT->setText(r.topLine);
        lIL->setText(r.leftPixel);
    }
    lY->setText(r.mouseY);
    lX->setText(r.mouseX);
}

void frmStart::logoPane_MouseUp(LogoPane pane, int, float, float)
{
    StudioState& s = state_;
    forms::setScreenMousePointer(forms::vbDefault);
    // The cursor and the grab are given back before the result is known, so a release that ends no
    // drag cannot leave the mouse captured.
    endCanvasDrag();
    const size_t e = static_cast<size_t>(s.CurrentLogo == 1 ? 1 : 0);
    gdi::PictureSurface& fill = Picture5[e]->surface();
    const workview::ReleaseResult r = workview::releaseLogoPane(s, fill.left(), fill.top());
    if (!r.ended)
        return;
    clearDragOutline();
    // The fill pane moves even when the key or combo pane was dragged, because the other
    // calculations start from its position.
    fill.move(r.left, r.top);
    if (pane == LogoPane::Fill) {
        fill.setVisible(true);
    } else {
        gdi::PictureSurface& released = (pane == LogoPane::Key ? PictKey[e] : PictCombo[e])->surface();
        // This reads the fill's position after its move, so the released pane lands exactly on it.
        released.move(fill.left(), fill.top());
        released.setVisible(true);
    }
    // The full size pictures in slot 0 follow the logo moved in the scaled view. The fill's place
    // comes with the result, while the pixel picture's is worked out from slot 1 and the view
    // scale.
    if (r.fullSizeFollows) {
        const int scale = workview::ViewMapping::of(s).viewScale;
        Picture5[0]->surface().move(r.fullLeft, r.fullTop);
        const gdi::PictureSurface& pix = PictPixnew[1]->surface();
        PictPixnew[0]->surface().move(workview::fullSizePosition(pix.left(), scale),
                                      workview::fullSizePosition(pix.top(), scale));
    }
}

// --- the work canvas and the panes around it ---

void frmStart::Picture1_MouseMove(int, float x, float y)
{
    StudioState& s = state_;
    const size_t e = static_cast<size_t>(s.CurrentLogo == 1 ? 1 : 0);
    gdi::PictureSurface& fill = Picture5[e]->surface();
    const workview::CanvasMoveResult r = workview::moveOverCanvas(s, x, y, fill.left(), fill.top());
    // A cancelled drag brings the fill pane back and leaves the readouts as they were.
    if (r.cancelDrag) {
        fill.setVisible(true);
        return;
    }
    lIT->setText(r.topLine);
    lIL->setText(r.leftPixel);
    lY->setText(r.mouseY);
    lX->setText(r.mouseX);
}

void frmStart::Picture1_MouseUp(int, float, float)
{
    StudioState& s = state_;
    const size_t e = static_cast<size_t>(s.CurrentLogo == 1 ? 1 : 0);
    gdi::PictureSurface& fill = Picture5[e]->surface();
    const workview::CanvasReleaseResult r = workview::releaseOverCanvas(s, fill.left(), fill.top());
    // Unlike logoPane_MouseUp, this leaves the cursor alone unless a drag really ended.
    if (!r.ended)
        return;
    forms::setScreenMousePointer(forms::vbDefault);
    fill.move(r.left, r.top);
    fill.setVisible(true);
}

// Shows the logo's position when the pointer is over the viewport (3), the corner picture (4) or
// pane 2. The mouse readouts are not changed.
void frmStart::workPane_MouseMove(int pane)
{
    const StudioState& s = state_;
    const gdi::PictureSurface& fill = Picture5[static_cast<size_t>(s.CurrentLogo == 1 ? 1 : 0)]->surface();
    const workview::PaneReadouts r =
        workview::paneNamedReadouts(pane, fill.left(), fill.top(), workview::ViewMapping::of(s));
    lIT->setText(r.top);
    lIL->setText(r.left);
}

// Controls on which a drop ends the drag. wirePointer uses the list to accept drops and
// pointerEvent to recognise them, so a control added here is covered in both; it must exist before
// wirePointer runs.
std::vector<QWidget*> frmStart::endDropTargets() const
{
    std::vector<QWidget*> list{Command1, cbTrim, cbSave, fKey, cGrad, cDropShad, Frame8,
                               lIH,      lIW,    lIT,    lIL,  lX,    lY,        HScroll1};
    for (QPushButton* b : bMove)
        list.push_back(b);
    for (QFrame* f : hPic)
        list.push_back(f);
    return list;
}

// Controls on which a drop goes to ResetLogoDrag instead. pointerEvent tests the other list first,
// so a control in both would end the drag.
std::vector<QWidget*> frmStart::resetDropTargets() const
{
    std::vector<QWidget*> list{PictPixnew[0], PictPixnew[1], VScroll1, sbStatus};
    for (QCheckBox* c : sGrabHand)
        list.push_back(c);
    for (QFrame* f : vPic)
        list.push_back(f);
    return list;
}

void frmStart::endCanvasDrag()
{
    // Does nothing without a drag, so logoPane_MouseUp and EndLogoDrag can both call it freely.
    if (dragPane_) {
        Picture1->releaseMouse();
        dragPane_.reset();
    }
}

void frmStart::EndLogoDrag()
{
    const size_t e = static_cast<size_t>(state_.CurrentLogo == 1 ? 1 : 0);
    Picture5[e]->surface().setVisible(true);
    // Clearing the guard lets HScroll1_Change and VScroll1_Change move the canvas again.
    state_.ScrollGuard = false;
    Picture1->repaint();
    endCanvasDrag();
}

void frmStart::ResetLogoDrag()
{
    const size_t e = static_cast<size_t>(state_.CurrentLogo == 1 ? 1 : 0);
    Picture5[e]->surface().setVisible(true);
    state_.ScrollGuard = false;
    Picture1->repaint();
    state_.MouseIsDown = false;
}

void frmStart::fKey_MouseDown(int button)
{
    // The map opens only on a right press with a standard above 1.
    if (state_.VideoStandard > 1 && button == workview::RightButton && ShowMap)
        ShowMap();
}

void frmStart::pixelPicture_MouseDown(int button)
{
    if (button == workview::RightButton && popUpSpecs)
        popUpSpecs();
}

// --- work view scrolling ---

namespace {

// Reads the present geometry of both bars and the corner box for the fit functions. The order here
// must match the fields hbar, vbar and corner that applyBars reads.
workview::ScrollBars barsOf(const frmStart& w)
{
    auto box = [](const QWidget* c) {
        return workview::Box{double(c->x()), double(c->y()), double(c->width()), double(c->height())};
    };
    return {box(w.HScroll1), box(w.VScroll1), box(w.Picture4)};
}

void applyBars(frmStart& w, const workview::ScrollBars& b)
{
    auto place = [](QWidget* c, const workview::Box& r) {
        // The fit works in fractions, so values are rounded back to pixels, and a negative width
        // or height becomes 0.
        c->setGeometry(qRound(r.left), qRound(r.top), qMax(0, qRound(r.width)), qMax(0, qRound(r.height)));
    };
    place(w.HScroll1, b.hbar);
    place(w.VScroll1, b.vbar);
    place(w.Picture4, b.corner);
}

} // namespace

void frmStart::HScroll1_Change()
{
    // While the guard is set, a changed bar value does not move the canvas.
    if (state_.ScrollGuard)
        return;
    // The canvas moves against the bar: a value of 50 puts its left edge at -50, and its vertical
    // position is kept.
    Picture1->move(-HScroll1->value(), Picture1->y());
    Picture3->repaint();
    // The bars are fitted after the move, because the fit needs the canvas's new position.
    // contentsRect() gives the viewport's width without its frame.
    applyBars(*this, workview::fitAfterHorizontalScroll(barsOf(*this), Picture1->x(), Picture1->width(),
                                                        Picture3->contentsRect().width()));
}

// The vertical counterpart of HScroll1_Change: it moves only y and fits the bars by height.
void frmStart::VScroll1_Change()
{
    if (state_.ScrollGuard)
        return;
    Picture1->move(Picture1->x(), -VScroll1->value());
    Picture3->repaint();
    applyBars(*this, workview::fitAfterVerticalScroll(barsOf(*this), Picture1->y(), Picture1->height(),
                                                      Picture3->contentsRect().height()));
}

void frmStart::tcScroll_Timer()
{
    // Stopped before the work, so one start gives one tick, and a restart made during paletteTick
    // would not be cancelled here.
    tcScroll->stop();
    guardedHandler(studio::kAppTitle, [&] { SlateController(state_, *this).paletteTick(); });
}
