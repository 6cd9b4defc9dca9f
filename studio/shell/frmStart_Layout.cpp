// The main window's layout: the band containers, the page frames, the
// viewport of the work view and the fit into the desktop work area.
#include "studio/shell/BandContainer.h"
#include "studio/shell/StatusPanels.h"
#include "studio/shell/ToolStrip.h"
#include "studio/shell/frmStart.h"
#include "studio/shell/frmStart_Standards.h"

#include "platform/forms/Twips.h"

#include <QGroupBox>
#include <QRadioButton>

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

void frmStart::FrameLayoutRule()
{
    BandContainer* top = CBtools[0];
    BandContainer* side = CBtools[1];
    const bool withSide = oView[0]->isChecked() || oView[1]->isChecked() || oView[4]->isChecked();
    for (QGroupBox* frame : fdisplay) {
        const int frameTop = top->y() + top->height();
        const int height = std::max(0, side->height());
        if (withSide)
            frame->setGeometry(side->x() + side->width(), frameTop, std::max(0, top->width() - side->width()), height);
        else
            frame->setGeometry(top->x(), frameTop, top->width(), height);
    }
    side->setVisible(withSide);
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
