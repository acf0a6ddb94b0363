// The platform the fuzz target links: trace pieces go to a sink that only reads them, pauses
// are counted and never slept, message boxes are counted, and the configuration file is a
// string set by the input's prelude.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kalvesta::fuzzing {

struct PlatformLog {
    uint32_t pieces = 0;
    uint32_t pauses = 0;
    uint32_t boxes = 0;
    std::string config; // KALVESTA.INI's bytes
};

PlatformLog& platform_log();

// Reads every byte, so that the address sanitizer reports memory that is not all there.
void read_all(const uint8_t* bytes, size_t count) noexcept;
void read_text(const char* text) noexcept;

// Reports a broken expectation on stderr and aborts, which libFuzzer records as a finding.
[[noreturn]] void fail(const char* what, const char* export_name = "", int call = -1);

} // namespace kalvesta::fuzzing
