/*
 * Turns a path and a variant into a run name and a call ready to make, and compares what library
 * and baseline leave behind. enter changes process-wide state, so its call must be made before
 * enter runs again. The session must already be open, since use_trace writes to the working
 * directory.
 */
#include "variants.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "session.h"

namespace kalvesta::bench {

const char* variant_name(Variant variant) {
    switch (variant) {
    case Variant::baseline: return "baseline";
    case Variant::trace_off: return "trace_off";
    case Variant::trace_on: return "trace_on";
    }
    return "?";
}

std::string run_name(const PathCase& path, Variant variant) {
    return std::string(path.path) + "/" + variant_name(variant);
}

PathCall enter(const PathCase& path, Variant variant) {
    use_trace(variant == Variant::trace_on);
    // This follows the possible restart, so that the path's own answer is in force when the
    // returned call is made.
    prepare(path);
    return variant == Variant::baseline ? path.baseline : path.library;
}

bool library_matches_baselines() {
    bool all = true;
    for (const PathCase& path : path_cases()) {
        auto host = std::make_unique<CallerMemory>();
        auto library = std::make_unique<CallerMemory>();
        // With the same fill on both sides, a byte that only one of them changes shows up as a
        // difference.
        std::memset(host->bytes, 0xEE, sizeof host->bytes);
        std::memset(library->bytes, 0xEE, sizeof library->bytes);
        const int32_t expected = enter(path, Variant::baseline)(*host);
        const int32_t got = enter(path, Variant::trace_off)(*library);
        bool same = expected == got && std::memcmp(host->bytes, library->bytes, path.compared_bytes) == 0;
        // A reply on one side only is a mismatch. The null and size tests come before memcmp,
        // which relies on both.
        if (host->uart_reply != nullptr || library->uart_reply != nullptr) {
            same = same && host->uart_reply != nullptr && library->uart_reply != nullptr &&
                   host->uart_size == library->uart_size &&
                   std::memcmp(host->uart_reply, library->uart_reply, host->uart_size) == 0;
        }
        if (!same) {
            std::fprintf(stderr, "kalvesta bench: %s (%s) differs from its baseline: result %d, baseline %d\n",
                         path.path, path.export_name, got, expected);
            all = false;
        }
    }
    return all;
}

} // namespace kalvesta::bench
