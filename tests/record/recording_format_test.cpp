// The recording format: every kind of call survives a write and a read; damage costs the
// damaged line and what follows, and is said with file and line.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <sstream>

#include "recording.h"

namespace kalvesta::drivers {
namespace {

RecordedCall send(uint8_t klass, uint8_t code, std::vector<uint8_t> payload, MeasBoardStatus status) {
    RecordedCall c;
    c.call = DriverCall::SendMeasBoardCmd;
    c.board = 3;
    c.command = MeasBoardCmd{klass, code, kMarker, 0, 5000, static_cast<uint32_t>(payload.size())};
    c.payload = std::move(payload);
    c.status = status;
    c.result = 1;
    return c;
}

// The size asked for is that of the reply, taken before the reply is moved away; a caller that
// needs them to differ sets size afterwards.
RecordedCall fetch(std::vector<uint8_t> reply, uint8_t result = 1) {
    RecordedCall c;
    c.call = DriverCall::GetMeasBoardResult;
    c.board = 3;
    c.size = static_cast<uint32_t>(reply.size());
    c.reply = std::move(reply);
    c.result = result;
    return c;
}

// Covers each driver function, and pointer arguments that are given, given but empty, and null.
// The tests below rely on the order, calls[3] being the reset that follows three other good calls.
std::vector<RecordedCall> every_kind() {
    std::vector<RecordedCall> calls(5);
    calls[0].call = DriverCall::LoadMeasDrivers;
    calls[0].result = 1;
    calls[1].call = DriverCall::EnumMeasDrivers;
    calls[1].first = 7;
    // The largest 32-bit value, which has to survive as a JSON number without a sign or rounding.
    calls[1].second = 0xFFFFFFFFu;
    calls[1].count = 2;
    calls[2].call = DriverCall::InitialiseMeasBoard;
    calls[2].board = 3;
    calls[3].call = DriverCall::ResetMeasBoard;
    calls[3].board = 0xFFFFFFFFu;
    calls[4].call = DriverCall::CleanupMeas;
    calls.push_back(send(1, 39, {}, {0, 0, 2036}));
    calls.push_back(fetch(std::vector<uint8_t>(2036, 0xA5)));
    calls.push_back(send(0, 8, {0x20, 2, 0x00, 0xFF}, {0, 3, 0}));
    calls.push_back(fetch({}, 0));
    // A send with its pointers null. A missing payload must stay apart from an empty one, such as
    // that of the first send above.
    RecordedCall no_pointers = send(1, 3, {}, {});
    no_pointers.command.reset();
    no_pointers.payload.reset();
    no_pointers.status.reset();
    no_pointers.result = 0;
    calls.push_back(no_pointers);
    // With no buffer given the size may be 40 while the reply is empty; with a buffer such a
    // difference is damage.
    RecordedCall no_buffer = fetch({});
    no_buffer.buffer_given = false;
    no_buffer.size = 40;
    calls.push_back(no_buffer);
    RecordedCall no_count;
    no_count.call = DriverCall::EnumMeasDrivers;
    calls.push_back(no_count);
    // Gives each call its own numbers, so that a swapped or lost call shows: calls[2] gets
    // sequence 3, time 2000 and duration 2.
    for (size_t i = 0; i < calls.size(); ++i) {
        calls[i].sequence = i + 1;
        calls[i].time_us = 1000 * i;
        calls[i].duration_us = i;
    }
    return calls;
}

std::string recording_text(const std::vector<RecordedCall>& calls) {
    RecordingHeader header{"3.1.1", "linux-x86_64", "/opt/driver/libtarvion.so", 12345, "2026-01-02T03:04:05Z",
                           "/opt/boards/B.board.json"};
    std::string text = header_line(header);
    for (const RecordedCall& c : calls) {
        text += call_line(c);
    }
    return text;
}

// The ASSERT on has_value guards the dereference after it, and leaves only this function: the
// caller goes on with its next call.
void expect_same(const RecordedCall& a, const RecordedCall& b) {
    EXPECT_EQ(a.sequence, b.sequence);
    EXPECT_EQ(a.time_us, b.time_us);
    EXPECT_EQ(a.duration_us, b.duration_us);
    EXPECT_EQ(a.call, b.call);
    EXPECT_EQ(a.board, b.board);
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
    EXPECT_EQ(a.count, b.count);
    ASSERT_EQ(a.command.has_value(), b.command.has_value());
    if (a.command) {
        // Compares the block's bytes, so a field added to it is covered without a change here.
        EXPECT_EQ(0, std::memcmp(&*a.command, &*b.command, sizeof *a.command));
    }
    EXPECT_EQ(a.payload, b.payload);
    ASSERT_EQ(a.status.has_value(), b.status.has_value());
    if (a.status) {
        EXPECT_EQ(0, std::memcmp(&*a.status, &*b.status, sizeof *a.status));
    }
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.buffer_given, b.buffer_given);
    EXPECT_EQ(a.reply, b.reply);
    EXPECT_EQ(a.result, b.result);
}

TEST(RecordingFormat, EveryKindOfCallReadsBackAsWritten) {
    const std::vector<RecordedCall> calls = every_kind();
    std::istringstream in(recording_text(calls));
    const Recording read = read_recording(in, "rec.jsonl");
    EXPECT_EQ(read.damage, "");
    EXPECT_EQ(read.header.driver_path, "/opt/driver/libtarvion.so");
    EXPECT_EQ(read.header.driver_size, 12345u);
    EXPECT_EQ(read.header.platform, "linux-x86_64");
    EXPECT_EQ(read.header.board_description, "/opt/boards/B.board.json");
    ASSERT_EQ(read.calls.size(), calls.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i));
        expect_same(read.calls[i], calls[i]);
        EXPECT_EQ(read.calls[i].line, i + 2);
    }
}

TEST(RecordingFormat, ALineIsOneJsonObjectWithItsBytesInHex) {
    // Fixes the exact text, with its field order, lower-case hex (0x20, 0xAB gives 20ab) and line
    // end. Sequence and times are the defaults, as send sets none.
    EXPECT_EQ(call_line(send(0, 8, {0x20, 0xAB}, {0, 3, 0})),
              "{\"seq\":0,\"t_us\":0,\"dur_us\":0,\"call\":\"SendMeasBoardCmd\",\"board\":3,\"command\":{\"class\":0,"
              "\"code\":8,\"marker\":170,\"reserved\":0,\"timeout\":5000,\"data_size\":2},\"payload\":\"20ab\","
              "\"status\":{\"general\":0,\"comm\":3,\"size\":0},\"result\":1}\n");
}

struct Damaged {
    const char* what;
    std::string text; // appended to a header and three good calls
    size_t calls_kept;
    std::string message;
};

class DamagedRecording : public ::testing::TestWithParam<Damaged> {};

TEST_P(DamagedRecording, SaysFileAndLineAndKeepsTheCallsBefore) {
    const std::vector<RecordedCall> calls = every_kind();
    const std::string good = recording_text({calls.begin(), calls.begin() + 3});
    // A good call follows the damage; keeping 3 calls and not 4 shows that reading stops there.
    std::istringstream in(good + GetParam().text + call_line(calls[3]));
    const Recording read = read_recording(in, "rec.jsonl");
    EXPECT_EQ(read.damage, GetParam().message);
    EXPECT_EQ(read.calls.size(), GetParam().calls_kept);
}

// The rows end in a line feed, so they are whole lines with wrong content and not lines cut short.
// 256 is one more than an 8-bit result holds, and abc has an odd digit that makes no byte.
const Damaged kDamaged[] = {
    {"bad JSON", "{\"seq\":4,\n", 3, "rec.jsonl:5: not valid JSON"},
    {"unknown function", "{\"seq\":4,\"t_us\":0,\"dur_us\":0,\"call\":\"Explode\",\"result\":1}\n", 3,
     "rec.jsonl:5: \"Explode\" is not a driver function"},
    {"missing field", "{\"seq\":4,\"t_us\":0,\"dur_us\":0,\"call\":\"InitialiseMeasBoard\",\"result\":1}\n", 3,
     "rec.jsonl:5: \"board\" is missing or not an unsigned number in range"},
    {"result out of range", "{\"seq\":4,\"t_us\":0,\"dur_us\":0,\"call\":\"CleanupMeas\",\"result\":256}\n", 3,
     "rec.jsonl:5: \"result\" is missing or not an unsigned number in range"},
    {"odd hex",
     "{\"seq\":4,\"t_us\":0,\"dur_us\":0,\"call\":\"GetMeasBoardResult\",\"board\":0,\"size\":1,\"reply\":\"abc\","
     "\"result\":1}\n",
     3, "rec.jsonl:5: \"reply\" is not hexadecimal bytes"},
};

INSTANTIATE_TEST_SUITE_P(Lines, DamagedRecording, ::testing::ValuesIn(kDamaged), [](const auto& param_info) {
    std::string name = param_info.param.what;
    // GoogleTest accepts only letters, digits and underscores in a parameter's name, so bad JSON
    // becomes bad_JSON. Two rows must not give the same name.
    for (char& c : name) {
        // isalnum is undefined for a negative char, hence the cast.
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
});

TEST(DamagedRecording, ALastLineCutShortCostsThatLineOnly) {
    const std::vector<RecordedCall> calls = every_kind();
    std::string text = recording_text({calls.begin(), calls.begin() + 4});
    text.resize(text.size() - 10); // a crash in the middle of the last write
    std::istringstream in(text);
    const Recording read = read_recording(in, "rec.jsonl");
    EXPECT_EQ(read.damage, "rec.jsonl:5: the last line is cut short (a recording ended mid-line)");
    EXPECT_EQ(read.calls.size(), 3u);
}

TEST(DamagedRecording, AHeaderOfAnotherVersionOrFormatIsRefused) {
    // Versions on either side of 1 are refused, and an empty first line is bad JSON, not skipped.
    const struct {
        std::string first_line;
        std::string message;
    } cases[] = {
        {"{\"format\":\"kalvesta-recording\",\"version\":2}", "rec.jsonl:1: format version 2 is not known (this "
                                                              "reader knows version 1)"},
        {"{\"format\":\"kalvesta-recording\",\"version\":0}", "rec.jsonl:1: format version 0 is not known (this "
                                                              "reader knows version 1)"},
        {"{\"seq\":1}", "rec.jsonl:1: not a recording (the first line has no \"format\": \"kalvesta-recording\")"},
        {"", "rec.jsonl:1: not valid JSON"},
    };
    for (const auto& c : cases) {
        // The good call after the header must not be read, hence the check for no calls.
        std::istringstream in(c.first_line + "\n" + call_line(every_kind()[0]));
        const Recording read = read_recording(in, "rec.jsonl");
        EXPECT_EQ(read.damage, c.message);
        EXPECT_TRUE(read.calls.empty());
    }
}

} // namespace
} // namespace kalvesta::drivers
