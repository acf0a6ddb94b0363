// libFuzzer target over the hosts' reader of the records (hosts/records.cpp). Input: a
// byte choosing the card kind and the block shape, then the record's bytes (missing bytes
// zero). Every record kind is decoded; checked: no channel reads past its record, the counts
// are those the library accepts, and a channel's samples are the record's own bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "records.h"

namespace {

void expect(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

template <typename Record> Record record_from(const uint8_t* data, size_t size) {
    Record record{};
    std::memcpy(&record, data, std::min(size, sizeof record));
    return record;
}

// Whether samples are a run of the record's 16-bit values from some byte offset.
template <typename Record> bool inside(const Record& record, const std::vector<int16_t>& samples, size_t offset) {
    if (offset + samples.size() * 2 > sizeof record) {
        return false;
    }
    return samples.empty() ||
           std::memcmp(reinterpret_cast<const uint8_t*>(&record) + offset, samples.data(), samples.size() * 2) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint8_t choice = data[0];
    const auto card = static_cast<kalvesta::hosts::CardKind>(choice % 3);
    ++data;
    --size;

    const kalvesta::hosts::BlockShape shape{static_cast<size_t>(choice >> 2 & 15), static_cast<size_t>(choice >> 4 & 15),
                                          1U + (choice >> 7)};
    const auto block = record_from<KalvestaBlockRecord>(data, size);
    const auto decoded_block = kalvesta::hosts::decode_block(block, shape, card);
    expect(decoded_block.header.size() <= KALVESTA_RECORD_HEADER_WORDS, "block header within the record");
    expect(decoded_block.channels.size() == shape.channels, "one sample run per channel");
    for (size_t c = 0; c < decoded_block.channels.size(); ++c) {
        expect(inside(block, decoded_block.channels[c], 40 + c * decoded_block.channels[c].size() * 2),
               "block samples are the record's");
    }

    const auto data_record = record_from<KalvestaDataRecord>(data, size);
    expect(kalvesta::hosts::decode_data(data_record, shape.header_words).channels.at(0).size() ==
               KALVESTA_DATA_SAMPLE_BYTES,
           "a data record's every byte");

    const kalvesta::hosts::RollHeader layout = kalvesta::hosts::roll_header(card);
    const auto roll = record_from<KalvestaRollRecord>(data, size);
    const auto one = kalvesta::hosts::decode_roll(roll, card);
    expect(one.header.size() == layout.words, "rolling header words by card kind");
    expect(one.channels.size() == 1 && inside(roll, one.channels[0], 40), "rolling samples are the record's");
    const int32_t count = roll.header[layout.count1_word];
    expect(one.channels[0].size() == (count >= 0 && count <= KALVESTA_ROLL_SAMPLES ? static_cast<size_t>(count) : 0),
           "as many samples as an accepted count");

    const auto two = record_from<KalvestaRollRecordV1V2>(data, size);
    const auto both = kalvesta::hosts::decode_roll_v1v2(two, card);
    expect(both.channels.size() == 2, "two channels");
    const size_t n1 = both.channels[0].size();
    const size_t n2 = both.channels[1].size();
    expect(n1 + n2 <= KALVESTA_ROLL_SAMPLES, "together no more than the record holds");
    expect(inside(two, both.channels[0], 40), "channel 1 from byte 40");
    expect(inside(two, both.channels[1], n2 > KALVESTA_ROLL_SAMPLES / 2 ? 40 : 1040), "channel 2 where it stands");
    expect(n1 <= KALVESTA_ROLL_SAMPLES / 2 || n2 == 0, "a long channel 1 leaves no channel 2");
    return 0;
}
