// The firmware-information queries and the download answers: the command each sends, the
// text the reply becomes, and how the exchange and the board's status decide the result.
#include <array>
#include <string>

#include <gmock/gmock.h>

#include "kalvesta.h"
#include "support/core_fixture.h"
#include "support/param_name.h"
#include "support/transport_calls.h"

namespace kalvesta::testing {
namespace {

using ::testing::ElementsAre;

using InfoExport = int32_t (*)(uint32_t, char*);

// Checks the information queries in two steps: the three exports from a table for their command
// code and banner, then call_read_board_info directly for the text conversion and the status
// rules. A query fetches when the send returned exactly 1, writes the text when the fetch returned
// exactly 1, and returns 0 only if the statuses are good as well, so 254 does not mean an
// untouched buffer. The download answers need no driver at all. The last test queues one answer
// per export call and checks the pause before every driver call across five maintenance exports.
struct InfoRow {
    const char* name;
    InfoExport call;
    uint8_t code;
    const char* banner;
};

class BoardInfoTest : public CoreTest {};

class InfoQuery : public BoardInfoTest, public ::testing::WithParamInterface<InfoRow> {};

TEST_P(InfoQuery, SendsItsCodeAndReturnsTheText) {
    const InfoRow& row = GetParam();
    trace(true);
    std::array<char, 16> text{};
    text.fill('#');
    push(Answer::with_reply({'A', 'B', 0, 'C', 'D', 0}, 1));
    EXPECT_EQ(row.call(0xBEEF, text.data()), 0);

    const auto sends = driver_calls_of(FAKE_SEND);
    ASSERT_EQ(sends.size(), 1U);
    EXPECT_EQ(sends[0].board, 0xBEEFU);
    EXPECT_EQ(decode(sends[0]), (SentCommand{0, row.code, 0xAA, 2000, 0}));
    EXPECT_EQ(sends[0].pointer_null, 0) << "the driver is handed a scratch area, not null";
    const auto fetches = driver_calls_of(FAKE_FETCH);
    ASSERT_EQ(fetches.size(), 1U);
    EXPECT_EQ(fetches[0].fetch_size, 6U);

    // Six reply bytes give six text bytes: the inner NUL turns into '/', the terminator sits at
    // index 5, and index 6 keeps its fill.
    EXPECT_STREQ(text.data(), "AB/CD");
    EXPECT_EQ(text[6], '#') << "the text takes exactly as many bytes as the reply";
    EXPECT_THAT(rec().pieces, ElementsAre(row.banner)) << "nothing is traced beyond the banner";
}

TEST_P(InfoQuery, NullTextIsRefusedBeforeAnyExchange) {
    const InfoRow& row = GetParam();
    trace(true);
    EXPECT_EQ(row.call(1, nullptr), 253);
    EXPECT_TRUE(driver_calls().empty());
    // The banner is traced even though the call is refused, so the null check must not come before
    // the trace.
    EXPECT_THAT(rec().pieces, ElementsAre(row.banner));
}

INSTANTIATE_TEST_SUITE_P(
    Exports, InfoQuery,
    ::testing::Values(InfoRow{"INFO_BOOT", &_INFO_BOOT, 252, "--------Kalvesta : INFO_BOOT-------- \n"},
                      InfoRow{"INFO_APPLI", &_INFO_APPLI, 250, "--------Kalvesta : INFO_APPLI-------- \n"},
                      InfoRow{"INFO_APPLI_ENCOURS", &_INFO_APPLI_ENCOURS, 255,
                              "--------Kalvesta : INFO_APPLI_ENCOURS-------- \n"}),
    ByName());

// The expected text is built with an explicit length because it carries its own NUL; from the bare
// literal the constructor would stop at the first NUL and the size would lose the terminator.
struct TextCase {
    const char* name;
    std::vector<uint8_t> reply;
    std::string text; // what the caller's buffer holds, up to and including its NUL
};

class InfoText : public BoardInfoTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(InfoText, NulBytesBecomeSlashesAndTheLastByteIsTheTerminator) {
    const TextCase& c = GetParam();
    std::array<char, 16> text{};
    text.fill('#');
    push(Answer::with_reply(c.reply, 1));
    EXPECT_EQ(call_read_board_info(1, text.data(), 250), 0);
    EXPECT_EQ(std::string(text.data(), c.text.size()), c.text);
    EXPECT_EQ(text[c.text.size()], '#') << "nothing is written past the text";
}

// The last reply byte is replaced whatever it is: 'x', 'y', 'z' becomes "xy" and loses its z. An
// empty reply still writes one NUL, so the caller's buffer needs at least one byte.
INSTANTIATE_TEST_SUITE_P(Cases, InfoText,
                         ::testing::Values(TextCase{"fields", {'A', 'B', 0, 'C', 'D', 0}, std::string("AB/CD\0", 6)},
                                           TextCase{"just_a_nul", {0}, std::string("\0", 1)},
                                           TextCase{"leading_nuls", {0, 0, 'V', '1', 0}, std::string("//V1\0", 5)},
                                           TextCase{"last_byte_dropped", {'x', 'y', 'z'}, std::string("xy\0", 3)},
                                           TextCase{"high_bytes_kept", {0xE9, 0xFF, 0}, std::string("\xE9\xFF\0", 3)},
                                           TextCase{"empty_reply", {}, std::string("\0", 1)}),
                         ByName());

struct InfoStatusCase {
    const char* name;
    uint8_t send;
    uint8_t get;
    uint16_t general;
    uint16_t comm;
    int32_t result;
    bool fetched;
    bool text_written;
};

class InfoStatus : public BoardInfoTest, public ::testing::WithParamInterface<InfoStatusCase> {};

TEST_P(InfoStatus, ExchangeAndStatusDecideTheResult) {
    const InfoStatusCase& c = GetParam();
    std::array<char, 8> text{};
    text.fill('#');
    push(Answer::with_reply({'O', 'K', 0}, c.send, c.get, c.general, c.comm));
    EXPECT_EQ(call_read_board_info(1, text.data(), 252), c.result);
    // The fetch hangs on the send result alone: board status 0 still fetches here, while an EEPROM
    // read stops before its fetch on the same status.
    EXPECT_EQ(driver_calls_of(FAKE_FETCH).size(), c.fetched ? 1U : 0U);
    if (c.text_written) {
        EXPECT_STREQ(text.data(), "OK");
    } else {
        EXPECT_EQ(text[0], '#');
    }
}

// A failed send or fetch is a failed query whatever the status block says; a text that came
// with a status other than 0/1 stays in the caller's buffer while 254 is returned.
INSTANTIATE_TEST_SUITE_P(Cases, InfoStatus,
                         ::testing::Values(InfoStatusCase{"success", 1, 1, 0, 1, 0, true, true},
                                           InfoStatusCase{"board_status_zero", 1, 1, 0, 0, 254, true, true},
                                           InfoStatusCase{"board_status_two", 1, 1, 0, 2, 254, true, true},
                                           InfoStatusCase{"general_status", 1, 1, 4, 1, 254, true, true},
                                           InfoStatusCase{"refused_send", 0, 1, 0, 1, 254, false, false},
                                           InfoStatusCase{"send_not_exactly_one", 2, 1, 0, 1, 254, false, false},
                                           InfoStatusCase{"failed_fetch", 1, 0, 0, 1, 254, true, false},
                                           InfoStatusCase{"fetch_not_exactly_one", 1, 2, 0, 1, 254, true, false}),
                         ByName());

// The gate is a plain function pointer and can carry no state of its own, so the site to refuse
// sits in a static member. A class local to a function cannot have static data members, hence the
// namespace scope.
struct FailingSite {
    static inline AllocSite site{};
    static bool allow(AllocSite s, size_t) { return s != site; }
};

TEST_F(BoardInfoTest, InfoQueryWithoutItsBuffersFails) {
    std::array<char, 8> text{};
    text.fill('#');
    set_alloc_gate(&FailingSite::allow);

    // The scratch area is needed before the send, so its failure leaves the driver untouched and
    // no answer has to be queued.
    FailingSite::site = AllocSite::info_scratch;
    EXPECT_EQ(call_read_board_info(1, text.data(), 250), 254);
    EXPECT_TRUE(driver_calls().empty());

    FailingSite::site = AllocSite::reply;
    // The reply block is needed only after the send: that call is already on record, and the
    // failure shows as a missing fetch and an unchanged text.
    push(Answer::with_reply({'A', 0}, 1));
    EXPECT_EQ(call_read_board_info(1, text.data(), 250), 254);
    EXPECT_EQ(driver_calls_of(FAKE_SEND).size(), 1U);
    EXPECT_TRUE(driver_calls_of(FAKE_FETCH).empty());
    EXPECT_EQ(text[0], '#');
}

TEST_F(BoardInfoTest, DownloadAnswersExchangeNothing) {
    trace(true);
    EXPECT_EQ(_DOWNLOAD_APPLI(), 0);
    EXPECT_EQ(_PROGRAM_EPLD(), 0);
    EXPECT_EQ(_IS_APPLI_DOWNLOADABLE(), 1);
    EXPECT_EQ(_IS_BOOT_DOWNLOADABLE(), 1);
    // Read back through volatile objects: a compiler may fold the comparison of two named
    // functions to "different", not knowing that one is an alias of the other.
    decltype(&_IS_BOOT_DOWNLOADABLE) volatile boot = &_IS_BOOT_DOWNLOADABLE;
    decltype(&_IS_APPLI_DOWNLOADABLE) volatile appli = &_IS_APPLI_DOWNLOADABLE;
    EXPECT_EQ(boot, appli) << "one entry point under two names";
    EXPECT_THAT(rec().pieces,
                ElementsAre("--------Kalvesta : DOWNLOAD_APPLI-------- \n", "Kalvesta : PROGRAM_EPLD \n"));
    EXPECT_TRUE(driver_calls().empty());
}

TEST_F(BoardInfoTest, EveryMaintenanceDriverCallIsPaced) {
    delay(4);
    char text[8];
    uint8_t bytes[8] = {};
    push(Answer::with_reply({'A', 0}, 1));
    EXPECT_EQ(_INFO_APPLI(1, text), 0);
    push(Answer::with_reply({1}, 1));
    EXPECT_EQ(_READ_EEPROM(1, bytes, 0, 0), 0);
    push(Answer::with_reply({1}, 1));
    // Success is 1 here, not 0, because this export returns the board's status itself.
    EXPECT_EQ(_AUTOTEST_RAM(1, "p", bytes), 1);
    push(Answer::status(3));
    EXPECT_EQ(_WRITE_EEPROM(1, bytes, 2), 0);
    push(Answer::status(3));
    EXPECT_EQ(_WRITE_EEPROM_EXP(1, bytes, 0, 2), 0);
    const auto calls = driver_calls();
    // The query, the read and the RAM test each send and fetch, making six calls; the two writes
    // only send, making two more.
    ASSERT_EQ(calls.size(), 8U);
    ASSERT_EQ(rec().pauses.size(), calls.size());
    for (uint32_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(rec().pauses[i].ms, 4U);
        // Pause i must see exactly i earlier calls: pause 0 comes before the first send, pause 1
        // between that send and its fetch. A pause placed after its call would be off by one.
        EXPECT_EQ(rec().pauses[i].driver_calls_before, i) << "pause " << i;
    }
}

} // namespace
} // namespace kalvesta::testing
