// JPEG files through libjpeg-turbo: grey, YCbCr, RGB, CMYK and YCCK, baseline,
// extended and progressive, at the library's default (accurate) settings. A
// warning of corrupt data refuses the file; a file that lacks only its end
// marker is read. The byte check before (PictureBytes.h) has refused repeated
// or inconsistent progressive scans and more than kJpegMaxScans scans; the
// library is held to the same number.
#include "studio/imaging/PictureReaders.h"

#include "studio/model/StudioLogging.h"

#include <csetjmp>
#include <cstdio>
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

// Ends the decode when the file holds more scans than a picture needs.
void jpegProgress(j_common_ptr info)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->input_scan_number > kJpegMaxScans) {
        auto* errors = reinterpret_cast<JpegErrors*>(info->err);
        std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kJpegMaxScans);
        std::longjmp(errors->jump, 1);
    }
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
    jpeg_progress_mgr progress{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFailed;
    errors.manager.emit_message = jpegMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return JpegResult::Failed;
    }
    jpeg_create_decompress(&info);
    progress.progress_monitor = jpegProgress;
    info.progress = &progress;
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
    // The rows are whole; what follows them is not read.
    jpeg_destroy_decompress(&info);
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
