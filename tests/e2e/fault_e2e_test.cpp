// Faults injected through the virtual board's configuration, as the library reports them.
#include <array>
#include <cstring>
#include <functional>
#include <optional>

#include "e2e_fixture.h"

namespace kalvesta::e2e {
namespace {

// Repeats the fixture's constant, which is protected and so out of reach of the free functions
// below.
constexpr uint32_t kBoard = 1;
// Four bytes of 0x5A, so a 32-bit word compares equal to it whether the buffer was filled by words
// or by memset with 0x5A.
constexpr int32_t kUntouched = 0x5A5A5A5A;

// What a call returned, and whether its output buffer still holds the fill pattern. The flag tells
// a failure that came before any copying from one that came after it.
struct Outcome {
    int32_t result;
    bool output_untouched;
};

struct FaultCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    const char* config;
    Outcome expected;
    // The call under test; nullopt when the library lacks its export.
    std::function<std::optional<Outcome>()> call;
};

std::optional<Outcome> voltmeter_results() {
    auto* const results = KV_EXPORT(_VOLTMETRE_RESULTATS);
    if (results == nullptr) {
        return std::nullopt;
    }
    // One word longer than the largest reply allowed, so the tenth word shows an overrun.
    std::array<int32_t, 10> words;
    words.fill(kUntouched);
    const int32_t result = results(kBoard, 1, words.data());
    EXPECT_EQ(words[9], kUntouched) << "never more than nine words";
    return Outcome{result, words[0] == kUntouched};
}

std::optional<Outcome> voltmeter_start() {
    auto* const start = KV_EXPORT(_VOLTMETRE_START);
    if (start == nullptr) {
        return std::nullopt;
    }
    // A start has no output buffer, so the flag is fixed at true and its row in kCases must say
    // true as well.
    return Outcome{start(kBoard, 1, 0, 0, 0, 0, 0), true};
}

std::optional<Outcome> scope_results() {
    auto* const results = KV_EXPORT(_SCOPE_RESULTATS);
    if (results == nullptr) {
        return std::nullopt;
    }
    KalvestaBlockRecord record;
    std::memset(&record, 0x5A, sizeof record);
    const int32_t result = results(kBoard, 1, &record);
    // Both the header and the samples must keep the fill; a write to either one's first element
    // makes this false.
    return Outcome{result, record.header[0] == kUntouched && record.samples[0] == 0x5A};
}

std::optional<Outcome> rolling_results() {
    auto* const results = KV_EXPORT(_ROLLING_RESULTATS);
    if (results == nullptr) {
        return std::nullopt;
    }
    KalvestaRollRecord record;
    std::memset(&record, 0x5A, sizeof record);
    const int32_t result = results(kBoard, 1, &record);
    // Judged by the third header word, where scope_results looks at the first.
    return Outcome{result, record.header[2] == kUntouched};
}

std::optional<Outcome> eeprom_write() {
    auto* const write = KV_EXPORT(_WRITE_EEPROM);
    if (write == nullptr) {
        return std::nullopt;
    }
    const std::array<uint8_t, 3> payload{0, 1, 42};
    return Outcome{write(kBoard, payload.data(), payload.size()), true};
}

std::optional<Outcome> info_boot() {
    auto* const info = KV_EXPORT(_INFO_BOOT);
    if (info == nullptr) {
        return std::nullopt;
    }
    std::array<char, 64> text;
    text.fill('Z');
    const int32_t result = info(kBoard, text.data());
    return Outcome{result, text[0] == 'Z'};
}

std::optional<Outcome> ram_self_test() {
    auto* const self_test = KV_EXPORT(_AUTOTEST_RAM);
    if (self_test == nullptr) {
        return std::nullopt;
    }
    std::array<uint8_t, 32> reply;
    reply.fill(0x5A);
    const int32_t result = self_test(kBoard, "full", reply.data());
    return Outcome{result, reply[0] == 0x5A};
}

// Here the flag means that nothing came back: the receive runs even when the send failed, and size
// starts at 99 so that a 0 can only have been written by the receive. With the send fault the row
// expects a failed result and size 0.
std::optional<Outcome> serial_send_then_receive() {
    auto* const send = KV_EXPORT(_SEND_UART_COM);
    auto* const receive = KV_EXPORT(_RECEIVE_UART_COM);
    if (send == nullptr || receive == nullptr) {
        return std::nullopt;
    }
    const uint8_t byte = 'x';
    const int32_t result = send(kBoard, &byte, 1);
    uint8_t* reply = nullptr;
    uint32_t size = 99;
    EXPECT_EQ(receive(kBoard, &reply, &size), KALVESTA_OK);
    return Outcome{result, size == 0};
}

// Each row gives a name, a configuration line, the expected result and flag, and the call. The
// first three rows share voltmeter_results and differ only in the fault: status 7 comes back as 7
// with the words untouched, general 2 fails although the words were written, and a failed fetch
// fails with nothing written.
const FaultCase kCases[] = {
    {"StatusPassesThrough", "fault.measure.3 = status 7", {7, true}, voltmeter_results},
    {"GeneralStatusFails", "fault.measure.3 = general 2", {KALVESTA_EXCHANGE_FAILED, false}, voltmeter_results},
    {"FailedFetchCopiesNothing", "fault.measure.3 = fetch", {KALVESTA_EXCHANGE_FAILED, true}, voltmeter_results},
    {"OversizedWordReplyIsCut", "fault.measure.3 = oversized", {KALVESTA_OK, false}, voltmeter_results},
    {"OversizedBlockIsCutToTheRecord", "fault.measure.37 = oversized", {KALVESTA_OK, false}, scope_results},
    {"FailedSendOfAStart", "fault.measure.1 = send", {KALVESTA_EXCHANGE_FAILED, true}, voltmeter_start},
    {"ShortBlockIsRefused", "fault.measure.37 = short", {KALVESTA_EXCHANGE_FAILED, true}, scope_results},
    {"RollingStatus44IsAReadyReply", "fault.measure.62 = status 44", {44, false}, rolling_results},
    {"ShortRollingIsRefused", "fault.measure.62 = short", {KALVESTA_EXCHANGE_FAILED, true}, rolling_results},
    {"EepromWriteWantsStatus3", "fault.system.8 = status 1", {KALVESTA_EXCHANGE_FAILED, true}, eeprom_write},
    {"InformationWithGeneralStatus", "fault.system.252 = general 1", {KALVESTA_EXCHANGE_FAILED, false}, info_boot},
    {"SelfTestStatusPassesThrough", "fault.system.0 = status 2", {2, true}, ram_self_test},
    {"FailedSerialSendQueuesNothing",
     "fault.system.101 = send",
     {KALVESTA_EXCHANGE_FAILED, true},
     serial_send_then_receive},
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its messages instead
// of the bytes of the struct.
void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

// WithParamInterface rather than TestWithParam, because VirtualBoardTest already derives from
// ::testing::Test and a second such base would be ambiguous.
class FaultTest : public VirtualBoardTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, TurnsIntoTheLibrarysResult) {
    // Must come before start(), which reads the configuration; it replaces the empty one SetUp
    // wrote.
    configure(std::string(GetParam().config) + "\n");
    ASSERT_NO_FATAL_FAILURE(start());
    const std::optional<Outcome> outcome = GetParam().call();
    if (!outcome) {
        // The board is already running here; TearDown still runs after a skip and stops it.
        GTEST_SKIP() << "the export is missing";
    }
    EXPECT_EQ(outcome->result, GetParam().expected.result);
    EXPECT_EQ(outcome->output_untouched, GetParam().expected.output_untouched);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& param_info) {
                             // Gives names such as
                             // Faults/FaultTest.TurnsIntoTheLibrarysResult/StatusPassesThrough,
                             // where the default would be an index; make_scratch turns the slashes
                             // into underscores.
                             return std::string(param_info.param.name);
                         });

} // namespace
} // namespace kalvesta::e2e
