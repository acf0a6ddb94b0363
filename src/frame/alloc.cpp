#include "frame/alloc.h"

#include <cstdlib>

namespace kalvesta {
namespace {
AllocGate g_gate = nullptr;
}

const char* alloc_site_name(AllocSite site) noexcept {
    switch (site) {
    case AllocSite::payload: return "payload";
    case AllocSite::reply: return "reply";
    case AllocSite::info_scratch: return "info_scratch";
    case AllocSite::uart_reply: return "uart_reply";
    case AllocSite::config_file: return "config_file";
    }
    return "unknown";
}

void* allocate(AllocSite site, size_t size) noexcept {
    if (g_gate != nullptr && !g_gate(site, size)) {
        return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}

void release(void* block) noexcept { std::free(block); }

void set_alloc_gate(AllocGate gate) noexcept { g_gate = gate; }

} // namespace kalvesta
