// The allocator's site names, which the allocation-failure tests report sites by: one per
// site, none shared, and a value outside the enumeration never mistaken for a site.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "frame/alloc.h"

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

} // namespace
} // namespace kalvesta
