// The command facts of src/exports.tsv against what the shipping library sends: every export
// is called once (a channel export once per channel) with harmless arguments through the
// fake driver, and its command block must carry the class, code, timeout and payload size
// that its row gives; an export whose row names no command must send none. The rows and a
// call of each export come from the table (export_facts.inc, made in the build).
#include <gmock/gmock.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/blackbox.h"
#include "support/param_name.h"

namespace kalvesta::testing {
namespace {

// What the calls pass: small byte lists and texts, zero parameter words, and memory large
// enough for any reply.
struct CallBuffers {
    uint32_t board = 7;
    int32_t channel = 1;
    uint32_t selector = 0;
    const char* text = "A";
    uint8_t bytes_in[3] = {1, 2, 3};
    uint32_t byte_count = 3;
    int32_t words[16] = {};
    KalvestaBlockRecord block{};
    KalvestaDataRecord data{};
    KalvestaRollRecord roll{};
    KalvestaRollRecordV1V2 roll_v1v2{};
    char text_out[256] = {};
    uint8_t bytes_out[256] = {};
    uint8_t* serial_reply = nullptr;
    uint32_t serial_size = 0;
    uint32_t driver_count = 0;
};

struct TableFact {
    const char* name;
    const char* klass;
    const char* code;
    const char* timeout_ms;
    const char* data_size;
    const char* success;
    int32_t (*call)(CallBuffers&);
};

#include "export_facts.inc"

// Failure messages name the export rather than dump the row's bytes.
[[maybe_unused]] void PrintTo(const TableFact& row, std::ostream* os) { *os << row.name; }

constexpr uint8_t kMarker = 0xAA;

uint32_t number(const std::string& text) { return static_cast<uint32_t>(std::stoul(text)); }

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);) {
        parts.push_back(part);
    }
    return parts;
}

// The DataSize a row names, for the arguments CallBuffers passes.
uint32_t expected_data_size(const std::string& rule, const CallBuffers& b) {
    if (rule == "count") {
        return b.byte_count;
    }
    if (rule == "count+2") {
        return b.byte_count + 2;
    }
    if (rule == "text+1") {
        return static_cast<uint32_t>(std::strlen(b.text) + 1);
    }
    return number(rule);
}

uint32_t word_at(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

std::vector<FakeCall> sends() {
    std::vector<FakeCall> found;
    for (const FakeCall& call : driver_calls()) {
        if (call.kind == FAKE_SEND) {
            found.push_back(call);
        }
    }
    return found;
}

class ExportTableFacts : public BlackBoxTest, public ::testing::WithParamInterface<TableFact> {};

TEST_P(ExportTableFacts, CommandBlockIsTheRowsOne) {
    const TableFact& row = GetParam();
    const std::string code = row.code;
    if (code == "-") {
        // A driver answers 1 for success, its clean-up included, which _CLEANUPMEAS passes on.
        const FakeLifecycle succeeding{1, 1, 1, 1, 1, 1};
        fake_set_lifecycle(&succeeding);
        CallBuffers b;
        const int32_t result = row.call(b);
        EXPECT_TRUE(sends().empty()) << row.name << " sends a command its row does not name";
        EXPECT_THAT(split(row.success, ' '), ::testing::Contains(std::to_string(result)));
        return;
    }
    const std::vector<std::string> codes = split(code, '/');
    for (size_t channel = 0; channel < codes.size(); ++channel) {
        fake_reset();
        CallBuffers b;
        b.channel = static_cast<int32_t>(channel + 1);
        row.call(b);
        const std::vector<FakeCall> sent = sends();
        ASSERT_EQ(sent.size(), 1U) << row.name << " on channel " << b.channel;
        const uint8_t* block = sent[0].command;
        EXPECT_EQ(block[0], number(row.klass)) << "class";
        EXPECT_EQ(block[1], number(codes[channel])) << "code on channel " << b.channel;
        EXPECT_EQ(block[2], kMarker);
        EXPECT_EQ(word_at(block + 4), number(row.timeout_ms)) << "timeout";
        EXPECT_EQ(word_at(block + 8), expected_data_size(row.data_size, b)) << "DataSize";
        if (b.serial_reply != nullptr) {
            EXPECT_EQ(_CLOSE_UART_COM(b.board), 0); // the library's reply buffer goes back
        }
    }
}

// The claim every export takes on entry: called while another call holds it (here a driver
// calling back from inside the outer call's send), every export of the table answers 254 and
// does nothing else: no driver call, no trace, nothing written to the caller's memory, and
// the outer call ends as it would alone. An export that skipped the claim would send, trace
// or fill its buffers here.
struct InnerRun {
    const TableFact* row = nullptr;
    CallBuffers buffers;
    int32_t result = -1;
};

void FAKE_CALL run_inner_export(void* context) {
    auto* run = static_cast<InnerRun*>(context);
    run->result = run->row->call(run->buffers);
}

TEST_P(ExportTableFacts, RefusedWhileTheLibraryIsClaimed) {
    const TableFact& row = GetParam();
    start("ISA", true);
    const auto outer = [](uint8_t nested) {
        Answer a = Answer::status(0);
        a.nested = nested;
        push(a);
        return _VOLTMETRE_START(7, 1, 1, 2, 3, 4, 5);
    };
    ASSERT_EQ(outer(FAKE_NESTED_NONE), 0);
    const Captured alone = take();
    const size_t alone_calls = driver_calls().size();
    fake_reset();

    InnerRun run{&row, {}, -1};
    fake_set_nested_hook(run_inner_export, &run);
    EXPECT_EQ(outer(FAKE_NESTED_IN_SEND), 0);
    fake_set_nested_hook(nullptr, nullptr);
    EXPECT_EQ(run.result, 254);
    EXPECT_EQ(driver_calls().size(), alone_calls) << "the refused call reached the driver";
    EXPECT_EQ(take().pieces, alone.pieces) << "the refused call wrote trace";
    const CallBuffers untouched;
    EXPECT_EQ(std::memcmp(run.buffers.words, untouched.words, sizeof untouched.words), 0);
    EXPECT_EQ(std::memcmp(&run.buffers.block, &untouched.block, sizeof untouched.block), 0);
    EXPECT_EQ(std::memcmp(&run.buffers.data, &untouched.data, sizeof untouched.data), 0);
    EXPECT_EQ(std::memcmp(&run.buffers.roll, &untouched.roll, sizeof untouched.roll), 0);
    EXPECT_EQ(std::memcmp(&run.buffers.roll_v1v2, &untouched.roll_v1v2, sizeof untouched.roll_v1v2), 0);
    EXPECT_EQ(std::memcmp(run.buffers.text_out, untouched.text_out, sizeof untouched.text_out), 0);
    EXPECT_EQ(std::memcmp(run.buffers.bytes_out, untouched.bytes_out, sizeof untouched.bytes_out), 0);
    EXPECT_EQ(run.buffers.serial_reply, nullptr);
    EXPECT_EQ(run.buffers.serial_size, 0U);
    EXPECT_EQ(run.buffers.driver_count, 0U);
    // The claim was given back, the trace and the board as they were.
    fake_reset();
    EXPECT_EQ(outer(FAKE_NESTED_NONE), 0);
    EXPECT_EQ(take().pieces, alone.pieces);
    EXPECT_EQ(_RESETBOARD(7), 0) << "the board is still found";
}

INSTANTIATE_TEST_SUITE_P(EveryExport, ExportTableFacts, ::testing::ValuesIn(kTableFacts), ByName());

} // namespace
} // namespace kalvesta::testing
