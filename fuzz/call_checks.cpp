/*
 * Judges one finished export call by comparing its record with what the fake driver logged, the
 * library's context and the blocks still allocated. The driver log is first condensed into totals,
 * then groups of expectations are tested against them and the first broken one is reported with
 * the export's name and position. The log and context are read live, so the check has to run after
 * the export returns and before another call changes them. Table indexes, not names, decide which
 * exports get special rules.
 */
#include "call_checks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "fake_driver.h"
#include "frame/alloc.h"
#include "frame/context.h"
#include "frame/trace.h"
#include "fuzz_platform.h"
#include "kalvesta.h"
#include "live_blocks.h"
#include "tarvion/blocks.h"

namespace kalvesta::fuzzing {
namespace {

// The exports the checks single out, looked up in the table once: comparing names at every
// call would also feed the fuzzer's dictionary with export names.
struct ExportRoles {
    size_t waitboardinit;
    size_t appli_start;
    size_t cleanup;
    size_t receive_uart;
    size_t close_uart;
    std::array<size_t, 5> lifecycle;
};

// The index is the distance from the start of the table, so find_export must return a pointer into
// the same array that all_exports exposes. A name that is absent fails here, before the
// subtraction could use a null pointer.
size_t index_of(std::string_view name) {
    const auto* signature = kalvesta::cli::find_export(name);
    if (signature == nullptr) {
        fail("an export the checks name is not in the table", std::string(name).c_str());
    }
    return static_cast<size_t>(signature - kalvesta::cli::all_exports().data());
}

const ExportRoles& roles() {
    // Built on the first use and kept, so the name look-ups run once per process.
    static const ExportRoles kRoles = [] {
        ExportRoles r{};
        r.waitboardinit = index_of("_WAITBOARDINIT");
        r.appli_start = index_of("_APPLI_START");
        r.cleanup = index_of("_CLEANUPMEAS");
        r.receive_uart = index_of("_RECEIVE_UART_COM");
        r.close_uart = index_of("_CLOSE_UART_COM");
        r.lifecycle = {r.waitboardinit, r.appli_start, index_of("_RESETBOARD"), index_of("_CLOSEBOARD"), r.cleanup};
        return r;
    }();
    return kRoles;
}

// Totals over one call's driver log. The flags are sticky: once an entry sets one, later entries
// cannot clear it.
struct DriverView {
    int sends = 0;
    int fetches = 0;
    int lifecycle = 0;
    bool fetch_before_send = false;
    bool null_payload_with_data = false;
    bool bad_command_block = false;
    bool foreign_board = false;
    uint32_t fetch_size = 0;
};

DriverView driver_view() noexcept {
    DriverView view;
    const uint32_t count = fake_call_count();
    for (uint32_t i = 0; i < count; ++i) {
        FakeCall call{};
        fake_get_call(i, &call);
        switch (call.kind) {
        case FAKE_SEND: {
            ++view.sends;
            // The logged command is copied into a real structure, which avoids reading its fields
            // through a pointer of another type.
            MeasBoardCmd command;
            std::memcpy(&command, call.command, sizeof command);
            view.null_payload_with_data |= command.DataSize > 0 && call.pointer_null != 0;
            view.bad_command_block |= command.Marker != kMarker || command.Class > kClassMeasure;
            view.foreign_board |= call.board != kBoardHandle;
            break;
        }
        case FAKE_FETCH:
            ++view.fetches;
            // Relies on the log being in call order: sends is still 0 here only if no send came
            // earlier.
            view.fetch_before_send |= view.sends == 0;
            view.fetch_size = call.fetch_size;
            view.foreign_board |= call.board != kBoardHandle;
            break;
        case FAKE_INIT:
        case FAKE_RESET:
            view.foreign_board |= call.board != kBoardHandle;
            ++view.lifecycle;
            break;
        // The remaining kinds count as lifecycle calls, but their board handle is not compared.
        default: ++view.lifecycle; break;
        }
    }
    return view;
}

bool takes(const PreparedCall& call, kalvesta::cli::ArgKind kind) noexcept {
    for (const auto& arg : call.signature->args) {
        if (arg.kind == kind) {
            return true;
        }
    }
    return false;
}

bool is_library_code(int32_t result) noexcept {
    return result == KALVESTA_OK || result == KALVESTA_BAD_ARGUMENT || result == KALVESTA_NULL_OR_COUNT ||
           result == KALVESTA_EXCHANGE_FAILED;
}

class Checker {
  public:
    // The driver log is condensed at construction, so all the checks see the same totals.
    explicit Checker(const CallRecord& record) noexcept
        : r_(record), index_(record.call.index), name_(record.call.signature->name), driver_(driver_view()) {}

    void all() const {
        exchange_shape();
        result_code();
        message_box();
        trace_switch();
        context_fields();
        held_blocks();
    }

  private:
    void expect(bool condition, const char* what) const {
        // The name is a string_view, so it is copied into a string to give fail a terminated text.
        if (!condition) {
            fail(what, std::string(name_).c_str(), r_.position);
        }
    }

    void exchange_shape() const {
        const DriverAnswer& a = r_.call.answer;
        expect(!driver_.foreign_board, "a driver call with another board handle than the caller's");
        expect(driver_.sends <= 1 && driver_.fetches <= 1, "more than one send or one fetch");
        expect(!driver_.fetch_before_send, "a fetch without a send before it");
        // Only a send result of 1 counts as taken. With 0 or 2 the export must stop before
        // fetching.
        expect(driver_.fetches == 0 || a.send_result == 1, "a fetch after a send the driver did not take");
        // If the answer announces 36 bytes, the fetch must ask for exactly 36. Without a fetch
        // there is no size to compare.
        expect(driver_.fetches == 0 || driver_.fetch_size == a.announced(),
               "a fetch asking for another size than the one announced");
        expect(!driver_.null_payload_with_data, "a send announcing payload bytes with a null payload");
        expect(!driver_.bad_command_block, "a command block with a bad marker or class");
        if (is_lifecycle(index_)) {
            expect(driver_.sends == 0 && driver_.fetches == 0, "a lifecycle export sent a command");
        } else {
            expect(driver_.lifecycle == 0, "a command export called a lifecycle function");
        }
    }

    void result_code() const {
        const int32_t result = r_.result;
        // The board's status explains a result only if a command was sent. A result of 44 with no
        // send is therefore not accepted on this ground.
        const bool board_status = driver_.sends == 1 && result == r_.call.answer.comm_seen();
        const bool cleanup = index_ == roles().cleanup && result == r_.cleanup_result;
        // An export that never reached the driver may still answer the success value its table
        // entry gives.
        const bool fixed_answer = fake_call_count() == 0 && result == r_.call.signature->success;
        expect(is_library_code(result) || board_status || cleanup || fixed_answer,
               "a result that is neither the library's own code nor a status the board gave");
        // The library must refuse a bad argument before it sends. After a send, this code is
        // accepted only when the board's own status has the same value.
        expect(result != KALVESTA_BAD_ARGUMENT || driver_.sends == 0 || board_status,
               "250 after a send that did not answer 250");
    }

    // Only the one-channel rolling read shows a message, and only for a count out of range.
    void message_box() const {
        const bool rolling_one_channel = takes(r_.call, kalvesta::cli::ArgKind::roll_record);
        if (r_.boxes != 0) {
            expect(r_.boxes == 1 && rolling_one_channel && r_.result == KALVESTA_NULL_OR_COUNT,
                   "a message box outside the one-channel rolling read's count refusal");
            return;
        }
        // No box was shown if this point is reached. A null record is left out because the same
        // code then needs no message, and so is a board status that happens to equal it, since
        // neither proves a refused count.
        const bool count_refused = rolling_one_channel && r_.call.roll_record != nullptr &&
                                   r_.result == KALVESTA_NULL_OR_COUNT &&
                                   !(driver_.sends == 1 && r_.call.answer.comm_seen() == KALVESTA_NULL_OR_COUNT);
        expect(!count_refused, "a count refusal of the one-channel rolling read without its message box");
    }

    // With the trace off nothing at all is written.
    void trace_switch() const {
        // The switch is tested on both sides of the call because _WAITBOARDINIT may change it
        // midway, so a piece may belong to either state.
        expect(r_.pieces == 0 || r_.before.debug != 0 || context_view().debug != 0, "a trace piece with the trace off");
    }

    void context_fields() const {
        const ContextView now = context_view();
        // Each field has one export allowed to change it; for the others the value from before the
        // call must still stand, whatever the result.
        if (index_ != roles().appli_start) {
            expect(now.usb == r_.before.usb && now.usb_jov == r_.before.usb_jov, "the card kind changed");
        }
        if (index_ != roles().waitboardinit) {
            expect(now.debug == r_.before.debug, "the trace switch changed");
        }
        if (index_ == roles().close_uart) {
            // Holds for failed closes too: the result is not consulted, so the reply must be
            // dropped even if the exchange went wrong.
            expect(now.uart_reply == nullptr, "the serial close kept the serial reply");
        } else if (index_ != roles().receive_uart) {
            expect(now.uart_reply == r_.before.uart_reply, "the serial reply changed outside the serial calls");
        }
    }

    // Nothing outlives a call but the serial reply, which the host may read in full.
    void held_blocks() const {
        const uint8_t* held = g_context.last_uart_reply;
        // The held reply is the one block allowed to survive, so the expected count is 1 or 0. Two
        // independent counts are then compared, and the pointer itself must belong to a live
        // block.
        expect(live_block_count() == (held != nullptr ? 1U : 0U), "a block left allocated after the call");
        expect(live_blocks() == live_block_count(), "the allocator's count of live blocks disagrees with ours");
        expect(held == nullptr || is_live(held), "the held serial reply is not a live block");
        if (index_ != roles().receive_uart || r_.call.serial_reply == nullptr || r_.call.serial_size == nullptr) {
            return;
        }
        // The caller's slot is prefilled with a nonzero pattern, so an export that returns without
        // writing it fails the next comparison. A call that holds no reply must hand out null.
        const uint8_t* handed = *r_.call.serial_reply;
        expect(handed == held, "the serial reply handed out is not the one held");
        if (handed != nullptr) {
            // Goes through the full size reported to the host, so a size larger than the block is
            // exercised here and not only stored.
            read_all(handed, *r_.call.serial_size);
        }
    }

    // Held by reference, so the record must outlive the checker; check_call ensures this by using
    // a temporary.
    const CallRecord& r_;
    size_t index_;
    std::string_view name_;
    DriverView driver_;
};

} // namespace

bool is_lifecycle(size_t index) noexcept {
    const auto& lifecycle = roles().lifecycle;
    return std::find(lifecycle.begin(), lifecycle.end(), index) != lifecycle.end();
}

ContextView context_view() noexcept {
    // The trace state is reduced to 1 or 0, so views taken before and after a call can be compared
    // directly.
    return ContextView{static_cast<uint8_t>(trace_on() ? 1 : 0), g_context.usb_card, g_context.usb_jov_card,
                       g_context.last_uart_reply};
}

void check_call(const CallRecord& record) { Checker(record).all(); }

} // namespace kalvesta::fuzzing
