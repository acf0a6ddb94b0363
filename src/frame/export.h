// What every export definition needs: the host header (so a definition that drifts from its
// declaration fails to compile) and the visibility that makes it an export.
#pragma once

#include "kalvesta.h"

#if defined(_WIN32)
// The export definition file decides what Kalvesta.dll exports, under which ordinal.
#define KV_EXPORT extern "C"
#else
#define KV_EXPORT extern "C" __attribute__((visibility("default")))
#endif
