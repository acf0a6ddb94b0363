// End-to-end tests: the shipping library, loaded as a host loads it, over the virtual
// board. Exports are looked up by name at run time, so a case whose export is missing is
// skipped instead of breaking the build.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kalvesta.h"

namespace kalvesta::e2e {

// The address of an export of the loaded library, or null.
void* find_export(const char* name);

// Sets the variable in the process environment, where the virtual board reads it.
void set_environment(const char* name, const std::string& value);

class VirtualBoardTest : public ::testing::Test {
  protected:
    static constexpr uint32_t kBoard = 1;

    void SetUp() override;
    void TearDown() override;

    // Writes the virtual board's configuration; the next start reads it.
    void configure(const std::string& text);
    // _WAITBOARDINIT and _APPLI_START with this card kind; both must succeed (call it
    // inside ASSERT_NO_FATAL_FAILURE).
    void start(const char* card = "ISA");
    // _CLOSEBOARD and _CLEANUPMEAS, as a host that ends.
    void stop();

    std::filesystem::path scratch_;

  private:
    bool started_ = false;
};

} // namespace kalvesta::e2e

// The export `name` of the loaded library typed from kalvesta.h, or null.
#define KV_EXPORT(name) reinterpret_cast<decltype(&name)>(::kalvesta::e2e::find_export(#name))

// Declares `var` as the export `name` of the loaded library, typed from kalvesta.h, or
// skips the test when the library does not export it (yet).
#define KV_EXPORT_OR_SKIP(var, name)                                                                                   \
    auto* const var = KV_EXPORT(name);                                                                                 \
    if (var == nullptr) {                                                                                              \
        GTEST_SKIP() << #name " is not exported";                                                                      \
    }
