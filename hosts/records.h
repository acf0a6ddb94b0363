// How a host reads the records the library fills: the header words and each channel's
// samples, for the card kind the board was started as. One reader for every C++ host (the
// command-line tool, the panel), so that they follow the library's layout in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "kalvesta.h"

namespace kalvesta::hosts {

enum class CardKind : std::uint8_t { isa, usb, usb_jov };

// The card kind _APPLI_START takes its text for: exactly "USB" or "USB_JOV", any other text
// ISA.
[[nodiscard]] CardKind card_kind_started_as(std::string_view appli_start_text);
// Only the three names themselves; empty for any other text.
[[nodiscard]] std::optional<CardKind> card_kind_named(std::string_view name);
[[nodiscard]] const char* card_kind_name(CardKind kind);

// The library keeps the card kind in its one context per process, from the last successful
// _APPLI_START until the next. Hosts keep it likewise: call this after _APPLI_START returned
// KALVESTA_OK. ISA until then, as the library's context starts.
void card_kind_started(CardKind kind);
[[nodiscard]] CardKind current_card_kind();

// What a read delivered: the header words the export fills, then the samples of each
// channel it delivered (a data record's byte samples widened, one per element).
struct DecodedRecord {
    std::vector<std::int32_t> header;
    std::vector<std::vector<std::int16_t>> channels;
};

// The header words a block read fills (per card kind, from the export) and how many
// channels share its sample block.
struct BlockShape {
    std::size_t header_words = 9;
    std::size_t header_words_usb = 9;
    std::size_t channels = 1; // 1 or 2; two channels take one half of the block each
};

[[nodiscard]] DecodedRecord decode_block(const KalvestaBlockRecord& record, const BlockShape& shape, CardKind card);
[[nodiscard]] DecodedRecord decode_data(const KalvestaDataRecord& record, std::size_t header_words);

// Rolling records: 9 header words (10 on a USB_JOV card); the counts stand where the card
// kind puts them. A count the library refuses (negative, or more than the record holds)
// delivered no samples, so none are decoded.
[[nodiscard]] DecodedRecord decode_roll(const KalvestaRollRecord& record, CardKind card);
// Two channels: each in its half of the sample area, except that a channel longer than its
// half takes the whole area from record byte 40 and the other channel is then not delivered.
[[nodiscard]] DecodedRecord decode_roll_v1v2(const KalvestaRollRecordV1V2& record, CardKind card);

// The samples the library delivers for a rolling reply's counts; none when it refuses them
// (253): one channel 0 to 1000; two channels each at least 0 and together at most 1000, a
// channel longer than its half then delivering the other not at all.
[[nodiscard]] std::optional<std::size_t> roll_delivered(std::int32_t count);
[[nodiscard]] std::optional<std::pair<std::size_t, std::size_t>> roll_v1v2_delivered(std::int32_t count1,
                                                                                       std::int32_t count2);

// Where a rolling record's counts stand and how many header words it has, per card kind.
struct RollHeader {
    std::size_t words;
    std::size_t count1_word;
    std::size_t count2_word;
};
[[nodiscard]] RollHeader roll_header(CardKind card);

} // namespace kalvesta::hosts
