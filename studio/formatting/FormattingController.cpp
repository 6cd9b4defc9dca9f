#include "studio/formatting/FormattingController.h"

#include "studio/formatting/KeyCommands.h"
#include "studio/model/StudioState.h"

void FormattingController::ChangeKey()
{
    keys_.ChangeKey();
}

void FormattingController::resetDIBs()
{
    StudioState& s = s_;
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
