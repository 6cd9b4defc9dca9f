#pragma once
// The still-logo writers of the 1080i and 720p standards:
//
// - WriteHdLogo (7200 series): a Logo_Type 1 file, the 56-byte header (magic,
//   FAD4, end marker, placement block) and the 3-byte samples it converts
//   itself. No thumbnail, text, clock or other section, whatever is chosen.
// - WriteHdLogoWithLibrary (7300 series; slates and animation stills of both
//   series): a Logo_Type 2 file laid out as the SD writer's (thumbnail, analog
//   clock with hand images, CLSP, text window and text sections, end marker,
//   placement block), whose pixel data the YCbCr library (platform/ycbcr)
//   converts and appends.
//
// Both build the whole file in memory and write it through the atomic writer;
// every failure throws vb::VbError to the caller and the files on disk are then
// as they were before the call. Both samples layouts are the same, so every HD
// file decodes one way.
//
// Input is the SD writer's: the HD writers take the logo's place from
// input.reader.formattedFill (PictPixnew(0)); input.formattedPane is not read.
// WriteHdLogo reads only the surfaces, reader, effects, GPI and quick-select
// menus, VideoStandard and status.
#include "studio/logofile/SdLogoWriter.h"

#include "platform/vb/VbError.h"

#include <QString>

using HdLogoInput = SdLogoInput;
using HdLogoResult = SdLogoResult;

// The error number of a write that failed (as the SD writer's).
inline constexpr int HdWriteFailed = SdWriteFailed;

// Builds the 7200-series file's bytes without touching the disk.
HdLogoResult buildHdLogo(HdLogoInput& input);

// WriteHdLogo: builds the 7200-series file and writes it to `path` atomically.
HdLogoResult WriteHdLogo(HdLogoInput& input, const QString& path);

// Builds the library writer's file without touching the disk. A failure of
// the library phase throws HdLibraryError.
HdLogoResult buildHdLogoWithLibrary(HdLogoInput& input);

// WriteHdLogoWithLibrary: builds the file and writes it (and its hands file)
// to `path` atomically.
HdLogoResult WriteHdLogoWithLibrary(HdLogoInput& input, const QString& path);

// A failure of the library phase (the rows, the conversion or the pixel data):
// a vb::VbError whose number is the library's and whose description is the
// text to show the operator, "Unknown Error In OVL Create: " and the number.
// Nothing was written.
class HdLibraryError : public vb::VbError {
public:
    explicit HdLibraryError(int number);
};

// The text shown for a library failure.
QString unknownOvlCreateMessage(int number);

// Logo_Top of an HD logo whose formatted pane is at `top`: Int(top + 26) in
// 720p, Int(top / 2 + 21) in 1080i.
std::uint16_t hdLogoTop(std::int16_t videoStandard, double top);

// Logo_Position of an HD logo whose formatted pane is at `left`.
std::uint16_t hdLogoPosition(std::int16_t videoStandard, double left);
