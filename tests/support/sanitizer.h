// KALVESTA_TEST_ASAN is defined when the address sanitizer is on, with GCC (which defines
// __SANITIZE_ADDRESS__) and with clang (which answers __has_feature) alike.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KALVESTA_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KALVESTA_TEST_ASAN 1
#endif
#endif
