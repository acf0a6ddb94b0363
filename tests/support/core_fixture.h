// Fixture of the unit tests: a fresh context, recorder and fake driver for every test.
#pragma once

#include <gtest/gtest.h>

#include "frame/alloc.h"
#include "frame/config.h"
#include "frame/context.h"
#include "frame/trace.h"
#include "support/driver_script.h"
#include "support/recording_platform.h"

namespace kalvesta::testing {

// How an exchange is entered, as an export enters it: a plain call (no trace, no pause), which
// runs the plain path, or one with a pause configured or the trace on (paced too), which run
// the checked path, with the trace off and on. A table of cases that matters on every path
// runs on each.
struct Entry {
    const char* name;
    bool traced;
    uint32_t delay_ms;
};

inline constexpr Entry kEntries[] = {{"plain", false, 0}, {"paced", false, 25}, {"traced", true, 25}};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { reset_everything(); }
    void TearDown() override { reset_everything(); }

    static void reset_everything() {
        set_alloc_gate(nullptr);
        release(g_context.last_uart_reply);
        g_context = LibraryContext{};
        recorder().clear();
        fake_reset();
    }
    static void trace(bool on) { set_configuration(on, g_context.pause_ms); }
    static void delay(uint32_t ms) { set_configuration(trace_on(), ms); }
    static void enter(const Entry& entry) { set_configuration(entry.traced, entry.delay_ms); }
    static Recorder& rec() { return recorder(); }
};

} // namespace kalvesta::testing
