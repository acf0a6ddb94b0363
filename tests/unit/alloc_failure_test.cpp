// Every export on the path that reaches its deepest allocation, run again and again with
// the Nth allocation failed (once, and from N on) for N = 1, 2, ... until a run completes
// untouched, with the trace on and off. A failed allocation must end the call with 254 and
// no exchange it could not carry (no send without its payload, no fetch without its reply
// buffer), leave the caller's memory as it was, hold nothing, and release a serial reply
// held from before. Every heap allocation the process makes during a call is counted, so a
// library allocation that bypasses the allocator shows too.
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/alloc.h"
#include "frame/context.h"
#include "kalvesta.h"
#include "support/core_fixture.h"
#include "support/exports.h"
#include "support/guarded_memory.h"
#include "tarvion/driver.h"

#include "support/sanitizer.h"

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

#if defined(KALVESTA_TEST_ASAN)
// The sanitizer runtime's own hook interface; GCC ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#elif defined(_WIN32)
#include <windows.h>
#undef MessageBox // the recording platform's record of one, not the Windows call
#endif

// ---- Counting the process's heap allocations during a call --------------------------------

namespace {

bool g_counting = false;
size_t g_heap_allocations = 0;

void count_allocation() {
    if (g_counting) {
        ++g_heap_allocations;
    }
}

} // namespace

#if defined(KALVESTA_TEST_ASAN)
namespace {
// The sanitizer's allocator serves malloc and operator new alike and reports both here.
void on_malloc(const volatile void*, size_t) { count_allocation(); }
void on_free(const volatile void*) {}
// Seen: every heap allocation, malloc and operator new alike.
constexpr bool kCountsMalloc = true;
void start_counting_heap() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
    EXPECT_TRUE(installed) << "the sanitizer refused the allocation hooks";
}
} // namespace
#elif defined(_WIN32)
namespace {
// This program reaches the C runtime's heap through its import slots, operator new included
// (libstdc++ is linked in): counting stand-ins in the slots see every allocation it makes.
void* (*g_malloc)(size_t) = nullptr;
void* (*g_calloc)(size_t, size_t) = nullptr;
void* (*g_realloc)(void*, size_t) = nullptr;
char* (*g_strdup)(const char*) = nullptr;
void* (*g_aligned_malloc)(size_t, size_t) = nullptr;

void* __cdecl counting_malloc(size_t size) {
    count_allocation();
    return g_malloc(size);
}
void* __cdecl counting_calloc(size_t count, size_t size) {
    count_allocation();
    return g_calloc(count, size);
}
void* __cdecl counting_realloc(void* block, size_t size) {
    count_allocation();
    return g_realloc(block, size);
}
char* __cdecl counting_strdup(const char* text) {
    count_allocation();
    return g_strdup(text);
}
void* __cdecl counting_aligned_malloc(size_t size, size_t alignment) {
    count_allocation();
    return g_aligned_malloc(size, alignment);
}

struct Stand {
    const char* name;
    void* replacement;
    void** original;
};

void point_slot_at(IMAGE_THUNK_DATA* slot, const Stand& stand) {
    if (*stand.original == nullptr) {
        *stand.original = reinterpret_cast<void*>(slot->u1.Function);
    }
    DWORD old = 0;
    VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &old);
    slot->u1.Function = reinterpret_cast<uintptr_t>(stand.replacement);
    VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, old, &old);
}

// Returns whether malloc's slot was found.
bool count_runtime_imports() {
    const Stand stands[] = {
        {"malloc", reinterpret_cast<void*>(&counting_malloc), reinterpret_cast<void**>(&g_malloc)},
        {"calloc", reinterpret_cast<void*>(&counting_calloc), reinterpret_cast<void**>(&g_calloc)},
        {"realloc", reinterpret_cast<void*>(&counting_realloc), reinterpret_cast<void**>(&g_realloc)},
        {"_strdup", reinterpret_cast<void*>(&counting_strdup), reinterpret_cast<void**>(&g_strdup)},
        {"strdup", reinterpret_cast<void*>(&counting_strdup), reinterpret_cast<void**>(&g_strdup)},
        {"_aligned_malloc", reinterpret_cast<void*>(&counting_aligned_malloc),
         reinterpret_cast<void**>(&g_aligned_malloc)},
    };
    auto* base = reinterpret_cast<uint8_t*>(GetModuleHandleA(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name != 0; ++imp) {
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            const char* name = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name;
            for (const Stand& stand : stands) {
                if (std::strcmp(name, stand.name) == 0) {
                    point_slot_at(slots, stand);
                }
            }
        }
    }
    return g_malloc != nullptr;
}

constexpr bool kCountsMalloc = true;
void start_counting_heap() {
    static const bool counting = count_runtime_imports();
    EXPECT_TRUE(counting) << "this program imports no malloc to count";
}
} // namespace
#else
namespace {
// Without the sanitizer only operator new is seen, replaced below; the allocator's own heap
// requests (malloc) are then not counted, and the library must make no other.
constexpr bool kCountsMalloc = false;
void start_counting_heap() {}

void* counted_new(std::size_t size) {
    count_allocation();
    return std::malloc(size == 0 ? 1 : size);
}
} // namespace

// Kept out of line: inlined, the compiler pairs a new with the free inside a delete and
// takes it for a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (void* block = counted_new(size)) {
        return block;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted_new(size); }
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted_new(size); }
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete[](void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
#endif

namespace kalvesta::testing {
namespace {

// Valgrind puts its own operator new in place of the one above, which then counts nothing.
bool heap_counter_blind() {
#if defined(RUNNING_ON_VALGRIND)
    return RUNNING_ON_VALGRIND != 0;
#else
    return false;
#endif
}

template <class Body> size_t heap_allocations_during(Body&& body) {
    g_heap_allocations = 0;
    g_counting = true;
    body();
    g_counting = false;
    return g_heap_allocations;
}

// ---- The gate: which request fails, and what was asked ------------------------------------

enum class FailMode : uint8_t { once, from };

struct GateState {
    FailMode mode = FailMode::once;
    size_t fail_at = 0; // 1-based request number; 0 fails none
    size_t requests = 0;
    size_t heap_requests = 0; // granted requests that cannot be served from a slot
    bool failed = false;
    AllocSite first_failed{};
};
GateState g_gate;

bool gate(AllocSite site, size_t size) {
    const size_t n = ++g_gate.requests;
    const bool fail =
        g_gate.fail_at != 0 && (g_gate.mode == FailMode::once ? n == g_gate.fail_at : n >= g_gate.fail_at);
    if (fail) {
        if (!g_gate.failed) {
            g_gate.first_failed = site;
        }
        g_gate.failed = true;
        return false;
    }
    // A call holds at most one block of a site at a time, so a request that fits the
    // site's slot is served from it.
    if (slot_bytes(site) == 0 || size > slot_bytes(site)) {
        ++g_gate.heap_requests;
    }
    return true;
}

// ---- The exports and their deepest paths -----------------------------------------------------

// The caller's memory of one call: the result array, record, text or pointer variable, and
// the serial size variable; each exactly as long as the call needs, against a guard page.
struct Memory {
    Memory(size_t out_bytes, size_t second_bytes) : out(out_bytes), second(second_bytes) {}
    GuardedBuffer out;
    GuardedBuffer second;
};

struct Scenario {
    std::string name;
    std::vector<Answer> answers; // the driver's answers on the deepest path
    size_t out_bytes = 0;
    size_t second_bytes = 0;
    std::function<int32_t(const Memory&)> call;
    int32_t success = 0; // what the untouched call returns
    uint32_t sends = 1;
    uint32_t fetches = 0;
    bool board_found = false;        // the lifecycle state the call needs
    bool holds_serial_reply = false; // a serial reply is held when the call starts
    bool nulls_pointer = false;      // out is the host's pointer variable, set to null first
    size_t holds_after = 0;          // blocks the library keeps after the untouched call
};

constexpr uint32_t kBoard = 1;
constexpr size_t kHeaderBytes = 36;
constexpr size_t kRecordBytes = 40 + 2000;
constexpr size_t kDataRecordBytes = 40 + 4000;

// How a measurement export's reply is read, which decides its deepest path.
enum class Reply : uint8_t { nothing, words, block, data, roll1, roll2 };

std::vector<uint8_t> rolling_reply(Reply kind) {
    std::vector<int32_t> header(9, 0);
    header[2] = kind == Reply::roll1 ? 100 : 300; // ISA card: channel 1's count
    header[5] = kind == Reply::roll1 ? 0 : 200;   // and channel 2's
    std::vector<uint8_t> reply;
    for (int32_t w : header) {
        const std::vector<uint8_t> one = le_words({w});
        reply.insert(reply.end(), one.begin(), one.end());
    }
    const std::vector<uint8_t> samples = pattern(2000, 5);
    reply.insert(reply.end(), samples.begin(), samples.end());
    return reply;
}

std::vector<uint8_t> block_reply(size_t samples) { return pattern(kHeaderBytes + samples, 3); }

Scenario measurement(const char* name, AnyExport fn, Lead lead, int words, Reply reply, size_t result_words = 0) {
    Scenario s;
    s.name = name;
    ExportArgs args;
    args.board = kBoard;
    args.lead = lead == Lead::selector ? 2 : 1;
    for (int i = 0; i < words; ++i) {
        args.words.push_back(0x1111 * (i + 1));
    }
    const ExportShape shape{lead, reply != Reply::nothing, words};
    s.call = [fn, shape, args](const Memory& m) mutable {
        args.out = m.out.data();
        return call_export(fn, shape, args);
    };
    s.fetches = reply == Reply::nothing ? 0 : 1;
    switch (reply) {
    case Reply::nothing: s.answers = {Answer::status(0)}; break;
    case Reply::words:
        s.answers = {Answer::with_reply(pattern(4 * result_words))};
        s.out_bytes = 4 * result_words;
        break;
    case Reply::block:
        s.answers = {Answer::with_reply(block_reply(2000))};
        s.out_bytes = kRecordBytes;
        break;
    case Reply::data:
        s.answers = {Answer::with_reply(block_reply(4000))};
        s.out_bytes = kDataRecordBytes;
        break;
    case Reply::roll1:
    case Reply::roll2:
        s.answers = {Answer::with_reply(rolling_reply(reply))};
        s.out_bytes = kRecordBytes;
        break;
    }
    return s;
}

// The reply each reader of the table fetches into the caller's memory.
namespace table_reply {
constexpr Reply write_command = Reply::nothing;
constexpr Reply read_results = Reply::words;
constexpr Reply read_scope = Reply::block;
constexpr Reply read_buffer = Reply::block;
constexpr Reply read_diesel = Reply::block;
constexpr Reply read_data = Reply::data;
constexpr Reply roll_vx = Reply::roll1;
constexpr Reply roll_v1v2 = Reply::roll2;
} // namespace table_reply

// Every command row of the export table, its reply words those of an ISA card; a selector
// travels apart from the caller's words.
std::vector<Scenario> measurement_scenarios() {
    return {
#define KALVESTA_COMMAND(NAME, BANNER, BANNER_TEXT, CHECK, CODE, CODE_CH2, TIMEOUT_MS, READER, WORDS, ZERO_WORDS, \
                         REPLY_ISA, REPLY_USB, REPLY_USB_JOV, PARAMS, CALL_ARGS)                                  \
    measurement("_" #NAME, reinterpret_cast<AnyExport>(&_##NAME), Lead::CHECK,                                    \
                (WORDS) - (Lead::CHECK == Lead::selector ? 1 : 0), table_reply::READER,                          \
                table_reply::READER == Reply::words ? (REPLY_ISA) : 0),
#include "kalvesta_exports.def"
    };
}

// A scenario whose call has its own argument list.
Scenario custom(const char* name, std::vector<Answer> answers, std::function<int32_t(const Memory&)> call,
                int32_t success = 0, uint32_t sends = 1, uint32_t fetches = 0) {
    Scenario s;
    s.name = name;
    s.answers = std::move(answers);
    s.call = std::move(call);
    s.success = success;
    s.sends = sends;
    s.fetches = fetches;
    return s;
}

char* text_of(const Memory& m) { return reinterpret_cast<char*>(m.out.data()); }

// Made before any call is measured, so that its own allocation is not counted in one.
const std::vector<uint8_t>& eeprom_bytes() {
    static const std::vector<uint8_t> bytes = pattern(120, 9);
    return bytes;
}

std::vector<Scenario> other_scenarios() {
    (void)eeprom_bytes();
    const std::vector<uint8_t> info{'V', '3', 0, '1', '.', '1', 0};
    std::vector<Scenario> all;

    // Board lifecycle: nothing allocated on these paths; each must still complete.
    all.push_back(custom(
        "_WAITBOARDINIT", {},
        [](const Memory& m) { return _WAITBOARDINIT(0, 0, reinterpret_cast<uint32_t*>(m.out.data())); }, 0, 0));
    all.back().out_bytes = sizeof(uint32_t);
    all.push_back(custom(
        "_APPLI_START", {}, [](const Memory&) { return _APPLI_START(kBoard, "USB_JOV"); }, 0, 0));
    all.back().board_found = true;
    all.push_back(custom(
        "_RESETBOARD", {}, [](const Memory&) { return _RESETBOARD(kBoard); }, 0, 0));
    all.back().board_found = true;
    all.push_back(custom(
        "_CLOSEBOARD", {}, [](const Memory&) { return _CLOSEBOARD(); }, 0, 0));
    all.push_back(custom(
        "_CLEANUPMEAS", {}, [](const Memory&) { return _CLEANUPMEAS(); }, 0, 0));

    // Firmware information, EEPROM, RAM self-test, downloads.
    for (auto [name, fn] : {std::pair{"_INFO_BOOT", &_INFO_BOOT}, std::pair{"_INFO_APPLI", &_INFO_APPLI},
                            std::pair{"_INFO_APPLI_ENCOURS", &_INFO_APPLI_ENCOURS}}) {
        all.push_back(custom(
            name, {Answer::with_reply(info, 1)}, [fn = fn](const Memory& m) { return fn(kBoard, text_of(m)); }, 0, 1,
            1));
        all.back().out_bytes = info.size();
    }
    all.push_back(custom(
        "_AUTOTEST_RAM", {Answer::with_reply(pattern(6), 1)},
        [](const Memory& m) { return _AUTOTEST_RAM(kBoard, "ALL", m.out.data()); }, 1, 1, 1));
    all.back().out_bytes = 6;
    all.push_back(custom(
        "_READ_EEPROM", {Answer::with_reply(pattern(16), 1)},
        [](const Memory& m) { return _READ_EEPROM(kBoard, m.out.data(), 0x10, 0x20); }, 0, 1, 1));
    all.back().out_bytes = 16;
    // A reply too long for the reply slot comes from the heap.
    all.push_back(custom(
        "_READ_EEPROM_large", {Answer::with_reply(pattern(5000), 1)},
        [](const Memory& m) { return _READ_EEPROM(kBoard, m.out.data(), 0x10, 0x20); }, 0, 1, 1));
    all.back().out_bytes = 5000;
    all.push_back(custom("_WRITE_EEPROM", {Answer::status(3)},
                         [](const Memory&) { return _WRITE_EEPROM(kBoard, eeprom_bytes().data(), 16); }));
    all.push_back(custom("_WRITE_EEPROM_EXP", {Answer::status(3)}, [](const Memory&) {
        return _WRITE_EEPROM_EXP(kBoard, eeprom_bytes().data(), 0x00AB12CD, 16);
    }));
    // A payload too long for the payload slot comes from the heap.
    all.push_back(custom("_WRITE_EEPROM_EXP_large", {Answer::status(3)}, [](const Memory&) {
        return _WRITE_EEPROM_EXP(kBoard, eeprom_bytes().data(), 0x00AB12CD, 120);
    }));
    all.push_back(custom(
        "_DOWNLOAD_APPLI", {}, [](const Memory&) { return _DOWNLOAD_APPLI(); }, 0, 0));
    all.push_back(custom(
        "_PROGRAM_EPLD", {}, [](const Memory&) { return _PROGRAM_EPLD(); }, 0, 0));
    all.push_back(custom(
        "_IS_APPLI_DOWNLOADABLE", {}, [](const Memory&) { return _IS_APPLI_DOWNLOADABLE(); }, 1, 0));
    all.push_back(custom(
        "_IS_BOOT_DOWNLOADABLE", {}, [](const Memory&) { return _IS_BOOT_DOWNLOADABLE(); }, 1, 0));

    // Serial pass-through, with a reply held from an earlier receive where it matters.
    all.push_back(
        custom("_OPEN_UART_COM", {Answer::status(0)}, [](const Memory&) { return _OPEN_UART_COM(kBoard, 9600); }));
    all.push_back(custom("_SEND_UART_COM", {Answer::status(0)},
                         [](const Memory&) { return _SEND_UART_COM(kBoard, eeprom_bytes().data(), 7); }));
    all.push_back(custom(
        "_RECEIVE_UART_COM", {Answer::with_reply(pattern(12), 1)},
        [](const Memory& m) {
            return _RECEIVE_UART_COM(kBoard, reinterpret_cast<uint8_t**>(m.out.data()),
                                     reinterpret_cast<uint32_t*>(m.second.data()));
        },
        1, 1, 1));
    all.back().out_bytes = sizeof(uint8_t*);
    all.back().second_bytes = sizeof(uint32_t);
    all.back().holds_serial_reply = true;
    all.back().nulls_pointer = true;
    all.back().holds_after = 1;
    // A serial reply too long for its slot comes from the heap, and is held there as long.
    all.push_back(all.back());
    all.back().name = "_RECEIVE_UART_COM_large";
    all.back().answers = {Answer::with_reply(pattern(kUartReplySlotBytes + 1), 1)};
    all.push_back(
        custom("_CLOSE_UART_COM", {Answer::status(0)}, [](const Memory&) { return _CLOSE_UART_COM(kBoard); }));
    all.back().holds_serial_reply = true;
    return all;
}

std::vector<Scenario> all_scenarios() {
    std::vector<Scenario> all = measurement_scenarios();
    std::vector<Scenario> others = other_scenarios();
    all.insert(all.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
    return all;
}

// ---- One run, and the heap traffic of the test's own side of it ----------------------------

struct CallRun {
    int32_t result = 0;
    bool failed = false;
    AllocSite failed_site{};
    size_t requests = 0;
    size_t heap_requests = 0;
    size_t heap_allocations = 0; // the whole process, during the call
    std::vector<FakeCall> calls;
    std::vector<std::vector<uint8_t>> payloads; // by call index
    Recorder seen;
};

class AllocFailureTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        start_counting_heap();
        // The fake's log keeps its capacity across resets: grown once here, it does not
        // grow during a measured call, nor during its replay.
        for (int i = 0; i < 16; ++i) {
            (void)LoadMeasDrivers();
        }
    }

    static void fresh_state(bool traced) {
        set_alloc_gate(nullptr);
        release(g_context.last_uart_reply);
        g_context = LibraryContext{};
        trace(traced);
        // Cleared, not replaced: the reserved room stays, so the recorder does not grow
        // its lists during a measured call.
        rec().pieces.clear();
        rec().pauses.clear();
        rec().boxes.clear();
        rec().config_files_asked.clear();
        rec().pieces.reserve(256);
        rec().pauses.reserve(64);
        rec().boxes.reserve(8);
        rec().config_files_asked.reserve(8);
        fake_reset();
    }

    static void hold_serial_reply() {
        push(Answer::with_reply(pattern(6), 1));
        uint8_t* reply = nullptr;
        uint32_t size = 0;
        ASSERT_EQ(_RECEIVE_UART_COM(kBoard, &reply, &size), 1);
        ASSERT_EQ(live_blocks(), 1U);
        rec().pieces.clear();
        fake_reset();
    }

    static CallRun run(const Scenario& s, const Memory& m, bool trace_on, FailMode mode, size_t fail_at) {
        fresh_state(trace_on);
        if (s.holds_serial_reply) {
            hold_serial_reply();
        }
        g_context.board_found = s.board_found ? 1 : 0;
        for (const Answer& a : s.answers) {
            push(a);
        }
        CallRun r;
        g_gate = GateState{mode, fail_at};
        set_alloc_gate(gate);
        r.heap_allocations = heap_allocations_during([&] { r.result = s.call(m); });
        set_alloc_gate(nullptr);
        r.failed = g_gate.failed;
        r.failed_site = g_gate.first_failed;
        r.requests = g_gate.requests;
        r.heap_requests = g_gate.heap_requests;
        r.calls = driver_calls();
        for (uint32_t i = 0; i < r.calls.size(); ++i) {
            r.payloads.emplace_back(fake_get_payload(i, nullptr, 0));
            fake_get_payload(i, r.payloads.back().data(), static_cast<uint32_t>(r.payloads.back().size()));
        }
        r.seen = rec();
        return r;
    }

    // The same driver calls and platform output again, without the library: what the fake
    // driver and the recording platform allocate themselves.
    static size_t test_side_allocations(const Scenario& s, const CallRun& r) {
        fake_reset();
        for (const Answer& a : s.answers) {
            push(a);
        }
        std::vector<std::vector<uint8_t>> fetched;
        for (const FakeCall& c : r.calls) {
            fetched.emplace_back(c.kind == FAKE_FETCH ? c.fetch_size : 0);
        }
        std::vector<std::string> pieces;
        pieces.reserve(r.seen.pieces.size());
        std::vector<MessageBox> boxes;
        boxes.reserve(r.seen.boxes.size());
        std::vector<std::string> files;
        files.reserve(r.seen.config_files_asked.size());
        MeasBoardStatus status{};
        uint32_t count = 0;
        const size_t allocations = heap_allocations_during([&] {
            for (size_t i = 0; i < r.calls.size(); ++i) {
                const FakeCall& c = r.calls[i];
                switch (c.kind) {
                case FAKE_LOAD: (void)LoadMeasDrivers(); break;
                case FAKE_ENUM: (void)EnumMeasDrivers(c.first, c.second, c.pointer_null != 0 ? nullptr : &count); break;
                case FAKE_INIT: (void)InitialiseMeasBoard(c.board); break;
                case FAKE_RESET: (void)ResetMeasBoard(c.board); break;
                case FAKE_CLEANUP: (void)CleanupMeas(); break;
                case FAKE_SEND: {
                    MeasBoardCmd command{};
                    std::memcpy(&command, c.command, sizeof command);
                    (void)SendMeasBoardCmd(c.board, &command, &status,
                                           c.pointer_null != 0 ? nullptr : r.payloads[i].data());
                    break;
                }
                case FAKE_FETCH:
                    (void)GetMeasBoardResult(c.board, c.fetch_size, c.pointer_null != 0 ? nullptr : fetched[i].data());
                    break;
                default: break;
                }
            }
            for (const std::string& piece : r.seen.pieces) {
                pieces.emplace_back(piece.c_str());
            }
            for (const MessageBox& box : r.seen.boxes) {
                boxes.push_back({box.title.c_str(), box.text.c_str()});
            }
            for (const std::string& file : r.seen.config_files_asked) {
                files.emplace_back(file.c_str());
            }
        });
        fake_reset();
        return allocations;
    }

    static uint32_t calls_of(const CallRun& r, int32_t kind) {
        uint32_t n = 0;
        for (const FakeCall& c : r.calls) {
            n += c.kind == kind ? 1 : 0;
        }
        return n;
    }

    // The library's own heap traffic during the call is exactly the allocator's.
    static void expect_no_other_allocation(const Scenario& s, const CallRun& r) {
        if (heap_counter_blind()) {
            return;
        }
        const size_t library = r.heap_allocations - test_side_allocations(s, r);
        EXPECT_EQ(library, kCountsMalloc ? r.heap_requests : 0U)
            << "heap allocations of the library that did not come from its allocator";
    }

    static void expect_failure_handled(const Scenario& s, const Memory& m, const CallRun& r) {
        EXPECT_EQ(r.result, 254);
        if (r.failed_site == AllocSite::payload || r.failed_site == AllocSite::info_scratch) {
            EXPECT_EQ(calls_of(r, FAKE_SEND), 0U) << "sent without its payload";
        }
        if (r.failed_site == AllocSite::reply || r.failed_site == AllocSite::uart_reply) {
            EXPECT_EQ(calls_of(r, FAKE_FETCH), 0U) << "fetched without a reply buffer";
        }
        if (s.nulls_pointer) {
            EXPECT_TRUE(m.out.holds(std::vector<uint8_t>(m.out.size(), 0))) << "the host's pointer variable";
        } else {
            EXPECT_TRUE(m.out.canary_intact());
        }
        EXPECT_TRUE(m.second.canary_intact());
        EXPECT_EQ(live_blocks(), 0U) << "left allocated";
        EXPECT_EQ(g_context.last_uart_reply, nullptr);
    }

    static void expect_completed(const Scenario& s, const CallRun& r) {
        EXPECT_EQ(r.result, s.success);
        EXPECT_EQ(calls_of(r, FAKE_SEND), s.sends);
        EXPECT_EQ(calls_of(r, FAKE_FETCH), s.fetches) << "the scenario does not reach its fetch";
        EXPECT_EQ(live_blocks(), s.holds_after);
    }
};

const char* mode_name(FailMode mode) { return mode == FailMode::once ? "once" : "from_N_on"; }

TEST_F(AllocFailureTest, EveryExportSurvivesEveryFailedAllocation) {
    const std::vector<Scenario> scenarios = all_scenarios();
    // Every one of the 103 export names, and the three that also run with a block too large
    // for its slot.
    EXPECT_EQ(scenarios.size(), 103U + 3U);
    std::array<std::array<bool, 2>, kAllocSiteCount> failed_sites{};
    constexpr size_t kMostRequests = 16;

    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        for (const bool trace_on : {false, true}) {
            SCOPED_TRACE(trace_on ? "trace on" : "trace off");
            for (const FailMode mode : {FailMode::once, FailMode::from}) {
                SCOPED_TRACE(mode_name(mode));
                for (size_t n = 1;; ++n) {
                    SCOPED_TRACE("failing allocation " + std::to_string(n));
                    ASSERT_LE(n, kMostRequests) << "a call that never completes untouched";
                    const Memory m(s.out_bytes, s.second_bytes);
                    const CallRun r = run(s, m, trace_on, mode, n);
                    if (!r.failed) {
                        expect_completed(s, r);
                        expect_no_other_allocation(s, r);
                        break;
                    }
                    failed_sites[static_cast<size_t>(r.failed_site)][trace_on ? 1 : 0] = true;
                    SCOPED_TRACE(alloc_site_name(r.failed_site));
                    expect_failure_handled(s, m, r);
                    expect_no_other_allocation(s, r);
                }
                fresh_state(false);
            }
        }
    }

    for (int site = 0; site < kAllocSiteCount; ++site) {
        const auto which = static_cast<AllocSite>(site);
        // The configuration file is read by the POSIX platform layer only, which this
        // binary replaces with the recording platform: posix_platform_alloc_test.cpp, a
        // program of its own, fails that one.
        if (which == AllocSite::config_file) {
            continue;
        }
        EXPECT_TRUE(failed_sites[site][0]) << alloc_site_name(which) << " never failed with the trace off";
        EXPECT_TRUE(failed_sites[site][1]) << alloc_site_name(which) << " never failed with the trace on";
    }
}

// The counter is not blind: what the library's allocator takes from the heap is seen.
TEST_F(AllocFailureTest, HeapCounterSeesTheHeap) {
    if (heap_counter_blind()) {
        GTEST_SKIP() << "valgrind replaces the counting operator new; the sanitizer build counts";
    }
    static int* volatile words = nullptr; // escapes, so the pair cannot be elided
    const size_t counted = heap_allocations_during([] {
        words = new int[4];
        delete[] words;
        release(allocate(AllocSite::uart_reply, slot_bytes(AllocSite::uart_reply) + 1));
    });
    EXPECT_EQ(counted, kCountsMalloc ? 2U : 1U);
}

} // namespace
} // namespace kalvesta::testing
