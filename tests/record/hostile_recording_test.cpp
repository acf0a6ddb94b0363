// A recording is input like any other: a line past the length limit, a read error, no memory
// for a line and a reply of another size than its fetch are each damage at that line, never
// the end of the file; the texts a reader quotes reach a terminal escaped.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "failing_allocator.h"
#include "recording.h"

namespace kalvesta::drivers {
namespace {

const std::string kHeader = "{\"format\":\"kalvesta-recording\",\"version\":1}\n";

std::string load_line(uint64_t seq) {
    return "{\"seq\":" + std::to_string(seq) + ",\"t_us\":0,\"dur_us\":0,\"call\":\"LoadMeasDrivers\",\"result\":1}";
}

// Size and reply are given apart so that they can disagree; two hex digits make a byte, so 0102ff
// holds 3.
std::string fetch_line(uint32_t size, const std::string& reply) {
    return "{\"seq\":3,\"t_us\":0,\"dur_us\":0,\"call\":\"GetMeasBoardResult\",\"board\":0,\"size\":" +
           std::to_string(size) + ",\"reply\":\"" + reply + "\",\"result\":1}";
}

// A header and two good calls, then the line under test.
std::string after_two_calls(const std::string& line) {
    return kHeader + load_line(1) + "\n" + load_line(2) + "\n" + line;
}

Recording read_text(const std::string& text) {
    std::istringstream in(text);
    return read_recording(in, "rec.jsonl");
}

TEST(HostileRecording, EachKindOfDamageCostsItsLineAndWhatFollows) {
    // Trailing spaces keep the line valid JSON while bringing it to the limit: load_line(3) has 65
    // bytes, so 1048511 spaces make 1048576. The line end is not counted.
    const std::string limit_pad(kRecordingLineLimit - load_line(3).size(), ' ');
    const struct {
        const char* what;
        std::string line;
        std::string damage; // empty: the line is a call like any other
    } cases[] = {
        {"a line of exactly the limit", load_line(3) + limit_pad + "\n", ""},
        {"a line one byte longer", load_line(3) + limit_pad + " \n",
         "rec.jsonl:4: the line is longer than 1048576 bytes, the longest a recording's line may be"},
        {"zero bytes to the end of the file, no line end", std::string(3 * kRecordingLineLimit, '\0'),
         "rec.jsonl:4: the line is longer than 1048576 bytes, the longest a recording's line may be"},
        {"a reply shorter than its fetch", fetch_line(4, "0102ff") + "\n",
         "rec.jsonl:4: the reply holds 3 bytes, not the 4 the fetch asked for"},
        {"a reply longer than its fetch", fetch_line(2, "0102ff") + "\n",
         "rec.jsonl:4: the reply holds 3 bytes, not the 2 the fetch asked for"},
        {"a reply as long as its fetch", fetch_line(3, "0102ff") + "\n", ""},
        {"control characters in a call's name",
         "{\"seq\":3,\"t_us\":0,\"dur_us\":0,\"call\":\"\\u001b[2J\\u009b1m\\r\\nok\",\"result\":1}\n",
         "rec.jsonl:4: \"\\x1b[2J\\u009b1m\\x0d\\x0aok\" is not a driver function"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Recording read = read_text(after_two_calls(c.line));
        EXPECT_EQ(read.damage, c.damage);
        EXPECT_EQ(read.calls.size(), c.damage.empty() ? 3u : 2u);
    }
}

TEST(HostileRecording, AHeaderFieldOfAnotherTypeIsDamage) {
    // A wrong type inside a driver object is damage, but a driver that is no object at all is
    // passed over, as the last case shows. 7381077e100 is valid JSON, yet far beyond a 64-bit
    // integer.
    const struct {
        std::string header;
        std::string damage;
    } cases[] = {
        {R"({"format":"kalvesta-recording","version":1,"driver":{"path":"/lib/x.so","size":7381077e100}})",
         "rec.jsonl:1: \"size\" is missing or not an unsigned number in range"},
        {R"({"format":"kalvesta-recording","version":1,"driver":{"size":-1}})",
         "rec.jsonl:1: \"size\" is missing or not an unsigned number in range"},
        {R"({"format":"kalvesta-recording","version":1,"recorder":3.1})",
         "rec.jsonl:1: \"recorder\" is missing or not a string"},
        {R"({"format":7,"version":1})",
         "rec.jsonl:1: not a recording (the first line has no \"format\": \"kalvesta-recording\")"},
        {R"([1,2])", "rec.jsonl:1: not a recording (the first line has no \"format\": \"kalvesta-recording\")"},
        {R"({"format":"kalvesta-recording","version":1,"platform":"linux-x86_64","driver":"elsewhere"})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(read_text(c.header + "\n" + load_line(1) + "\n").damage, c.damage);
    }
}

// Gives the text, then fails as a disk or a network file system does.
class FailingBuffer : public std::streambuf {
  public:
    explicit FailingBuffer(std::string text) : text_(std::move(text)) {
        // Points the get area into text_, not into the parameter, which has been moved from. A
        // copy of this object would still read the first one's string.
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

  protected:
    // Called once the text is used up. The stream catches the exception and sets badbit, where
    // returning end-of-file would look like a normal end.
    int_type underflow() override { throw std::ios_base::failure("input/output error"); }

  private:
    std::string text_;
};

TEST(HostileRecording, AReadErrorIsDamageNotTheEndOfTheFile) {
    for (const std::string& before : {after_two_calls(""), after_two_calls("{\"seq\":3,")}) {
        SCOPED_TRACE(before);
        FailingBuffer buffer(before);
        std::istream in(&buffer);
        const Recording read = read_recording(in, "rec.jsonl");
        EXPECT_EQ(read.damage, "rec.jsonl:4: the file could not be read on (a read error, not the end of the file)");
        EXPECT_EQ(read.calls.size(), 2u);
    }
}

TEST(HostileRecording, NoMemoryForALineIsDamageAtThatLine) {
    // 400000 hex digits match the 200000 bytes asked for and stay below the line limit, so memory
    // is the one thing wrong with this line.
    std::istringstream in(after_two_calls(fetch_line(200000, std::string(400000, 'a')) + "\n" + load_line(4)));
    // Set after the input has been built, which itself needs blocks above 300000 bytes, and put
    // back to 0 before the checks, which may allocate too.
    kalvesta::testing::fail_allocations_from(300000);
    const Recording read = read_recording(in, "rec.jsonl");
    kalvesta::testing::fail_allocations_from(0);
    EXPECT_EQ(read.damage.rfind("rec.jsonl:4: no memory to read this line (", 0), 0u) << read.damage;
    EXPECT_EQ(read.calls.size(), 2u);
}

TEST(HostileRecording, TextIsShownWithItsControlCharactersEscaped) {
    // Some literals are split after \x9b because a hex escape takes in every hex digit after it,
    // here the 2 of 2J. Bytes that form no whole UTF-8 character are escaped one by one: the lone
    // \xc3 and the cut-off \xe2\x82.
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"/opt/libtarvion.so", "/opt/libtarvion.so"},
        {"C:\\kalvesta\\Tarvion.dll", "C:\\kalvesta\\Tarvion.dll"},
        {"\x1b]0;title\x07\x7f", "\\x1b]0;title\\x07\\x7f"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x8c", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x8c"}, // UTF-8 stays
        {"\xc2\x9b"
         "2J \xc2\xa0",
         "\\u009b2J \xc2\xa0"}, // C1, then NBSP
        {"\x9b"
         "2J \xc3 \xe2\x82",
         "\\x9b2J \\xc3 \\xe2\\x82"}, // not UTF-8
        {std::string("a\0b", 3), "a\\x00b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printable(c.text), c.shown);
    }
}

} // namespace
} // namespace kalvesta::drivers
