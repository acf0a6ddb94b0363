// The allocator: one fixed slot per short-lived site when the request fits and the slot is
// free, the heap otherwise; the gate first, for every request.
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "frame/alloc.h"
#include "support/core_fixture.h"

#include "support/sanitizer.h"
#if defined(KALVESTA_TEST_ASAN)
#include <sanitizer/asan_interface.h>
// The sanitizer's allocator query; GCC ships no header for it.
extern "C" int __sanitizer_get_ownership(const volatile void* block);
#endif

namespace kalvesta::testing {
namespace {

constexpr std::array kSlotSites{AllocSite::payload, AllocSite::reply, AllocSite::info_scratch, AllocSite::uart_reply};
constexpr std::array kHeapSites{AllocSite::config_file};
constexpr std::array kAllSites{AllocSite::payload, AllocSite::reply, AllocSite::info_scratch, AllocSite::uart_reply,
                               AllocSite::config_file};

std::string site_name(const ::testing::TestParamInfo<AllocSite>& info) { return alloc_site_name(info.param); }

// Knows where each site's slot lives, learnt by taking it once while it is free, so that a
// block can be told to be a slot or the heap while the slot is held. With the sanitizer the
// heap's allocator itself says which blocks are its own.
class AllocTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        for (AllocSite site : kSlotSites) {
            void* block = allocate(site, 0);
            release(block);
            slots_[static_cast<size_t>(site)] = block;
            ASSERT_FALSE(on_heap(block)) << alloc_site_name(site) << " has no fixed slot";
        }
    }
    static void* slot_of(AllocSite site) { return slots_[static_cast<size_t>(site)]; }
    static bool on_heap(const void* block) {
#if defined(KALVESTA_TEST_ASAN)
        return __sanitizer_get_ownership(block) != 0;
#else
        for (AllocSite site : kSlotSites) {
            if (block == slot_of(site)) {
                return false;
            }
        }
        return true;
#endif
    }

  private:
    static inline std::array<void*, kAllocSiteCount> slots_{};
};

class SlotSiteTest : public AllocTest, public ::testing::WithParamInterface<AllocSite> {};

TEST_P(SlotSiteTest, ReleasedSlotIsTakenAgainWholeOrInPart) {
    const AllocSite site = GetParam();
    ASSERT_GT(slot_bytes(site), 0U);
    void* first = allocate(site, slot_bytes(site));
    ASSERT_NE(first, nullptr);
    std::memset(first, 0x5A, slot_bytes(site)); // the whole capacity is usable
    release(first);
    void* second = allocate(site, 1);
    EXPECT_EQ(second, first) << "a released slot serves the next request";
    release(second);
}

TEST_P(SlotSiteTest, SecondRequestWhileHeldGoesToHeapAndLeavesSlotFree) {
    const AllocSite site = GetParam();
    auto* held = static_cast<uint8_t*>(allocate(site, 8));
    auto* other = static_cast<uint8_t*>(allocate(site, 8));
    ASSERT_NE(held, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, held);
    EXPECT_TRUE(on_heap(other));
    std::memset(held, 1, 8);
    std::memset(other, 2, 8);
    EXPECT_EQ(held[7], 1) << "the two blocks overlap";

    release(other); // a heap block released while the slot is held must not free the slot
    void* third = allocate(site, 8);
    EXPECT_NE(third, held);
    release(third);
    release(held);
    void* again = allocate(site, 8);
    EXPECT_EQ(again, held);
    release(again);
}

TEST_P(SlotSiteTest, RequestLargerThanSlotGoesToHeapWithoutTakingSlot) {
    const AllocSite site = GetParam();
    const size_t size = slot_bytes(site) + 1;
    auto* large = static_cast<uint8_t*>(allocate(site, size));
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(on_heap(large));
    std::memset(large, 0x77, size);
    void* small = allocate(site, 4);
    EXPECT_EQ(small, slot_of(site)) << "the slot stays free for a request that fits";
    release(small);
    release(large);
}

INSTANTIATE_TEST_SUITE_P(Sites, SlotSiteTest, ::testing::ValuesIn(kSlotSites), site_name);

TEST_F(AllocTest, SitesWithoutASlotGoToTheHeap) {
    for (AllocSite site : kHeapSites) {
        void* block = allocate(site, 4);
        ASSERT_NE(block, nullptr) << alloc_site_name(site);
        EXPECT_TRUE(on_heap(block)) << alloc_site_name(site);
        release(block);
    }
}

TEST_F(AllocTest, EverySiteHeldAtOnceGetsBlocksOfItsOwn) {
    std::vector<uint8_t*> blocks;
    for (AllocSite site : kAllSites) {
        const size_t size = slot_bytes(site) > 0 ? slot_bytes(site) : 64;
        blocks.push_back(static_cast<uint8_t*>(allocate(site, size)));
        ASSERT_NE(blocks.back(), nullptr);
        std::memset(blocks.back(), static_cast<int>(blocks.size()), size);
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        const size_t size = slot_bytes(kAllSites[i]) > 0 ? slot_bytes(kAllSites[i]) : 64;
        EXPECT_EQ(blocks[i][0], i + 1) << alloc_site_name(kAllSites[i]);
        EXPECT_EQ(blocks[i][size - 1], i + 1) << alloc_site_name(kAllSites[i]);
        release(blocks[i]);
    }
}

TEST_F(AllocTest, GateDecidesEveryRequestBeforeSlotOrHeap) {
    static std::vector<std::pair<AllocSite, size_t>> asked;
    static bool allow = false;
    asked.clear();
    allow = false;
    set_alloc_gate([](AllocSite site, size_t size) {
        asked.emplace_back(site, size);
        return allow;
    });
    EXPECT_EQ(allocate(AllocSite::reply, 36), nullptr) << "a request that fits the free slot still fails";
    EXPECT_EQ(allocate(AllocSite::reply, kReplySlotBytes + 1), nullptr);
    EXPECT_EQ(allocate(AllocSite::uart_reply, 0), nullptr);

    // Let through, a request is served as it is without a gate: from its slot when it fits
    // and the slot is free, else from the heap.
    allow = true;
    const struct {
        AllocSite site;
        size_t size;
        bool slot;
    } allowed[] = {
        {AllocSite::payload, 20, true},
        {AllocSite::payload, 20, false}, // the slot is held
        {AllocSite::reply, kReplySlotBytes + 1, false},
        {AllocSite::reply, kReplySlotBytes, true},
        {AllocSite::uart_reply, 0, true},
        {AllocSite::config_file, 4, false},
    };
    std::vector<void*> blocks;
    for (const auto& request : allowed) {
        SCOPED_TRACE(std::string(alloc_site_name(request.site)) + " " + std::to_string(request.size));
        blocks.push_back(allocate(request.site, request.size));
        ASSERT_NE(blocks.back(), nullptr);
        EXPECT_EQ(blocks.back() == slot_of(request.site), request.slot);
        EXPECT_EQ(on_heap(blocks.back()), !request.slot);
    }
    std::vector<std::pair<AllocSite, size_t>> expected{
        {AllocSite::reply, 36}, {AllocSite::reply, kReplySlotBytes + 1}, {AllocSite::uart_reply, 0}};
    for (const auto& request : allowed) {
        expected.emplace_back(request.site, request.size);
    }
    EXPECT_EQ(asked, expected);
    for (void* block : blocks) {
        release(block);
    }

    set_alloc_gate(nullptr);
    void* reply = allocate(AllocSite::reply, 36);
    EXPECT_EQ(reply, slot_of(AllocSite::reply)) << "a refused request must not hold the slot";
    release(reply);
}

TEST_F(AllocTest, ZeroSizeGivesUniqueReleasableBlocks) {
    for (AllocSite site : kAllSites) {
        void* first = allocate(site, 0);
        void* second = allocate(site, 0);
        ASSERT_NE(first, nullptr) << alloc_site_name(site);
        ASSERT_NE(second, nullptr) << alloc_site_name(site);
        EXPECT_NE(first, second) << alloc_site_name(site);
        release(second);
        release(first);
    }
    release(nullptr);
}

// A scoped buffer gives its block back to the site it came from, slot or heap, exactly once:
// after a move the new owner does it and the old one holds nothing.
TEST_F(AllocTest, ScopedBufferReleasesItsBlockOnceWhereverItMoved) {
    for (AllocSite site : kAllSites) {
        SCOPED_TRACE(alloc_site_name(site));
        {
            ScopedBuffer first(site, 16);
            ASSERT_TRUE(first.ok());
            uint8_t* const block = first.data();
            ScopedBuffer second(std::move(first));
            EXPECT_FALSE(first.ok()); // NOLINT(bugprone-use-after-move): the moved-from state is the point
            EXPECT_EQ(second.data(), block);
            EXPECT_EQ(live_blocks(), 1U);
        }
        EXPECT_EQ(live_blocks(), 0U);
    }
    for (AllocSite site : kSlotSites) {
        void* again = allocate(site, 16);
        EXPECT_EQ(again, slot_of(site)) << alloc_site_name(site) << ": the slot is free again";
        release(again);
    }
}

#if defined(KALVESTA_TEST_ASAN)
TEST_F(AllocTest, SanitizerSeesPastTheRequestAndAfterRelease) {
    for (const size_t size : {size_t{0}, size_t{5}, size_t{20}, size_t{36}}) {
        auto* block = static_cast<uint8_t*>(allocate(AllocSite::reply, size));
        ASSERT_EQ(block, slot_of(AllocSite::reply));
        if (size > 0) {
            EXPECT_FALSE(__asan_address_is_poisoned(block + size - 1)) << size;
        }
        EXPECT_TRUE(__asan_address_is_poisoned(block + size)) << "overrun of a " << size << "-byte block";
        EXPECT_TRUE(__asan_address_is_poisoned(block + kReplySlotBytes - 1)) << size;
        release(block);
        EXPECT_TRUE(__asan_address_is_poisoned(block)) << "use after release of a " << size << "-byte block";
    }
}
#endif

} // namespace
} // namespace kalvesta::testing
