#pragma once
// The formatting commands of the main window: Format (cbTrim), the slate soft
// key and low-pass filter, the slate YCbCr logo data, the removal of
// animation resources and the drop-shadow switch. They work on the
// StudioState and on the window through FormattingHost.
#include "studio/formatting/FormatSelection.h"
#include "studio/formatting/FormattedPictures.h"
#include "studio/formatting/FormattingHost.h"
#include "studio/formatting/SlateYCbCr.h"

#include <QString>

struct StudioState;

namespace formatting {

// ImageList1 images of the status bar.
enum StatusImage : int { ImageError = 1, ImageDone = 2, ImageWriting = 3, ImageBusy = 4 };

class FormatCommands {
public:
    FormatCommands(StudioState& state, FormattingHost& host) : s(state), host(host) {}

    // Format: the ticked boxes into the formatted fill, key and combined
    // pictures. A click while a format is still finishing is ignored.
    void cbTrim_Click();

    // The picture stage alone: builds the formatted pictures and panes of the
    // window. firstActivePixel is the one in force for this window. False
    // after its message when a step failed.
    bool buildFormattedPictures(const FormatWindow& window, std::int32_t firstActivePixel);

    // Slate filters on the formatted key and fill; each refuses to start again
    // while one runs and stops when the picture is released under it.
    void CreateSoftKey2();
    void LowPassFilter2();

    // The formatted slate as an SD logo file named by CD1.
    SlateYCbCrResult sCalcYCbCr();

    // Animation page: unload the selected key or fill resource.
    void bDelKey_Click();
    void bDelLogo_Click();

    // The drop-shadow check box.
    void cDropShad_Click();

    bool busy() const { return busy_; }

private:
    void removeResource(ResourceKind kind);

    StudioState& s;
    FormattingHost& host;
    bool busy_ = false;
};

} // namespace formatting
