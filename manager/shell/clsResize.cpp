/*
 * Scales a window's direct child widgets along with the window. Init takes the baseline in twips,
 * the window's size and each child's place, and FormResize works out one factor per axis from the
 * present size. The factors are applied to that baseline and not to the children's present places,
 * so rounding does not add up over many resizes.
 */
#include "manager/shell/clsResize.h"

#include "manager/model/ManagerLogging.h"
#include "platform/forms/Twips.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>

#include <cmath>

namespace manager {

namespace {

// A 16-bit value of a number; out of range it stays 0, as a failed property read.
int16_t small(double value)
{
    try {
        return vb::CInt(value);
    } catch (const vb::VbError& e) {
        qCDebug(lcManagerShell) << "small: vb::CInt failed:" << e.what();
        return 0;
    }
}

int16_t propertyOf(const QWidget& w, const char* name)
{
    const QVariant v = w.property(name);
    bool ok = false;
    const double d = v.toDouble(&ok);
    // A missing property and one that is not a number both read as 0.
    return v.isValid() && ok ? small(d) : int16_t(0);
}

bool isLine(const QWidget& w)
{
    return w.property("X1").isValid() && w.property("Y1").isValid() && w.property("X2").isValid()
           && w.property("Y2").isValid();
}

int twips(int pixels)
{
    return forms::pixelsToTwips(pixels);
}

int pixels(double twips)
{
    return forms::twipsToPixels(twips);
}

} // namespace

void clsResize::Init(QWidget& window, bool keepSize)
{
    height_ = small(twips(window.height()));
    width_ = small(twips(window.width()));
    const QList<QWidget*> children = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    lastIndex_ = int(children.size()) - 1;
    controls_.assign(children.size(), Control{});
    justInitialised_ = true;

    for (qsizetype i = 0; i < children.size(); ++i) {
        QWidget& w = *children.at(i);
        Control& c = controls_[size_t(i)];
        c.widget = &w;
        c.line = isLine(w);
        if (c.line) {
            c.top = propertyOf(w, "Y1");
            c.left = propertyOf(w, "X1");
            c.height = propertyOf(w, "Y2");
            c.width = propertyOf(w, "X2");
        } else {
            c.top = small(twips(w.y()));
            c.left = small(twips(w.x()));
            c.height = small(twips(w.height()));
            c.width = small(twips(w.width()));
        }
        c.rightMargin = propertyOf(w, "RightMargin");
    }

    // The baseline above was taken before this resize, so FormResize still scales the children
    // from the unscaled size. A window 4845 twips wide on a screen 19380 twips wide becomes 4845 *
    // 19380 / 9690 = 9690 twips wide.
    if (!window.isMaximized() && !keepSize) {
        const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QSize s = screen->geometry().size();
            window.resize(pixels(double(width_) * twips(s.width()) / 9690.0),
                          pixels(double(height_) * twips(s.height()) / 7290.0));
        }
    }
}

void clsResize::FormResize(QWidget& window)
{
    if (justInitialised_) {
        justInitialised_ = false;
        return;
    }
    // Keeps both divisors below positive. A size too large for 16 bits was recorded as 0 and stops
    // here too.
    if (height_ <= 400 || width_ <= 0)
        return; // nothing recorded to scale from

    // Holds the window to at least half its recorded size on each axis before the factors are
    // taken, so they follow the corrected size.
    if (twips(window.height()) < height_ / 2)
        window.resize(window.width(), pixels(height_ / 2.0));
    if (twips(window.width()) < width_ / 2)
        window.resize(pixels(width_ / 2.0), window.height());

    // 400 twips of the height are left out of the scaling: 4400 recorded and 8400 now give 8000 /
    // 4000 = 2.
    const double vertical = (twips(window.height()) - 400.0) / (height_ - 400.0);
    const double horizontal = double(twips(window.width())) / width_;

    for (const Control& c : controls_) {
        QWidget* w = c.widget;
        // The QPointer is null once the child has been deleted.
        if (!w)
            continue;
        if (c.line) {
            w->setProperty("Y1", c.top * vertical);
            w->setProperty("Y2", c.height * vertical);
            w->setProperty("X1", c.left * horizontal);
            w->setProperty("X2", c.width * horizontal);
        } else {
            w->setGeometry(pixels(c.left * horizontal), pixels(c.top * vertical), pixels(c.width * horizontal),
                           pixels(c.height * vertical));
        }
        if (w->property("RightMargin").isValid())
            w->setProperty("RightMargin", int(std::trunc(c.rightMargin * horizontal)));
    }
}

} // namespace manager
