// Intake of a picture the studio drew into the panes and work pictures itself.
#include "studio/imaging/DibToolkit.h"
#include "studio/imaging/ImagingController.h"
#include "studio/imaging/SizeReadouts.h"

#include <cmath>

namespace imaging {

void ImagingController::ImportScreenPicture()
{
    s.PictureLoaded = true;
    gdi::PictureSurface& fill0 = host.Picture5(0);
    host.PictCombo(0).resize(fill0.width(), fill0.height());
    // With the slate page selected, the pane is left out of the work pictures.
    if (!host.slatePageSelected())
        CopyToDib();
    host.setPick(0, 0);
    host.SetMaskColor(0);
    // The stored height can be negative, as its sign states the row order: -480 is passed as 960.
    host.placeMapLogoMarker(2 * s.DibWidth, 2 * std::abs(s.DibHeight), 2 * fill0.top(), 2 * fill0.left());
    host.markFillView();
    s.LogoFormatted = false;
    // The key counts as supplied and loaded although none is read here.
    s.KeySupplied = true;
    s.KeyLoaded = true;
    const SizeReadouts size = sizeReadouts(fill0);
    host.setSizeReadouts(size.height, size.width);
    host.Picture5(host.CurrentLogo()).setVisible(true);
    // Item 0 is ticked and items 1 to 5 are cleared.
    host.setCheckListItem(0, 1);
    for (int item = 1; item <= 5; ++item)
        host.setCheckListItem(item, 0);
    host.refreshWindow();
}

} // namespace imaging
