#include "frame/context.h"

#include <cstddef>

namespace kalvesta {

// The staging words go to the driver as a payload: aligned as every buffer it is handed, and
// followed by their guard before anything else of the context.
static_assert(offsetof(LibraryContext, staging_words) % kBlockAlignment == 0);
static_assert(offsetof(LibraryContext, sample_stage) >=
              offsetof(LibraryContext, staging_words) + sizeof(LibraryContext::staging_words) + kGuardBytes);

constinit LibraryContext g_context{};

} // namespace kalvesta
