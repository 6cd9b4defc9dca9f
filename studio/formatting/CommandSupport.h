#pragma once
// Steps the key commands and the format commands share: their messages, the
// busy flag, the quarter-size copies and the filters' progress line.
#include "studio/formatting/SlateFilters.h"

#include "platform/forms/MsgBox.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/PictureSurface.h"

#include <QString>

#include <cstdint>
#include <functional>

struct StudioState;

namespace formatting::support {

extern const QString kNoLogo;            // "Please Get a Logo or Create-A-Slate first."
extern const QString kErrorLoadingDib;   // "Error loading DIB, ..."
extern const QString kErrorLoadingCombo; // "Error loading DIB Combo, ..."
extern const QString kDibCopyError;      // "DIB copy Error, ..."

// A message box with the program's title.
void message(const QString& text, int flags = forms::vbOKOnly);
// `text` followed by the error number, as the picture errors show it.
void pictureError(const QString& text, std::int32_t code);

// The element (0 or 1) of the pane pairs the current logo is shown in.
int element(const StudioState& s);
int whole(double v);

// Set for as long as it lives: a command's guard against a second command
// run while it lets events run.
class BusyFlag {
public:
    explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyFlag() { flag_ = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    bool& flag_;
};

// Element 0 of a pane pair (w x h) stretched into element 1 at a quarter of its size: every
// quarter view is this 4:1 copy (w / 4 x h / 4, rounded), whatever the quarter pane's own size.
// Callers: the format's pictures, the key commands' views, the clock logos' formatted text.
void quarterCopy(gdi::PictureSurface& full, gdi::PictureSurface& quarter, std::int32_t w, std::int32_t h);
// The picture of `dc` (w x h) shown in `view` and at a quarter in `quarter`;
// false, the error shown, when it cannot be copied.
bool showWithQuarter(gdi::PictureSurface& view, gdi::PictureSurface& quarter, const gdi::DcPtr& dc, std::int32_t w,
                     std::int32_t h);
// Softens `key` (w x h, selected into `keyDC`), showing each pass in `view`;
// false, the error shown, when the key cannot be filtered.
bool softenShown(gdi::Dib& key, const gdi::DcPtr& keyDC, gdi::PictureSurface& view, std::int32_t w, std::int32_t h);

// The low-pass filter's one-pixel progress line, shown along the top of `across`.
void showScanLine(gdi::PictureSurface& line, const gdi::PictureSurface& across);
// The filter's progress: every `zoom`th row the line moves down a pixel; from
// the horizontal pass's first step it stands along the left edge of `down`
// and moves right a pixel every `zoom`th line, `lineOfStep` giving the line of
// a step (counted from 1). After each move `yield` runs; false stops the filter.
LowPassProgress scanLineProgress(gdi::PictureSurface& line, gdi::PictureSurface& down, int zoom,
                                 std::function<bool()> yield,
                                 std::function<std::int64_t(std::int64_t step)> lineOfStep);

} // namespace formatting::support
