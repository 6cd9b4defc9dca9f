#include "studio/shell/BandContainer.h"

#include <QEvent>

#include <algorithm>

namespace {
constexpr int kBorder = 2;  // frame around the bands
constexpr int kGap = 2;     // between bands and between rows
constexpr int kGripper = 6; // band gripper before each child
} // namespace

BandContainer::BandContainer(Qt::Orientation orientation, QWidget* parent) : QFrame(parent), orientation_(orientation)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
}

int BandContainer::addBand(QWidget* child, bool newRow)
{
    if (child) {
        child->setParent(this);
        child->installEventFilter(this);
        child->show();
    }
    bands_.push_back(Band{child, newRow, true});
    relayout();
    return bandCount();
}

const BandContainer::Band* BandContainer::band(int number) const
{
    if (number < 1 || number > bandCount())
        return nullptr;
    return &bands_[static_cast<size_t>(number - 1)];
}

QWidget* BandContainer::bandChild(int number) const
{
    const Band* b = band(number);
    return b ? b->child : nullptr;
}

bool BandContainer::bandVisible(int number) const
{
    const Band* b = band(number);
    return b && b->visible;
}

void BandContainer::setBandVisible(int number, bool visible)
{
    if (number < 1 || number > bandCount())
        return;
    Band& b = bands_[static_cast<size_t>(number - 1)];
    if (b.visible == visible)
        return;
    b.visible = visible;
    relayout();
}

void BandContainer::removeAllBands()
{
    for (Band& b : bands_) {
        if (b.child) {
            b.child->removeEventFilter(this);
            b.child->hide();
        }
    }
    bands_.clear();
    relayout();
}

std::vector<BandContainer::Row> BandContainer::rows() const
{
    // A band that starts a new row opens one even when bands before it are
    // hidden; rows left without a visible band take no room.
    std::vector<Row> out;
    Row current;
    bool any = false;
    for (const Band& b : bands_) {
        if (b.newRow && any) {
            out.push_back(current);
            current = Row{};
        }
        any = true;
        if (!b.visible)
            continue;
        current.bands.push_back(&b);
        if (b.child) {
            const QSize hint = b.child->sizeHint().expandedTo(b.child->minimumSize());
            const int extent = orientation_ == Qt::Horizontal ? hint.height() : hint.width();
            current.extent = std::max(current.extent, extent);
        } else {
            current.extent = std::max(current.extent, 8);
        }
    }
    if (any)
        out.push_back(current);
    out.erase(std::remove_if(out.begin(), out.end(), [](const Row& r) { return r.bands.empty(); }), out.end());
    return out;
}

int BandContainer::neededExtent() const
{
    int extent = 2 * kBorder;
    const std::vector<Row> all = rows();
    for (size_t i = 0; i < all.size(); ++i)
        extent += all[i].extent + (i ? kGap : 0);
    return std::max(extent, 2 * kBorder + 4);
}

void BandContainer::relayout()
{
    if (laying_)
        return;
    laying_ = true;
    for (const Band& b : bands_) {
        if (b.child && !b.visible)
            b.child->hide();
    }
    const bool horizontal = orientation_ == Qt::Horizontal;
    int across = kBorder; // position across the rows
    for (const Row& row : rows()) {
        int along = kBorder; // position along the row
        for (const Band* b : row.bands) {
            along += kGripper;
            if (!b->child) {
                along += 8 + kGap;
                continue;
            }
            const QSize hint = b->child->sizeHint().expandedTo(b->child->minimumSize());
            if (horizontal) {
                b->child->setGeometry(along, across, hint.width(), row.extent);
                along += hint.width() + kGap;
            } else {
                b->child->setGeometry(across, along, row.extent, hint.height());
                along += hint.height() + kGap;
            }
            b->child->show();
        }
        across += row.extent + kGap;
    }
    const int extent = neededExtent();
    const int old = horizontal ? height() : width();
    if (extent != old) {
        if (horizontal)
            resize(width(), extent);
        else
            resize(extent, height());
    }
    laying_ = false;
    if (extent != old)
        emit HeightChanged(extent);
}

void BandContainer::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    update();
}

bool BandContainer::eventFilter(QObject* watched, QEvent* event)
{
    // A child whose wanted size changes (text, shown controls) re-flows the bands.
    if (event->type() == QEvent::LayoutRequest && !laying_)
        relayout();
    return QFrame::eventFilter(watched, event);
}
