// What the 64-bit bridge (Tarvion.dll) and the 32-bit helper (kalvesta-driver32.exe) share:
// one section of memory holding the handoff words, a call block and a data area, and two
// events. The bridge fills the block (and the payload) and publishes it by storing its
// sequence in `Handoff::request`; the helper makes the driver call with the data area as
// the driver's buffer, answers in the same block and publishes the answer in
// `Handoff::answered`. Each side polls the other's word for a moment before it sleeps on
// its event (handoff.h), so a call while both run costs no system call at all. One round
// trip per driver call, nothing copied but the bytes the call's sizes say.
// The layout is fixed: both builds (i686 and x86-64) check it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "driver_calls.h"

#include "tarvion/blocks.h"

namespace kalvesta::bridge {

// What a block asks: the helper's start, one of the seven driver calls (numbered from
// kFirstDriverCall in the order of drivers::DriverCall, so each is tied to its entry there),
// or a larger data area.
inline constexpr uint32_t kFirstDriverCall = 2;

constexpr uint32_t driver_call_number(drivers::DriverCall call) {
    return kFirstDriverCall + static_cast<uint32_t>(call);
}

enum class Call : uint32_t {
    Start = 1, // the helper's first answer: the real driver loaded (or why not)
    LoadMeasDrivers = driver_call_number(drivers::DriverCall::LoadMeasDrivers),
    EnumMeasDrivers = driver_call_number(drivers::DriverCall::EnumMeasDrivers),
    InitialiseMeasBoard = driver_call_number(drivers::DriverCall::InitialiseMeasBoard),
    ResetMeasBoard = driver_call_number(drivers::DriverCall::ResetMeasBoard),
    CleanupMeas = driver_call_number(drivers::DriverCall::CleanupMeas),
    SendMeasBoardCmd = driver_call_number(drivers::DriverCall::SendMeasBoardCmd),
    GetMeasBoardResult = driver_call_number(drivers::DriverCall::GetMeasBoardResult),
    // a larger section replaces the current one (its handle in `first`, its size in `size`)
    Remap = driver_call_number(drivers::DriverCall::GetMeasBoardResult) + 1,
};

// The driver call a block's call number stands for, if it is one.
constexpr std::optional<drivers::DriverCall> driver_call_of(uint32_t call) {
    if (call < kFirstDriverCall || call - kFirstDriverCall >= drivers::kDriverCallNames.size()) {
        return std::nullopt;
    }
    return static_cast<drivers::DriverCall>(call - kFirstDriverCall);
}

// Which of the host's pointers were given: a null one is passed on as null.
inline constexpr uint32_t kGivenCommand = 1U << 0;
inline constexpr uint32_t kGivenStatus = 1U << 1;
inline constexpr uint32_t kGivenPayload = 1U << 2;
inline constexpr uint32_t kGivenCount = 1U << 3;
inline constexpr uint32_t kGivenBuffer = 1U << 4;

// The words that hand a call over, each written by one side only (the asleep flags by the
// side that sleeps). A sequence is stored last, after everything it publishes.
struct Handoff {
    std::atomic<uint32_t> request;       // the bridge: the sequence of the call in the block
    std::atomic<uint32_t> answered;      // the helper: the sequence it has answered
    std::atomic<uint32_t> helper_asleep; // nonzero: the helper waits on the request event
    std::atomic<uint32_t> bridge_asleep; // nonzero: the bridge waits on the reply event
};
// The section is shared by a 32-bit and a 64-bit process: the words must be plain memory.
static_assert(std::atomic<uint32_t>::is_always_lock_free);
static_assert(sizeof(Handoff) == 16);

#pragma pack(push, 1)
struct CallBlock {
    uint32_t call; // Call
    uint32_t board;
    uint32_t first;  // EnumMeasDrivers' first argument; Remap: the new section's handle
    uint32_t second; // EnumMeasDrivers' second argument
    uint32_t size;   // GetMeasBoardResult's byte count; Remap: the new section's data bytes;
                     // LoadMeasDrivers: the bytes of the host's surroundings in the data area
    uint32_t given;  // kGiven... bits
    MeasBoardCmd command;
    MeasBoardStatus status;
    uint32_t count; // EnumMeasDrivers' count
    // Written by the helper:
    uint32_t result;  // the driver's 8-bit result
    uint32_t failure; // nonzero: the helper could not make the call (a Failure); data holds its text
};
#pragma pack(pop)

static_assert(sizeof(CallBlock) == 56);
static_assert(offsetof(CallBlock, command) == 24);
static_assert(offsetof(CallBlock, status) == 36);
static_assert(offsetof(CallBlock, count) == 44);
static_assert(offsetof(CallBlock, result) == 48);
static_assert(offsetof(CallBlock, failure) == 52);

enum class Failure : uint32_t {
    None = 0,
    DriverNotLoaded, // Start: the real driver could not be loaded
    BadRequest,      // a size or a call the helper refuses
    RemapFailed,
};

// LoadMeasDrivers carries the host's environment and working directory, which the real
// driver would see in the host's process: two counts of UTF-16 units, then the environment
// block (with its final terminator) and the directory (without one).
struct SurroundingsHeader {
    uint32_t environment_units;
    uint32_t directory_units;
};
static_assert(sizeof(SurroundingsHeader) == 8);

// The handoff words open the section, the block follows them, the data area starts 128
// bytes in.
inline constexpr uint32_t kBlockOffset = sizeof(Handoff);
inline constexpr uint32_t kDataOffset = 128;
static_assert(kBlockOffset + sizeof(CallBlock) <= kDataOffset);
// The first section carries every call of the library's own commands; a larger payload or
// fetch grows it (in powers of two) up to the limit, which a 32-bit helper can still map.
inline constexpr uint32_t kInitialDataBytes = 64 * 1024;
inline constexpr uint32_t kMaximumDataBytes = 64 * 1024 * 1024;

// A call waits at most its command's Timeout (the send's, for the fetch after it) plus
// this; a call without one, this alone.
inline constexpr uint32_t kMarginMs = 10000;

// The helper's command line: its program, then the section, the two events and the host
// process, as inherited handle values in decimal.
inline constexpr int kHandleArguments = 4;

} // namespace kalvesta::bridge
