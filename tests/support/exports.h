// Calls the library's exports by name. The name is looked up at run time in the library
// this process already loaded, so a test can name any export of the host interface: one
// that the library lacks fails that test instead of the build.
#pragma once

#include <cstdint>
#include <vector>

namespace kalvesta::testing {

// Stands for any export until it is called through the type of its argument list.
using AnyExport = void (*)();

// The export of that name in the loaded library, or nullptr when it has none.
AnyExport find_export(const char* name);

// What an export takes after the board handle, in this order: a channel or a selector
// (or neither), a pointer to the caller's result array or record (or none), then 0 to 8
// parameter words.
enum class Lead : uint8_t { none, channel, selector };

struct ExportShape {
    Lead lead = Lead::none;
    bool out = false;
    int words = 0;
};

struct ExportArgs {
    uint32_t board = 0;
    int32_t lead = 0;  // the channel, or the selector's bits
    void* out = nullptr;
    std::vector<int32_t> words;
};

inline constexpr int kMaxExportWords = 8;

// Calls fn with args as an export of this shape takes them.
int32_t call_export(AnyExport fn, const ExportShape& shape, const ExportArgs& args);

} // namespace kalvesta::testing
