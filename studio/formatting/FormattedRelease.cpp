/*
 * Gives back the formatted fill and key through the imaging toolkit where their surfaces exist,
 * then empties all six handles on the shared state, so a second call finds nothing to release.
 */
#include "studio/formatting/FormattedRelease.h"

#include "studio/imaging/DibToolkit.h"
#include "studio/model/StudioState.h"

namespace formatting {

void releaseFormattedPictures(StudioState& s)
{
    if (s.FormattedFillDC)
        imaging::ReleaseDib(s.FormattedFillDC, s.FormattedFillDib, s.FormattedFillOld);
    if (s.FormattedKeyDC)
        imaging::ReleaseDib(s.FormattedKeyDC, s.FormattedKeyDib, s.FormattedKeyOld);
    s.FormattedFillDC.reset();
    s.FormattedFillDib.reset();
    s.FormattedFillOld.reset();
    s.FormattedKeyDC.reset();
    s.FormattedKeyDib.reset();
    s.FormattedKeyOld.reset();
}

} // namespace formatting
