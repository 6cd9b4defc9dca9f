#pragma once
// The code of the last failed drawing call, as the original read it after a
// call returned 0.
#include <cstdint>

namespace gdi {

enum ErrorCode : std::int32_t {
    ErrorSuccess = 0,
    ErrorInvalidHandle = 6, // no surface, or no bitmap where one is needed
    ErrorNotEnoughMemory = 8,
    ErrorInvalidParameter = 87, // bad size, format or too short a buffer
};

std::int32_t getLastError();
void setLastError(std::int32_t code);

} // namespace gdi
