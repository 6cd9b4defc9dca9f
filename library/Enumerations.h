#pragma once
// The library's named constants, shared by both programs.
//
// Each enumeration is a scoped enum over a 32-bit signed integer, so its members are written
// with the enumeration's name (eOperation::tState, eEntryType::tNon) and the several `tNon`
// members stay distinct. A variable of an enumeration may hold any 32-bit value, as the stored
// numbers of entries do (an eStateIcon of 7 is kept as 7). toInt() gives the number; the
// bit-valued enumerations (eOperation, eCopyType, eLogoState, eUnitType, eUnitName,
// eHardwareModels) also have |, &, ^ and ~.
#include <cstdint>
#include <type_traits>

namespace orvanetalun {

enum class eHardwareModels : int32_t {
    HD_KQ = 1,
    SD_KQ2 = 2,
    SD_KQ2_CF = 4,
};

enum class eOperation : int32_t {
    tIdle = 1,
    tUpLoad = 2,
    tDownLoad = 4,
    tDelete = 8,
    tLogin = 16,
    tLogout = 32,
    tChangeFolder = 64,
    tFolderUp = 128,
    tList = 256,
    tRemoteCopyToRemote = 512,
    tRemoteMoveToRemote = 1024,
    tThumbnail = 2048,
    tFadeIn = 4096,
    tFadeOut = 8192,
    tCue = 16384,
    tState = -32768, // the 16-bit pattern 8000 hex taken as signed
    tProdInfo = 65536,
    tIsCrawlRunning = 131072,
    tReBoot = 262144,
    tFirmwareUpgrade = 524288,
    tScheduleEnable = 1048576,
    tScheduleDisable = 2097152,
};

enum class eCopyType : int32_t {
    tLocalToRemote = 1,
    tRemoteToLocal = 2,
    tRemoteToRemote = 4,
};

enum class eErrorType : int32_t {
    tUnknown = -1,
    tFileIsOpen = 1,
    tNoFreeDirectoryEntries = 2,
    tFileInUse = 3,
    tNoFreeFATEntries = 4,
    tNotEnoughSpaceInFileSystem = 5,
    tZeroLengthFilesNotPermitted = 6,
    tFileSizeNotMultipleOf8 = 7,
    tUnitDown = 8,
    tFileNotAccessible = 9,
};

enum class eDropLocation : int32_t {
    tControl = 1,
    tSelectedItems = 2,
    tItem = 3,
    tSelectedNode = 4,
    tNode = 5,
};

enum class eFileType : int32_t {
    tOVL = 1,
    tNotOVL = 2,
};

enum class eSourceType : int32_t {
    tFilesSource = 1,
    tControlSource = 2,
    tLocalControlSource = 3,
};

enum class eStateIcon : int32_t {
    tConnectedUnit = 1,
    tUnitError = 2,
    tLogedOut = 3,
    tWarning = 4,
};

enum class eThumbnailType : int32_t {
    tThumbGroup = 1,
    tProperty = 2,
};

enum class eLogoState : int32_t {
    tDoesNotExist = -1,
    tUnused = 1,
    tReady = 2,
    tCued = 4,
    tIn = 8,
    tOut = 16,
};

enum class eUnitType : int32_t {
    tNon = -1,
    tHD = 1,
    tSD = 2,
    tAnalog = 4,
};

enum class eUnitName : int32_t {
    tNon = -1,
    tZU7310VO = 1,
    tZU7310VOA = 2,
    tHD7310XS = 4,
    tSD7310XS = 8,
    tSD7310DKR = 16,
    tSD7310KQ = 32,
    tSD7310KQA = 64,
    tDU7350DO = 128,
    tSD7350KQ = 256,
    tDE7350DU = 512,
};

enum class eInformation : int32_t {
    tNon = -1,
    tQuestion = 1,
    tReport = 2,
    tError = 3,
};

enum class eTypeValues : int32_t {
    tOperation = 1,
    tUnitName = 2,
    tUnitType = 3,
};

enum class eEntryType : int32_t {
    tNon = -1,
    tRoot = 0,
    tHardware = 1,
    tFolder = 2,
    tFile = 3,
    tGroup = 4,
    tLocal = 99,
};

enum class eEnhancedFonts : int32_t {
    tEnhancedFontsOff = 0,
    tEnhancedFontsOn = 1,
};

// The number of an enumeration member.
template <class E>
requires std::is_enum_v<E>
constexpr int32_t toInt(E value)
{
    return static_cast<int32_t>(value);
}

// The member of an enumeration that holds a number (any number is kept as it is).
template <class E>
requires std::is_enum_v<E>
constexpr E fromInt(int32_t value)
{
    return static_cast<E>(value);
}

template <class E>
struct IsBitEnum : std::false_type {};
template <>
struct IsBitEnum<eOperation> : std::true_type {};
template <>
struct IsBitEnum<eCopyType> : std::true_type {};
template <>
struct IsBitEnum<eLogoState> : std::true_type {};
template <>
struct IsBitEnum<eUnitType> : std::true_type {};
template <>
struct IsBitEnum<eUnitName> : std::true_type {};
template <>
struct IsBitEnum<eHardwareModels> : std::true_type {};

template <class E>
requires IsBitEnum<E>::value constexpr E operator|(E a, E b)
{
    return static_cast<E>(toInt(a) | toInt(b));
}
template <class E>
requires IsBitEnum<E>::value constexpr E operator&(E a, E b)
{
    return static_cast<E>(toInt(a) & toInt(b));
}
template <class E>
requires IsBitEnum<E>::value constexpr E operator^(E a, E b)
{
    return static_cast<E>(toInt(a) ^ toInt(b));
}
template <class E>
requires IsBitEnum<E>::value constexpr E operator~(E a)
{
    return static_cast<E>(~toInt(a));
}
template <class E>
requires IsBitEnum<E>::value constexpr E& operator|=(E& a, E b)
{
    return a = a | b;
}
template <class E>
requires IsBitEnum<E>::value constexpr E& operator&=(E& a, E b)
{
    return a = a & b;
}

// True when any bit of `bits` is set in `value`.
template <class E>
requires IsBitEnum<E>::value constexpr bool hasAnyBit(E value, E bits)
{
    return (toInt(value) & toInt(bits)) != 0;
}

// The library's class without members, published with the enumerations.
class clsVariables {};

} // namespace orvanetalun
