// The virtual board's configuration: a bad line names file, line and key, and only that
// key keeps its default.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "answers.h"
#include "board.h"
#include "config.h"
#include "signals.h"

namespace kalvesta::sim {
namespace {

struct BadLine {
    const char* line;
    const char* message;
};

const BadLine kBadLines[] = {
    {"ch1.frequency = fast",
     "kalvesta-sim: sim.ini:2: key \"ch1.frequency\": \"fast\" is not a number; keeping the default"},
    {"ch2.noise = -1", "kalvesta-sim: sim.ini:2: key \"ch2.noise\": \"-1\" is negative; keeping the default"},
    {"card = usb",
     "kalvesta-sim: sim.ini:2: key \"card\": \"usb\" is not ISA, USB or USB_JOV; keeping the value of line 1"},
    {"boards = two",
     "kalvesta-sim: sim.ini:2: key \"boards\": \"two\" is not an unsigned integer; keeping the default"},
    {"rolling_chunk = 1001",
     "kalvesta-sim: sim.ini:2: key \"rolling_chunk\": \"1001\" is above 1000; keeping the default"},
    {"sample_rate = 0", "kalvesta-sim: sim.ini:2: key \"sample_rate\": \"0\" is not above 0; keeping the default"},
    {"colour = red", "kalvesta-sim: sim.ini:2: key \"colour\": unknown key; keeping the default"},
    {"fault.measure.256 = send",
     "kalvesta-sim: sim.ini:2: key \"fault.measure.256\": unknown key (faults are fault.measure.<code> and "
     "fault.system.<code>, code 0 to 255); keeping the default"},
    {"fault.system.9 = status",
     "kalvesta-sim: sim.ini:2: key \"fault.system.9\": \"status\": status takes one value, 0 "
     "to 65535; keeping the default"},
    {"fault.system.9 = fetch 3", "kalvesta-sim: sim.ini:2: key \"fault.system.9\": \"fetch 3\": fetch takes no value; "
                                 "keeping the default"},
    {"fault.measure.3 = explode", "kalvesta-sim: sim.ini:2: key \"fault.measure.3\": \"explode\" is not status N, "
                                  "general N, send, fetch, short or oversized; keeping the default"},
    {"seed", "kalvesta-sim: sim.ini:2: key \"seed\": no \"=\" on the line; ignoring it"},
};

class BadConfigLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadConfigLine, NamesFileLineAndKeyAndKeepsTheRest) {
    std::vector<std::string> messages;
    // Good lines surround the bad one. The first also carries a trailing comment, which must not
    // become part of the card's name, and a blank line follows the bad one, which must not produce
    // a message.
    const Config config = parse_config(
        std::string("card = USB_JOV # a comment\n") + GetParam().line + "\n\nch1.dc = 2.5\n", "sim.ini", messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], GetParam().message);
    EXPECT_EQ(config.card, CardKind::UsbJov) << "the line before still counts";
    EXPECT_EQ(config.channels[0].dc, 2.5) << "the line after still counts";
    // Comparing with a default-built Config avoids repeating the default numbers here, so the test
    // still holds when a default is changed.
    const Config defaults;
    EXPECT_EQ(config.channels[0].frequency, defaults.channels[0].frequency);
    EXPECT_EQ(config.rolling_chunk, defaults.rolling_chunk);
    // The first index is the class, 0 for system and 1 for measure, so this is the entry the bad
    // fault.system.9 rows would have set.
    EXPECT_FALSE(config.faults[0][9].has_value());
}

INSTANTIATE_TEST_SUITE_P(Lines, BadConfigLine, ::testing::ValuesIn(kBadLines));

// The text is a whole configuration, with the card it must result in and the messages it must
// produce, in order; an empty list means that it has to be accepted without a word.
struct KeyLines {
    const char* text;
    CardKind card;
    std::vector<std::string> messages;
};

// The last good line of a key wins; a bad line names the value it leaves in force.
const KeyLines kKeyLines[] = {
    {"card = USB\ncard = ISA\n", CardKind::Isa, {}},
    {"card = USB\ncard = usb_jov\n",
     CardKind::Usb,
     {"kalvesta-sim: sim.ini:2: key \"card\": \"usb_jov\" is not ISA, USB or USB_JOV; keeping the value of line 1"}},
    {"card = USB_JOV\n\ncard = USB\ncard = x\n",
     CardKind::Usb,
     {"kalvesta-sim: sim.ini:4: key \"card\": \"x\" is not ISA, USB or USB_JOV; keeping the value of line 3"}},
    {"card = x\ncard = USB\n",
     CardKind::Usb,
     {"kalvesta-sim: sim.ini:1: key \"card\": \"x\" is not ISA, USB or USB_JOV; keeping the default"}},
    {"\xEF\xBB\xBF"
     "card = USB\r\n",
     CardKind::Usb,
     {}},
    {"\xEF\xBB\xBF"
     "\xEF\xBB\xBF"
     "card = USB\n",
     CardKind::Isa,
     {"kalvesta-sim: sim.ini:1: key \"\xEF\xBB\xBF"
      "card\": unknown key; keeping the default"}},
};

TEST(ConfigKeys, LastGoodLineWinsAndAByteOrderMarkIsSkipped) {
    // In the byte order mark rows, one mark at the start is skipped and the carriage return is not
    // taken as part of the value. A second mark is not skipped: it becomes part of the key, the
    // key is then unknown, and the card stays at its default, ISA.
    for (const KeyLines& c : kKeyLines) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> messages;
        // The parse fills the messages, so it must come before they are compared on the next line.
        EXPECT_EQ(parse_config(c.text, "sim.ini", messages).card, c.card);
        EXPECT_EQ(messages, c.messages);
    }
}

// replay.ignore is one value like any key's: a later good line replaces the codes of an
// earlier one instead of adding to them.
TEST(ConfigKeys, TheLastReplayIgnoreLineSetsTheCodes) {
    std::vector<std::string> messages;
    // A bare code counts for both classes, so 5 sets ignore[0][5] and ignore[1][5], while
    // measure.7 sets only ignore[1][7] and system.8 only ignore[0][8].
    const Config config = parse_config("replay.ignore = 5, measure.7\nreplay.ignore = system.8\n", "sim.ini", messages);
    EXPECT_TRUE(messages.empty());
    const auto& ignore = config.replay.ignore;
    EXPECT_TRUE(ignore[0][8]);
    EXPECT_FALSE(ignore[1][8]);
    EXPECT_FALSE(ignore[0][5] || ignore[1][5] || ignore[1][7]) << "the first line's codes are gone";
    // A bad line keeps the codes of the good one before it.
    const Config kept = parse_config("replay.ignore = 5\nreplay.ignore = 300\n", "sim.ini", messages);
    // 300 lies above the highest code, 255, so the second line is refused as a whole and the 5 of
    // the first stays set for both classes.
    EXPECT_TRUE(kept.replay.ignore[0][5] && kept.replay.ignore[1][5]);
}

// The C library's locale decides strtod's decimal separator; a host may run in one whose
// separator is a comma (Linux and the Windows runtime alike). The names tried cover both.
class DecimalCommaLocale {
  public:
    // Called with a null name, setlocale only reports the current locale. Its string may be
    // overwritten by the next call, so it is copied before the loop below changes the locale.
    DecimalCommaLocale() : saved_(std::setlocale(LC_ALL, nullptr)) {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "German_Germany.1252", "de-DE"}) {
            // That a name is accepted is not enough: the separator is checked too, and the first
            // locale that really uses a comma is kept.
            if (std::setlocale(LC_ALL, name) != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
                active_ = true;
                return;
            }
        }
        // A name may have been accepted without giving a comma, so the starting locale is put back
        // before the object reports itself inactive.
        std::setlocale(LC_ALL, saved_.c_str());
    }
    // The locale belongs to the whole process, so leaving it changed would affect the tests that
    // run afterwards.
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    // Not copyable, so the saved locale is restored by one owner, at the end of its scope.
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;
    [[nodiscard]] bool active() const { return active_; }

  private:
    std::string saved_;
    bool active_ = false;
};

TEST(ConfigNumbers, ReadTheSameInADecimalCommaLocale) {
    // Has to stay alive across the parse below; the comma locale is in force only as long as this
    // object exists.
    const DecimalCommaLocale locale;
    ASSERT_TRUE(locale.active()) << "no locale with a decimal comma here: scripts/setup makes de_DE.UTF-8";
    std::vector<std::string> messages;
    // "1,5" is what strtod would accept in this locale, so it must be refused, while 1.5, 2.5e3
    // and +470 must be read as they would be with a decimal point locale.
    const Config config = parse_config("ch1.dc = 1.5\nch2.dc = 1,5\nsample_rate = 2.5e3\nresistance = +470\nseed = 7\n",
                                       "sim.ini", messages);
    EXPECT_EQ(config.channels[0].dc, 1.5);
    EXPECT_EQ(config.channels[1].dc, Config{}.channels[1].dc);
    EXPECT_EQ(config.sample_rate, 2500.0);
    EXPECT_EQ(config.resistance, 470.0);
    EXPECT_EQ(config.seed, 7u);
    EXPECT_EQ(messages, std::vector<std::string>{
                            "kalvesta-sim: sim.ini:2: key \"ch2.dc\": \"1,5\" is not a number; keeping the default"});
}

// The card kind a host started the board as, counted as _APPLI_START counts it, against the
// one the board answers as: said only when they differ.
TEST(StartedAs, IsSaidOnlyForAnotherCardKind) {
    // The names are matched exactly: "usb" and the empty string count as ISA, so an ISA board says
    // nothing about them.
    const struct {
        CardKind answers_as;
        const char* started_as;
        bool said;
    } cases[] = {
        {CardKind::Isa, "USB", true},         {CardKind::Isa, "USB_JOV", true}, {CardKind::Isa, "ISA", false},
        {CardKind::Isa, "usb", false},        {CardKind::Isa, "", false},       {CardKind::Usb, "USB", false},
        {CardKind::Usb, "USB_JOV", true},     {CardKind::Usb, "ISA", true},     {CardKind::UsbJov, "USB ", true},
        {CardKind::UsbJov, "USB_JOV", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.started_as);
        EXPECT_EQ(!started_as_message(c.answers_as, c.started_as).empty(), c.said);
    }
    // The table only checks whether there is a message; this pins the full text for one pair.
    EXPECT_EQ(started_as_message(CardKind::Isa, "USB"),
              "kalvesta-sim: started as a USB card, but this board answers as ISA (its configuration's \"card\"); "
              "start it as ISA, or a host reads its counts and headers from the wrong words");
}

TEST(ConfigFaults, AreKeptPerClassAndCode) {
    std::vector<std::string> messages;
    // The same code, 9, is given in both classes with different faults, so an entry that ignored
    // the class would overwrite the other.
    const Config config = parse_config("fault.system.9 = status 7\nfault.measure.9 = oversized\n", "f", messages);
    EXPECT_TRUE(messages.empty());
    ASSERT_TRUE(config.faults[0][9].has_value());
    EXPECT_EQ(config.faults[0][9]->kind, FaultKind::Status);
    EXPECT_EQ(config.faults[0][9]->value, 7);
    ASSERT_TRUE(config.faults[1][9].has_value());
    EXPECT_EQ(config.faults[1][9]->kind, FaultKind::Oversized);
}

TEST(Samples, RoundAndClampToSixteenBits) {
    EXPECT_EQ(to_sample(1499.5), 1500);
    // A half goes away from zero on the negative side: adding 0.5 and rounding down would give
    // -1499 here.
    EXPECT_EQ(to_sample(-1499.5), -1500);
    EXPECT_EQ(to_sample(40000.0), 32767);
    EXPECT_EQ(to_sample(-40000.0), -32768);
    // 3e10 is far above 2147483647, the largest word, and must stop there.
    EXPECT_EQ(to_word(3e10), INT32_MAX);
}

// Copies the first four bytes of the reply instead of casting the byte pointer; the reply must
// hold at least that many.
int32_t first_word(const Reply& reply) {
    int32_t word = 0;
    std::memcpy(&word, reply.bytes.data(), sizeof word);
    return word;
}

// A relative zero taken at one end of the word range and a reading at the other: the
// difference clamps instead of wrapping.
TEST(RelativeZero, ADifferenceBeyondTheWordRangeClamps) {
    // 5000 V is 5000000000 microvolts, beyond what a word holds in either direction. With sign 1
    // the zero is taken at the low end and the reading at the high end, so the difference must
    // stop at INT32_MAX; a wrapped 4294967295 would read as -1. Sign -1 tests the other end.
    for (const double sign : {1.0, -1.0}) {
        // A new board each time round, so the zero taken for one sign cannot affect the other.
        Board b;
        std::vector<std::string> messages;
        b.config = parse_config("ch1.amplitude = 0\nch1.noise = 0\n", "sim.ini", messages);
        b.config.channels[0].dc = -5000.0 * sign;
        Request zero;
        zero.code = 21; // relative zero of channel 1
        take_relative_zero(b, zero);
        // The level changes between the two requests; were it left alone, the reading would cancel
        // against its own zero.
        b.config.channels[0].dc = 5000.0 * sign;
        Request read;
        read.code = 3; // voltmeter 1 results
        EXPECT_EQ(first_word(read_meter(b, read)), sign > 0 ? INT32_MAX : INT32_MIN);
    }
}

TEST(Noise, TheSeedFixesTheSequence) {
    Noise a(42);
    Noise b(42);
    Noise c(43);
    double sum = 0.0;
    double squares = 0.0;
    bool differs = false;
    for (int i = 0; i < 20000; ++i) {
        const double x = a.gaussian();
        ASSERT_EQ(x, b.gaussian());
        // One difference is enough, so the third generator is no longer drawn from once it has
        // been found. The first two are compared exactly, draw by draw.
        differs = differs || x != c.gaussian();
        sum += x;
        squares += x * x;
    }
    EXPECT_TRUE(differs);
    // Over 20000 draws the mean of a unit normal strays by about 0.007 and the mean square by
    // about 0.01, so 0.05 is a wide margin. With a fixed seed the result does not vary between
    // runs either.
    EXPECT_NEAR(sum / 20000, 0.0, 0.05);
    EXPECT_NEAR(squares / 20000, 1.0, 0.05);
}

} // namespace
} // namespace kalvesta::sim
