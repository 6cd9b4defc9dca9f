#include "platform/forms/PictureBox.h"

#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace forms {

namespace {

int heldScopes = 0;
// The boxes whose pixels wait for the end of the hold.
std::vector<QPointer<PictureBox>>& heldBoxes()
{
    static std::vector<QPointer<PictureBox>> boxes;
    return boxes;
}
// The boxes' parents whose updates wait for the end of the hold.
std::vector<QPointer<QWidget>>& heldParents()
{
    static std::vector<QPointer<QWidget>> parents;
    return parents;
}

} // namespace

HeldPictures::HeldPictures()
{
    ++heldScopes;
}

HeldPictures::~HeldPictures()
{
    if (--heldScopes > 0)
        return;
    std::vector<QPointer<PictureBox>> boxes;
    boxes.swap(heldBoxes());
    std::vector<QPointer<QWidget>> parents;
    parents.swap(heldParents());
    // Each parent is painted once, with its boxes as they stand.
    for (const QPointer<QWidget>& parent : parents)
        if (parent)
            parent->setUpdatesEnabled(true);
    for (const QPointer<PictureBox>& box : boxes)
        if (box && !box->isHidden())
            box->showPixels();
}

PictureBox::PictureBox(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setContentsMargins(0, 0, 0, 0);
    surface_.geometryChanged = [this] { followGeometry(); };
    surface_.refreshed = [this] { requestPixels(); };
    followGeometry();
}

PictureBox::~PictureBox()
{
    surface_.geometryChanged = nullptr;
    surface_.refreshed = nullptr;
}

void PictureBox::setVisible(bool visible)
{
    if (surface_.visible() != visible)
        surface_.setVisible(visible); // comes back here through followGeometry
    else
        QLabel::setVisible(visible);
}

void PictureBox::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    showPixels();
}

void PictureBox::followGeometry()
{
    // While pictures are held, a box's moves, sizes and flips mark nothing of
    // its parent for painting: the parent paints once when the hold ends.
    if (QWidget* parent = parentWidget(); parent && heldScopes > 0 && parent->updatesEnabled()) {
        parent->setUpdatesEnabled(false);
        heldParents().emplace_back(parent);
    }
    setGeometry(int(std::nearbyint(surface_.left())), int(std::nearbyint(surface_.top())), surface_.pixelWidth(),
                surface_.pixelHeight());
    // A box without a parent would become a window of its own: it follows
    // visibility only once it sits in one.
    if (parentWidget()) {
        QLabel::setVisible(surface_.visible());
        // A hidden box keeps no picture of its surface; showing it converts again.
        if (!surface_.visible() && !pixmap().isNull())
            setPixmap(QPixmap());
    }
}

void PictureBox::requestPixels()
{
    if (pixelsPending_ || isHidden())
        return; // a hidden box catches up in showEvent
    pixelsPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (pixelsPending_ && !isHidden())
            showPixels();
        pixelsPending_ = false;
    });
}

void PictureBox::showPixels()
{
    pixelsPending_ = false;
    if (heldScopes > 0) {
        std::vector<QPointer<PictureBox>>& boxes = heldBoxes();
        if (std::find(boxes.begin(), boxes.end(), this) == boxes.end())
            boxes.emplace_back(this);
        return;
    }
    // A pixmap of the surface's own 24-bit pixels holds them as they are, without a converted copy.
    QImage image = surface_.hdc().bitmap()->sharedImage();
    const Qt::ImageConversionFlags flags =
        image.format() == QImage::Format_BGR888 ? Qt::NoFormatConversion : Qt::AutoColor;
    setPixmap(QPixmap::fromImage(std::move(image), flags));
}

} // namespace forms
