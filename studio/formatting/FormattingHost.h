#pragma once
// What the format command, the slate filters, the slate YCbCr writer, the
// animation resource buttons and the drop-shadow switch need of the main
// window. The main window implements it; tests use a recording fake.
#include "studio/formatting/AnimationResources.h"
#include "studio/formatting/DropShadow.h"
#include "studio/formatting/PicturePanes.h"

#include "platform/gdi/PictureSurface.h"

#include <QString>

#include <array>

namespace formatting {

struct EffectSliders {
    int fadeIn = 0;
    int fadeOut = 0;
    int hold = 0;
    int maxIntens = 0;
};

class FormattingHost : public AnimationResourceView, public PicturePanes {
public:
    // Value of segment box sGrabHand(index): 0 unticked.
    virtual int sGrabHandValue(int index) const = 0;

    // Status bar: panel 3 text and image `image` of ImageList1 in panel 2, then repainted.
    virtual void setStatus(const QString& text, int image) = 0;
    virtual void refreshWindow() = 0;
    // Lets pending window events run.
    virtual void doEvents() = 0;

    // Imaging: a new black key of the imported picture's size, shown; the
    // unformatted combined picture rebuilt from fill and key.
    virtual void BuildKeyPicture() = 0;
    virtual void CopyToDib() = 0;

    // After a format: mnuKeyFill checked, mnuFillOnly and mnuKeyOnly unchecked,
    // the "Combo" button of Toolbar1(1) pressed.
    virtual void markKeyFillView() = 0;
    // The positioning marker SABitmap.
    virtual void setSABitmap(double left, double top, double width, double height) = 0;
    // mnuInvKey, mnuFillOnly, mnuKeyOnly, mnuKeyFill and mnuUndoForm enabled.
    virtual void enableFormattedMenus() = 0;
    // Shows the formatted combined picture as the logo view.
    virtual void SetKeyFillAsPict() = 0;
    // Check box `index` of the check list window (1 ticks it).
    virtual void setCheckListItem(int index, int value) = 0;
    // Lays the chosen text elements over the formatted picture.
    virtual void PlaceFormattedTextElements() = 0;

    // The soft key's menu items "Soft Key" (mnuSoftKey) and "Both" (mnuKeyAndColor).
    virtual void setSoftKeyMenusEnabled(bool enabled) = 0;

    // The slate YCbCr writer's inputs: CD1's file name, the effects sliders,
    // the GPI (mnuGPIA 0..3) and quick-select (mnuQS1..10) ticks.
    virtual QString CD1FileName() const = 0;
    virtual EffectSliders effectSliders() = 0;
    virtual std::array<bool, 4> gpiTicks() const = 0;
    virtual std::array<bool, 10> quickSelectTicks() const = 0;

    // The drop-shadow group.
    virtual int cDropShadValue() const = 0;
    virtual void applyDropShadow(const DropShadowState& state) = 0;
};

} // namespace formatting
