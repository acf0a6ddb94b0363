// The allocator's site names, which the allocation-failure tests report sites by: one per
// site, none shared, and a value outside the enumeration never mistaken for a site. And the
// heap's own refusal, which the gate-driven tests never reach.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "frame/alloc.h"
#include "support/sanitizer.h"

namespace kalvesta {
namespace {

TEST(AllocSiteName, EverySiteHasItsOwnName) {
    const struct {
        AllocSite site;
        const char* name;
    } sites[] = {
        {AllocSite::payload, "payload"},         {AllocSite::reply, "reply"},
        {AllocSite::info_scratch, "info_scratch"}, {AllocSite::uart_reply, "uart_reply"},
        {AllocSite::config_file, "config_file"},
    };
    static_assert(std::size(sites) == kAllocSiteCount);
    std::set<std::string> seen;
    for (const auto& s : sites) {
        EXPECT_STREQ(alloc_site_name(s.site), s.name);
        seen.insert(alloc_site_name(s.site));
    }
    EXPECT_EQ(seen.size(), std::size(sites));
    EXPECT_STREQ(alloc_site_name(static_cast<AllocSite>(kAllocSiteCount)), "unknown");
}

// A request the heap cannot meet is a null block, counted as nothing live.
TEST(AllocHeap, RefusedRequestIsNullAndNotCounted) {
#if defined(KALVESTA_TEST_ASAN)
    GTEST_SKIP() << "the address sanitizer treats an impossible request as a fatal error";
#else
    const size_t live = live_blocks();
    // Half the address space: more than any process can have, yet no negative size that
    // valgrind would report.
    EXPECT_EQ(allocate(AllocSite::uart_reply, SIZE_MAX / 2), nullptr);
    EXPECT_EQ(live_blocks(), live);
#endif
}

} // namespace
} // namespace kalvesta
