#pragma once
// The slate logo written as an SD logo file of 12-bit YCbCr and key pixel
// records: the 56-byte header (FAD4 effects, end marker, placement block, no
// thumbnail) followed by one 6-byte record per used pixel.
#include "studio/model/LogoPixelRecord.h"
#include "studio/model/LogoPlacement.h"

#include "common/logofile/LogoSections.h"
#include "platform/gdi/Dib.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace formatting {

struct SlateYCbCrInput {
    int videoStandard = 0; // 0 525, 1 625, 2 1080i, 3 720p
    // The formatted fill pane PictPixnew(CurrentLogo), work-view pixels.
    double paneTop = 0;
    double paneLeft = 0;
    double paneWidth = 0;
    // Positions of the effects sliders.
    int fadeIn = 0;
    int fadeOut = 0;
    int hold = 0;
    int maxIntens = 0;
    std::array<bool, 4> gpi{};    // mnuGPIA 0..3 ticked
    std::array<bool, 10> quick{}; // mnuQS1..mnuQS10 ticked
};

// NP lowered to a multiple of 4 (the used area keeps its first pixel).
void lowerPixelCountToMultipleOf4(LogoPlacementRect& placement);

// The header fields of the file. Logo_Top is computed for 525 and 625 only;
// for the HD standards it stays as `previous` holds it. Throws vb::VbError
// (overflow) for a value that does not fit its two bytes.
logofile::LogoHeaderFields slateHeaderFields(const logofile::LogoHeaderFields& previous,
                                             const LogoPlacementRect& placement, const SlateYCbCrInput& input);

// The 56 header bytes of those fields.
QByteArray slateHeaderBytes(const logofile::LogoHeaderFields& fields);

struct SlateYCbCrResult {
    bool ok = false;
    QString error; // why nothing was written
};

// Lowers NP in placement, builds the header and the pixel table, and writes
// the file through the atomic writer. On success LogoHeaderFields and the
// pixel table hold this file's values. On any failure (an empty used area, a
// value that does not fit, a failed write) the previous file stays as it was
// and the fields keep their old values.
SlateYCbCrResult writeSlateYCbCr(const QString& path, const gdi::Dib& formattedFill, const gdi::Dib& formattedKey,
                                 LogoPlacementRect& placement, logofile::LogoHeaderFields& headerFields,
                                 LogoPixelTable& pixelRows, const SlateYCbCrInput& input);

} // namespace formatting
