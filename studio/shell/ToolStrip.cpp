#include "studio/shell/ToolStrip.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QFrame>
#include <QToolButton>

ToolStrip::ToolStrip(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), orientation_(orientation)
{
    auto* layout =
        new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
}

const ToolStrip::Entry* ToolStrip::entry(int position) const
{
    if (position < 1 || position > buttonCount())
        return nullptr;
    return &buttons_[static_cast<size_t>(position - 1)];
}

QIcon ToolStrip::pictureIcon(int picture) const
{
    if (picture < 1 || picture > static_cast<int>(pictures_.size()))
        return {};
    return pictures_[static_cast<size_t>(picture - 1)];
}

int ToolStrip::addSeparator()
{
    Entry e;
    e.style = Style::Separator;
    auto* line = new QFrame(this);
    line->setFrameShape(orientation_ == Qt::Horizontal ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    e.separator = line;
    layout()->addWidget(line);
    buttons_.push_back(e);
    return buttonCount();
}

int ToolStrip::addButton(const QString& caption, Style style, int picture, const QString& toolTip, bool down)
{
    if (style == Style::Separator)
        return addSeparator();
    Entry e;
    e.style = style;
    e.caption = caption;
    e.picture = picture;
    auto* b = new QToolButton(this);
    b->setText(caption.trimmed());
    b->setIcon(pictureIcon(picture));
    b->setToolTip(toolTip);
    b->setToolButtonStyle(pictureIcon(picture).isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    if (style != Style::Plain) {
        b->setCheckable(true);
        b->setChecked(down);
    }
    if (style == Style::Group) {
        if (!group_) {
            group_ = new QButtonGroup(this);
            group_->setExclusive(true);
        }
        group_->addButton(b);
    }
    e.button = b;
    layout()->addWidget(b);
    buttons_.push_back(e);
    const int position = buttonCount();
    // clicked() comes only from the user (or click()), after the state changed.
    connect(b, &QToolButton::clicked, this, [this, position] { emit ButtonClick(position); });
    return position;
}

QString ToolStrip::caption(int position) const
{
    const Entry* e = entry(position);
    return e ? e->caption : QString();
}

ToolStrip::Style ToolStrip::style(int position) const
{
    const Entry* e = entry(position);
    return e ? e->style : Style::Separator;
}

bool ToolStrip::value(int position) const
{
    const Entry* e = entry(position);
    return e && e->button && e->button->isChecked();
}

void ToolStrip::setValue(int position, bool down)
{
    const Entry* e = entry(position);
    if (!e || !e->button || !e->button->isCheckable())
        return;
    if (e->style == Style::Group && !down && group_) {
        // A group button is released on its own only by code; leave the group without one down.
        group_->setExclusive(false);
        e->button->setChecked(false);
        group_->setExclusive(true);
        return;
    }
    e->button->setChecked(down);
}

bool ToolStrip::buttonEnabled(int position) const
{
    const Entry* e = entry(position);
    return e && e->button && e->button->isEnabled();
}

void ToolStrip::setButtonEnabled(int position, bool enabled)
{
    const Entry* e = entry(position);
    if (e && e->button)
        e->button->setEnabled(enabled);
}

int ToolStrip::picture(int position) const
{
    const Entry* e = entry(position);
    return e ? e->picture : 0;
}

void ToolStrip::setPicture(int position, int picture)
{
    if (position < 1 || position > buttonCount())
        return;
    Entry& e = buttons_[static_cast<size_t>(position - 1)];
    e.picture = picture;
    if (e.button)
        e.button->setIcon(pictureIcon(picture));
}

QString ToolStrip::toolTipOf(int position) const
{
    const Entry* e = entry(position);
    return e && e->button ? e->button->toolTip() : QString();
}

QToolButton* ToolStrip::button(int position) const
{
    const Entry* e = entry(position);
    return e ? e->button : nullptr;
}

int ToolStrip::find(const QString& caption) const
{
    for (int i = 1; i <= buttonCount(); ++i) {
        if (buttons_[static_cast<size_t>(i - 1)].caption == caption
            && buttons_[static_cast<size_t>(i - 1)].style != Style::Separator)
            return i;
    }
    return 0;
}
