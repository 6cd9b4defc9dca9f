#include "studio/shell/StatusPanels.h"

#include "platform/forms/HeldPaints.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegion>

StatusPanels::StatusPanels(std::vector<int> widths, QWidget* parent) : QFrame(parent)
{
    // The bar paints its own ground: a repaint of the bar alone needs nothing below it.
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(2);
    for (size_t i = 0; i < widths.size(); ++i) {
        auto* box = new QFrame(this);
        box->setFrameShape(QFrame::Panel);
        box->setFrameShadow(QFrame::Sunken);
        auto* inner = new QHBoxLayout(box);
        inner->setContentsMargins(3, 0, 3, 0);
        inner->setSpacing(3);
        Panel p;
        p.box = box;
        p.icon = new QLabel(box);
        p.icon->setFixedSize(16, 16);
        p.icon->hide();
        p.text = new QLabel(box);
        p.text->setObjectName(QStringLiteral("sbStatus.Panels(%1)").arg(i + 1));
        inner->addWidget(p.icon);
        inner->addWidget(p.text, 1);
        if (widths[i] > 0)
            box->setFixedWidth(widths[i]);
        layout->addWidget(box, widths[i] > 0 ? 0 : 1);
        panels_.push_back(p);
    }
}

const StatusPanels::Panel* StatusPanels::panel(int number) const
{
    if (number < 1 || number > panelCount())
        return nullptr;
    return &panels_[static_cast<size_t>(number - 1)];
}

QString StatusPanels::panelText(int number) const
{
    const Panel* p = panel(number);
    return p ? p->text->text() : QString();
}

void StatusPanels::setPanelText(int number, const QString& text)
{
    if (number < 1 || number > panelCount())
        return;
    Panel& p = panels_[static_cast<size_t>(number - 1)];
    p.text->setText(text);
    p.changed = true;
}

int StatusPanels::panelPicture(int number) const
{
    const Panel* p = panel(number);
    return p ? p->picture : 0;
}

void StatusPanels::setImageList(std::vector<QIcon> images)
{
    images_ = std::move(images);
    pictures_.assign(images_.size(), QPixmap());
}

const QPixmap& StatusPanels::picture(int image)
{
    QPixmap& p = pictures_[static_cast<size_t>(image - 1)];
    if (p.isNull())
        p = images_[static_cast<size_t>(image - 1)].pixmap(16, 16);
    return p;
}

void StatusPanels::setPanelPicture(int number, int image)
{
    if (number < 1 || number > panelCount())
        return;
    Panel& p = panels_[static_cast<size_t>(number - 1)];
    p.picture = image;
    p.changed = true;
    if (image >= 1 && image <= static_cast<int>(images_.size())) {
        p.icon->setPixmap(picture(image));
        p.icon->show();
    } else {
        p.icon->clear();
        p.icon->hide();
    }
}

void StatusPanels::Refresh()
{
    // The bar alone, at once: what else of the window waits to be painted
    // waits for the event loop, as it would without the bar's refresh.
    const forms::OnlyWidgetPaints barOnly(this);
    QRegion changed;
    for (Panel& p : panels_) {
        if (p.changed)
            changed += p.box->geometry();
        p.changed = false;
    }
    if (changed.isEmpty())
        repaint();
    else
        repaint(changed);
}

QSize StatusPanels::sizeHint() const
{
    return QSize(QFrame::sizeHint().width(), 22);
}
