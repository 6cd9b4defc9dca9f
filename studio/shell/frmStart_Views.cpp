// The logo view switches (key, fill, combined) and the overlay toggles (grid,
// section-select boxes, graticule). The menu ticks and the tool-bar buttons of
// Toolbar1(1) follow whichever of the two the user operates.
#include "studio/shell/Map.h"
#include "studio/shell/ToolStrip.h"
#include "studio/shell/frmStart.h"

#include "platform/forms/MousePointer.h"
#include "platform/forms/MsgBox.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>

namespace {
// Button positions in Toolbar1(1). They must match the strip's layout, because the toggles read
// and set the buttons by these numbers.
constexpr int kGridButton = 2;
constexpr int kSelectButton = 3;
constexpr int kGratsButton = 4;
constexpr int kKeyButton = 8;
constexpr int kFillButton = 9;
constexpr int kComboButton = 10;
} // namespace

// The source decides which control holds the new state. A tool-bar click has already changed the
// button, so its value is copied to the menu tick; a menu click is worked out from the old tick
// and passed to both. Any other source string changes nothing.
void frmStart::gridof(const QString& source)
{
    ToolStrip* bar = Toolbar1[1];
    auto show = [this](bool on) {
        for (int i = 0; i < 5; ++i) {
            vPic[static_cast<size_t>(i)]->setVisible(on);
            hPic[static_cast<size_t>(i)]->setVisible(on);
        }
    };
    if (source == QLatin1String("Toolbar1(1)")) {
        const bool on = bar->value(kGridButton);
        show(on);
        mnuGrid->setChecked(on);
    } else if (source == QLatin1String("mnuGrid")) {
        // The tick still has its old state here, so its opposite is the wanted one: an unticked
        // menu turns the grid on.
        const bool on = !mnuGrid->isChecked();
        show(on);
        mnuGrid->setChecked(on);
        bar->setValue(kGridButton, on);
    }
}

// Works as gridof does, for the section-select boxes. Only their visibility changes: a checked box
// stays checked while hidden, until ClearPictPixNew unchecks it.
void frmStart::Selof(const QString& source)
{
    ToolStrip* bar = Toolbar1[1];
    auto show = [this](bool on) {
        for (QCheckBox* box : sGrabHand)
            box->setVisible(on);
    };
    if (source == QLatin1String("Toolbar1(1)")) {
        const bool on = bar->value(kSelectButton);
        show(on);
        mnuSel->setChecked(on);
    } else if (source == QLatin1String("mnuSel")) {
        const bool on = !mnuSel->isChecked();
        show(on);
        bar->setValue(kSelectButton, on);
        mnuSel->setChecked(on);
    }
}

// Works as gridof does, for the two graticule parts. The tool-bar source is spelled with a capital
// B here, and the click handler passes exactly that.
void frmStart::Gratof(const QString& source)
{
    ToolStrip* bar = Toolbar1[1];
    auto show = [this](bool on) {
        Grat1->setVisible(on);
        Grat2->setVisible(on);
    };
    if (source == QLatin1String("ToolBar1(1)")) {
        const bool on = bar->value(kGratsButton);
        show(on);
        mnuGrat->setChecked(on);
    } else if (source == QLatin1String("mnuGrat")) {
        const bool on = !mnuGrat->isChecked();
        bar->setValue(kGratsButton, on);
        show(on);
        mnuGrat->setChecked(on);
    }
}

// The area counts as empty only when no picture is loaded and none of the current logo's six panes
// is visible. SetKeyAsPict asks this because LogoFormatted or KeyLoaded may still be set when
// nothing is on show.
bool frmStart::workAreaEmpty() const
{
    const StudioState& s = state_;
    if (s.PictureLoaded)
        return false;
    const size_t e = static_cast<size_t>(s.CurrentLogo);
    // An index past the end counts as empty. The other five arrays are read with the same index,
    // so they must be at least as long as Picture5.
    if (e >= Picture5.size())
        return true;
    for (const forms::PictureBox* pane :
         {Picture5[e], PictKey[e], PictCombo[e], PictPixnew[e], PictPixnewKey[e], PictPixnewCombo[e]})
        if (pane && pane->surface().visible())
            return false;
    return true;
}

// Shows the key of the formatted logo if there is one, otherwise the loaded key file. With
// neither, or with an empty work area, it tells the user and falls back to the fill view.
void frmStart::SetKeyAsPict()
{
    const StudioState& s = state_;
    // A deleted logo's key is not shown: an empty work area has no key, as at the start.
    const bool empty = workAreaEmpty();
    const size_t e = static_cast<size_t>(s.CurrentLogo);
    auto showKey = [&](forms::PictureBox* fill, forms::PictureBox* key, forms::PictureBox* combo) {
        fill->surface().setVisible(false);
        combo->surface().setVisible(false);
        // The key takes over the fill's position, so the image does not jump when the view
        // changes.
        key->surface().move(fill->surface().left(), fill->surface().top());
        key->surface().setVisible(true);
        mnuFillOnly->setChecked(false);
        mnuKeyOnly->setChecked(true);
        mnuKeyFill->setChecked(false);
        Toolbar1[1]->setValue(kKeyButton, true);
    };
    // Formatting wins: when a logo is formatted and a key file is loaded too, the formatted key is
    // shown.
    if (s.LogoFormatted && !empty) {
        showKey(PictPixnew[e], PictPixnewKey[e], PictPixnewCombo[e]);
    } else if (s.KeyLoaded && !empty) {
        showKey(Picture5[e], PictKey[e], PictCombo[e]);
    } else {
        // The pointer is reset before the message box, which waits for the user.
        forms::setScreenMousePointer(forms::vbDefault);
        forms::MsgBox(QStringLiteral("Please select an Associated Key File or choose FORMAT LOGO to create one"),
                      forms::vbOKOnly);
        SetFillAsPict();
        // SetFillAsPict returns early when no picture is loaded, so the ticks and the button are
        // set here as well; otherwise they would keep showing the key view.
        mnuFillOnly->setChecked(true);
        mnuKeyOnly->setChecked(false);
        mnuKeyFill->setChecked(false);
        Toolbar1[1]->setValue(kFillButton, true);
    }
    forms::setScreenMousePointer(forms::vbDefault);
    Picture5[e]->surface().refresh();
    PictPixnew[e]->surface().refresh();
}

// Does nothing without a loaded picture. Only the set of panes in use, formatted or loaded, is
// switched. The fill is not moved, because the key and combined panes take their position from it.
void frmStart::SetFillAsPict()
{
    const StudioState& s = state_;
    if (!s.PictureLoaded)
        return;
    const size_t e = static_cast<size_t>(s.CurrentLogo);
    if (s.LogoFormatted) {
        PictPixnewKey[e]->surface().setVisible(false);
        PictPixnewCombo[e]->surface().setVisible(false);
        PictPixnew[e]->surface().setVisible(true);
    } else {
        PictKey[e]->surface().setVisible(false);
        PictCombo[e]->surface().setVisible(false);
        Picture5[e]->surface().setVisible(true);
    }
    Toolbar1[1]->setValue(kFillButton, true);
    mnuFillOnly->setChecked(true);
    mnuKeyOnly->setChecked(false);
    mnuKeyFill->setChecked(false);
    forms::setScreenMousePointer(forms::vbDefault);
    Picture5[e]->surface().refresh();
    PictPixnew[e]->surface().refresh();
}

// Needs only a loaded picture and, unlike SetKeyAsPict, gives no message when there is no key.
void frmStart::SetKeyFillAsPict()
{
    const StudioState& s = state_;
    if (!s.PictureLoaded)
        return;
    const size_t e = static_cast<size_t>(s.CurrentLogo);
    auto showCombo = [](forms::PictureBox* fill, forms::PictureBox* key, forms::PictureBox* combo) {
        key->surface().setVisible(false);
        // The combined pane is placed and shown before the fill is hidden, so the fill stays up
        // until its replacement is there.
        combo->surface().move(fill->surface().left(), fill->surface().top());
        combo->surface().setVisible(true);
        fill->surface().setVisible(false);
    };
    if (s.LogoFormatted)
        showCombo(PictPixnew[e], PictPixnewKey[e], PictPixnewCombo[e]);
    else
        showCombo(Picture5[e], PictKey[e], PictCombo[e]);
    mnuFillOnly->setChecked(false);
    mnuKeyOnly->setChecked(false);
    mnuKeyFill->setChecked(true);
    Toolbar1[1]->setValue(kComboButton, true);
    forms::setScreenMousePointer(forms::vbDefault);
    Picture5[e]->surface().refresh();
    PictPixnew[e]->surface().refresh();
}

// Unchecks the section-select boxes without hiding them; their visibility belongs to Selof.
void frmStart::ClearPictPixNew()
{
    for (QCheckBox* box : sGrabHand)
        box->setChecked(false);
    // The position map's logo marker collapses to the map's origin; the map loads hidden when it is not loaded.
    Map::load(*this).setLogoRect(QRectF());
}
