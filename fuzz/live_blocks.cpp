#include "live_blocks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "frame/alloc.h"

namespace kalvesta::fuzzing {
namespace {

// A handful at most are live at once; a vector beats a set here.
std::vector<const void*>& live() {
    static std::vector<const void*> blocks;
    return blocks;
}

} // namespace

void install_alloc_cap() noexcept {
    set_alloc_gate([](AllocSite, size_t size) { return size <= kAllocCap; });
}

size_t live_block_count() noexcept { return live().size(); }

bool is_live(const void* block) noexcept { return std::find(live().begin(), live().end(), block) != live().end(); }

} // namespace kalvesta::fuzzing

// The linker sends the library's calls of kalvesta::allocate_general (all of them, under the
// address sanitizer) and kalvesta::release here, and __real_ names the originals.
#if !defined(KV_ASAN)
#error "the fuzz target counts blocks only where every allocation goes out of line"
#endif
extern "C" {
void* __real__ZN8kalvesta16allocate_generalENS_9AllocSiteEm(kalvesta::AllocSite site, size_t size);
void __real__ZN8kalvesta7releaseEPv(void* block);

void* __wrap__ZN8kalvesta16allocate_generalENS_9AllocSiteEm(kalvesta::AllocSite site, size_t size) {
    void* block = __real__ZN8kalvesta16allocate_generalENS_9AllocSiteEm(site, size);
    if (block != nullptr) {
        if (kalvesta::fuzzing::is_live(block)) {
            std::fprintf(stderr, "fuzz check failed: allocate handed out a block that is still live\n");
            std::abort();
        }
        kalvesta::fuzzing::live().push_back(block);
    }
    return block;
}

void __wrap__ZN8kalvesta7releaseEPv(void* block) {
    if (block != nullptr) {
        auto& blocks = kalvesta::fuzzing::live();
        const auto found = std::find(blocks.begin(), blocks.end(), block);
        if (found == blocks.end()) {
            std::fprintf(stderr, "fuzz check failed: release of a block that is not live\n");
            std::abort();
        }
        blocks.erase(found);
    }
    __real__ZN8kalvesta7releaseEPv(block);
}
}
