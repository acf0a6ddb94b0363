/*
 * Turns the raw records a read fills into header words and one sample vector per channel, laid out
 * as the given card kind has them. The rolling decoders look up word positions in roll_header and
 * check the counts there before copying a sample. The card kind of the last started board is the
 * one piece of shared state; the decoders do not read it, so a caller fetches it and passes it in.
 */
#include "records.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace kalvesta::hosts {
namespace {

// Atomic, so a thread that reads the kind while another stores it gets the old or the new value
// whole.
std::atomic<CardKind> g_card_kind{CardKind::isa};

// decode_roll applies this offset to KalvestaRollRecord too, so both rolling record types must
// begin their samples at the same byte.
constexpr std::size_t kSamplesOffset = offsetof(KalvestaRollRecordV1V2, channel1);
constexpr std::size_t kChannel2Offset = offsetof(KalvestaRollRecordV1V2, channel2);
constexpr std::size_t kHalf = KALVESTA_ROLL_SAMPLES / 2;

// The cap at the array's size keeps a larger word count from reading into the samples.
std::vector<std::int32_t> header_of(const std::int32_t (&header)[KALVESTA_RECORD_HEADER_WORDS], std::size_t words) {
    return {header, header + std::min<std::size_t>(words, KALVESTA_RECORD_HEADER_WORDS)};
}

// Samples from a byte offset of the record; copied, since a record is packed and its 16-bit
// samples need not be aligned in a caller's buffer.
std::vector<std::int16_t> samples_at(const void* record, std::size_t offset, std::size_t count) {
    std::vector<std::int16_t> samples(count);
    if (count == 0) {
        return samples; // no buffer to copy into
    }
    std::memcpy(samples.data(), static_cast<const std::uint8_t*>(record) + offset, count * sizeof(std::int16_t));
    return samples;
}

bool usb_family(CardKind card) { return card != CardKind::isa; }

} // namespace

CardKind card_kind_started_as(std::string_view appli_start_text) {
    return card_kind_named(appli_start_text).value_or(CardKind::isa);
}

std::optional<CardKind> card_kind_named(std::string_view name) {
    if (name == "ISA") {
        return CardKind::isa;
    }
    if (name == "USB") {
        return CardKind::usb;
    }
    if (name == "USB_JOV") {
        return CardKind::usb_jov;
    }
    return std::nullopt;
}

const char* card_kind_name(CardKind kind) {
    switch (kind) {
    case CardKind::usb: return "USB";
    case CardKind::usb_jov: return "USB_JOV";
    case CardKind::isa: break;
    }
    return "ISA";
}

void card_kind_started(CardKind kind) { g_card_kind.store(kind); }
CardKind current_card_kind() { return g_card_kind.load(); }

// ISA gives {9, 2, 5}, USB {9, 3, 7} and USB_JOV {10, 3, 7}: the tenth word is USB_JOV's alone,
// the count positions are shared by both USB kinds.
RollHeader roll_header(CardKind card) {
    const bool usb = usb_family(card);
    return {card == CardKind::usb_jov ? 10U : 9U, usb ? 3U : 2U, usb ? 7U : 5U};
}

DecodedRecord decode_block(const KalvestaBlockRecord& record, const BlockShape& shape, CardKind card) {
    DecodedRecord out;
    out.header = header_of(record.header, usb_family(card) ? shape.header_words_usb : shape.header_words);
    // A channel count of 0 is taken as 1, which also keeps the division below from dividing by
    // zero; 3 or more is taken as 2.
    const std::size_t channels = std::clamp<std::size_t>(shape.channels, 1, 2);
    const std::size_t per_channel = sizeof record.samples / sizeof(std::int16_t) / channels;
    for (std::size_t c = 0; c < channels; ++c) {
        out.channels.push_back(
            samples_at(&record, offsetof(KalvestaBlockRecord, samples) + c * per_channel * 2, per_channel));
    }
    return out;
}

DecodedRecord decode_data(const KalvestaDataRecord& record, std::size_t header_words) {
    DecodedRecord out;
    out.header = header_of(record.header, header_words);
    out.channels.emplace_back(std::begin(record.samples), std::end(record.samples));
    return out;
}

std::optional<std::size_t> roll_delivered(std::int32_t count) {
    if (count < 0 || count > KALVESTA_ROLL_SAMPLES) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(count);
}

std::optional<std::pair<std::size_t, std::size_t>> roll_v1v2_delivered(std::int32_t count1, std::int32_t count2) {
    // Widened before adding, since two large 32-bit counts such as 2147483647 and 1 would overflow
    // their sum.
    const std::int64_t c1 = count1;
    const std::int64_t c2 = count2;
    if (c1 < 0 || c2 < 0 || c1 + c2 > KALVESTA_ROLL_SAMPLES) {
        return std::nullopt;
    }
    constexpr auto half = static_cast<std::int64_t>(kHalf);
    // Counts 500 and 500 deliver both channels, 600 and 300 give {600, 0}, and 300 and 600 give
    // {0, 600}. Both cannot exceed 500, as their sum would already have been refused.
    return std::pair<std::size_t, std::size_t>{c2 <= half ? static_cast<std::size_t>(c1) : 0,
                                               c1 <= half ? static_cast<std::size_t>(c2) : 0};
}

DecodedRecord decode_roll(const KalvestaRollRecord& record, CardKind card) {
    const RollHeader layout = roll_header(card);
    DecodedRecord out;
    out.header = header_of(record.header, layout.words);
    out.channels.push_back(
        samples_at(&record, kSamplesOffset, roll_delivered(record.header[layout.count1_word]).value_or(0)));
    return out;
}

DecodedRecord decode_roll_v1v2(const KalvestaRollRecordV1V2& record, CardKind card) {
    const RollHeader layout = roll_header(card);
    DecodedRecord out;
    out.header = header_of(record.header, layout.words);
    const auto [n1, n2] = roll_v1v2_delivered(record.header[layout.count1_word], record.header[layout.count2_word])
                              .value_or(std::pair<std::size_t, std::size_t>{0, 0});
    // A second channel longer than its half starts where the first normally does; n1 is then 0, so
    // the two never claim the same samples.
    const std::size_t channel2_at = n2 > kHalf ? kSamplesOffset : kChannel2Offset;
    out.channels.push_back(samples_at(&record, kSamplesOffset, n1));
    out.channels.push_back(samples_at(&record, channel2_at, n2));
    return out;
}

} // namespace kalvesta::hosts
