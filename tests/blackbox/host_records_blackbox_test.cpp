// The hosts' reader of the records against the library itself: for each case of the layout
// table the bindings' tests also read, the board sends distinct samples, the library fills a
// record, and the reader must give back exactly the samples the board sent for each channel,
// from where the table says they stand.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "records.h"
#include "support/blackbox.h"
#include "support/guarded_record.h"

#ifndef KALVESTA_RECORD_LAYOUT_CASES
#error "KALVESTA_RECORD_LAYOUT_CASES names the layout table"
#endif

namespace kalvesta::testing {
namespace {

using kalvesta::hosts::CardKind;

// One row of the layout table, in column order. The counts go into the board's header; the byte
// fields are offsets into the record the library fills, while the sample fields count 16-bit
// samples.
struct LayoutCase {
    std::string record;
    std::string card;
    int32_t count1 = 0;
    int32_t count2 = 0;
    size_t channel1_byte = 0;
    size_t channel1_samples = 0;
    size_t channel2_byte = 0;
    size_t channel2_samples = 0;
};

// A dash marks a column that does not apply and reads as 0. Text that does not begin with a number
// makes std::stoul throw, so a malformed row fails the test instead of passing as zero.
size_t field_or_zero(const std::string& field) { return field == "-" ? 0 : std::stoul(field); }

// A table that cannot be opened gives an empty list, not an error; the caller's check on the
// number of cases catches that.
std::vector<LayoutCase> layout_cases() {
    std::ifstream file(KALVESTA_RECORD_LAYOUT_CASES);
    std::vector<LayoutCase> cases;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        // A row with fewer than eight fields leaves the rest empty, and the number conversions
        // below throw on an empty field.
        std::string f[8];
        for (std::string& field : f) {
            fields >> field;
        }
        cases.push_back({f[0], f[1], std::stoi(f[2]), f[3] == "-" ? 0 : std::stoi(f[3]), field_or_zero(f[4]),
                         field_or_zero(f[5]), field_or_zero(f[6]), field_or_zero(f[7])});
    }
    return cases;
}

// Reads count two-byte samples in host byte order, starting at byte offset from. The bytes are
// copied because that offset need not be aligned for int16_t. Nothing is checked here: from +
// count * 2 must stay within bytes.
std::vector<int16_t> samples_of(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
    std::vector<int16_t> samples(count);
    if (count != 0) {
        std::memcpy(samples.data(), bytes.data() + from, count * 2);
    }
    return samples;
}

class HostRecords : public BlackBoxTest {};

TEST_F(HostRecords, EveryLayoutCaseDecodesTheSamplesTheBoardSent) {
    const std::vector<LayoutCase> cases = layout_cases();
    // Without this, an empty or cut-off table would run the loop few times or not at all and still
    // pass.
    ASSERT_GT(cases.size(), 20U);
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.record + " " + c.card + " " + std::to_string(c.count1) + "/" + std::to_string(c.count2));
        start(c.card.c_str());
        // The reader keeps its own card kind, apart from the library's, so it has to be told what
        // the library was just started as before it can decode.
        const CardKind card = kalvesta::hosts::card_kind_started_as(c.card);
        kalvesta::hosts::card_kind_started(card);
        const kalvesta::hosts::RollHeader layout = kalvesta::hosts::roll_header(card);
        // Every word starts as a recognisable filler, so the whole-header comparison below also
        // covers the words that are not counts. For a one-channel case the second count's word
        // keeps the filler.
        std::vector<int32_t> header(layout.words, 0x5A5A);
        header[layout.count1_word] = c.count1;
        if (c.record == "roll_v1v2") {
            header[layout.count2_word] = c.count2;
        }
        // No two samples alike, so that a sample read from the wrong place shows.
        std::vector<uint8_t> data(4000);
        for (size_t i = 0; i < data.size() / 2; ++i) {
            // The largest value is 1999 * 7 + 3 = 13996, so nothing wraps at 16 bits and all 2000
            // samples differ. Sample 1000 is 7003, or 0x1B5B, stored low byte first as 5B 1B.
            const auto value = static_cast<uint16_t>(i * 7 + 3);
            data[2 * i] = static_cast<uint8_t>(value);
            data[2 * i + 1] = static_cast<uint8_t>(value >> 8);
        }
        std::vector<uint8_t> reply = word_bytes(header);
        reply.insert(reply.end(), data.begin(), data.end());
        push(Answer::with_reply(reply));

        // Zeroed anew for each case, so samples left by the previous one cannot satisfy the
        // comparisons.
        std::vector<uint8_t> record(sizeof(KalvestaRollRecordV1V2), 0);
        kalvesta::hosts::DecodedRecord decoded;
        if (c.record == "roll") {
            _ROLLING_RESULTATS(1, 1, reinterpret_cast<KalvestaRollRecord*>(record.data()));
            decoded = kalvesta::hosts::decode_roll(*reinterpret_cast<KalvestaRollRecord*>(record.data()),
                                                 kalvesta::hosts::current_card_kind());
            ASSERT_EQ(decoded.channels.size(), 1U);
        } else {
            _ROLLING_RESULTATS_V1V2(1, reinterpret_cast<KalvestaRollRecordV1V2*>(record.data()));
            decoded = kalvesta::hosts::decode_roll_v1v2(*reinterpret_cast<KalvestaRollRecordV1V2*>(record.data()),
                                                      kalvesta::hosts::current_card_kind());
            ASSERT_EQ(decoded.channels.size(), 2U);
            // Channel 2 comes from the middle of the board's sample data.
            EXPECT_EQ(decoded.channels[1], samples_of(data, 1000, c.channel2_samples));
            // The second look at the same samples checks the table's offset: the line above ties
            // the reader to what the board sent, this one ties the table to where the library put
            // it.
            EXPECT_EQ(decoded.channels[1], samples_of(record, c.channel2_byte, c.channel2_samples));
        }
        EXPECT_EQ(decoded.header, header);
        EXPECT_EQ(decoded.channels[0], samples_of(data, 0, c.channel1_samples));
        EXPECT_EQ(decoded.channels[0], samples_of(record, c.channel1_byte, c.channel1_samples));
    }
}

TEST_F(HostRecords, CardKindIsTheOneOfTheLastSuccessfulStart) {
    // The fixture started the board as ISA.
    for (const char* text : {"USB_JOV", "usb", "USB", "ISA", "anything"}) {
        start(text);
        kalvesta::hosts::card_kind_started(kalvesta::hosts::card_kind_started_as(text));
    }
    // The last start used a name that matches no card, and such a name counts as ISA.
    EXPECT_EQ(kalvesta::hosts::current_card_kind(), CardKind::isa);
    // Names match by exact case, so lower-case usb falls back to ISA too. card_kind_named, below,
    // has no fallback and returns nothing for a name it does not know.
    EXPECT_EQ(kalvesta::hosts::card_kind_started_as("usb"), CardKind::isa);
    EXPECT_EQ(kalvesta::hosts::card_kind_started_as("USB_JOV"), CardKind::usb_jov);
    EXPECT_FALSE(kalvesta::hosts::card_kind_named("usb_jov").has_value());
    EXPECT_STREQ(kalvesta::hosts::card_kind_name(CardKind::usb), "USB");
}

TEST_F(HostRecords, BlockHeaderFollowsTheCardKindAndTwoChannelsSplitTheBlock) {
    KalvestaBlockRecord block{};
    // Each header word holds its own index, so the decoded header shows which words were taken and
    // how many.
    for (int i = 0; i < KALVESTA_RECORD_HEADER_WORDS; ++i) {
        block.header[i] = i;
    }
    block.samples[0] = 1;    // channel 1, sample 0
    // Each channel has 500 samples of two bytes, so channel 2 begins at index 1000.
    block.samples[1000] = 2; // channel 2, sample 0
    const kalvesta::hosts::BlockShape shape{4, 9, 2};
    const auto isa = kalvesta::hosts::decode_block(block, shape, CardKind::isa);
    const auto usb = kalvesta::hosts::decode_block(block, shape, CardKind::usb_jov);
    EXPECT_EQ(isa.header, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(usb.header.size(), 9U);
    ASSERT_EQ(isa.channels.size(), 2U);
    EXPECT_EQ(isa.channels[0].size(), 500U);
    EXPECT_EQ(isa.channels[0][0], 1);
    EXPECT_EQ(isa.channels[1][0], 2);
    KalvestaDataRecord data{};
    // The last byte of the data, with its top bit set: a reader that sign-extended it would return
    // -23 instead of 233.
    data.samples[3999] = 0xE9;
    const auto bytes = kalvesta::hosts::decode_data(data, 4);
    EXPECT_EQ(bytes.channels.at(0).size(), 4000U);
    EXPECT_EQ(bytes.channels[0][3999], 0xE9);
}

} // namespace
} // namespace kalvesta::testing
