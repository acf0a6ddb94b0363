#include "frame/context.h"

namespace kalvesta {

constinit LibraryContext g_context{};

} // namespace kalvesta
