#include "frame/context.h"

#include <cstddef>

namespace kalvesta {

// The staging words go to the driver as a payload: aligned as every buffer it is handed, and
// followed by their guard before anything else of the context.
static_assert(offsetof(LibraryContext, RG_lHeader) % kBlockAlignment == 0);
static_assert(offsetof(LibraryContext, RG_tSamples) >=
              offsetof(LibraryContext, RG_lHeader) + sizeof(LibraryContext::RG_lHeader) + kGuardBytes);

constinit LibraryContext g_context{};

} // namespace kalvesta
