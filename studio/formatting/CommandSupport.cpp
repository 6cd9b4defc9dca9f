#include "studio/formatting/CommandSupport.h"

#include "studio/formatting/FormattedPictures.h"
#include "studio/imaging/DibToolkit.h"
#include "studio/model/StudioState.h"

#include "platform/forms/MsgBox.h"
#include "platform/gdi/GdiError.h"
#include "platform/gdi/Raster.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>

namespace formatting::support {

const QString kNoLogo = QStringLiteral("Please Get a Logo or Create-A-Slate first.");
const QString kErrorLoadingDib = QStringLiteral("Error loading DIB, Contact Orvane with Error ");
const QString kErrorLoadingCombo = QStringLiteral("Error loading DIB Combo, Contact Orvane with Error ");
const QString kDibCopyError = QStringLiteral("DIB copy Error, Contact Orvane with Error ");

void message(const QString& text, int flags)
{
    forms::MsgBox(text, flags, forms::programTitle());
}

void pictureError(const QString& text, std::int32_t code)
{
    message(text + imaging::errorNumberText(code));
}

int element(const StudioState& s)
{
    return s.CurrentLogo == 1 ? 1 : 0;
}

int whole(double v)
{
    return imaging::wholeNumber(v);
}

void quarterCopy(gdi::PictureSurface& full, gdi::PictureSurface& quarter, std::int32_t w, std::int32_t h)
{
    gdi::stretchBlt(&quarter.hdc(), 0, 0, quarterRounded(w), quarterRounded(h), &full.hdc(), 0, 0, w, h, gdi::SrcCopy);
}

bool showWithQuarter(gdi::PictureSurface& view, gdi::PictureSurface& quarter, const gdi::DcPtr& dc, std::int32_t w,
                     std::int32_t h)
{
    if (!gdi::bitBlt(&view.hdc(), 0, 0, w, h, dc.get(), 0, 0, gdi::SrcCopy)) {
        pictureError(kDibCopyError, gdi::getLastError());
        return false;
    }
    view.refresh();
    quarterCopy(view, quarter, w, h);
    quarter.refresh();
    return true;
}

bool softenShown(gdi::Dib& key, const gdi::DcPtr& keyDC, gdi::PictureSurface& view, std::int32_t w, std::int32_t h)
{
    // A view of the key's size keeps pixels of its own and takes only the lines
    // each pass changed: sharing the key's pixels would make every pass copy the
    // whole key.
    gdi::Dib& shown = *view.hdc().bitmap();
    const bool ownCopy = key.bitCount() == 24 && w == key.width() && h == key.absHeight() && shown.width() == w
                         && shown.absHeight() == h && shown.bitCount() == 24 && !view.hdc().clipRegion();
    const std::size_t lineBytes = std::size_t(w) * 3;
    const gdi::Dib& from = key;
    auto copyLine = [&](std::int32_t y) { std::memcpy(shown.row(y), from.row(y), lineBytes); };
    if (ownCopy) {
        shown.overwriteAll();
        for (std::int32_t y = 0; y < h; ++y)
            copyLine(y);
    }
    try {
        softenKey(key, [&](int, std::span<const std::int32_t> changed) {
            if (ownCopy)
                std::for_each(changed.begin(), changed.end(), copyLine);
            else
                gdi::bitBlt(&view.hdc(), 0, 0, w, h, keyDC.get(), 0, 0, gdi::SrcCopy);
            view.refresh();
        });
        // Done: the view shares the key's pixels again and drops its copy.
        if (ownCopy)
            gdi::bitBlt(&view.hdc(), 0, 0, w, h, keyDC.get(), 0, 0, gdi::SrcCopy);
    } catch (const std::invalid_argument&) {
        pictureError(kErrorLoadingDib, gdi::ErrorInvalidParameter);
        return false;
    }
    return true;
}

void showScanLine(gdi::PictureSurface& line, const gdi::PictureSurface& across)
{
    line.setHeight(1);
    line.setWidth(across.width());
    line.setLeft(across.left());
    line.setTop(across.top() + 1);
    line.setVisible(true);
}

LowPassProgress scanLineProgress(gdi::PictureSurface& line, gdi::PictureSurface& down, int zoom,
                                 std::function<bool()> yield, std::function<std::int64_t(std::int64_t step)> lineOfStep)
{
    LowPassProgress progress;
    progress.verticalRow = [&line, zoom, yield](std::int32_t row) {
        if (row % zoom != 0)
            return true;
        line.setTop(line.top() + 1);
        line.refresh();
        return yield();
    };
    struct Steps {
        bool placed = false;
        std::int64_t count = 0;
    };
    auto steps = std::make_shared<Steps>();
    progress.horizontalStep = [&line, &down, zoom, yield = std::move(yield), lineOfStep = std::move(lineOfStep),
                               steps] {
        if (!steps->placed) {
            steps->placed = true;
            line.setVisible(false);
            line.setTop(down.top());
            line.setLeft(down.left());
            line.setHeight(down.height());
            line.setWidth(1);
            line.setVisible(true);
        }
        if (lineOfStep(++steps->count) % zoom != 0)
            return true;
        line.setLeft(line.left() + 1);
        line.refresh();
        return yield();
    };
    return progress;
}

} // namespace formatting::support
