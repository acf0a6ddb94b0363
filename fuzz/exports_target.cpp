// libFuzzer target over every export: a prelude through the real lifecycle exports, then up
// to eight calls, each answered by the fake driver as the input says and checked afterwards
// (call_checks.cpp). The input layout is described in call_input.h.
#include <dlfcn.h>

#include <array>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "call_checks.h"
#include "call_input.h"
#include "fake_driver.h"
#include "frame/alloc.h"
#include "frame/context.h"
#include "frame/trace.h"
#include "fuzz_platform.h"
#include "kalvesta.h"
#include "live_blocks.h"

namespace kalvesta::fuzzing {
namespace {

constexpr size_t kExportCount = 103;

std::array<kalvesta::cli::AnyEntry, kExportCount> g_entries{};
// Which exports the inputs run so far have called, for scripts/fuzz's corpus report.
std::bitset<kExportCount> g_reached;

void find_entries() {
    const auto exports = kalvesta::cli::all_exports();
    if (exports.size() != kExportCount) {
        fail("the export table does not have 103 rows");
    }
    for (size_t i = 0; i < kExportCount; ++i) {
        const std::string name(exports[i].name);
        void* symbol = dlsym(RTLD_DEFAULT, name.c_str());
        if (symbol == nullptr) {
            fail("an export of the table is not in the library", name.c_str());
        }
        std::memcpy(&g_entries[i], &symbol, sizeof symbol);
    }
}

// KALVESTA_FUZZ_REACHED names a file that receives the exports called, one per line.
void write_reached() {
    const char* path = std::getenv("KALVESTA_FUZZ_REACHED");
    FILE* out = path != nullptr ? std::fopen(path, "w") : nullptr;
    if (out == nullptr) {
        return;
    }
    const auto exports = kalvesta::cli::all_exports();
    for (size_t i = 0; i < kExportCount; ++i) {
        if (g_reached[i]) {
            std::fprintf(out, "%.*s\n", static_cast<int>(exports[i].name.size()), exports[i].name.data());
        }
    }
    std::fclose(out);
}

std::string configuration(const Prelude& prelude) {
    std::string text = "[CONFIG]\r\n";
    text += prelude.trace ? "Debug=yes\r\n" : "Debug=no\r\n";
    if (prelude.delay) {
        text += "Delay=3\r\n";
    }
    return text;
}

// Every input starts from a library just loaded, then goes through the lifecycle as a
// host does.
void start_session(const Prelude& prelude) {
    release(g_context.last_uart_reply);
    g_context = LibraryContext{};
    platform_log() = PlatformLog{};
    platform_log().config = configuration(prelude);
    fake_reset();
    if (live_block_count() != 0) {
        fail("blocks left allocated by the previous input");
    }
    uint32_t drivers = 0;
    if (_WAITBOARDINIT(0, 0, &drivers) != KALVESTA_OK ||
        _APPLI_START(kBoardHandle, card_kind_text(prelude.card)) != KALVESTA_OK) {
        fail("the prelude's lifecycle failed against a willing driver");
    }
    const bool usb = prelude.card != CardKind::isa;
    if (trace_on() != prelude.trace || g_context.usb_card != (usb ? 1 : 0) ||
        g_context.usb_jov_card != (prelude.card == CardKind::usb_jov ? 1 : 0)) {
        fail("the prelude did not set the trace and card kind it asked for");
    }
    if (!prelude.trace && platform_log().pieces != 0) {
        fail("the prelude wrote trace pieces with the trace off");
    }
}

void end_session() {
    release(g_context.last_uart_reply);
    g_context.last_uart_reply = nullptr;
    if (live_block_count() != 0) {
        fail("blocks left allocated at the end of the input");
    }
}

// Lifecycle exports take their answers from the same scalars as an exchange would.
FakeLifecycle lifecycle_answer(const DriverAnswer& a) noexcept {
    return FakeLifecycle{a.send_result,  a.get_result, a.send_result, a.get_result, static_cast<uint8_t>(a.status_comm),
                         a.received_size};
}

void push_answer(const PreparedCall& call) noexcept {
    const DriverAnswer& a = call.answer;
    FakeAnswer raw{};
    raw.send_result = a.send_result;
    raw.get_result = a.get_result;
    raw.leave_status = a.leave_status ? 1 : 0;
    raw.status_general = a.status_general;
    raw.status_comm = a.status_comm;
    raw.received_size = a.received_size;
    raw.reply = a.reply.empty() ? nullptr : a.reply.data();
    raw.reply_size = static_cast<uint32_t>(a.reply.size());
    raw.size_during_fetch = a.size_during_fetch;
    // The RAM self-test fetches into the caller's own buffer: a driver writing past that is
    // beyond any library's reach.
    raw.overrun = call.signature->name == "_AUTOTEST_RAM" ? 0 : a.overrun;
    raw.nested = a.nested;
    fake_push_answer(&raw);
}

// The export calls itself back from inside its own send or fetch, with its own arguments:
// refused at once, 254, no driver call (the single send and fetch are checked after).
struct NestedCall {
    const PreparedCall* call;
    int32_t result;
    bool ran;
};

void FAKE_CALL call_nested(void* context) {
    auto* nested = static_cast<NestedCall*>(context);
    nested->ran = true;
    nested->result = nested->call->signature->invoke(g_entries[nested->call->index], nested->call->frame);
}

void run_call(const PreparedCall& call, int position) {
    fake_reset();
    const bool lifecycle = is_lifecycle(call.index);
    const FakeLifecycle answers = lifecycle_answer(call.answer);
    if (lifecycle) {
        fake_set_lifecycle(&answers);
    } else {
        push_answer(call);
    }
    NestedCall nested{&call, 0, false};
    fake_set_nested_hook(call_nested, &nested);
    g_reached.set(call.index);
    const ContextView before = context_view();
    const PlatformLog& log = platform_log();
    const uint32_t boxes = log.boxes;
    const uint32_t pieces = log.pieces;
    const int32_t result = call.signature->invoke(g_entries[call.index], call.frame);
    fake_set_nested_hook(nullptr, nullptr);
    if (nested.ran && nested.result != 254) {
        fail("a call from inside a driver call was not refused with 254");
    }
    check_call(
        CallRecord{call, position, result, log.boxes - boxes, log.pieces - pieces, before, answers.cleanup_result});
}

} // namespace
} // namespace kalvesta::fuzzing

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    kalvesta::fuzzing::find_entries();
    kalvesta::fuzzing::install_alloc_cap();
    std::atexit(kalvesta::fuzzing::write_reached);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kalvesta::fuzzing;
    InputReader in(data, size);
    start_session(read_prelude(in));
    for (int position = 0; position < kMaxCalls && !in.at_end(); ++position) {
        run_call(read_call(in), position);
    }
    end_session();
    return 0;
}
