// The main window as host of the clock, temperature and date logos: the
// text-logo choice boxes, the analog clock window, and the text elements'
// panes, frames and pointer.
#include "studio/shell/BandContainer.h"
#include "studio/shell/StatusPanels.h"
#include "studio/shell/frmStart.h"

#include "studio/clocks/TextElements.h"
#include "studio/shell/AppInfo.h"

#include "common/HandlerGuard.h"
#include "platform/forms/WindowPlacement.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

namespace {

// A choice box whose grayed state only comes from code: a click on a grayed
// or clear box ticks it, a click on a ticked box clears it.
class TextChoiceBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }
};

// Draws the frames of the held element images of one work pane over it.
class TextImageFrames : public QWidget {
public:
    TextImageFrames(QWidget* pane, const StudioState& state, TextPane id) : QWidget(pane), s_(state), id_(id)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("textImageFrames"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QColor(0, 0, 0));
        const std::vector<TextImage>& images = s_.TextImages.ImgText;
        for (std::size_t i = 0; i < images.size(); ++i) {
            const TextImage& img = images[i];
            if (img.Visible && img.Border && TextElements::paneOf(int(i)) == id_)
                p.drawRect(QRectF(img.Left, img.Top, std::max(0.0f, img.Width - 1), std::max(0.0f, img.Height - 1)));
        }
    }

private:
    const StudioState& s_;
    TextPane id_;
};

} // namespace

QCheckBox* frmStart::newTextChoiceBox(const QString& caption, QWidget* parent)
{
    return new TextChoiceBox(caption, parent);
}

Qt::CheckState frmStart::textChoiceState(int index) const
{
    return ChkText[static_cast<size_t>(index)]->checkState();
}

void frmStart::setTextChoiceState(int index, Qt::CheckState state)
{
    ChkText[static_cast<size_t>(index)]->setCheckState(state);
}

void frmStart::unloadAnalogClockWindow()
{
    unloadWindow(QStringLiteral("frmAnalogClock"));
}

std::map<QString, QPointer<QWidget>>& frmStart::windowList()
{
    return windows;
}

QWidget* frmStart::windowOwner()
{
    return this;
}

QList<QRect> frmStart::clockLogoControls() const
{
    QList<QRect> places;
    // The title bar with its buttons; where the frame is not known yet, a
    // title bar's height at the window's top.
    const QRect frame = forms::frameNow(*this);
    int title = geometry().top() - frame.top();
    if (title <= 0)
        title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    places.append(QRect(frame.left(), frame.top(), frame.width(), title));
    auto add = [&places](const QWidget* c) {
        if (c && c->isVisible())
            places.append(QRect(c->mapToGlobal(QPoint(0, 0)), c->size()));
    };
    // The bands' options and tools, the top one's and, on the clock page, the side one's: their
    // empty room may be covered, which a small screen needs.
    for (const BandContainer* band : {CBtools[0], CBtools[1]})
        if (band->isVisible())
            for (const QAbstractButton* b : band->findChildren<QAbstractButton*>())
                add(b);
    for (const QWidget* c : {static_cast<const QWidget*>(Frame8), static_cast<const QWidget*>(Command1),
                             static_cast<const QWidget*>(cbTrim), static_cast<const QWidget*>(cbSave)})
        add(c);
    for (const QCheckBox* c : ChkText)
        add(c);
    // The segment select boxes over the work view, the readouts of Logo Statistics on their own, and Mouse Point.
    for (const QCheckBox* c : sGrabHand)
        add(c);
    add(lIT);
    add(lIL);
    add(lIH);
    add(lIW);
    add(fMouse);
    // The status bar's panels, the link's and the unit's words among them.
    add(sbStatus);
    return places;
}

void frmStart::refreshTextElement(int element)
{
    TextElements(state(), *this).refreshTextElement(element);
}

void frmStart::changeTextColor(int element)
{
    TextElements(state(), *this).ChangeTextColor(element);
}

gdi::PictureSurface& frmStart::textPane(TextPane pane)
{
    switch (pane) {
    case TextPane::Fill0: return Picture5[0]->surface();
    case TextPane::Fill1: return Picture5[1]->surface();
    case TextPane::Combo0: return PictCombo[0]->surface();
    case TextPane::Combo1: return PictCombo[1]->surface();
    case TextPane::FormattedFill0: return PictPixnew[0]->surface();
    case TextPane::FormattedFill1: return PictPixnew[1]->surface();
    case TextPane::FormattedCombo0: return PictPixnewCombo[0]->surface();
    case TextPane::FormattedCombo1: return PictPixnewCombo[1]->surface();
    }
    return Picture5[0]->surface();
}

namespace {

constexpr TextPane kWorkPanes[4] = {TextPane::Fill0, TextPane::Fill1, TextPane::Combo0, TextPane::Combo1};

} // namespace

void frmStart::wireTextElements()
{
    forms::PictureBox* panes[4] = {Picture5[0], Picture5[1], PictCombo[0], PictCombo[1]};
    for (std::size_t i = 0; i < 4; ++i) {
        auto* frames = new TextImageFrames(panes[i], state_, kWorkPanes[i]);
        frames->resize(panes[i]->size());
        frames->show();
        textImageFrames[i] = frames;
    }
}

void frmStart::textImagesChanged()
{
    forms::PictureBox* panes[4] = {Picture5[0], Picture5[1], PictCombo[0], PictCombo[1]};
    for (std::size_t i = 0; i < 4; ++i) {
        if (QWidget* frames = textImageFrames[i]) {
            frames->resize(panes[i]->size());
            frames->raise();
            frames->update();
        }
    }
}

bool frmStart::textElementEvent(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    forms::PictureBox* panes[4] = {Picture5[0], Picture5[1], PictCombo[0], PictCombo[1]};
    std::optional<TextPane> pane;
    for (std::size_t i = 0; i < 4; ++i)
        if (watched == panes[i])
            pane = kWorkPanes[i];
    if (!pane)
        return false;
    const QPointF at = static_cast<QMouseEvent*>(event)->position();
    const float x = float(at.x());
    const float y = float(at.y());
    TextElements elements(state_, *this);
    bool handled = false;
    guardedHandler(studio::kAppTitle, [&] {
        if (type == QEvent::MouseButtonPress) {
            const int image = elements.imageAt(*pane, x, y);
            if (image < 0)
                return;
            heldTextImage = image;
            const TextImage& img = state_.TextImages.ImgText[std::size_t(image)];
            elements.ImgText_MouseDown(image, x - img.Left, y - img.Top);
            handled = true;
            return;
        }
        if (heldTextImage < 0 || TextElements::paneOf(heldTextImage) != *pane)
            return;
        handled = true;
        const int image = heldTextImage;
        if (type == QEvent::MouseMove) {
            const TextImage& img = state_.TextImages.ImgText[std::size_t(image)];
            elements.ImgText_MouseMove(image, x - img.Left, y - img.Top);
        } else {
            heldTextImage = -1;
            elements.ImgText_MouseUp(image);
        }
    });
    return handled;
}
