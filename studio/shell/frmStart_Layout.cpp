// The main window's layout: the band containers, the page frames, the
// viewport of the work view and the fit into the desktop work area.
#include "studio/shell/AppInfo.h"
#include "studio/shell/BandContainer.h"
#include "studio/shell/StatusPanels.h"
#include "studio/shell/ToolStrip.h"
#include "studio/shell/frmStart.h"
#include "studio/shell/frmStart_Standards.h"

#include "common/HandlerGuard.h"
#include "platform/forms/Twips.h"

#include <QGroupBox>
#include <QLayout>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

void frmStart::FitMainWindow()
{
    if (windowState() & Qt::WindowMaximized)
        return;
    const QRect work = workAreaTwips();
    if (work.isEmpty())
        return;
    QRect place = placementTwips();
    bool changed = false;
    if (work.width() < place.width()) {
        place.moveLeft(work.left());
        place.setWidth(work.width());
        changed = true;
    }
    if (work.height() < place.height()) {
        place.moveTop(work.top());
        place.setHeight(work.height());
        changed = true;
    }
    if (changed)
        setPlacementTwips(place);
}

void frmStart::Form_Resize()
{
    // Sizes are the interior's pixels throughout; a refused size leaves the control as it was.
    const int W = interiorWidth();
    const int H = interiorHeight();
    const int S = sbStatus ? sbStatus->sizeHint().height() : 0;
    if (sbStatus)
        sbStatus->setGeometry(0, H - S, W, S); // the status bar keeps to the bottom edge
    BandContainer* top = CBtools[0];
    BandContainer* side = CBtools[1];
    if (!top || !side)
        return;
    const int T = top->height();
    if (!isMinimizedState() && H - 2 * S - T - 40 > 0) {
        top->setGeometry(0, top->y(), W, top->height());
        const int sideHeight = H - S - top->height() - 40;
        if (sideHeight >= 0)
            side->setGeometry(side->x(), top->y() + top->height(), side->width(), sideHeight);
        FrameLayoutRule();
    }
    fitWorkView();
}

void frmStart::fitWorkView()
{
    // The viewport fills the Logo page; its scroll bars stand at its edges
    // whichever change of layout resized the page.
    QGroupBox* logo = fdisplay[3];
    if (!logo || !Picture3 || !Picture1)
        return;
    Picture3->setGeometry(10, 30, std::max(0, logo->width() - 20), std::max(0, logo->height() - 40));
    StandardsController standards(*this);
    if (Picture1->width() > Picture3->width() || Picture1->height() > Picture3->height())
        standards.SetscrollOn();
    else
        standards.SetscrollOff();
}

QSize frmStart::pageExtent(const QGroupBox& page)
{
    // What the page's layout needs, and the far corner of its placed controls;
    // the work view's viewport follows the page, so it does not count.
    QSize need = page.layout() ? page.layout()->totalMinimumSize() : QSize();
    const QLayout* layout = page.layout();
    for (const QWidget* c : page.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (c->isHidden() || c->isWindow() || c->objectName() == QLatin1String("Picture3"))
            continue;
        if (layout && layout->indexOf(c) >= 0)
            continue;
        need = need.expandedTo(QSize(c->geometry().right() + 1 + 10, c->geometry().bottom() + 1 + 10));
    }
    return need;
}

void frmStart::FrameLayoutRule()
{
    BandContainer* top = CBtools[0];
    BandContainer* side = CBtools[1];
    if (!top || !side || !HScroll2 || !VScroll2)
        return;
    const bool withSide = oView[0]->isChecked() || oView[1]->isChecked() || oView[4]->isChecked();
    QRect area(top->x(), top->y() + top->height(), top->width(), std::max(0, side->height()));
    if (withSide)
        area.setLeft(side->x() + side->width());
    side->setVisible(withSide);

    // The shown page may need more room than the area: the window's scroll bars
    // then move it, the vertical one at the area's right edge, the horizontal one
    // in the gap above the status bar.
    const QGroupBox* shown = nullptr;
    for (const QGroupBox* frame : fdisplay)
        shown = frame && !frame->isHidden() ? frame : shown;
    const QSize need = shown ? pageExtent(*shown) : QSize();
    lastPageExtent_ = need;
    const int thickness = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int statusTop = sbStatus ? sbStatus->y() : interiorHeight();
    const bool minimized = isMinimizedState();
    const bool vertical = !minimized && need.height() > area.height() && area.width() > thickness;
    const int width = std::max(0, area.width() - (vertical ? thickness : 0));
    const bool horizontal = !minimized && need.width() > width && statusTop - area.bottom() - 1 >= thickness;

    layingOutPages_ = true;
    if (!minimized) {
        HScroll2->setGeometry(area.left(), statusTop - thickness, width, thickness);
        VScroll2->setGeometry(area.left() + width, area.top(), thickness, area.height());
        HScroll2->setRange(0, horizontal ? need.width() - width : 0);
        VScroll2->setRange(0, vertical ? need.height() - area.height() : 0);
        HScroll2->setPageStep(std::max(1, width));
        VScroll2->setPageStep(std::max(1, area.height()));
        HScroll2->setVisible(horizontal);
        VScroll2->setVisible(vertical);
        HScroll2->raise();
        VScroll2->raise();
    }
    // A page taller than its room runs on under the status bar, which stays on top.
    if (sbStatus)
        sbStatus->raise();
    if (pageView_) {
        pageView_->setGeometry(QRect(area.topLeft(), QSize(width, area.height())));
        pageView_->lower();
    }
    const QPoint offset(HScroll2->value(), VScroll2->value());
    const QPoint origin = pageView_ ? QPoint() : area.topLeft();
    for (QGroupBox* frame : fdisplay) {
        const QSize own = frame == shown ? need : QSize();
        frame->setGeometry(QRect(origin - offset, QSize(width, area.height()).expandedTo(own)));
    }
    layingOutPages_ = false;
}

bool frmStart::pageEvent(QObject* watched, QEvent* event)
{
    const auto* page = qobject_cast<const QGroupBox*>(watched);
    if (!page || std::find(fdisplay.begin(), fdisplay.end(), page) == fdisplay.end() || page->isHidden())
        return false;
    if (event->type() == QEvent::LayoutRequest) {
        // A control shown, hidden or resized on the page: its room and the scroll bars follow.
        if (!layingOutPages_ && pageExtent(*page) != lastPageExtent_)
            guardedHandler(studio::kAppTitle, [&] { FrameLayoutRule(); });
        return false;
    }
    if (event->type() != QEvent::Wheel)
        return false;
    // A wheel turn that no control of the page took scrolls the page.
    auto* wheel = static_cast<QWheelEvent*>(event);
    QScrollBar* bar = VScroll2 && VScroll2->isVisible() ? VScroll2 : nullptr;
    QPoint turn = wheel->angleDelta();
    if (!bar || turn.y() == 0) {
        bar = HScroll2 && HScroll2->isVisible() ? HScroll2 : nullptr;
        turn = QPoint(0, turn.x() != 0 ? turn.x() : turn.y());
    }
    if (!bar || turn.y() == 0)
        return false;
    // Three lines of a control's height per notch, as a list scrolls.
    const int step = 3 * fontMetrics().height();
    bar->setValue(bar->value() - turn.y() * step / 120);
    return true;
}

void frmStart::CBtools_HeightChanged(int /*index*/)
{
    if (!CBtools[0] || !CBtools[1] || !CBtools[2])
        return;
    if (!isMinimizedState()) {
        // The side container under the top one, then the page frames, by the page-aware rule.
        BandContainer* top = CBtools[0];
        BandContainer* side = CBtools[1];
        const int S = sbStatus ? sbStatus->sizeHint().height() : 0;
        const int sideHeight = interiorHeight() - S - top->height() - 40;
        if (sideHeight >= 0)
            side->setGeometry(side->x(), top->y() + top->height(), side->width(), sideHeight);
        else
            side->move(side->x(), top->y() + top->height());
        FrameLayoutRule();
        fitWorkView();
    }
    if (CBtools[2]->isVisible()) {
        Toolbar2[0]->setValue(4, false);
        CBtools[2]->hide();
    }
}
