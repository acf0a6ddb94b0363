// Every size and limit of what crosses the driver, each defined once here with the reason for
// its value. Sizes a host allocates by are kalvesta.h's, and are taken from there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kalvesta.h"

namespace kalvesta {

// Parameter words one command carries, and so the staging words, which also hold a block
// reply's header: room for the longest row's eight words and for the nine header words.
inline constexpr int kMaxWords = 10;

// A block reply opens with nine header words before its sample data, on every card.
inline constexpr uint32_t kBlockHeaderWords = 9;
inline constexpr uint32_t kBlockHeaderBytes = kBlockHeaderWords * sizeof(int32_t);

// A USB_JOV card's rolling reply has one header word more than the other cards'.
inline constexpr uint32_t kUsbJovRollHeaderWords = kBlockHeaderWords + 1;

// The diesel read's reply header: three words, whatever the card.
inline constexpr uint32_t kDieselHeaderWords = 3;

// A record holds its header words, then the samples: hosts allocate by these sizes.
inline constexpr uint32_t kRecordHeaderWords = KALVESTA_RECORD_HEADER_WORDS;
inline constexpr uint32_t kRecordSamplesOffset = kRecordHeaderWords * sizeof(int32_t);

// The sample block of the scope, buffer and diesel reads, and the larger one of the data read,
// which is the whole sample stage.
inline constexpr uint32_t kBlockSampleBytes = KALVESTA_BLOCK_SAMPLE_BYTES;
inline constexpr int kStageBytes = KALVESTA_DATA_SAMPLE_BYTES;

// Samples a rolling record holds, both channels together; channel 2's half starts halfway
// through the stage and the record's sample area.
inline constexpr int32_t kRollCapacity = KALVESTA_ROLL_SAMPLES;
inline constexpr uint32_t kChannel2StageOffset = static_cast<uint32_t>(kRollCapacity) / 2 * sizeof(int16_t);
inline constexpr uint32_t kChannel2RecordOffset = kRecordSamplesOffset + kChannel2StageOffset;

// The information query sends nothing, but the driver is handed a pointer all the same; it
// gets an area of this size.
inline constexpr size_t kInfoScratchBytes = 200;

// The serial reply slot holds a reply of a few lines; a longer one comes from the heap.
inline constexpr size_t kUartReplySlotBytes = 256;

// Slot sizes that follow from the above: the parameter words, and a block header with a
// full sample stage.
inline constexpr size_t kPayloadSlotBytes = size_t{kMaxWords} * sizeof(int32_t);
inline constexpr size_t kReplySlotBytes = size_t{kBlockHeaderBytes} + size_t{kStageBytes};

static_assert(kBlockHeaderWords <= static_cast<uint32_t>(kMaxWords), "the staging words hold a block header");
static_assert(kChannel2StageOffset == kBlockSampleBytes / 2, "each channel of a rolling read has half a block");
static_assert(kRecordSamplesOffset + kBlockSampleBytes == KALVESTA_BLOCK_RECORD_BYTES);
static_assert(kRecordSamplesOffset + static_cast<uint32_t>(kStageBytes) == KALVESTA_DATA_RECORD_BYTES);

} // namespace kalvesta
