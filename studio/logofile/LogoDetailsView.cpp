/*
 * Copies the panel's state onto the widgets in one direction; no widget value flows back into the
 * panel. Frames and the logo outline are converted from twips, while the preview and its grid
 * lines go through previewPixels, which follows the panel's current unit. Null widgets are
 * skipped, so a window with only some of the controls can still use it.
 */
#include "studio/logofile/LogoDetailsView.h"

#include "platform/forms/Twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPixmap>

#include <cmath>

namespace {

// Position in the preview's unit as widget pixels.
int previewPixels(const LogoDetailsPanel& panel, double value)
{
    // 3840 in Twips becomes 256 pixels, while 256 in Pixels stays 256. Reading a value under the
    // wrong unit would be off by a factor of 15.
    const double pixels =
        panel.previewUnit == LogoDetailsPanel::ScaleUnit::Twips ? forms::twipsToPixelsF(value) : value;
    return int(std::lround(pixels));
}

// Widgets placed by a layout keep the layout's place.
bool placedFreely(const QWidget* w)
{
    // A widget without a parent also gives false, so a top-level window is not moved by panel
    // coordinates.
    return w->parentWidget() && !w->parentWidget()->layout();
}

} // namespace

void showLogoDetailsPanel(const LogoDetailsPanel& panel, const LogoDetailsWidgets& widgets)
{
    for (std::size_t i = 0; i < widgets.fPreview.size(); ++i) {
        QWidget* frame = widgets.fPreview[i];
        if (!frame)
            continue;
        const PanelFrame& f = panel.fPreview[i];
        if (auto* box = qobject_cast<QGroupBox*>(frame))
            box->setTitle(f.caption);
        if (placedFreely(frame))
            frame->move(forms::twipsToPixels(f.left), forms::twipsToPixels(f.top));
        frame->setVisible(f.visible);
    }
    // Raised after the loop, once the frames are placed. A false flag leaves the stacking order as
    // it stands.
    if (panel.digitalClockFrameInFront && widgets.fPreview[3])
        widgets.fPreview[3]->raise();

    for (std::size_t i = 0; i < widgets.lPrevInfo.size(); ++i) {
        QLabel* label = widgets.lPrevInfo[i];
        if (!label)
            continue;
        setPlainText(*label, panel.lPrevInfo[i]);
        QPalette palette = label->palette();
        // Red is the low byte: 0x0000FF is red and 0xFF0000 blue. A label without a colour is
        // painted white again, which removes a swatch left by an earlier logo.
        const std::uint32_t colour = panel.lPrevInfoBackColor[i].value_or(0xFFFFFF);
        palette.setColor(QPalette::Window,
                         QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)));
        label->setPalette(palette);
        label->setAutoFillBackground(true);
    }
    for (std::size_t i = 0; i < widgets.lblTimeOffset.size(); ++i)
        if (widgets.lblTimeOffset[i])
            setPlainText(*widgets.lblTimeOffset[i], panel.lblTimeOffset[i]);

    if (widgets.cAnimation)
        widgets.cAnimation->setChecked(panel.cAnimation);

    if (QWidget* preview = widgets.pPreview) {
        if (placedFreely(preview))
            preview->move(previewPixels(panel, panel.previewLeft), previewPixels(panel, panel.previewTop));
        preview->resize(previewPixels(panel, panel.previewWidth), previewPixels(panel, panel.previewHeight));
        if (auto* label = qobject_cast<QLabel*>(preview)) {
            if (panel.thumbnail.isNull())
                label->clear();
            else
                label->setPixmap(QPixmap::fromImage(panel.thumbnail));
        }
    }
    for (std::size_t i = 0; i < widgets.vpLine.size(); ++i) {
        QWidget* line = widgets.vpLine[i];
        if (!line)
            continue;
        const int at = previewPixels(panel, panel.vpLine[i]);
        // Each line moves along one axis only; its other coordinate is 0, the edge of its parent.
        if (i < 3)
            line->move(at, 0);
        else
            line->move(0, at);
    }
    if (QWidget* outline = widgets.pLogo) {
        // Uses twips even when the preview is in pixels. A negative left is kept, so the outline
        // can start outside its parent, but a negative size becomes 0.
        outline->setGeometry(forms::twipsToPixels(panel.pLogo.left), forms::twipsToPixels(panel.pLogo.top),
                             std::max(0, forms::twipsToPixels(panel.pLogo.width)),
                             std::max(0, forms::twipsToPixels(panel.pLogo.height)));
        outline->setVisible(panel.pLogo.visible);
    }
}
