// JPEG files through libjpeg-turbo: grey, YCbCr, RGB, CMYK and YCCK, baseline,
// extended and progressive, at the library's default (accurate) settings. A
// warning of corrupt data refuses the file; a file that lacks only its end
// marker is read, one whose arithmetic-coded scan runs out of data before its
// rows is not (ArithmeticWatch below). The byte check before (PictureBytes.h)
// has refused repeated or inconsistent progressive scans and more than
// kJpegMaxScans scans; the library is held to the same number.
#include "studio/imaging/PictureReaders.h"

#include "studio/model/StudioLogging.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
// jerror.h after jpeglib.h, which it needs.
#include <jerror.h>

namespace imaging {

namespace {

struct JpegErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void jpegFailed(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings of corrupt or missing data end the decode as errors do. The end of
// the file is a warning too: the byte check has let through only a file whose
// scans are whole, so with Huffman coding it is only the missing end marker.
// An arithmetic decoder that runs out of data is fed zeros and warns of
// nothing else: there the end of the file refuses it. Extraneous bytes before
// a marker are passed over by every decoder and refuse nothing.
void jpegMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace messages
    const int code = info->err->msg_code;
    if (code == JWRN_JPEG_EOF && reinterpret_cast<j_decompress_ptr>(info)->arith_code)
        jpegFailed(info);
    if (code == JWRN_JPEG_EOF || code == JWRN_ADOBE_XFORM || code == JWRN_JFIF_MAJOR || code == JWRN_BOGUS_ICC
        || code == JWRN_EXTRANEOUS_DATA)
        return;
    jpegFailed(info);
}

// An arithmetic decoder that meets a marker inside a scan is fed zeros from
// then on and warns of nothing. A whole scan meets the marker after it in its
// last iMCU row or so, or sooner where the rest costs next to no bits: flat
// ground, whose zeros the encoder left out. A restart marker met is taken at
// its interval's end and the decoder reads on, so the marker is noted afresh
// whenever the read position has moved. Where a scan goes on more than a row
// past its marker, the picture is taken only when the rows after that are one
// flat colour that the rows where the data ended already come close to (what
// the encoder's left-out zeros stand for); else its data ran out: refused.
struct ArithmeticWatch {
    int scan = 0;
    JDIMENSION metRow = 0;
    const JOCTET* metAt = nullptr; // where the unread marker was met; null for none
    long ranOut = -1;              // the first iMCU row fed zeros past the bound; -1 for none
};

struct JpegProgress {
    jpeg_progress_mgr manager{};
    ArithmeticWatch arithmetic;
};

// The iMCU rows a scan may complete after its decoder met a marker, and how
// near the rows where its data ended come to the flat colour fed after them.
constexpr JDIMENSION kRowsPastMarker = 1;
constexpr int kGroundLevels = 32;

[[noreturn]] void jpegStop(j_common_ptr info, const char* text)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    std::snprintf(errors->message, sizeof errors->message, "%s", text);
    std::longjmp(errors->jump, 1);
}

void watchArithmetic(j_decompress_ptr d, ArithmeticWatch& w)
{
    if (!d->arith_code)
        return;
    if (d->input_scan_number != w.scan) {
        w.scan = d->input_scan_number;
        w.metAt = nullptr;
    }
    if (d->unread_marker == 0) {
        w.metAt = nullptr;
        return;
    }
    const JOCTET* at = d->src->next_input_byte;
    if (w.metAt != at) {
        w.metAt = at;
        w.metRow = d->input_iMCU_row;
        return;
    }
    if (d->input_iMCU_row > w.metRow + kRowsPastMarker && (w.ranOut < 0 || long(w.metRow) < w.ranOut))
        w.ranOut = long(w.metRow);
}

// True when the rows from the first ran-out iMCU row on hold no made-up
// pixels by the rule above.
bool ranOutRowsFlat(PictureRead& out, const ArithmeticWatch& w, int rowsPerIMcu)
{
    if (w.ranOut < 0)
        return true;
    const std::size_t used = std::size_t(out.width) * 3;
    const std::int64_t from = (w.ranOut + 1) * rowsPerIMcu;
    const std::int64_t ended = std::max<std::int64_t>(0, w.ranOut * rowsPerIMcu - 1);
    if (from >= out.height)
        return false;
    const std::uint8_t* ground = out.colourRow(from);
    for (std::int64_t y = from; y < out.height; ++y) {
        const std::uint8_t* row = out.colourRow(y);
        for (std::size_t i = 0; i < used; ++i)
            if (row[i] != ground[i % 3])
                return false;
    }
    const std::uint8_t* last = out.colourRow(ended);
    for (std::size_t i = 0; i < used; ++i)
        if (std::abs(int(last[i]) - int(ground[i % 3])) > kGroundLevels)
            return false;
    return true;
}

// Ends the decode when the file holds more scans than a picture needs, or an
// arithmetic-coded scan runs out of data.
void jpegProgress(j_common_ptr info)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->input_scan_number > kJpegMaxScans) {
        char text[64];
        std::snprintf(text, sizeof text, "more than %d scans", kJpegMaxScans);
        jpegStop(info, text);
    }
    watchArithmetic(d, reinterpret_cast<JpegProgress*>(d->progress)->arithmetic);
}

// A colour channel from the light an ink and the black ink leave (255 - ink).
std::uint8_t cmykToRgb(std::uint8_t inkLeft, std::uint8_t blackLeft)
{
    return std::uint8_t((unsigned(inkLeft) * blackLeft + 127) / 255);
}

enum class JpegResult { Read, Refused, Failed };

// Only plain data lives in this frame: the library leaves it by longjmp.
JpegResult readJpegRows(const std::uint8_t* data, std::size_t size, PictureRead& out, bool measureOnly,
                        JpegErrors& errors, std::vector<std::uint8_t>& cmykRow)
{
    jpeg_decompress_struct info{};
    JpegProgress progress{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFailed;
    errors.manager.emit_message = jpegMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return JpegResult::Failed;
    }
    jpeg_create_decompress(&info);
    progress.manager.progress_monitor = jpegProgress;
    info.progress = &progress.manager;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (!out.start(info.image_width, info.image_height, false, true)) {
        jpeg_destroy_decompress(&info);
        return JpegResult::Refused;
    }
    if (measureOnly) {
        jpeg_destroy_decompress(&info);
        return JpegResult::Read;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    if (cmyk)
        cmykRow.resize(std::size_t(info.image_width) * 4);
    jpeg_start_decompress(&info);
    if (!out.start(info.output_width, info.output_height, false)) {
        jpeg_destroy_decompress(&info);
        return JpegResult::Refused;
    }
    // Adobe's CMYK files store the inks inverted, which is the rest of ours.
    const bool inverted = info.saw_Adobe_marker != 0;
    while (info.output_scanline < info.output_height) {
        const JDIMENSION y = info.output_scanline;
        if (!cmyk) {
            JSAMPROW row = out.colourRow(y);
            jpeg_read_scanlines(&info, &row, 1);
            continue;
        }
        JSAMPROW row = cmykRow.data();
        jpeg_read_scanlines(&info, &row, 1);
        std::uint8_t* c = out.colourRow(y);
        for (JDIMENSION x = 0; x < info.output_width; ++x) {
            std::uint8_t left[4];
            for (int k = 0; k < 4; ++k)
                left[k] = inverted ? row[4 * x + k] : std::uint8_t(255 - row[4 * x + k]);
            c[3 * x] = cmykToRgb(left[2], left[3]);
            c[3 * x + 1] = cmykToRgb(left[1], left[3]);
            c[3 * x + 2] = cmykToRgb(left[0], left[3]);
        }
    }
    // A single scan's last rows are decoded by the last read, after the last
    // call of the monitor.
    watchArithmetic(&info, progress.arithmetic);
    const int rowsPerIMcu = info.max_v_samp_factor * DCTSIZE;
    // The rows are whole; what follows them is not read.
    jpeg_destroy_decompress(&info);
    if (!ranOutRowsFlat(out, progress.arithmetic, rowsPerIMcu)) {
        std::snprintf(errors.message, sizeof errors.message, "arithmetic-coded scan ends before its rows");
        return JpegResult::Failed;
    }
    return JpegResult::Read;
}

} // namespace

bool readJpeg(QByteArrayView file, PictureRead& out, bool measureOnly)
{
    JpegErrors errors;
    std::vector<std::uint8_t> cmykRow;
    switch (readJpegRows(reinterpret_cast<const std::uint8_t*>(file.data()), std::size_t(file.size()), out, measureOnly,
                         errors, cmykRow)) {
    case JpegResult::Read: return true;
    case JpegResult::Refused: return false;
    case JpegResult::Failed: break;
    }
    return out.refuse(PictureRefusal::Corrupt, QStringLiteral("JPEG decoder: %1").arg(QLatin1String(errors.message)));
}

} // namespace imaging
