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

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { reset_everything(); }
    void TearDown() override { reset_everything(); }

    static void reset_everything() {
        set_alloc_gate(nullptr);
        release(g_context.RG_pUartReply);
        g_context = LibraryContext{};
        recorder().clear();
        fake_reset();
    }
    static void trace(bool on) { set_configuration(on, g_context.RG_lDelay); }
    static void delay(uint32_t ms) { set_configuration(trace_on(), ms); }
    static Recorder& rec() { return recorder(); }
};

} // namespace kalvesta::testing
