#include "studio/formatting/FormattingController.h"

#include "studio/formatting/KeyCommands.h"
#include "studio/shell/frmStart.h"

void FormattingController::ChangeKey()
{
    w_.keyCommands().ChangeKey();
}

void FormattingController::resetDIBs()
{
    StudioState& s = w_.state();
    if (!s.PictureLoaded)
        return;
    // The previously selected bitmaps go back before the surfaces and their bitmaps go.
    s.FillOldBitmap.reset();
    s.FillDC.reset();
    s.FillBitmap.reset();
    s.KeyOldBitmap.reset();
    s.KeyDC.reset();
    s.KeyBitmap.reset();
    // Nothing is left to free or to draw from.
    s.PictureLoaded = false;
}
