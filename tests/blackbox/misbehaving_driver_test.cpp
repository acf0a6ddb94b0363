// The shipping library against a driver that breaks its contract: it rewrites the status
// block during the fetch, writes past the reply it was asked for, calls back into the library
// from inside a send or fetch, or announces a reply larger than any host buffer. Caller
// memory sits against an inaccessible page, so a copy of the wrong size faults at once.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "support/blackbox.h"
#include "support/guarded_memory.h"

namespace kalvesta::testing {
namespace {

class MisbehavingDriver : public BlackBoxTest {};

// One reply-carrying export: the answer its good exchange needs (a reply of size bytes, with
// the status it must come with), the call with caller memory of exactly that size, and the
// result and bytes of a good exchange.
struct ReplySite {
    const char* name;
    uint32_t size;       // announced and delivered
    uint16_t comm;       // the Status_Comm of a good exchange
    size_t caller_bytes; // what the caller's memory holds
    size_t filled;       // a good exchange writes bytes [0, filled) and [untouched_end, caller_bytes)
    size_t untouched_end;
    std::function<int32_t(uint8_t* out)> call;
};

uint8_t* g_serial_reply = nullptr;
uint32_t g_serial_size = 0;

const std::vector<ReplySite>& reply_sites() {
    static const std::vector<ReplySite> sites = {
        {"_READ_EEPROM", 4036, 1, 4036, 4036, 4036, [](uint8_t* out) { return _READ_EEPROM(1, out, 0, 0); }},
        {"_INFO_BOOT", 100, 1, 100, 100, 100, [](uint8_t* out) { return _INFO_BOOT(1, reinterpret_cast<char*>(out)); }},
        {"_RECEIVE_UART_COM", 64, 0, 0, 0, 0,
         [](uint8_t*) { return _RECEIVE_UART_COM(1, &g_serial_reply, &g_serial_size); }},
        // Eight reply bytes for a nine-word result: the other words stay the caller's.
        {"_VOLTMETRE_RESULTATS", 8, 0, 36, 8, 36,
         [](uint8_t* out) { return _VOLTMETRE_RESULTATS(1, 1, reinterpret_cast<int32_t*>(out)); }},
        {"_SCOPE_RESULTATS", 36 + 100, 0, KALVESTA_BLOCK_RECORD_BYTES, 8, 40,
         [](uint8_t* out) { return _SCOPE_RESULTATS(1, 1, reinterpret_cast<KalvestaBlockRecord*>(out)); }},
        {"_ROLLING_RESULTATS_V1V2", 36 + 40, 0, KALVESTA_ROLL_RECORD_V1V2_BYTES, 36, KALVESTA_ROLL_RECORD_V1V2_BYTES,
         [](uint8_t* out) { return _ROLLING_RESULTATS_V1V2(1, reinterpret_cast<KalvestaRollRecordV1V2*>(out)); }},
        {"_ROLLING_RESULTATS", 36 + 40, 0, KALVESTA_ROLL_RECORD_BYTES, 36, KALVESTA_ROLL_RECORD_BYTES,
         [](uint8_t* out) { return _ROLLING_RESULTATS(1, 1, reinterpret_cast<KalvestaRollRecord*>(out)); }},
    };
    return sites;
}

// Zero counts in the rolling headers, so that the reply's words are a valid empty read.
std::vector<uint8_t> reply_for(const ReplySite& site) {
    std::vector<uint8_t> bytes = pattern(site.size, 7);
    if (std::string(site.name).find("ROLLING") != std::string::npos) {
        std::fill(bytes.begin(), bytes.begin() + 36, 0);
    }
    return bytes;
}

void release_serial_reply() {
    EXPECT_EQ(_CLOSE_UART_COM(1), 0);
    g_serial_reply = nullptr;
    g_serial_size = 0;
}

// What a driver that keeps the status block's address writes into it while the fetch runs.
struct StatusRewrite {
    const char* what;
    void (*apply)(Answer&);
};

const StatusRewrite kStatusRewrites[] = {
    {"size grown to 20000", [](Answer& a) { a.size_during_fetch = 20000; }},
    {"size grown one past the largest reply", [](Answer& a) { a.size_during_fetch = 4036 + 1; }},
    {"size grown to 2^32 - 1", [](Answer& a) { a.size_during_fetch = 0U - 1; }},
    {"both statuses set",
     [](Answer& a) {
         a.status_during_fetch = true;
         a.general_during_fetch = 1;
         a.comm_during_fetch = 5;
     }},
};

// The driver rewrites the status block during the fetch: the announced size, up to one far
// past the buffer the reply was made for, or the statuses. The reply is judged and copied by
// the status block as the send left it.
TEST_F(MisbehavingDriver, StatusRewrittenDuringTheFetchIsNotBelieved) {
    for (const ReplySite& site : reply_sites()) {
        SCOPED_TRACE(site.name);
        for (const StatusRewrite& rewrite : kStatusRewrites) {
            fake_reset();
            GuardedBuffer out(site.caller_bytes);
            Answer a = Answer::with_reply(reply_for(site), site.comm);
            rewrite.apply(a);
            push(a);
            EXPECT_EQ(site.call(out.data()), site.comm == 1 ? 0 : site.comm) << rewrite.what;
            EXPECT_TRUE(out.canary_intact(site.filled, site.untouched_end)) << rewrite.what;
            if (g_serial_reply != nullptr) {
                EXPECT_EQ(g_serial_size, site.size);
                EXPECT_EQ(std::vector<uint8_t>(g_serial_reply, g_serial_reply + g_serial_size), reply_for(site));
                release_serial_reply();
            }
        }
    }
}

// 256 bytes past the reply land in the guard behind the library's buffer: the exchange
// fails with 254, the caller gets nothing, the trace says why, and the next exchange runs
// with the context as configured (trace off, no pause) and the guard restored.
TEST_F(MisbehavingDriver, WritingPastTheReplyFailsTheExchangeAndHarmsNothing) {
    for (const ReplySite& site : reply_sites()) {
        SCOPED_TRACE(site.name);
        for (uint32_t size : {site.size, 5000U}) {
            for (const bool trace : {false, true}) {
                start("ISA", trace);
                GuardedBuffer out(std::max<size_t>(site.caller_bytes, site.caller_bytes != 0 ? size : 0));
                ReplySite sized = site;
                sized.size = size;
                Answer bad = Answer::with_reply(reply_for(sized), site.comm);
                bad.overrun = 256;
                push(bad);
                EXPECT_EQ(site.call(out.data()), 254) << size;
                EXPECT_TRUE(out.canary_intact()) << size;
                EXPECT_EQ(g_serial_reply, nullptr);
                const Captured seen = take();
                if (trace) {
                    EXPECT_THAT(
                        seen.pieces,
                        ::testing::Contains("Kalvesta : GetMeasBoardResult wrote past the reply: exchange failed\n"));
                }
                start("ISA", false);
                push(Answer::with_reply(reply_for(sized), site.comm));
                EXPECT_EQ(site.call(out.data()), site.comm == 1 ? 0 : site.comm) << "the next exchange, " << size;
                EXPECT_TRUE(take().pieces.empty()) << "the trace stays off";
                if (g_serial_reply != nullptr) {
                    release_serial_reply();
                }
            }
        }
    }
}

// Every buffer the library hands the driver is aligned as malloc's is for any type, slots
// and heap alike, so that a driver using aligned vector stores does not fault.
TEST_F(MisbehavingDriver, EveryLibraryBufferHandedToTheDriverIsAligned) {
    constexpr uint32_t kAlignment = alignof(std::max_align_t);
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"payload slot", [] { (void)_VOLTMETRE_START(1, 1, 1, 2, 3, 4, 5); }},
        {"payload heap",
         [] {
             const std::vector<uint8_t> data(5000, 1);
             (void)_WRITE_EEPROM_EXP(1, data.data(), 0, static_cast<uint32_t>(data.size()));
         }},
        {"open payload", [] { (void)_OPEN_UART_COM(1, 9600); }},
        {"eeprom address",
         [] {
             uint8_t out[16] = {};
             (void)_READ_EEPROM(1, out, 1, 2);
         }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        fake_reset();
        call();
        for (const FakeCall& c : driver_calls_of(FAKE_SEND)) {
            EXPECT_EQ(c.pointer_null, 0);
            EXPECT_EQ(c.address_mod % kAlignment, 0U);
        }
    }
    for (const ReplySite& site : reply_sites()) {
        SCOPED_TRACE(site.name);
        for (uint32_t size : {site.size, 5000U}) {
            fake_reset();
            GuardedBuffer out(std::max<size_t>(site.caller_bytes, site.caller_bytes != 0 ? size : 0));
            ReplySite sized = site;
            sized.size = size;
            push(Answer::with_reply(reply_for(sized), site.comm));
            (void)site.call(out.data());
            for (const FakeCall& c : driver_calls()) {
                if ((c.kind == FAKE_SEND && c.pointer_null == 0) || c.kind == FAKE_FETCH) {
                    EXPECT_EQ(c.address_mod % kAlignment, 0U) << "call kind " << c.kind << ", " << size;
                }
            }
            if (g_serial_reply != nullptr) {
                release_serial_reply();
            }
        }
    }
}

// ---- Calls back into the library from inside a driver call ---------------------------------

struct NestedCall {
    const char* name;
    std::function<int32_t()> call;
};

uint8_t* g_inner_reply = nullptr;
uint32_t g_inner_size = 0;

const std::vector<NestedCall>& nested_calls() {
    static const std::vector<NestedCall> calls = {
        {"_RECEIVE_UART_COM", [] { return _RECEIVE_UART_COM(1, &g_inner_reply, &g_inner_size); }},
        {"_CLOSE_UART_COM", [] { return _CLOSE_UART_COM(1); }},
        {"_VOLTMETRE_RESULTATS",
         [] {
             int32_t result[KALVESTA_VOLTMETRE_RESULTATS_WORDS] = {};
             return _VOLTMETRE_RESULTATS(1, 1, result);
         }},
        {"_VOLTMETRE_START", [] { return _VOLTMETRE_START(1, 1, 9, 9, 9, 9, 9); }},
        {"_CLOSEBOARD", [] { return _CLOSEBOARD(); }},
        {"_WAITBOARDINIT",
         [] {
             uint32_t count = 0;
             return _WAITBOARDINIT(0, 0, &count);
         }},
        {"_CLEANUPMEAS", [] { return _CLEANUPMEAS(); }},
        {"_IS_APPLI_DOWNLOADABLE", [] { return _IS_APPLI_DOWNLOADABLE(); }},
        {"_INFO_APPLI",
         [] {
             char text[64] = {};
             return _INFO_APPLI(1, text);
         }},
        {"_APPLI_START", [] { return _APPLI_START(1, "USB"); }},
        {"_RESETBOARD", [] { return _RESETBOARD(1); }},
        {"_DOWNLOAD_APPLI", [] { return _DOWNLOAD_APPLI(); }},
        {"_PROGRAM_EPLD", [] { return _PROGRAM_EPLD(); }},
        {"_IS_BOOT_DOWNLOADABLE", [] { return _IS_BOOT_DOWNLOADABLE(); }},
        {"_READ_EEPROM",
         [] {
             uint8_t bytes[64] = {};
             return _READ_EEPROM(1, bytes, 0, 0);
         }},
        {"_WRITE_EEPROM",
         [] {
             const uint8_t bytes[4] = {1, 2, 3, 4};
             return _WRITE_EEPROM(1, bytes, sizeof bytes);
         }},
        {"_WRITE_EEPROM_EXP",
         [] {
             const uint8_t bytes[4] = {1, 2, 3, 4};
             return _WRITE_EEPROM_EXP(1, bytes, 0, sizeof bytes);
         }},
        {"_AUTOTEST_RAM",
         [] {
             uint8_t report[64] = {};
             return _AUTOTEST_RAM(1, "A", report);
         }},
        {"_OPEN_UART_COM", [] { return _OPEN_UART_COM(1, 9600); }},
        {"_SEND_UART_COM",
         [] {
             const uint8_t bytes[2] = {'h', 'i'};
             return _SEND_UART_COM(1, bytes, sizeof bytes);
         }},
        {"_INFO_BOOT",
         [] {
             char text[64] = {};
             return _INFO_BOOT(1, text);
         }},
    };
    return calls;
}

struct NestedRun {
    const NestedCall* inner = nullptr;
    std::vector<int32_t> results;
};

void FAKE_CALL run_inner(void* context) {
    auto* run = static_cast<NestedRun*>(context);
    run->results.push_back(run->inner->call());
}

// A receive whose send or fetch calls another export: the inner call answers 254 and makes
// no driver call, the outer one completes as it would have, and only its reply is held
// (the inner one would have leaked: LeakSanitizer and valgrind see it).
TEST_F(MisbehavingDriver, NestedCallsAreRefusedAndChangeNothing) {
    const std::vector<uint8_t> outer_bytes = pattern(48, 3);
    for (const NestedCall& inner : nested_calls()) {
        SCOPED_TRACE(inner.name);
        for (const uint8_t when : {uint8_t{FAKE_NESTED_IN_SEND}, uint8_t{FAKE_NESTED_IN_FETCH}}) {
            start("ISA", false);
            NestedRun run{&inner, {}};
            fake_set_nested_hook(run_inner, &run);
            Answer outer = Answer::with_reply(outer_bytes, 5);
            outer.nested = when;
            push(outer);
            push(Answer::with_reply(pattern(16, 9), 6)); // what a nested exchange would get
            uint8_t* reply = nullptr;
            uint32_t size = 0;
            EXPECT_EQ(_RECEIVE_UART_COM(1, &reply, &size), 5);
            EXPECT_THAT(run.results, ::testing::ElementsAre(254));
            EXPECT_EQ(driver_calls_of(FAKE_SEND).size(), 1U) << "the nested call sent nothing";
            EXPECT_EQ(driver_calls().size(), 2U);
            ASSERT_NE(reply, nullptr);
            EXPECT_EQ(std::vector<uint8_t>(reply, reply + size), outer_bytes);
            EXPECT_EQ(g_inner_reply, nullptr);
            fake_reset();
            // The board is still found and the context as it was: the next exchange runs.
            EXPECT_EQ(_RESETBOARD(1), 0);
            EXPECT_EQ(_CLOSE_UART_COM(1), 0);
        }
    }
}

// ---- Replies larger than any host buffer -------------------------------------------------------

// The exports that copy a whole reply into a caller buffer of unknown size refuse one larger
// than KALVESTA_REPLY_BUFFER_BYTES before anything is fetched or copied; one of exactly that
// size still arrives whole.
TEST_F(MisbehavingDriver, RepliesBeyondTheHostBufferSizeAreRefused) {
    struct Case {
        const char* name;
        uint16_t comm;
        std::function<int32_t(uint8_t*)> call;
    };
    const std::vector<Case> cases = {
        {"_INFO_BOOT", 1, [](uint8_t* out) { return _INFO_BOOT(1, reinterpret_cast<char*>(out)); }},
        {"_INFO_APPLI", 1, [](uint8_t* out) { return _INFO_APPLI(1, reinterpret_cast<char*>(out)); }},
        {"_READ_EEPROM", 1, [](uint8_t* out) { return _READ_EEPROM(1, out, 0, 0); }},
        {"_AUTOTEST_RAM", 1, [](uint8_t* out) { return _AUTOTEST_RAM(1, "A", out); }},
        {"_RECEIVE_UART_COM", 0, [](uint8_t*) { return _RECEIVE_UART_COM(1, &g_serial_reply, &g_serial_size); }},
    };
    const std::vector<uint8_t> largest = pattern(KALVESTA_REPLY_BUFFER_BYTES + 64, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuardedBuffer out(KALVESTA_REPLY_BUFFER_BYTES);
        for (const uint32_t over : {64U, 1U}) {
            fake_reset();
            out.fill_canary();
            push(Answer::with_reply(
                std::vector<uint8_t>(largest.begin(), largest.begin() + KALVESTA_REPLY_BUFFER_BYTES + over), c.comm));
            EXPECT_EQ(c.call(out.data()), 254);
            EXPECT_TRUE(driver_calls_of(FAKE_FETCH).empty());
            EXPECT_TRUE(out.canary_intact());
            EXPECT_EQ(g_serial_reply, nullptr);
        }
        fake_reset();
        push(Answer::with_reply(std::vector<uint8_t>(largest.begin(), largest.begin() + KALVESTA_REPLY_BUFFER_BYTES),
                                c.comm));
        EXPECT_EQ(c.call(out.data()), c.comm == 1 && std::string(c.name) == "_AUTOTEST_RAM" ? 1 : 0);
        EXPECT_EQ(driver_calls_of(FAKE_FETCH).size(), 1U);
        if (g_serial_reply != nullptr) {
            EXPECT_EQ(g_serial_size, KALVESTA_REPLY_BUFFER_BYTES);
            release_serial_reply();
        }
    }
}

} // namespace
} // namespace kalvesta::testing
