// The reader's edges that the everyday files never show: UTF-16 surrogates that do not
// pair, values cut inside a multi-byte character, the tightest buffers for a quoted value,
// and characters just past the letters, which must neither fold nor count as digits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "frame/profile_reader.h"

namespace kalvesta::platform {
namespace {

using namespace std::string_view_literals;

struct EdgeCase {
    const char* what;
    std::string_view content;
    const char* section;
    uint32_t size;
    std::string_view expected;
};

TEST(ProfileReaderEdges, StringsCopyWhatTheRulesSay) {
    const EdgeCase cases[] = {
        {"high surrogate before an ASCII unit", "\xFF\xFE[\0C\0]\0\n\0k\0=\0\x00\xD8" "A\0"sv, "C", 50,
         "\xEF\xBF\xBD" "A"},
        {"high surrogate before a unit past the low ones", "\xFF\xFE[\0C\0]\0\n\0k\0=\0\x00\xD8\x00\xE0"sv, "C", 50,
         "\xEF\xBF\xBD\xEE\x80\x80"},
        {"high surrogate ending the value", "\xFF\xFE[\0C\0]\0\n\0k\0=\0x\0\x00\xD8\n\0"sv, "C", 50,
         "x\xEF\xBF\xBD"},
        {"UTF-16 value cut by the buffer", "\xFF\xFE[\0C\0]\0\n\0k\0=\0\xE9\0\xE9\0"sv, "C", 3, "\xC3\xA9"},
        {"UTF-16 section name differing in a non-ASCII character", "\xFF\xFE[\0\xE9\0]\0\n\0k\0=\0v\0"sv, "e", 50,
         "no"},
        {"'{' is not folded to '['", "[X{]\nk=v\n"sv, "x[", 50, "no"},
        {"'{' matches itself", "[X{]\nk=v\n"sv, "x{", 50, "v"},
        // The closing quote goes by cutting the last character copied; with nothing copied
        // there is nothing to cut.
        {"a quoted pair in a one-byte buffer", "[C]\nk=\"\"\n"sv, "C", 1, ""},
        {"a quoted value in a buffer far too short", "[C]\nk='yes'\n"sv, "C", 3, "ye"},
    };
    for (const EdgeCase& c : cases) {
        char buffer[64];
        std::memset(buffer, '@', sizeof buffer);
        const uint32_t copied = profile_string_from(c.content, c.section, "k", "no", buffer, c.size);
        EXPECT_EQ(std::string(buffer), c.expected) << c.what;
        EXPECT_EQ(copied, c.expected.size()) << c.what;
        EXPECT_EQ(buffer[c.size], '@') << c.what << ": written past the buffer";
    }
}

TEST(ProfileReaderEdges, ACharacterPastTheLettersEndsANumber) {
    EXPECT_EQ(profile_int_from("[C]\nk=12{\n"sv, "C", "k", 9), 12U);
    EXPECT_EQ(profile_int_from("[C]\nk=0x1f|\n"sv, "C", "k", 9), 31U);
}

} // namespace
} // namespace kalvesta::platform
