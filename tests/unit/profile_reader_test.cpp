// The profile reader on both systems: the answers Windows gives (established against
// its API, see profile_reader_wine_test.cpp) and the buffer contract.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "frame/profile_reader.h"

namespace kalvesta::platform {
namespace {

using namespace std::string_view_literals;

// Feeds file contents from memory to the profile reader and compares the text and the returned
// length with expected values. String cases sit in tables and go through read_string, which calls
// the reader on a pre-filled buffer; number cases are wrapped in a one-key file and go to
// profile_int_from. The remaining tests cover letter folding, missing files, null names and the
// bytes around the text. Table contents are sv literals, so that embedded NULs, including those of
// UTF-16 text, reach the reader.
struct Answer {
    uint32_t returned;
    std::string text;
};

// size must not exceed the 64 bytes of the local buffer, as the reader is told size and nothing
// else. With size 0 the reader writes nothing, not even a NUL, so the buffer cannot be read as a
// string and an empty text is returned instead.
Answer read_string(std::optional<std::string_view> content, const char* section, const char* key,
                   const char* default_value, uint32_t size) {
    char buffer[64];
    std::memset(buffer, '@', sizeof buffer);
    const uint32_t returned = profile_string_from(content, section, key, default_value, buffer, size);
    return {returned, size > 0 ? std::string(buffer) : std::string()};
}

// expected serves twice: as the text and, by its length, as the return value, which leaves out the
// terminator. A value cut by a small buffer therefore returns the cut length, not the full one.
struct StringCase {
    const char* what;
    std::string_view content;
    const char* section;
    const char* key;
    const char* default_value;
    uint32_t size;
    std::string_view expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StringCase. A failing case then shows its name instead of raw bytes.
void PrintTo(const StringCase& c, std::ostream* out) { *out << c.what; }

class ProfileString : public ::testing::TestWithParam<StringCase> {};

TEST_P(ProfileString, GivesWhatWindowsGives) {
    const StringCase& c = GetParam();
    const Answer answer = read_string(c.content, c.section, c.key, c.default_value, c.size);
    EXPECT_EQ(answer.text, c.expected);
    EXPECT_EQ(answer.returned, c.expected.size());
}

// Lookup stops at the first section and then the first key that match: with a line "Debug"
// followed by "Debug=yes", the first line is the match, has no value, and the default "no" is
// returned. A second [CONFIG] is likewise not searched. Some literals are split after a hex escape
// such as \x1A because the escape takes in every hex digit that follows, and the D and e of Debug
// are hex digits.
const StringCase lines_and_names[] = {
    {"plain", "[CONFIG]\nDebug=yes\nDelay=25\n"sv, "CONFIG", "Debug", "no", 50, "yes"},
    {"CRLF", "[CONFIG]\r\nDebug=yes\r\n"sv, "CONFIG", "Debug", "no", 50, "yes"},
    {"lone CR", "[CONFIG]\rDebug=yes\rDelay=25\r"sv, "CONFIG", "Delay", "no", 50, "25"},
    {"last line without newline", "[CONFIG]\r\nDebug=yes"sv, "CONFIG", "Debug", "no", 50, "yes"},
    {"names ignore case", "[config]\ndEBUG=yes\n"sv, "CONFIG", "Debug", "no", 50, "yes"},
    {"blanks around names and value", "  [ CONFIG ]  \n  Debug  =  yes please  \n"sv, "CONFIG", "Debug", "no", 50,
     "yes please"},
    {"tabs, VT, FF and Ctrl-Z are blanks",
     "\t[\vCONFIG\f]\n\x1A"
     "Debug\t=\f\x1Ayes\tplease\x1A\t\n"sv,
     "CONFIG", "Debug", "no", 50, "yes\tplease"},
    {"other control characters are not", "[CONFIG]\nDebug=\x1Cyes\x1F\n"sv, "CONFIG", "Debug", "no", 50, "\x1Cyes\x1F"},
    {"blank lines", "\n\n  \n[CONFIG]\n\n\t\nDebug=yes\n\n"sv, "CONFIG", "Debug", "no", 50, "yes"},
    {"';' starts no comment", "[CONFIG]\n;Debug=yes\n"sv, "CONFIG", "Debug", "no", 50, "no"},
    {"';' is part of the key", "[CONFIG]\n;Debug=yes\n"sv, "CONFIG", ";Debug", "no", 50, "yes"},
    {"'#' is part of the key", "[CONFIG]\n#Debug=yes\n"sv, "CONFIG", "#Debug", "no", 50, "yes"},
    {"';' after a value stays", "[CONFIG]\nDebug=yes ;no\n"sv, "CONFIG", "Debug", "no", 50, "yes ;no"},
    {"'=' in the value", "[CONFIG]\nDebug=a=b\n"sv, "CONFIG", "Debug", "no", 50, "a=b"},
    {"empty key name", "[CONFIG]\n  =x\n"sv, "CONFIG", "", "no", 50, "x"},
    {"empty value is not missing", "[CONFIG]\nDebug=   \n"sv, "CONFIG", "Debug", "no", 50, ""},
    {"key without '=' reads as missing", "[CONFIG]\nDebug\n"sv, "CONFIG", "Debug", "no", 50, "no"},
    {"first key wins even without '='", "[CONFIG]\nDebug\nDebug=yes\n"sv, "CONFIG", "Debug", "no", 50, "no"},
    {"first key wins", "[CONFIG]\nDebug=first\ndebug=second\n"sv, "CONFIG", "Debug", "no", 50, "first"},
    {"first section wins", "[CONFIG]\nDebug=first\n[CONFIG]\nDebug=second\n"sv, "CONFIG", "Debug", "no", 50, "first"},
    {"sections are not merged", "[CONFIG]\nDebug=1\n[config]\nDelay=5\n"sv, "CONFIG", "Delay", "no", 50, "no"},
    {"missing section", "[OTHER]\nDebug=yes\n"sv, "CONFIG", "Debug", "no", 50, "no"},
    {"missing key", "[CONFIG]\nVerbose=yes\n"sv, "CONFIG", "Debug", "no", 50, "no"},
    {"prefix of a name is another name", "[CONFIG]\nDebug=yes\n"sv, "CONF", "Debug", "no", 50, "no"},
    {"name longer than the key", "[CONFIG]\nDebug=yes\n"sv, "CONFIG", "DebugX", "no", 50, "no"},
    {"empty file", ""sv, "CONFIG", "Debug", "no", 50, "no"},
    {"UTF-8 mark", "\xEF\xBB\xBF[CONFIG]\nDebug=yes\n"sv, "CONFIG", "Debug", "no", 50, "yes"},
    {"UTF-8 mark twice", "\xEF\xBB\xBF\xEF\xBB\xBF[CONFIG]\nDebug=yes\n"sv, "CONFIG", "Debug", "no", 50, "no"},
    {"keys before any section", "Debug=early\n[CONFIG]\nDelay=1\n"sv, "", "Debug", "no", 50, "early"},
    {"keys before any section are not in the first", "Debug=early\n[CONFIG]\n"sv, "CONFIG", "Debug", "no", 50, "no"},
    {"'[]' is never reached", "[]\nDebug=x\n"sv, "", "Debug", "no", 50, "no"},
    {"'[]=' is a header too", "[CONFIG]\n[]=x\nDebug=yes\n"sv, "CONFIG", "Debug", "no", 50, "no"},
    {"text after ']' is ignored", "[CONFIG] more\nDebug=yes\n"sv, "CONFIG", "Debug", "no", 50, "yes"},
    {"the last ']' closes", "[A]B]C\nk=1\n"sv, "A]B", "k", "no", 50, "1"},
    {"no ']' makes a key", "[CONFIG]\n[B\nDelay=2\n"sv, "CONFIG", "Delay", "no", 50, "2"},
    {"asked names lose blanks", "[CONFIG]\nDebug=yes\n"sv, " \vCONFIG\r",
     "\x1A"
     "Debug\n",
     "no", 50, "yes"},
    {"asked names keep other controls", "[CONFIG]\nDebug=yes\n"sv,
     "\x01"
     "CONFIG",
     "Debug", "no", 50, "no"},
    {"NUL ends a key", "[CONFIG]\nDe\0bug=x\n"sv, "CONFIG", "De", "no", 50, "x"},
    {"NUL ends a value", "[CONFIG]\nDebug=a\0b\nDelay=4\n"sv, "CONFIG", "Debug", "no", 50, "a"},
    {"NUL does not end a line", "[CONFIG]\nDebug=a\0b\nDelay=4\n"sv, "CONFIG", "Delay", "no", 50, "4"},
    {"non-ASCII bytes pass through", "[CONFIG]\nK\xE9y=caf\xE9\n"sv, "CONFIG", "k\xE9Y", "no", 50, "caf\xE9"},
    {"only ASCII letters fold", "[CAF\xC9]\nk=1\n"sv, "caf\xE9", "k", "no", 50, "no"},
};
INSTANTIATE_TEST_SUITE_P(LinesAndNames, ProfileString, ::testing::ValuesIn(lines_and_names));

// Every ASCII letter folds, in section and key names alike and either way round; the
// characters next to the letters in the table (@ [ ` { and the rest) do not.
TEST(ProfileReaderFolding, EveryAsciiLetterFoldsAndNothingElse) {
    for (int c = 0x21; c < 0x7F; ++c) {
        if (c == '[' || c == ']' || c == '=' || c == ';') {
            continue; // the syntax's own characters
        }
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        // Flipping bit 0x20 changes the case of a letter, 'A' 0x41 to 'a' 0x61, and pairs a
        // non-letter with the character that a careless fold would confuse it with, such as '|'
        // 0x7C with '\' 0x5C.
        const char other = static_cast<char>(letter ? c ^ 0x20 : c == '@' ? '`' : c == '`' ? '@' : c ^ 0x20);
        if (!letter &&
            (other < 0x21 || other >= 0x7F || other == '[' || other == ']' || other == '=' || other == ';')) {
            continue;
        }
        const std::string written = std::string("[s") + static_cast<char>(c) + "]\nk" + static_cast<char>(c) + "=v\n";
        const std::string section = std::string("s") + other;
        const std::string key = std::string("k") + other;
        const Answer a = read_string(std::string_view(written), section.c_str(), key.c_str(), "no", 50);
        EXPECT_EQ(a.text, letter ? "v" : "no") << "written " << static_cast<char>(c) << ", asked " << other;
    }
}

// A closing quote is removed by cutting the last character copied, so the result depends on the
// buffer. After the opening quote of "quoted", seven characters remain. Size 8 holds all seven and
// the cut takes the quote; size 7 holds six and the cut takes the d; size 6 holds five and nothing
// is cut, so both of these give quote. A value that a NUL shortens to its opening quote has no
// pair and stays as it is.
const StringCase quotes_and_sizes[] = {
    {"double quotes", "[C]\nk=\"yes\"\n"sv, "C", "k", "no", 50, "yes"},
    {"single quotes", "[C]\nk='yes'\n"sv, "C", "k", "no", 50, "yes"},
    {"blanks inside quotes stay", "[C]\nk=  \"  in  \"  \n"sv, "C", "k", "no", 50, "  in  "},
    {"mismatched quotes stay", "[C]\nk=\"yes'\n"sv, "C", "k", "no", 50, "\"yes'"},
    {"an opening quote alone stays", "[C]\nk=\"yes\n"sv, "C", "k", "no", 50, "\"yes"},
    {"a lone quote stays", "[C]\nk=\"\n"sv, "C", "k", "no", 50, "\""},
    {"empty quotes", "[C]\nk=\"\"\n"sv, "C", "k", "no", 50, ""},
    {"only the outer pair goes", "[C]\nk=\"a\"b\"\n"sv, "C", "k", "no", 50, "a\"b"},
    {"a NUL hides the closing quote", "[C]\nk=\"\0\"\n"sv, "C", "k", "no", 50, "\""},
    {"size 1", "[C]\nk=yes\n"sv, "C", "k", "no", 1, ""},
    {"size 2", "[C]\nk=yes\n"sv, "C", "k", "no", 2, "y"},
    {"exact fit", "[C]\nk=yes\n"sv, "C", "k", "no", 4, "yes"},
    {"quoted, room for half", "[C]\nk=\"quoted\"\n"sv, "C", "k", "no", 5, "quot"},
    {"quoted, one short of the text", "[C]\nk=\"quoted\"\n"sv, "C", "k", "no", 6, "quote"},
    {"quoted, room for the text loses a character", "[C]\nk=\"quoted\"\n"sv, "C", "k", "no", 7, "quote"},
    {"quoted, room for the closing quote", "[C]\nk=\"quoted\"\n"sv, "C", "k", "no", 8, "quoted"},
    {"default when missing", "[C]\n"sv, "C", "k", "  padded  ", 50, "  padded"},
    {"default keeps trailing tabs", "[C]\n"sv, "C", "k", "tab\t", 50, "tab\t"},
    {"default of spaces keeps one", "[C]\n"sv, "C", "k", "   ", 50, " "},
    {"default loses quotes", "[C]\n"sv, "C", "k", "\"quoted\"  ", 50, "quoted"},
    {"default with a quoted blank", "[C]\n"sv, "C", "k", "\"x \"", 50, "x "},
    {"default after a blank keeps quotes", "[C]\n"sv, "C", "k", " \"x\"", 50, " \"x\""},
    {"null default", "[C]\n"sv, "C", "k", nullptr, 50, ""},
    {"default cut to the buffer", "[C]\n"sv, "C", "k", "longer default", 5, "long"},
};
// Defaults follow their own trimming: trailing spaces go but leading ones and a trailing tab stay,
// and a default of three spaces keeps one. A quote pair is removed only when the very first
// character is a quote, so a default with a blank in front keeps both. The buffer limit applies
// too: size 5 leaves four characters, "long".
INSTANTIATE_TEST_SUITE_P(QuotesAndSizes, ProfileString, ::testing::ValuesIn(quotes_and_sizes));

// The byte order comes from the mark: FF FE for little-endian, FE FF for big-endian. Without a
// mark each NUL between the letters is an ordinary byte of the file, the names no longer match and
// the default comes back.
const StringCase unicode_files[] = {
    {"UTF-16LE", "\xFF\xFE[\0C\0]\0\r\0\n\0k\0 \0=\0 \0'\0y\0e\0s\0'\0\n\0"sv, "c", "K", "no", 50, "yes"},
    {"UTF-16BE", "\xFE\xFF\0[\0C\0]\0\n\0k\0=\0y\0e\0s"sv, "C", "k", "no", 50, "yes"},
    {"UTF-16 without a mark is bytes", "[\0C\0]\0\n\0k\0=\0y\0\n\0"sv, "C", "k", "no", 50, "no"},
    {"UTF-16 NUL ends the value", "\xFF\xFE[\0C\0]\0\n\0k\0=\0a\0\0\0b\0"sv, "C", "k", "no", 50, "a"},
};
INSTANTIATE_TEST_SUITE_P(UnicodeFiles, ProfileString, ::testing::ValuesIn(unicode_files));

// Our choice, not Windows' (which uses the ANSI code page): non-ASCII text of a Unicode
// file comes back as UTF-8, and non-ASCII names match by their UTF-8 bytes.
const StringCase unicode_text[] = {
    {"UTF-16 to UTF-8", "\xFF\xFE[\0C\0]\0\n\0k\0=\0\xE9\0\x3D\xD8\x00\xDE\xAC\x20"sv, "C", "k", "no", 50,
     "\xC3\xA9\xF0\x9F\x98\x80\xE2\x82\xAC"},
    {"unpaired surrogate", "\xFF\xFE[\0C\0]\0\n\0k\0=\0\x00\xDCx\0"sv, "C", "k", "no", 50, "\xEF\xBF\xBDx"},
    {"UTF-16 names", "\xFF\xFE[\0\xE9\0]\0\n\0k\0=\0v\0"sv, "\xC3\xA9", "k", "no", 50, "v"},
    {"UTF-8 stays UTF-8", "\xEF\xBB\xBF[CAF\xC3\x89]\nk=\xC3\xA9t\xC3\xA9\n"sv, "caf\xC3\x89", "K", "no", 50,
     "\xC3\xA9t\xC3\xA9"},
};
// In the first case the unit 00E9 becomes C3 A9, the surrogate pair D83D DE00 becomes the four
// bytes F0 9F 98 80, and 20AC becomes E2 82 AC. A low surrogate on its own, DC00, is replaced by
// EF BF BD, the encoding of U+FFFD, and the x after it is kept.
INSTANTIATE_TEST_SUITE_P(UnicodeText, ProfileString, ::testing::ValuesIn(unicode_text));

// expected is unsigned because negative numbers come back in their 32-bit form: -25 is 4294967271,
// which is 2^32 - 25.
struct IntCase {
    std::string_view value; // the text after "k="
    int32_t default_value;
    uint32_t expected;
};

void PrintTo(const IntCase& c, std::ostream* out) { *out << "k=" << c.value << " default " << c.default_value; }

class ProfileInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(ProfileInt, ReadsTheNumberAsWindowsDoes) {
    const std::string content = "[CONFIG]\nk=" + std::string(GetParam().value) + "\n";
    EXPECT_EQ(profile_int_from(content, "CONFIG", "k", GetParam().default_value), GetParam().expected);
}

// An empty value gives the default, while a value that holds no number gives 0: nothing after "k="
// yields 7 but yes yields 0, and quoted blanks count as a value, so they yield 0 instead of -3.
// The base prefixes work in lower case only, so 0x1F is 31 but 0X1F stops at the X with 0, and a
// plain leading zero stays decimal, 017 being 17. Control characters before the digits are
// skipped; the byte 0xA0 is not.
const IntCase numbers[] = {
    {"25", 7, 25},
    {"+25", 7, 25},
    {"-25", 7, static_cast<uint32_t>(-25)},
    {"--25", 7, 0},
    {"+-25", 7, 0},
    {"- 25", 7, 0},
    {"   42", 7, 42},
    {"\"\x01\x1F 42\"", 7, 42},
    {"\xA0"
     "42",
     7, 0},
    {"25ms", 7, 25},
    {"25 ms", 7, 25},
    {"ms25", 7, 0},
    {"1.5", 7, 1},
    {"0x1F", 7, 31},
    {"0X1F", 7, 0},
    {"-0x10", 7, static_cast<uint32_t>(-16)},
    {"0x", 7, 0},
    {"0xg", 7, 0},
    {"0b101", 7, 5},
    {"0b2", 7, 0},
    {"0o17", 7, 15},
    {"0O7", 7, 0},
    {"017", 7, 17},
    {"\"42\"", 7, 42},
    {"'-5'", 7, static_cast<uint32_t>(-5)},
    {"", 7, 7},
    {"   ", -3, static_cast<uint32_t>(-3)},
    {"\"\"", -3, static_cast<uint32_t>(-3)},
    {"\"  \"", -3, 0},
    {"-", 7, 0},
    {"yes", 7, 0},
    {"2147483648", 7, 2147483648U},
    {"4294967295", 7, 4294967295U},
    {"4294967301", 7, 5},
    {"-2147483649", 7, 2147483647U},
    {"0x100000001", 7, 1},
    // Only the first 29 characters are read.
    {"1234567890123456789012345678901234567890", 7, 1849262357U},
    {"0000000000000000000000000000012", 7, 0},
    // A quoted 29-digit number loses its last digit, a quoted 30-digit one keeps 29.
    {"\"12345678901234567890123456789\"", 7, 3191403342U},
    {"\"123456789012345678901234567890\"", 7, 1849262357U},
};
// Numbers wrap modulo 2^32 and are not clamped: 4294967301 leaves 5, and -2147483649 leaves
// 2147483647. The 40-digit value is cut to 29 digits, which is why it gives the same 1849262357 as
// the quoted 30-digit one.
INSTANTIATE_TEST_SUITE_P(Numbers, ProfileInt, ::testing::ValuesIn(numbers));

TEST(ProfileIntMissing, MissingKeySectionOrFileGivesTheDefault) {
    EXPECT_EQ(profile_int_from("[CONFIG]\nDelay=4\n"sv, "CONFIG", "Other", -2), static_cast<uint32_t>(-2));
    EXPECT_EQ(profile_int_from("[CONFIG]\nDelay\nDelay=4\n"sv, "CONFIG", "Delay", 9), 9U);
    EXPECT_EQ(profile_int_from("[OTHER]\nDelay=4\n"sv, "CONFIG", "Delay", 9), 9U);
    EXPECT_EQ(profile_int_from(std::nullopt, "CONFIG", "Delay", 9), 9U);
}

// Windows answers the same for a missing file as for an empty one.
TEST(ProfileBuffer, MissingFileReadsAsEmpty) {
    // The cast gives the null the same type as the strings; a bare nullptr would stop the compiler
    // from deducing one element type for the list.
    for (const char* fallback : {"no", "\"quoted\"  ", "", static_cast<const char*>(nullptr)}) {
        for (const uint32_t size : {1U, 2U, 5U, 50U}) {
            const Answer missing = read_string(std::nullopt, "CONFIG", "Debug", fallback, size);
            const Answer empty = read_string(""sv, "CONFIG", "Debug", fallback, size);
            EXPECT_EQ(missing.returned, empty.returned);
            EXPECT_EQ(missing.text, empty.text);
        }
    }
}

TEST(ProfileBuffer, WritesOnlyTheTextAndItsNul) {
    const std::string_view content = "[C]\nk=\"quoted\"\nlong=abcdefghij\n"sv;
    for (const char* key : {"k", "long", "missing"}) {
        for (const uint32_t size : {1U, 3U, 7U, 8U, 11U, 20U}) {
            char buffer[32];
            std::memset(buffer, '@', sizeof buffer);
            const uint32_t returned = profile_string_from(content, "C", key, "default", buffer, size);
            ASSERT_LT(returned, size);
            EXPECT_EQ(buffer[returned], '\0') << key << " size " << size;
            for (size_t i = returned + 1; i < sizeof buffer; ++i) {
                // For k at size 7 the text is "quote" and returned is 5, so byte 6 must still be
                // '@' even though it lies inside the buffer; the terminator must not be written
                // before the last character is cut.
                ASSERT_EQ(buffer[i], '@') << key << " size " << size << " byte " << i;
            }
        }
    }
}

TEST(ProfileBuffer, NoRoomMeansNothingWritten) {
    char buffer[4] = {'@', '@', '@', '@'};
    EXPECT_EQ(profile_string_from("[C]\nk=v\n"sv, "C", "k", "no", buffer, 0), 0U);
    EXPECT_EQ(buffer[0], '@');
    EXPECT_EQ(profile_string_from("[C]\nk=v\n"sv, "C", "k", "no", nullptr, 4), 0U);
}

// Windows lists the sections or keys for a null name; this reader offers no listing.
TEST(ProfileBuffer, NullNamesGiveTheDefault) {
    EXPECT_EQ(read_string("[C]\nk=v\n"sv, nullptr, "k", "no", 50).text, "no");
    EXPECT_EQ(read_string("[C]\nk=v\n"sv, "C", nullptr, "no", 50).text, "no");
    EXPECT_EQ(profile_int_from("[C]\nk=3\n"sv, nullptr, "k", 8), 8U);
}

} // namespace
} // namespace kalvesta::platform
