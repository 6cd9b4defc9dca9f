/*
 * Fits the main window to a video standard and keeps the logo panes, slate canvas, map and
 * previews in step with it. A change of standard runs through setStandard, which calls
 * SetUpPicture for the canvas, grid, grab handles and scroll bars, then sets up or hides the map,
 * and finally refits the window and places the logo. The methods share StudioState: CurrentLogo
 * picks the full-size (0) or quarter (1) panes, and ViewZoomDivisor relates pane positions to
 * full-size pixels. SetUpPicture must come before SetUpMap, which reads the twips values that it
 * sets.
 */
#include "studio/shell/frmStart_Standards.h"

#include "library/SettingsAccess.h"
#include "studio/shell/AppInfo.h"
#include "studio/shell/Map.h"
#include "studio/standards/StandardGeometry.h"

#include "studio/formatting/KeyCommands.h"
#include "studio/shell/StatusPanels.h"
#include "studio/shell/ToolStrip.h"
#include "studio/shell/frmStart.h"
#include "studio/standards/WorkViewOverlays.h"

#include "library/clsOrvansRegistry.h"
#include "platform/forms/DoEvents.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Twips.h"
#include "platform/gdi/Raster.h"
#include "platform/vb/Vb.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kZoomButton = 6;

// Halves go away from zero, so 2.5 gives 3; the position labels use RoundHalfEven instead, which
// gives 2.
int whole(double v)
{
    return static_cast<int>(std::lround(v));
}

// A child of the slate canvas, made on first use: its outlines and grid lines.
QFrame* canvasChild(QWidget* canvas, const QString& name, bool outline)
{
    // The name is the key: a later call with the same name gets the existing frame back, and
    // outline then has no effect.
    if (auto* f = canvas->findChild<QFrame*>(name, Qt::FindDirectChildrenOnly))
        return f;
    auto* f = new QFrame(canvas);
    f->setObjectName(name);
    // Lets mouse events through to the canvas beneath, which the lines would otherwise block.
    f->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette p = f->palette();
    if (outline) {
        f->setFrameShape(QFrame::Box);
        f->setLineWidth(1);
        p.setColor(QPalette::WindowText, QColor(255, 255, 0));
    } else {
        f->setAutoFillBackground(true);
        p.setColor(QPalette::Window, QColor(255, 0, 0));
    }
    f->setPalette(p);
    f->show();
    return f;
}

} // namespace

// Works in three stages: a format made for another standard is undone, the case for the chosen
// standard sets state, panes, map and saved settings, and the steps common to all standards refit
// the window, logo and labels. DoEvents runs in between, so other handlers can run before the
// method is done.
void StandardsController::setStandard()
{
    frmStart& w = w_;
    StudioState& s = w.state();
    ToolStrip* bar = w.Toolbar1[1];
    // Kept because the cases below overwrite ViewZoomDivisor, while the return from the quarter
    // view has to scale by the divisor that was in force before.
    const qint16 previousDivisor = s.ViewZoomDivisor;
    // Shows element 0 of the unformatted panes in place of element 1.
    auto paneSwap = [&] {
        for (auto* panes : {&w.Picture5, &w.PictKey, &w.PictCombo}) {
            // Tested for each kind of pane, so that one hidden in the quarter view does not appear
            // in the full-size view.
            if ((*panes)[1]->surface().visible()) {
                (*panes)[1]->surface().setVisible(false);
                (*panes)[0]->surface().setVisible(true);
            }
        }
    };
    auto hideFormatted = [&] {
        for (auto* panes : {&w.PictPixnew, &w.PictPixnewKey, &w.PictPixnewCombo})
            for (auto* pane : *panes)
                pane->surface().setVisible(false);
    };
    // Scrolls the work view to the fill pane's position.
    auto scrollToFill = [&] {
        const gdi::PictureSurface& fill = w.Picture5[0]->surface();
        // The pane's share of the canvas becomes the same share of the scroll range: left 480 on a
        // canvas 1920 wide is a quarter, so a maximum of 400 gives 100.
        w.HScroll1->setValue(static_cast<int>(std::floor(fill.left() / w.Picture1->width() * w.HScroll1->maximum())));
        w.VScroll1->setValue(static_cast<int>(std::floor(fill.top() / w.Picture1->height() * w.VScroll1->maximum())));
    };
    auto apply = [&](const standards::StandardValues& v) {
        s.FirstActiveLine = v.FirstActiveLine;
        s.FirstActivePixel = v.FirstActivePixel;
    };

    const int standard = w.selectedStandard();
    // Formatted pixels belong to the standard they were formatted for: a switch
    // to another one undoes the format, so Save asks for a new one.
    if (s.LogoFormatted && standard != s.VideoStandard && standards::standardValues(standard))
        w.keyCommands().mnuUndoForm_Click();
    // Lasts only for a standard that no case handles; the cases below set CurrentLogo again.
    s.CurrentLogo = bar->value(kZoomButton) ? 1 : 0;
    switch (standard) {
    case standards::k525:
    case standards::k625: {
        const standards::StandardValues& v = *standards::standardValues(standard);
        s.VideoStandard = v.VideoStandard;
        s.CurrentLogo = 0;
        s.StandardScale = v.StandardScale;
        SetUpPicture(QLatin1String(v.viewKey));
        w.ClearPictPixNew();
        HideMap();
        hideFormatted();
        paneSwap();
        s.ViewZoomDivisor = 1;
        w.mnuMapOver->setEnabled(false);
        orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("File"), QStringLiteral("Standard"),
                                  QString::number(standard));
        apply(v);
        bar->setValue(kZoomButton, false);
        w.mnuZoom->setVisible(false);
        break;
    }
    case standards::k1080i: {
        s.VideoStandard = standards::k1080i;
        w.mnuZoom->setVisible(true);
        // At 1080i the saved setting, not the toolbar button, chooses the view, and the button is
        // then set to match. A missing setting reads as "1". The quarter branch writes "1" back
        // and the full-size branch "0", so the choice holds for the next call.
        const QString zoom = orvanetalun::readSetting(s.SettingsRegistry.get(), QStringLiteral("File"),
                                                      QStringLiteral("Zoom"), QStringLiteral("1"));
        s.CurrentLogo = standards::zoomSettingIsQuarter(zoom) ? 1 : 0;
        const standards::StandardValues& v = *standards::standardValues(standard, s.CurrentLogo == 1);
        s.StandardScale = v.StandardScale;
        if (s.CurrentLogo == 1) {
            w.mnuMapOver->setEnabled(false);
            bar->setValue(kZoomButton, true);
            for (auto* panes :
                 {&w.Picture5, &w.PictKey, &w.PictCombo, &w.PictPixnew, &w.PictPixnewKey, &w.PictPixnewCombo})
                (*panes)[0]->surface().setVisible(false);
            w.Picture4->hide();
            SetUpPicture(QLatin1String(v.viewKey));
            HideMap();
            orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("File"), QStringLiteral("Standard"),
                                      QStringLiteral("2"));
            orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("File"), QStringLiteral("Zoom"),
                                      QStringLiteral("1"));
            // Must be set before the loop below, which divides by it: with a divisor of 4, a
            // full-size left of 401 puts the quarter pane at 100.
            s.ViewZoomDivisor = v.ViewZoomDivisor;
            forms::DoEvents();
            for (auto* panes : {&w.Picture5, &w.PictPixnew}) {
                const gdi::PictureSurface& full = (*panes)[0]->surface();
                (*panes)[1]->surface().move(std::floor(full.left() / s.ViewZoomDivisor),
                                            std::floor(full.top() / s.ViewZoomDivisor));
            }
        } else {
            for (auto* panes :
                 {&w.Picture5, &w.PictKey, &w.PictCombo, &w.PictPixnew, &w.PictPixnewKey, &w.PictPixnewCombo})
                (*panes)[1]->surface().setVisible(false);
            SetUpPicture(QLatin1String(v.viewKey));
            bar->setValue(kZoomButton, false);
            SetUpMap(QLatin1String(v.mapLayout));
            w.mnuMapOver->setEnabled(true);
            orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("File"), QStringLiteral("Standard"),
                                      QStringLiteral("2"));
            orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("File"), QStringLiteral("Zoom"),
                                      QStringLiteral("0"));
            // The way back multiplies by the earlier divisor: a quarter left of 100 and a divisor
            // of 4 give 400. Since the way down rounds to whole pixels, a pane that stood at 401
            // does not return to exactly the same place.
            for (auto* panes : {&w.Picture5, &w.PictPixnew}) {
                const gdi::PictureSurface& quarter = (*panes)[1]->surface();
                (*panes)[0]->surface().move(std::floor(quarter.left() * previousDivisor),
                                            std::floor(quarter.top() * previousDivisor));
            }
            const gdi::PictureSurface& fill = w.Picture5[0]->surface();
            // A pane at the left or top edge leaves the scroll bars where they are.
            if (fill.top() > 0 && fill.left() > 0)
                scrollToFill();
            s.ViewZoomDivisor = 1;
            w.mnuSlate->setEnabled(true);
        }
        apply(v);
        break;
    }
    case standards::k720p: {
        const standards::StandardValues& v = *standards::standardValues(standard);
        s.VideoStandard = v.VideoStandard;
        s.CurrentLogo = 0;
        s.ViewZoomDivisor = 1;
        s.StandardScale = v.StandardScale;
        SetUpPicture(QLatin1String(v.viewKey));
        w.ClearPictPixNew();
        hideFormatted();
        paneSwap();
        SetUpMap(QLatin1String(v.mapLayout));
        w.mnuMapOver->setEnabled(true);
        w.Picture5[0]->surface().move(0, 0);
        orvanetalun::writeSetting(s.SettingsRegistry.get(), QStringLiteral("File"), QStringLiteral("Standard"),
                                  QStringLiteral("3"));
        // The fill pane has just been moved to 0, 0, so this brings both scroll bars back to 0.
        scrollToFill();
        apply(v);
        bar->setValue(kZoomButton, false);
        w.mnuZoom->setVisible(false);
        break;
    }
    // An unknown standard changes no panes, map or settings here, but the common steps below still
    // run for it.
    default: break;
    }

    // The slate canvas's safe-area outlines.
    const double Ws = w.pbSlate->contentsRect().width();
    const double Hs = w.pbSlate->contentsRect().height();
    auto outline = [&](const QString& name, double inset) {
        const QRectF r = standards::safeArea(Ws, Hs, inset);
        canvasChild(w.pbSlate, name, true)
            ->setGeometry(whole(r.left()), whole(r.top()), whole(r.width()), whole(r.height()));
    };
    outline(QStringLiteral("sGrat1"), 0.05);
    outline(QStringLiteral("sGrat2"), 0.1);
    w.pbSlate->update();

    w.FitMainWindow();
    setScrolls();
    forms::DoEvents();
    // The first ticked of the three view menus is laid out again for the new standard. With none
    // ticked, sResetScreen puts the logo at the top left, or shows its message if the logo is
    // formatted.
    if (w.mnuKeyOnly->isChecked())
        w.SetKeyAsPict();
    else if (w.mnuFillOnly->isChecked())
        w.SetFillAsPict();
    else if (w.mnuKeyFill->isChecked())
        w.SetKeyFillAsPict();
    else
        sResetScreen();
    forms::DoEvents();

    // The labels count in full-size pixels from the first active line and pixel. With a top of 30
    // in the quarter view, a divisor of 4 and a FirstActiveLine of 21, the label shows 30 * 4 + 21
    // = 141.
    const gdi::PictureSurface& fill = w.Picture5[static_cast<size_t>(s.CurrentLogo)]->surface();
    w.lIT->setText(QStringLiteral("Top: Line ")
                   + vb::Str(vb::RoundHalfEven(fill.top() * s.ViewZoomDivisor + s.FirstActiveLine)));
    w.lIL->setText(QStringLiteral("Left: Pixel ")
                   + vb::Str(vb::RoundHalfEven(fill.left() * s.ViewZoomDivisor + s.FirstActivePixel)));
    w.lY->setText(QStringLiteral("0"));
    w.lX->setText(QStringLiteral("0"));
    w.Command1->update();
    w.cbTrim->update();
    w.update();
}

// Brings the unformatted panes of the current view, the map marker, the labels and the scroll bars
// back to the origin. A formatted logo is refused with a message, and nothing is moved.
void StandardsController::sResetScreen()
{
    frmStart& w = w_;
    StudioState& s = w.state();
    if (s.LogoFormatted) {
        QString text = QStringLiteral("Only valid with unformatted logos, please load a new logo or choose Undo Format "
                                      "from the edit menu.");
        // A save ends what Undo Format can take back.
        if (!w.mnuUndoForm->isEnabled())
            text += QStringLiteral("\n\nUndo Format is not available for this logo now: please load a new logo.");
        forms::MsgBox(text, forms::vbOKOnly, studio::kAppTitle);
        return;
    }
    const size_t e = static_cast<size_t>(s.CurrentLogo);
    for (auto* panes : {&w.Picture5, &w.PictKey, &w.PictCombo})
        (*panes)[e]->surface().move(0, 0);
    // find can return null, and then there is no marker to move.
    if (Map* map = Map::find(w))
        map->setLogoPosition(0, 0);
    const gdi::PictureSurface& fill = w.Picture5[e]->surface();
    // No divisor is needed as in setStandard: the pane is at 0, so the label shows the first
    // active line itself.
    w.lIT->setText(QStringLiteral("Top: Line ") + vb::Str(fill.top() + s.FirstActiveLine));
    w.lIL->setText(QStringLiteral("Left: Pixel ") + vb::Str(fill.left() + s.FirstActivePixel));
    w.HScroll1->setValue(0);
    w.VScroll1->setValue(0);
    w.Picture1->update();
    s.MouseIsDown = false;
}

// Sizes the fill panes of the current view to the logo's pixel table and blackens them. The
// divisor comes from the zoom button alone, while the panes come from CurrentLogo, so the two must
// agree before the call.
void StandardsController::SetPictSize()
{
    frmStart& w = w_;
    StudioState& s = w.state();
    s.ViewZoomDivisor = w.Toolbar1[1]->value(kZoomButton) ? 4 : 1;
    const double d = s.ViewZoomDivisor;
    // Upper bounds of the line and pixel indexes, as the table's dimensions are read.
    const double lines = static_cast<double>(s.LogoPixelRows.size()) - 1;
    // front must not be called on an empty table, hence the test; the -1 is then raised to 0 in
    // the resize. For rows of 1920 pixels the bound is 1919, and a divisor of 4 gives a width of
    // 479.75.
    const double pixels = s.LogoPixelRows.empty() ? -1 : static_cast<double>(s.LogoPixelRows.front().size()) - 1;
    const size_t e = static_cast<size_t>(s.CurrentLogo);
    for (gdi::PictureSurface* pane : {&w.PictPixnew[e]->surface(), &w.Picture5[e]->surface()}) {
        pane->resize(std::max(0.0, pixels / d), std::max(0.0, lines / d));
        gdi::patBlt(&pane->hdc(), 0, 0, pane->pixelWidth(), pane->pixelHeight(), gdi::Blackness);
        pane->refresh();
    }
}

// The order of the steps matters: Picture1 gets its size first, because InitalizeLines and
// SetscrollOn read it. An unknown key returns before any layout, but the twips values and the size
// of Picture3 are set by then.
void StandardsController::SetUpPicture(const QString& key)
{
    frmStart& w = w_;
    StudioState& s = w.state();
    s.ScreenTwipsPerPixelX = forms::kTwipsPerPixel;
    s.ScreenTwipsPerPixelY = forms::kTwipsPerPixel;
    if (QGroupBox* frame = w.fdisplay[3])
        w.Picture3->setGeometry(10, 30, std::max(0, frame->width() - 20), std::max(0, frame->height() - 40));
    const standards::ViewLayout* l = standards::viewLayout(key);
    if (!l)
        return;
    w.Picture1->setGeometry(0, 0, l->pictureWidth, l->pictureHeight);
    gdi::PictureSurface& slate = w.pbSlate->surface();
    // The starting place only: setMaskSlide, called last, moves the canvas to 50, 50 for the mask
    // keys 1080 and 720.
    slate.move(30, 30);
    slate.setWidth(l->slateWidth);
    slate.setHeight(l->slateHeight);
    SetGrabHandles(l->segmentWidth, l->rowHeight, l->gridOffset);
    InitalizeLines(l->linesWidth, l->linesHeight, l->linesOffset, l->divisions);
    SetscrollOn();
    w.fdisplay[2]->setTitle(QStringLiteral("Slate Preview ") + QLatin1String(l->ratio));
    setMaskSlide(l->maskWidth, l->maskHeight, l->maskOffset, l->maskDivisions, QLatin1String(l->maskKey));
}

void StandardsController::setMaskSlide(int width, int height, int offset, int divisions, const QString& standardKey)
{
    forms::PictureBox* canvas = w_.pbSlate;
    // Read here so that the lines span the canvas; the slate surface must have its new size before
    // this is called.
    const QRect inner = canvas->contentsRect();
    for (int i = 0; i < 5; ++i) {
        const int x = whole(standards::gridColumnX(width, offset, divisions, i));
        const int y = whole(standards::gridRowY(height, divisions, i));
        canvasChild(canvas, QStringLiteral("lSlateV%1").arg(i), false)->setGeometry(x, 0, 1, inner.height());
        canvasChild(canvas, QStringLiteral("lSlateH%1").arg(i), false)->setGeometry(0, y, inner.width(), 1);
    }
    if (standardKey == QLatin1String("1080") || standardKey == QLatin1String("720"))
        canvas->surface().move(50, 50);
}

// The new layout is worked out from the map's present one and the name. It uses the twips values
// in the state, so SetUpPicture has to have run before.
void StandardsController::SetUpMap(const QString& name)
{
    const StudioState& s = w_.state();
    Map& map = Map::load(w_);
    map.setMapLayout(standards::setUpMap(map.mapLayout(), name, s.ScreenTwipsPerPixelX, s.ScreenTwipsPerPixelY));
}

void StandardsController::mnuMapOver_Click()
{
    Map::load(w_).showOwned();
}

// Empties the preview by hiding the logo frame and giving it no size. SetPositioningPreview only
// moves that frame, so it does not bring it back.
void StandardsController::SetLogoPreview()
{
    QFrame* logo = w_.pLogo;
    logo->hide();
    logo->setGeometry(0, 0, 0, 0);
    for (QLabel* label : w_.lPrevInfo)
        label->setText(QStringLiteral("Logo Not Selected"));
}

void StandardsController::SetPositioningPreview(qint16 code)
{
    frmStart& w = w_;
    const StudioState& s = w.state();
    const logofile::PlacementBlock& placement = s.LogoHeaderFields.placement;
    // Each header word is split into its high and low byte for the helper: 0x0115 is passed on as
    // 0x01 and 0x15.
    const qint16 top = standards::headerTopLine(placement.Logo_Top >> 8, placement.Logo_Top & 0xFF);
    const qint16 position = standards::headerPosition(placement.Logo_Position >> 8, placement.Logo_Position & 0xFF);
    std::array<QWidget*, 6> lines{};
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i] = w.vpLine[i];
        if (lines[i])
            lines[i]->show();
    }
    const auto layout =
        standards::positioningPreview(code, top, position, s.ScreenTwipsPerPixelX, s.ScreenTwipsPerPixelY);
    // Without a layout for the code, the frame, lines and logo keep their places, although the
    // lines have been shown by then.
    if (!layout)
        return;
    // The preview frame and its lines, where the window has them; twips to pixels.
    auto px = [](double twips) { return static_cast<int>(std::floor(forms::twipsToPixelsF(twips))); };
    if (QWidget* frame = w.pPreview)
        frame->resize(px(layout->frameWidth), px(layout->frameHeight));
    // The first three lines are the columns and move only sideways; the last three are the rows
    // and move only up or down.
    for (size_t k = 0; k < 3; ++k) {
        if (lines[k])
            lines[k]->move(px(layout->columnLines[k]), lines[k]->y());
        if (lines[k + 3])
            lines[k + 3]->move(lines[k + 3]->x(), px(layout->rowLines[k]));
    }
    w.pLogo->move(px(layout->logoLeft), px(layout->logoTop));
}

void StandardsController::MapUsedSegments()
{
    frmStart& w = w_;
    StudioState& s = w.state();
    for (size_t i = 0; i < 16; ++i) {
        // Cleared first, so that segments under the logo's former place do not stay ticked.
        w.sGrabHand[i]->setChecked(false);
        s.SegUsed[i] = false;
    }
    const gdi::PictureSurface& fill = w.Picture5[static_cast<size_t>(s.CurrentLogo)]->surface();
    // The grid counts in its own view's pixels (the quarter view at 1080i); the
    // pane is placed in the view on show, which may be the full-size one.
    const standards::SegmentGrid* grid = standards::segmentGrid(s.VideoStandard);
    // Converts from the shown view to the grid's view. For a grid factor of 4, the full-size view
    // gives 1 / 4, so a left of 400 counts as 100, and the quarter view gives 4 / 4, no change. A
    // divisor below 1 is taken as 1, which keeps the scale from becoming 0.
    const double k = grid ? double(std::max<qint16>(s.ViewZoomDivisor, 1)) / grid->factor : 1.0;
    const auto used = standards::mapUsedSegments(s.VideoStandard, k * fill.top(), k * fill.left(), k * fill.width(),
                                                 k * fill.height());
    for (size_t i = 0; i < 16; ++i) {
        if (used[i]) {
            s.SegUsed[i] = true;
            w.sGrabHand[i]->setChecked(true);
        }
    }
}

void StandardsController::CheckGraphicSize()
{
    // The preview loaders draw the frame in a box PreviewBorder pixels larger each way.
    constexpr int PreviewBorder = 4;
    const gdi::PictureSurface& preview = w_.pAnniLogo[0]->surface();
    // A preview of 324 by 247 stands for a frame of 320 by 243; one smaller than the border counts
    // as 0, not negative.
    CheckGraphicSize(
        QSize(std::max(0, preview.pixelWidth() - PreviewBorder), std::max(0, preview.pixelHeight() - PreviewBorder)));
}

// The verdict is left in LogoFormatted. It is cleared when there are fewer than two fill files or
// no counted frames, and set outright for 1080i. At 525 a refusal clears it and a pass leaves it
// alone; the remaining standards do not touch it.
void StandardsController::CheckGraphicSize(const QSize& frame)
{
    frmStart& w = w_;
    StudioState& s = w.state();
    if (s.AnimFillFiles.size() <= 1) {
        s.LogoFormatted = false;
        return;
    }
    // The two lists can differ in length, so only segments present in both count: 5 attributes and
    // 7 segments give the first 5.
    const size_t segments = std::min(s.AnimSegmentAttrs.size(), s.AnimSegments.size());
    const std::vector<AnimSegment> counted(s.AnimSegments.begin(),
                                           s.AnimSegments.begin() + static_cast<long>(segments));
    const auto pairs = standards::uniqueFrames(counted);
    if (pairs.empty()) {
        s.LogoFormatted = false;
        return;
    }
    s.AnimUniqueFrames = pairs;
    // The frame picture goes into the fill pane, which takes on its size.
    gdi::PictureSurface& pane = w.Picture5[0]->surface();
    pane.resize(frame.width(), frame.height());
    // Only 525 is limited; 1080i passes outright.
    if (s.VideoStandard != standards::k525) {
        if (s.VideoStandard == standards::k1080i)
            s.LogoFormatted = true;
        return;
    }
    const standards::SizeCheck check =
        standards::checkFrameSize(static_cast<int>(pairs.size()), frame.height(), frame.width());
    for (const QString& message : check.messages)
        forms::MsgBox(message, forms::vbOKOnly);
    if (check.refused)
        s.LogoFormatted = false;
}

void StandardsController::InitalizeLines(int A, int B, int C, int D)
{
    frmStart& w = w_;
    w.update();
    // The overlay positions in whole canvas pixels (studio/standards/WorkViewOverlays.h).
    const workview::GridLines g = workview::gridLines(A, B, C, D, w.Picture1->width(), w.Picture1->height());
    for (size_t i = 0; i < 5; ++i) {
        w.vPic[i]->setGeometry(g.vPic[i]);
        w.hPic[i]->setGeometry(g.hPic[i]);
    }
    w.Grat1->setGeometry(g.Grat1);
    w.Grat2->setGeometry(g.Grat2);
}

void StandardsController::SetGrabHandles(int S, int R, int C)
{
    const std::array<QPoint, 16> boxes = workview::grabHandles(S, R, C);
    for (size_t n = 0; n < 16; ++n)
        w_.sGrabHand[n]->move(boxes[n]);
}

// Places the bars at the edge of the view or of the canvas, whichever is nearer. With a view 800
// wide and a bar 16 wide, the vertical bar stands at 784, but at 700 if the canvas ends there.
void StandardsController::SetscrollOn()
{
    frmStart& w = w_;
    StudioState& s = w.state();
    QFrame* view = w.Picture3;
    QFrame* canvas = w.Picture1;
    QScrollBar* v = w.VScroll1;
    QScrollBar* h = w.HScroll1;
    const int vw = v->sizeHint().width();
    const int hh = h->sizeHint().height();
    const int canvasRight = canvas->x() + canvas->width();
    const int canvasBottom = canvas->y() + canvas->height();
    int vLeft = view->width() - vw;
    if (canvasRight < vLeft)
        vLeft = canvasRight;
    int vHeight = view->height() - hh;
    if (canvasBottom < vHeight)
        vHeight = canvasBottom;
    int hTop = view->height() - hh;
    if (canvasBottom < hTop)
        hTop = canvasBottom;
    int hWidth = view->width() - vw;
    if (canvasRight < hWidth)
        hWidth = canvasRight;
    v->setGeometry(vLeft, 0, vw, std::max(0, vHeight));
    h->setGeometry(0, hTop, std::max(0, hWidth), hh);
    // Lowering a maximum can move a bar's value and emit valueChanged, so the guard stays up until
    // the bars are settled. It must be taken down again on every way out of this method.
    s.ScrollGuard = true;
    // The extra 30 lets the view scroll a little past the canvas edge: a canvas of 1920 in a view
    // of 800 gives 1150. A much smaller canvas would give a negative number, so 0 is the floor.
    h->setMaximum(std::max(0, canvas->width() - view->width() + 30));
    v->setMaximum(std::max(0, canvas->height() - view->height() + 30));
    w.Picture4->setGeometry(std::min(h->width() + 1, canvasRight), std::min(v->height() + 1, canvasBottom), vw - 1,
                            hh - 1);
    h->show();
    v->show();
    w.Picture4->show();
    // Both bars were shown just above, so one hidden by an earlier call returns when the canvas
    // has grown.
    if (canvas->width() < view->width())
        h->hide();
    if (canvas->height() < view->height())
        v->hide();
    // isHidden tells whether the bar itself was hidden; isVisible would also be false while the
    // parent window is not yet on screen.
    if (h->isHidden() && v->isHidden())
        w.Picture4->hide();
    h->raise();
    v->raise();
    w.Picture4->raise();
    s.ScrollGuard = false;
}

void StandardsController::SetscrollOff()
{
    frmStart& w = w_;
    w.HScroll1->setValue(0);
    w.VScroll1->setValue(0);
    w.HScroll1->hide();
    w.VScroll1->hide();
    w.Picture4->hide();
}

void StandardsController::setScrolls()
{
    // The window's page scroll bars are sized and ranged against the shown
    // page, and shown wherever it is larger than the room for it.
    frmStart& w = w_;
    // A minimized window has no useful size to lay the page out against, so the rule is skipped
    // then.
    if (!(w.windowState() & Qt::WindowMinimized))
        w.FrameLayoutRule();
    w.update();
    // Pending events, user input included, are handled here, so callers should not assume that the
    // state is unchanged afterwards.
    forms::DoEvents();
}

// There are three outcomes: a position that does not match changes nothing, a refusal shows its
// message and leaves the boxes alone, and a match ticks the listed boxes and unticks the rest.
void StandardsController::CheckAll(const QString& position)
{
    frmStart& w = w_;
    const standards::CheckAllChoice choice = standards::checkAllChoice(w.state().VideoStandard, position);
    if (!choice.matched)
        return;
    if (!choice.refusal.isEmpty()) {
        forms::MsgBox(choice.refusal, forms::vbOKOnly);
        return;
    }
    for (int i = 0; i < 16; ++i)
        w.sGrabHand[static_cast<size_t>(i)]->setChecked(std::find(choice.boxes.begin(), choice.boxes.end(), i)
                                                        != choice.boxes.end());
}

void StandardsController::HideMap()
{
    // find is used and not load, as there is nothing to hide when it returns null.
    if (Map* map = Map::find(w_))
        map->hide();
}
