#include "studio/shell/Map.h"

#include "studio/shell/StatusPanels.h"
#include "studio/shell/frmStart.h"

#include "platform/forms/Twips.h"
#include "platform/forms/WindowPlacement.h"
#include "platform/vb/Vb.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

const QString kName = QStringLiteral("Map");

int toPixels(double mapUnits)
{
    return static_cast<int>(std::lround(mapUnits / forms::kTwipsPerPixel));
}

int vbButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

} // namespace

// A child whose mouse events go to the map's handlers in map units.
class Map::Surface : public QFrame {
public:
    Surface(Map& map, bool isLogo, QWidget* parent) : QFrame(parent), map_(map), isLogo_(isLogo) {}

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (isLogo_)
            map_.Logo_MouseDown(vbButton(e->button()));
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPointF p = e->position() * forms::kTwipsPerPixel;
        const int button = e->buttons() & Qt::LeftButton ? 1 : (e->buttons() & Qt::RightButton ? 2 : 0);
        if (isLogo_)
            map_.Logo_MouseMove(button, p.x(), p.y());
        else
            map_.MapPicture_MouseMove(button, p.x(), p.y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const QPointF p = e->position() * forms::kTwipsPerPixel;
        if (isLogo_)
            map_.Logo_MouseUp(vbButton(e->button()), p.x(), p.y());
    }
    void paintEvent(QPaintEvent* e) override
    {
        QFrame::paintEvent(e);
        if (isLogo_ || !strip_)
            return;
        // The dotted blue line along a boundary strip.
        QPainter p(this);
        QPen pen(QColor(0, 0, 255));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        if (width() >= height())
            p.drawLine(0, 0, width(), 0);
        else
            p.drawLine(0, 0, 0, height());
    }

public:
    bool strip_ = false;

private:
    Map& map_;
    bool isLogo_;
};

Map* Map::find(frmStart& owner)
{
    auto it = owner.windows.find(kName);
    if (it == owner.windows.end())
        return nullptr;
    return qobject_cast<Map*>(it->second.data());
}

Map& Map::load(frmStart& owner)
{
    if (Map* m = find(owner))
        return *m;
    auto* m = new Map(owner);
    owner.windows[kName] = m;
    m->Form_Load();
    return *m;
}

Map::Map(frmStart& owner) : QWidget(&owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), owner_(owner)
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("Map Overview"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* picture = new Surface(*this, false, this);
    picture->setObjectName(QStringLiteral("MapPicture"));
    picture->setFrameShape(QFrame::Box);
    picture->setAutoFillBackground(true);
    MapPicture = picture;
    for (size_t i = 0; i < vpLine.size(); ++i) {
        auto* strip = new Surface(*this, false, MapPicture);
        strip->strip_ = true;
        strip->setObjectName(QStringLiteral("vpLine%1").arg(i));
        strip->setAutoFillBackground(true);
        QPalette p = strip->palette();
        p.setColor(QPalette::Window, QColor(255, 0, 0));
        strip->setPalette(p);
        vpLine[i] = strip;
    }
    auto* logo = new Surface(*this, true, MapPicture);
    logo->setObjectName(QStringLiteral("Logo"));
    logo->setAutoFillBackground(true);
    QPalette p = logo->palette();
    p.setColor(QPalette::Window, QColor(255, 0, 0));
    logo->setPalette(p);
    logo->hide();
    Logo = logo;
    place();
}

void Map::showOwned()
{
    show();
    raise();
}

void Map::setLogoRect(const QRectF& mapUnits)
{
    logo_ = mapUnits;
    place();
}

void Map::setLogoPosition(double left, double top)
{
    logo_.moveTo(left, top);
    place();
}

void Map::setLogoVisible(bool visible)
{
    logoVisible_ = visible;
    Logo->setVisible(visible);
}

void Map::setMapLayout(const standards::MapLayout& layout)
{
    layout_ = layout;
    place();
}

void Map::place()
{
    const double rasterWidth = 3840; // the strips keep their design lengths
    const double rasterHeight = 2160;
    MapPicture->setGeometry(0, 0, toPixels(layout_.pictureWidth), toPixels(layout_.pictureHeight));
    for (size_t i = 0; i < 3; ++i)
        vpLine[i]->setGeometry(toPixels(layout_.strips[i]), 0, 1, toPixels(rasterHeight));
    for (size_t i = 3; i < 6; ++i)
        vpLine[i]->setGeometry(0, toPixels(layout_.strips[i]), toPixels(rasterWidth), 1);
    Logo->setGeometry(toPixels(logo_.left()), toPixels(logo_.top()), std::max(1, toPixels(logo_.width())),
                      std::max(1, toPixels(logo_.height())));
    Logo->raise();
    setFixedSize(toPixels(layout_.windowWidth), toPixels(layout_.windowHeight));
    if (!shown_)
        anchorToOwner();
}

void Map::anchorToOwner()
{
    // The frame's right and bottom edges at the main window's inner right edge
    // and above its status bar, measured with the size the layout gave this
    // window: the status panels stay in view.
    const QWidget* inner = owner_.centralWidget();
    QRect client = inner ? QRect(inner->mapToGlobal(QPoint(0, 0)), inner->size()) : owner_.geometry();
    if (const QWidget* status = owner_.sbStatus; status && status->isVisible())
        client.setBottom(std::min(client.bottom(), status->mapToGlobal(QPoint(0, 0)).y() - 1));
    // Until the frame is known the main window's margins stand in for it.
    const QMargins m = forms::frameMargins(*this, &owner_);
    const QSize outer = size() + QSize(m.left() + m.right(), m.top() + m.bottom());
    forms::moveFrameTo(
        *this, QPoint(client.x() + client.width() - outer.width(), client.y() + client.height() - outer.height()),
        &owner_);
    forms::keepInsideWorkArea(*this);
}

void Map::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Until it is first shown the window follows its layout; its frame is known now.
    if (!shown_) {
        shown_ = true;
        anchorToOwner();
        // Placed by the main window's margins until its own frame is made: anchored again by that.
        QPointer<Map> self(this);
        forms::whenFramed(*this, [self] {
            if (self)
                self->anchorToOwner();
        });
    }
}

void Map::Form_Load()
{
    anchorToOwner();
    const StudioState& s = owner_.state();
    const double k = 2.0 * s.ViewZoomDivisor;
    const gdi::PictureSurface& fill = owner_.Picture5[static_cast<size_t>(s.CurrentLogo)]->surface();
    setLogoRect(QRectF(k * fill.left(), k * fill.top(), k * fill.width(), k * fill.height()));
    setLogoVisible(true);
}

void Map::Logo_MouseDown(int)
{
    dragFlag_ = 1;
}

void Map::readouts(double x, double y, bool roundDown)
{
    const StudioState& s = owner_.state();
    const double line = y / 2 + s.FirstActiveLine;
    const double pixel = x / 2 + s.FirstActivePixel;
    owner_.lIT->setText(QStringLiteral("Top: Line ") + vb::Str(roundDown ? vb::Int(line) : vb::RoundHalfEven(line)));
    owner_.lIL->setText(QStringLiteral("Left: Pixel ")
                        + vb::Str(roundDown ? vb::Int(pixel) : vb::RoundHalfEven(pixel)));
    owner_.lY->setText(vb::CStr(y + s.FirstActiveLine));
    owner_.lX->setText(vb::CStr(x + s.FirstActivePixel));
}

void Map::Logo_MouseMove(int, double x, double y)
{
    if (dragFlag_ != 1)
        return;
    const QPointF p(logo_.left() + x, logo_.top() + y);
    if (owner_.state().VideoStandard > 1)
        setLogoPosition(p.x(), p.y());
    readouts(p.x(), p.y(), true);
}

void Map::MapPicture_MouseMove(int, double x, double y)
{
    if (dragFlag_ != 1)
        return;
    if (owner_.state().VideoStandard > 1) {
        setLogoPosition(x, y);
        showOwned();
    }
    readouts(x, y, false);
}

void Map::Logo_MouseUp(int, double x, double y)
{
    frmStart& w = owner_;
    const StudioState& s = w.state();
    const size_t e = static_cast<size_t>(s.CurrentLogo);
    if (dragFlag_ == 1) {
        const double k = 2.0 * s.ViewZoomDivisor;
        const double left = logo_.left() / k;
        const double top = logo_.top() / k;
        gdi::PictureSurface& fill = w.Picture5[e]->surface();
        fill.move(left, top);
        w.lIT->setText(QStringLiteral("Top: Line ")
                       + vb::Str(vb::Int(fill.top() * s.ViewZoomDivisor) + s.FirstActiveLine));
        w.lIL->setText(QStringLiteral("Left: Pixel ")
                       + vb::Str(vb::Int(fill.left() * s.ViewZoomDivisor) + s.FirstActivePixel));
        w.lY->setText(vb::CStr(y / 2 + s.FirstActiveLine));
        w.lX->setText(vb::CStr(x / 2 + s.FirstActivePixel));
        w.Picture1->update();
        w.PictKey[e]->surface().move(left, top);
        w.PictCombo[e]->surface().move(left, top);
        if (w.mnuKeyFill->isChecked())
            w.PictCombo[e]->surface().setVisible(true);
        if (w.mnuKeyOnly->isChecked())
            w.PictKey[e]->surface().setVisible(true);
        if (w.mnuFillOnly->isChecked())
            w.Picture5[e]->surface().setVisible(true);
        dragFlag_ = 0;
    }
    if (logo_.left() > 0 && logo_.left() < layout_.pictureWidth)
        w.HScroll1->setValue(static_cast<int>(vb::Int(logo_.left() / layout_.pictureWidth * w.HScroll1->maximum())));
    if (logo_.top() > 0 && logo_.top() < layout_.pictureHeight)
        w.VScroll1->setValue(static_cast<int>(vb::Int(logo_.top() / layout_.pictureHeight * w.VScroll1->maximum())));
}
