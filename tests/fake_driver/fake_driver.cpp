// The fake board driver: the seven driver functions over a script, with a log of calls.
#include "fake_driver.h"

#include <cstring>
#include <deque>
#include <vector>

#include "tarvion/driver.h"

namespace {

// Owns the reply bytes of a pushed answer. answer.reply is nulled on the push, so the bytes are
// read from the vector alone and the test may free its own buffer at once.
struct ScriptedAnswer {
    FakeAnswer answer{};
    std::vector<uint8_t> reply;
};

struct LoggedCall {
    FakeCall call{};
    std::vector<uint8_t> payload;
};

struct FakeState {
    FakeLifecycle lifecycle{1, 1, 1, 1, 0, 1};
    kalvesta::MeasBoardStatus* kept_status = nullptr; // the latest send's status block
    FakeNestedHook hook = nullptr;
    void* hook_context = nullptr;
    std::deque<ScriptedAnswer> script;
    ScriptedAnswer current{}; // the answer of the latest send; its fetch reads it
    std::vector<LoggedCall> log;
};

FakeState& state() {
    static FakeState instance;
    return instance;
}

ScriptedAnswer default_answer() {
    ScriptedAnswer a;
    a.answer.send_result = 1;
    a.answer.get_result = 1;
    return a;
}

// The reference points into the log's vector, and the next push_back may move the entries. Callers
// therefore fill the entry before they run the nested hook, which can log calls of its own.
LoggedCall& log_call(int32_t kind) {
    LoggedCall entry;
    entry.call.kind = kind;
    state().log.push_back(entry);
    return state().log.back();
}

// Keeps the offset within a 64-byte block, enough to check alignment: an address ending in 0x50
// gives 16, since 0x50 is 80.
uint32_t address_mod(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer) % 64); }

// Runs the hook when the current answer names this stage. A hook that sends takes the next
// scripted answer, and the default answer asks for no nesting, so recursion ends once the script
// is used up. A hook run inside a fetch has to send before it fetches, or it meets the same answer
// and is called again without end.
void run_nested(uint8_t when) {
    FakeState& s = state();
    if (s.current.answer.nested == when && s.hook != nullptr) {
        s.hook(s.hook_context);
    }
}

// Writes where the caller's sanitizer would stop us: past the buffer, into what the library
// keeps behind it.
#if defined(__SANITIZE_ADDRESS__) || defined(__clang__)
__attribute__((no_sanitize("address")))
#endif
void write_past(uint8_t* end, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        end[i] = 0xFF;
    }
}

} // namespace

extern "C" {

FAKE_API void FAKE_CALL fake_reset(void) {
    FakeState& s = state();
    s.lifecycle = FakeLifecycle{1, 1, 1, 1, 0, 1};
    s.script.clear();
    s.current = default_answer();
    s.log.clear();
    s.kept_status = nullptr;
    s.hook = nullptr;
    s.hook_context = nullptr;
}

FAKE_API void FAKE_CALL fake_set_nested_hook(FakeNestedHook hook, void* context) {
    state().hook = hook;
    state().hook_context = context;
}

FAKE_API void FAKE_CALL fake_set_lifecycle(const FakeLifecycle* lifecycle) { state().lifecycle = *lifecycle; }

FAKE_API void FAKE_CALL fake_push_answer(const FakeAnswer* answer) {
    ScriptedAnswer scripted;
    scripted.answer = *answer;
    if (answer->reply != nullptr && answer->reply_size > 0) {
        scripted.reply.assign(answer->reply, answer->reply + answer->reply_size);
    }
    scripted.answer.reply = nullptr;
    state().script.push_back(scripted);
}

FAKE_API uint32_t FAKE_CALL fake_call_count(void) { return static_cast<uint32_t>(state().log.size()); }

FAKE_API int FAKE_CALL fake_get_call(uint32_t index, FakeCall* out) {
    if (index >= state().log.size()) {
        return 0;
    }
    *out = state().log[index].call;
    return 1;
}

FAKE_API uint32_t FAKE_CALL fake_get_payload(uint32_t index, uint8_t* out, uint32_t capacity) {
    if (index >= state().log.size()) {
        return 0;
    }
    const std::vector<uint8_t>& payload = state().log[index].payload;
    // A null out or a capacity of 0 copies nothing but still returns the size, so a caller can ask
    // first and allocate after. With 10 payload bytes and a capacity of 4, 4 are copied and 10
    // returned.
    if (out != nullptr && capacity > 0 && !payload.empty()) {
        std::memcpy(out, payload.data(), payload.size() < capacity ? payload.size() : capacity);
    }
    return static_cast<uint32_t>(payload.size());
}

FAKE_API uint8_t TARVION_CALL LoadMeasDrivers(void) {
    log_call(FAKE_LOAD);
    return state().lifecycle.load_result;
}

FAKE_API uint8_t TARVION_CALL EnumMeasDrivers(uint32_t first, uint32_t second, uint32_t* count) {
    LoggedCall& entry = log_call(FAKE_ENUM);
    entry.call.first = first;
    entry.call.second = second;
    entry.call.pointer_null = count == nullptr ? 1 : 0;
    if (count != nullptr) {
        *count = state().lifecycle.driver_count;
    }
    return state().lifecycle.enum_result;
}

FAKE_API uint8_t TARVION_CALL InitialiseMeasBoard(uint32_t board) {
    log_call(FAKE_INIT).call.board = board;
    return state().lifecycle.init_result;
}

FAKE_API uint8_t TARVION_CALL ResetMeasBoard(uint32_t board) {
    log_call(FAKE_RESET).call.board = board;
    return state().lifecycle.reset_result;
}

FAKE_API uint8_t TARVION_CALL CleanupMeas(void) {
    log_call(FAKE_CLEANUP);
    return state().lifecycle.cleanup_result;
}

FAKE_API uint8_t TARVION_CALL SendMeasBoardCmd(uint32_t board, const kalvesta::MeasBoardCmd* command,
                                               kalvesta::MeasBoardStatus* status, const void* payload) {
    FakeState& s = state();
    LoggedCall& entry = log_call(FAKE_SEND);
    entry.call.board = board;
    // Reads the command block's bytes whole, so command must not be null, unlike payload.
    std::memcpy(entry.call.command, command, sizeof entry.call.command);
    entry.call.pointer_null = payload == nullptr ? 1 : 0;
    if (payload != nullptr && command->DataSize > 0) {
        const auto* bytes = static_cast<const uint8_t*>(payload);
        entry.payload.assign(bytes, bytes + command->DataSize);
    }
    entry.call.payload_size = static_cast<uint32_t>(entry.payload.size());
    entry.call.address_mod = address_mod(payload);

    // Each send takes one answer off the script and leaves it in current. A fetch takes none, so
    // two fetches after one send give the same reply.
    if (s.script.empty()) {
        s.current = default_answer();
    } else {
        s.current = s.script.front();
        s.script.pop_front();
    }
    const FakeAnswer& a = s.current.answer;
    // With leave_status set the caller's block keeps what it held, so a test can tell whether that
    // block was cleared beforehand.
    if (a.leave_status == 0) {
        status->Status_General = a.status_general;
        status->Status_Comm = a.status_comm;
        status->Received_Data_Size = a.received_size;
    }
    const uint8_t result = a.send_result; // a nested exchange replaces s.current
    run_nested(FAKE_NESTED_IN_SEND);
    // Stored after the hook: a nested send has kept its own block by now, and the outer send,
    // which returns last, replaces it.
    s.kept_status = status;
    return result;
}

FAKE_API uint8_t TARVION_CALL GetMeasBoardResult(uint32_t board, uint32_t size, void* buffer) {
    FakeState& s = state();
    LoggedCall& entry = log_call(FAKE_FETCH);
    entry.call.board = board;
    entry.call.fetch_size = size;
    entry.call.pointer_null = buffer == nullptr ? 1 : 0;
    entry.call.address_mod = address_mod(buffer);
    const ScriptedAnswer answer = s.current; // a nested exchange replaces both
    kalvesta::MeasBoardStatus* const status = s.kept_status;
    run_nested(FAKE_NESTED_IN_FETCH);
    const std::vector<uint8_t>& reply = answer.reply;
    const size_t count = reply.size() < size ? reply.size() : size;
    if (buffer != nullptr && count > 0) {
        std::memcpy(buffer, reply.data(), count);
    }
    // The overrun starts at size, not at the end of the reply: size 4, a 3-byte reply and overrun
    // 2 write bytes 0 to 2, leave byte 3 alone and set bytes 4 and 5 to 0xFF.
    if (buffer != nullptr && answer.answer.overrun > 0) {
        write_past(static_cast<uint8_t*>(buffer) + size, answer.answer.overrun);
    }
    // The block is the one handed to the earlier send, so it must still exist when an answer with
    // these fields is fetched. A size of 0 cannot be scripted here, as 0 means no rewrite.
    if (status != nullptr && answer.answer.size_during_fetch != 0) {
        status->Received_Data_Size = answer.answer.size_during_fetch;
    }
    // A flag of its own decides, so both status words can be rewritten to 0.
    if (status != nullptr && answer.answer.status_during_fetch != 0) {
        status->Status_General = answer.answer.general_during_fetch;
        status->Status_Comm = answer.answer.comm_during_fetch;
    }
    return answer.answer.get_result;
}

} // extern "C"
