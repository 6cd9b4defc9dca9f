/*
 * Pins the numeric values of the library's enumerations, so that renumbering a member shows up as
 * a failure. The compile-time checks guard the storage type or size, and the tests compare values
 * through toInt and fromInt. Members meant to be combined go through expectDistinctBits, because
 * the operators and hasAnyBit can only tell them apart when each has a bit to itself.
 */
#include "library/Enumerations.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <type_traits>

using namespace orvanetalun;

namespace {

static_assert(std::is_same_v<std::underlying_type_t<eOperation>, int32_t>);
static_assert(std::is_same_v<std::underlying_type_t<eEntryType>, int32_t>);
static_assert(sizeof(eUnitName) == 4);

TEST(Enumerations, StateIsTheNegativeSixteenBitPattern)
{
    // The 16-bit pattern 0x8000 is -32768 as a signed number, and widening to 32 bits keeps the
    // sign, so 32768 would be a different value.
    EXPECT_EQ(toInt(eOperation::tState), -32768);
    EXPECT_NE(toInt(eOperation::tState), 32768);
    EXPECT_EQ(toInt(eOperation::tState), static_cast<int16_t>(0x8000));
}

TEST(Enumerations, EntryKinds)
{
    EXPECT_EQ(toInt(eEntryType::tRoot), 0);
    EXPECT_EQ(fromInt<eEntryType>(0), eEntryType::tRoot); // a new entry counts as a root
    EXPECT_EQ(toInt(eEntryType::tLocal), 99);
    // The tNon members checked here share -1, which keeps 0 free for a real member such as tRoot.
    EXPECT_EQ(toInt(eEntryType::tNon), -1);
    EXPECT_EQ(toInt(eUnitName::tNon), -1);
    EXPECT_EQ(toInt(eUnitType::tNon), -1);
    EXPECT_EQ(toInt(eInformation::tNon), -1);
}

template <class E>
void expectDistinctBits(std::initializer_list<E> members)
{
    // Collects the bits met so far, so a repeat is found wherever it stands in the list.
    int32_t seen = 0;
    for (E m : members) {
        const int32_t v = toInt(m);
        EXPECT_GT(v, 0);
        // Taking away 1 and masking clears the lowest set bit: 256 & 255 is 0, but 272 & 271
        // leaves 256. Zero would pass as well, hence the check above.
        EXPECT_EQ(v & (v - 1), 0) << v << " is not one bit";
        EXPECT_EQ(seen & v, 0) << v << " repeats a bit";
        seen |= v;
    }
}

TEST(Enumerations, BitValuedMembersAreDistinctBits)
{
    using O = eOperation;
    // tState is not in this list: it is negative and would fail the first check.
    expectDistinctBits({O::tIdle,
                        O::tUpLoad,
                        O::tDownLoad,
                        O::tDelete,
                        O::tLogin,
                        O::tLogout,
                        O::tChangeFolder,
                        O::tFolderUp,
                        O::tList,
                        O::tRemoteCopyToRemote,
                        O::tRemoteMoveToRemote,
                        O::tThumbnail,
                        O::tFadeIn,
                        O::tFadeOut,
                        O::tCue,
                        O::tProdInfo,
                        O::tIsCrawlRunning,
                        O::tReBoot,
                        O::tFirmwareUpgrade,
                        O::tScheduleEnable,
                        O::tScheduleDisable});
    EXPECT_EQ(toInt(O::tScheduleDisable), 2097152);
    using U = eUnitName;
    expectDistinctBits({U::tZU7310VO, U::tZU7310VOA, U::tHD7310XS, U::tSD7310XS, U::tSD7310DKR, U::tSD7310KQ,
                        U::tSD7310KQA, U::tDU7350DO, U::tSD7350KQ, U::tDE7350DU});
    EXPECT_EQ(toInt(U::tDE7350DU), 512);
    expectDistinctBits({eLogoState::tUnused, eLogoState::tReady, eLogoState::tCued, eLogoState::tIn, eLogoState::tOut});
    expectDistinctBits({eUnitType::tHD, eUnitType::tSD, eUnitType::tAnalog});
    expectDistinctBits({eCopyType::tLocalToRemote, eCopyType::tRemoteToLocal, eCopyType::tRemoteToRemote});
    expectDistinctBits({eHardwareModels::HD_KQ, eHardwareModels::SD_KQ2, eHardwareModels::SD_KQ2_CF});

    // Two separate bits, 256 and 16, make 272. Masking one out must leave exactly the other.
    const eOperation both = O::tLogin | O::tList;
    EXPECT_EQ(toInt(both), 272);
    EXPECT_TRUE(hasAnyBit(both, O::tList));
    EXPECT_FALSE(hasAnyBit(both, O::tUpLoad));
    EXPECT_EQ(both & ~O::tLogin, O::tList);
}

} // namespace
