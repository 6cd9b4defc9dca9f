// libFuzzer target of the firmware file header reader: any file must either leave every field
// as it was (shorter than the header) or fill them from its first 107 bytes, with a model
// that is either one of the table's or unknown (-1 and -1), and the file closed again.
#include "manager/engine/Firmware.h"

#include "fuzz/ScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

using manager::clsGetBinHardwareType;
using manager::clsStrings;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::makeScratchFile("fuzz_firmware_header", ".bin");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString& path = fuzzing::writeScratchFile(data, size);
    const int before = fuzzing::openFiles();
    clsGetBinHardwareType header;
    header.BinFileName = path;
    header.ProductName = 7;
    header.ProductType = 7;
    const bool read = header.CheckBinFile();
    if (fuzzing::openFiles() != before)
        __builtin_trap();
    if (read != (size >= std::size_t(clsGetBinHardwareType::HeaderSize)))
        __builtin_trap();
    if (!read) {
        if (header.ProductName != 7 || header.ProductType != 7 || !header.UnitNameString.isEmpty())
            __builtin_trap();
        return 0;
    }
    // Text fields are cut at their NUL and at their field's end.
    if (header.UnitNameString.size() > 31 || header.Component.size() > 31 || header.Location.size() > 6
        || header.Revision.size() > 11 || header.CreationDate.size() > 26)
        __builtin_trap();
    if (header.MajorRevision != QString::number(data[68]) || header.MinorRevision.size() < 2)
        __builtin_trap();
    // A known model has a name and a kind; an unknown one is -1 for both.
    if ((header.ProductName == -1) != (header.ProductType == -1))
        __builtin_trap();
    if (clsStrings::ToString(header.ProductName, 2).isEmpty() || clsStrings::ToString(header.ProductType, 3).isEmpty())
        __builtin_trap();
    return 0;
}
