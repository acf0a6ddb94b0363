// Every measurement export, as its own row of what it must send and what the reply must
// fill, run through the shipping library against the fake driver. The exports are looked
// up by name at run time, so an export the library lacks is a failing case. The caller's
// result array or record is exactly as long as the export's reply needs and sits against
// an inaccessible page, so a write past it faults; the bytes it must not write carry a
// canary.
#include <gmock/gmock.h>

#include <climits>
#include <string>
#include <vector>

#include "support/blackbox.h"
#include "support/exports.h"
#include "support/guarded_memory.h"
#include "support/param_name.h"

namespace kalvesta::testing {
namespace {

using ::testing::ElementsAreArray;

// The transport operation an export goes through, which decides what its reply fills.
enum class Reader : uint8_t {
    write,   // parameter words out, no reply fetched
    results, // up to N reply words into the result array
    scope,   // block: N header words, 2000 sample bytes; no parameter words
    buffer,  // block: N header words, 2000 sample bytes; with parameter words
    data,    // block: N header words, 4000 sample bytes; with parameter words
    diesel,  // block: 3 header words, 2000 sample bytes; the read's own command
    roll1,   // one-channel rolling record
    roll2,   // two-channel rolling record
};

// Result words or header words the reply fills, by card kind.
struct Taken {
    int isa = 0;
    int usb = 0;
    int usb_jov = 0;
};

struct Row {
    const char* name;
    Lead lead;
    int args; // the caller's parameter words, after the channel or the record
    uint8_t code;
    uint8_t code_ch2;
    uint32_t timeout_ms;
    Reader reader;
    Taken taken;
    const char* banner;
    bool then_zero = false; // one word of 0 is sent after the caller's words
};

using enum Lead;
using enum Reader;

// The table's names of the readers.
namespace table_reader {
constexpr Reader write_command = write;
constexpr Reader read_results = results;
constexpr Reader read_scope = scope;
constexpr Reader read_buffer = buffer;
constexpr Reader read_data = data;
constexpr Reader read_diesel = diesel;
constexpr Reader roll_vx = roll1;
constexpr Reader roll_v1v2 = roll2;
} // namespace table_reader

// The banner each style of the table writes, byte for byte as the trace must show it.
#define KV_BANNER_long_form(NAME, TEXT) "--------Kalvesta : " #NAME "-------- \n"
#define KV_BANNER_short_form(NAME, TEXT) "Kalvesta : " #NAME " \n"
#define KV_BANNER_own_text(NAME, TEXT) TEXT

// Every command row of the export table; a selector travels apart from the caller's words.
// clang-format off
#define KALVESTA_COMMAND(NAME, BANNER, BANNER_TEXT, CHECK, CODE, CODE_CH2, TIMEOUT_MS, READER, WORDS, ZERO_WORDS, \
                         REPLY_ISA, REPLY_USB, REPLY_USB_JOV, PARAMS, CALL_ARGS)                                  \
    {"_" #NAME, Lead::CHECK, (WORDS) - (Lead::CHECK == Lead::selector ? 1 : 0), CODE, CODE_CH2, TIMEOUT_MS,         \
     table_reader::READER, {REPLY_ISA, REPLY_USB, REPLY_USB_JOV}, KV_BANNER_##BANNER(NAME, BANNER_TEXT), (ZERO_WORDS) == 1},
const Row kRows[] = {
#include "kalvesta_exports.def"
};
// clang-format on

enum class Card : uint8_t { isa, usb, usb_jov };
constexpr Card kCards[] = {Card::isa, Card::usb, Card::usb_jov};

const char* card_kind(Card card) {
    switch (card) {
    case Card::usb: return "USB";
    case Card::usb_jov: return "USB_JOV";
    case Card::isa: break;
    }
    return "ISA";
}

int taken_on(const Taken& taken, Card card) {
    switch (card) {
    case Card::usb: return taken.usb;
    case Card::usb_jov: return taken.usb_jov;
    case Card::isa: break;
    }
    return taken.isa;
}

bool is_usb(Card card) { return card != Card::isa; }

struct Case {
    const Row* row;
    Card card;
    int32_t lead; // the channel or selector passed, when the row has one
    std::string name;
    GuardAt guard = GuardAt::end;
};

// Failure messages name the case rather than dump its bytes.
[[maybe_unused]] void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string bare_name(const Row& row) { return std::string(row.name + 1); }

// Every row on every card kind, a channel row on both channels, the caller's memory with
// the guard after its end and again with the guard before its start. Selectors pass 2,
// the largest one accepted.
std::vector<Case> table_cases() {
    std::vector<Case> cases;
    for (GuardAt at : kGuardPlacements) {
        const std::string placement = at == GuardAt::end ? "" : std::string("_") + guard_name(at);
        for (const Row& row : kRows) {
            for (Card card : kCards) {
                const std::string suffix = std::string("_") + card_kind(card) + placement;
                if (row.lead == channel) {
                    cases.push_back({&row, card, 1, bare_name(row) + "_voie1" + suffix, at});
                    cases.push_back({&row, card, 2, bare_name(row) + "_voie2" + suffix, at});
                } else {
                    cases.push_back({&row, card, row.lead == selector ? 2 : 0, bare_name(row) + suffix, at});
                }
            }
        }
    }
    return cases;
}

template <class Keep> std::vector<Case> row_cases(Keep keep) {
    std::vector<Case> cases;
    for (const Row& row : kRows) {
        if (keep(row)) {
            cases.push_back({&row, Card::isa, 1, bare_name(row)});
        }
    }
    return cases;
}

constexpr uint32_t kBoard = 0x00C0FFEE;
constexpr size_t kRecordHeaderBytes = 40;

// The caller's memory an export fills: its result array of 4 bytes a word, or its record.
size_t out_bytes(const Row& row, Card card) {
    switch (row.reader) {
    case write: return 0;
    case results: return 4 * static_cast<size_t>(taken_on(row.taken, card));
    case data: return kRecordHeaderBytes + 4000;
    case scope:
    case buffer:
    case diesel:
    case roll1:
    case roll2: break;
    }
    return kRecordHeaderBytes + 2000;
}

// The canary the guarded buffer starts with, which every byte not written keeps.
std::vector<uint8_t> canary_image(size_t size) {
    std::vector<uint8_t> image(size);
    for (size_t i = 0; i < size; ++i) {
        image[i] = GuardedBuffer::canary(i);
    }
    return image;
}

// Recognisable parameter words, distinct from each other, half of them negative.
int32_t caller_word(int i) { return static_cast<int32_t>(0x9E3779B9u * static_cast<uint32_t>(i + 1)); }

std::vector<int32_t> caller_words(const Row& row) {
    std::vector<int32_t> w;
    for (int i = 0; i < row.args; ++i) {
        w.push_back(caller_word(i));
    }
    return w;
}

std::vector<int32_t> words_sent(const Row& row, int32_t lead) {
    std::vector<int32_t> sent = caller_words(row);
    if (row.lead == selector) {
        sent.insert(sent.begin(), lead);
    }
    if (row.then_zero) {
        sent.push_back(0);
    }
    return sent;
}

std::vector<uint8_t> le_bytes(const std::vector<int32_t>& words) {
    std::vector<uint8_t> bytes;
    for (int32_t w : words) {
        const std::vector<uint8_t> one = le_words({w});
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

// What the export writes before it checks anything: its banner, and the channel trace
// when it takes a channel.
std::vector<std::string> entry_trace(const Row& row, int32_t lead) {
    std::vector<std::string> pieces{row.banner};
    if (row.lead == channel) {
        pieces.emplace_back("Voie : ");
        pieces.push_back(std::to_string(lead) + "\n");
        pieces.emplace_back("\n");
    }
    return pieces;
}

// The first piece each transport operation writes, which tells them apart.
const char* transport_opening(Reader reader) {
    switch (reader) {
    case write: return "Kalvesta : WriteCommand : ";
    case results: return "Kalvesta : ReadResults\n";
    case scope: return "Kalvesta : ReadResultsScope\n";
    case buffer: return "Kalvesta : ReadResultsBuffer \n";
    case data: return "Kalvesta : ReadResultsData \n";
    case diesel: return "Kalvesta : ReadMeasureDiesel\n";
    case roll1: return "Kalvesta : ReadRollVX : \n";
    case roll2: return "ReadRollV1V2 SendMeasBoardCmd \n"; // this read writes no banner
    }
    return "";
}

// ---- Replies, and the image of the caller's memory they must leave ---------------------

struct Exchange {
    std::vector<uint8_t> reply;
    std::vector<uint8_t> out; // the whole caller buffer after the call
};

void put(std::vector<uint8_t>& out, size_t at, const std::vector<uint8_t>& from, size_t begin, size_t count) {
    std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(begin), count,
                out.begin() + static_cast<std::ptrdiff_t>(at));
}

// Header words (the card's header size) whose element counts sit where this card keeps
// them; every other header word is far above the 1000-sample capacity, so a count taken
// from the wrong word is refused.
std::vector<int32_t> rolling_header_words(Card card, Reader reader) {
    std::vector<int32_t> header;
    for (int i = 0; i < (card == Card::usb_jov ? 10 : 9); ++i) {
        header.push_back(0x7000 + i);
    }
    if (reader == roll1) {
        header[is_usb(card) ? 3 : 2] = 100;
    } else {
        header[is_usb(card) ? 3 : 2] = 300;
        header[is_usb(card) ? 7 : 5] = 200;
    }
    return header;
}

Exchange expected_exchange(const Row& row, Card card) {
    Exchange x;
    x.out = canary_image(out_bytes(row, card));
    const auto taken = static_cast<size_t>(taken_on(row.taken, card));
    switch (row.reader) {
    case write:
        x.reply = pattern(40); // announced, and never fetched
        break;
    case results:
        x.reply = pattern(48); // longer than any result array
        put(x.out, 0, x.reply, 0, 4 * taken);
        break;
    case scope:
    case buffer:
    case diesel:
    case data: {
        const size_t samples = row.reader == data ? 4000 : 2000;
        x.reply = pattern(36);
        const std::vector<uint8_t> part = pattern(samples, 7);
        x.reply.insert(x.reply.end(), part.begin(), part.end());
        put(x.out, 0, x.reply, 0, 4 * taken);
        put(x.out, kRecordHeaderBytes, part, 0, samples);
        break;
    }
    case roll1:
    case roll2: {
        x.reply = le_bytes(rolling_header_words(card, row.reader));
        const size_t header_bytes = x.reply.size();
        const std::vector<uint8_t> part = pattern(2000, 7);
        x.reply.insert(x.reply.end(), part.begin(), part.end());
        put(x.out, 0, x.reply, 0, 4 * taken);
        if (row.reader == roll1) {
            put(x.out, kRecordHeaderBytes, part, 0, 2 * 100);
        } else {
            put(x.out, kRecordHeaderBytes, part, 0, 2 * 300);
            put(x.out, kRecordHeaderBytes + 1000, part, 1000, 2 * 200);
        }
        EXPECT_EQ(header_bytes, 4 * taken) << "the table's rolling header size";
        break;
    }
    }
    return x;
}

// ---- Fixture ------------------------------------------------------------------------------

class CommandExports : public BlackBoxTest, public ::testing::WithParamInterface<Case> {
  protected:
    const Row& row() const { return *GetParam().row; }

    int32_t call(AnyExport fn, int32_t lead, void* out) {
        ExportArgs args;
        args.board = kBoard;
        args.lead = lead;
        args.out = out;
        args.words = caller_words(row());
        return call_export(fn, ExportShape{row().lead, row().reader != write, row().args}, args);
    }
};

#define ASSERT_EXPORT(fn)                                                                                              \
    const AnyExport fn = find_export(row().name);                                                                      \
    ASSERT_NE(fn, nullptr) << "the library does not export " << row().name

// ---- What each export sends and what its reply fills --------------------------------------

class CommandTable : public CommandExports {};

TEST_P(CommandTable, SendsItsRowAndFillsTheReply) {
    ASSERT_EXPORT(fn);
    const Case& c = GetParam();
    start(card_kind(c.card), true);

    const Exchange x = expected_exchange(row(), c.card);
    Answer answer = Answer::with_reply(x.reply);
    push(answer);
    GuardedBuffer out(x.out.size(), c.guard);

    EXPECT_EQ(call(fn, c.lead, out.data()), 0);

    const std::vector<FakeCall> calls = driver_calls();
    ASSERT_EQ(calls.size(), row().reader == write ? 1U : 2U) << "one send, and one fetch for a read";
    ASSERT_EQ(calls[0].kind, FAKE_SEND);
    EXPECT_EQ(calls[0].board, kBoard);
    const std::vector<int32_t> sent = words_sent(row(), c.lead);
    const uint8_t code = c.lead == 2 && row().lead == channel ? row().code_ch2 : row().code;
    EXPECT_EQ(decode(calls[0]), (SentCommand{1, code, 0xAA, row().timeout_ms, static_cast<uint32_t>(4 * sent.size())}));
    EXPECT_THAT(sent_payload(), ElementsAreArray(le_bytes(sent)));
    if (calls.size() == 2) {
        EXPECT_EQ(calls[1].kind, FAKE_FETCH);
        EXPECT_EQ(calls[1].board, kBoard);
        EXPECT_EQ(calls[1].fetch_size, x.reply.size());
    }

    EXPECT_TRUE(out.holds(x.out)) << "in the caller's memory";

    const Captured trace = take();
    const std::vector<std::string> entry = entry_trace(row(), c.lead);
    ASSERT_GT(trace.pieces.size(), entry.size());
    EXPECT_THAT(std::vector<std::string>(trace.pieces.begin(),
                                         trace.pieces.begin() + static_cast<std::ptrdiff_t>(entry.size())),
                ElementsAreArray(entry));
    EXPECT_EQ(trace.pieces[entry.size()].rfind(transport_opening(row().reader), 0), 0U)
        << "goes through the wrong transport operation: " << trace.pieces[entry.size()];
    EXPECT_TRUE(trace.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Exports, CommandTable, ::testing::ValuesIn(table_cases()), ByName{});

// ---- The board's status comes back unchanged, and nothing is traced while it is off -----

class CommandStatus : public CommandExports {};

TEST_P(CommandStatus, ReturnsTheBoardStatusAndTracesNothingWhenOff) {
    ASSERT_EXPORT(fn);
    Answer answer = Answer::status(7);
    answer.size = 40;
    answer.reply = pattern(40);
    push(answer);
    GuardedBuffer out(out_bytes(row(), Card::isa));

    EXPECT_EQ(call(fn, 1, out.data()), 7);

    const std::vector<FakeCall> calls = driver_calls();
    ASSERT_EQ(calls.size(), 1U) << "a refused command is not fetched";
    EXPECT_EQ(calls[0].kind, FAKE_SEND);
    EXPECT_TRUE(out.canary_intact());
    EXPECT_THAT(take().pieces, ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Exports, CommandStatus, ::testing::ValuesIn(row_cases([](const Row&) { return true; })),
                         ByName{});

// ---- Replies that fill nothing leave the caller's memory whole ----------------------------

struct Unread {
    const char* name;
    Answer answer;
    int32_t result;
};

// A refused send, a fetch that failed although the driver wrote the library's buffer, and a
// reply too short to hold a header (for a result array: an empty one).
std::vector<Unread> unread_answers(const Row& row, Card card) {
    Answer refused = Answer::with_reply(pattern(2100));
    refused.send = 0;
    Answer unfetched = Answer::with_reply(pattern(2100));
    unfetched.get = 0;
    const bool rolling = row.reader == roll1 || row.reader == roll2;
    const size_t short_size = row.reader == results ? 0 : rolling && card == Card::usb_jov ? 39 : 35;
    return {{"refused", refused, 254},
            {"unfetched", unfetched, 254},
            {"short", Answer::with_reply(pattern(short_size)), row.reader == results ? 0 : 254}};
}

// Every read on an ISA and a USB_JOV card (whose rolling header is a word longer).
std::vector<Case> read_cases() {
    std::vector<Case> cases;
    for (const Row& row : kRows) {
        if (row.reader == write) {
            continue;
        }
        for (Card card : {Card::isa, Card::usb_jov}) {
            cases.push_back({&row, card, row.lead == selector ? 2 : 1, bare_name(row) + "_" + card_kind(card)});
        }
    }
    return cases;
}

class CommandUnread : public CommandExports {};

TEST_P(CommandUnread, LeavesTheCallerMemoryWholeWhenNothingIsRead) {
    ASSERT_EXPORT(fn);
    const Case& c = GetParam();
    start(card_kind(c.card));
    for (const Unread& u : unread_answers(row(), c.card)) {
        fake_reset();
        push(u.answer);
        GuardedBuffer out(out_bytes(row(), c.card));
        EXPECT_EQ(call(fn, c.lead, out.data()), u.result) << u.name;
        EXPECT_TRUE(out.canary_intact()) << u.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, CommandUnread, ::testing::ValuesIn(read_cases()), ByName{});

// ---- Channel and selector checks ----------------------------------------------------------

class CommandCheck : public CommandExports {};

TEST_P(CommandCheck, RefusesABadChannelOrSelectorWithNothingSent) {
    ASSERT_EXPORT(fn);
    start("ISA", true);
    const std::vector<int32_t> bad =
        row().lead == channel ? std::vector<int32_t>{0, 3, -1, INT32_MIN} : std::vector<int32_t>{3, -1, INT32_MIN};
    for (int32_t value : bad) {
        GuardedBuffer out(out_bytes(row(), Card::isa));
        EXPECT_EQ(call(fn, value, out.data()), 250) << value;
        EXPECT_EQ(fake_call_count(), 0U) << value;
        EXPECT_TRUE(out.canary_intact()) << value;
        EXPECT_THAT(take().pieces, ElementsAreArray(entry_trace(row(), value))) << value;
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, CommandCheck,
                         ::testing::ValuesIn(row_cases([](const Row& r) { return r.lead != none; })), ByName{});

class CommandSelector : public CommandExports {};

TEST_P(CommandSelector, SendsEverySelectorUpToTwo) {
    ASSERT_EXPORT(fn);
    for (int32_t value : {0, 1, 2}) {
        fake_reset();
        EXPECT_EQ(call(fn, value, nullptr), 0) << value;
        EXPECT_EQ(driver_calls_of(FAKE_SEND).size(), 1U) << value;
        EXPECT_THAT(sent_payload(), ElementsAreArray(le_words({value}))) << value;
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, CommandSelector,
                         ::testing::ValuesIn(row_cases([](const Row& r) { return r.lead == selector; })), ByName{});

// ---- A null result array or record is refused before any exchange ------------------------

class CommandNullOut : public CommandExports {};

TEST_P(CommandNullOut, RefusesANullResultPointerAfterItsTrace) {
    ASSERT_EXPORT(fn);
    start("USB_JOV", true);
    EXPECT_EQ(call(fn, 1, nullptr), 253);
    EXPECT_EQ(fake_call_count(), 0U);
    EXPECT_THAT(take().pieces, ElementsAreArray(entry_trace(row(), 1)));

    if (row().lead == channel) {
        EXPECT_EQ(call(fn, 0, nullptr), 250) << "a bad channel is reported first";
        EXPECT_EQ(fake_call_count(), 0U);
        EXPECT_THAT(take().pieces, ElementsAreArray(entry_trace(row(), 0)));
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, CommandNullOut,
                         ::testing::ValuesIn(row_cases([](const Row& r) { return r.reader != write; })), ByName{});

} // namespace
} // namespace kalvesta::testing
