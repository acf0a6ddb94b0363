// How the exports target reads its input. After a two-byte prelude (trace and delay; card
// kind) come up to eight calls, each laid out as
//
//   export   one byte, an index into kalvesta-cli's export table (modulo its size)
//   args     per argument kind, in the export's order (see read_argument)
//   answer   the driver's scalars: l_SendResult (and whether the status block is left
//            unwritten), Status_General, Status_Comm, Received_Data_Size, l_GetResult (its
//            high four bits: how the driver misbehaves, see read_misbehaviour)
//   reply    a 16-bit length, then that many reply bytes
//
// Scalars come before the reply bytes so that a mutation of the reply never shifts them:
// the sizes that matter (a header short by one, a sample block one byte over the stage)
// stay where the fuzzer found them. An all-zero call is a good exchange with an empty reply;
// past the end of the input every read gives zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "exports_table.h"

namespace kalvesta::fuzzing {

inline constexpr int kMaxCalls = 8;
// Passed unchanged to the driver by every export; the checks look for it in every call.
inline constexpr uint32_t kBoardHandle = 0x5EB0A2D1;
// Marks a pointer argument, a text or a byte list as null.
inline constexpr uint8_t kNullMark = 0xFF;

class InputReader {
  public:
    InputReader(const uint8_t* data, size_t size) noexcept : data_(data), size_(size) {}

    [[nodiscard]] bool at_end() const noexcept { return offset_ >= size_; }
    uint8_t u8() noexcept;
    uint16_t u16() noexcept;
    uint32_t u32() noexcept;
    // Up to count bytes: fewer when the input ends first.
    std::span<const uint8_t> bytes(size_t count) noexcept;

  private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
};

enum class CardKind : uint8_t { isa, usb, usb_jov };

struct Prelude {
    bool trace = false;
    bool delay = false; // a nonzero Delay in the configuration
    CardKind card = CardKind::isa;
};

Prelude read_prelude(InputReader& in) noexcept;
const char* card_kind_text(CardKind card) noexcept;

// The fake driver's answer to the one exchange of a call.
struct DriverAnswer {
    uint8_t send_result = 1;
    uint8_t get_result = 1;
    bool leave_status = false; // the driver does not write the status block at all
    uint16_t status_general = 0;
    uint16_t status_comm = 0;
    uint32_t received_size = 0;
    std::vector<uint8_t> reply; // what the fetch writes, at most the size it asks for
    // A driver breaking its contract: the size rewritten during the fetch, bytes written past
    // the reply, or the same export called back from inside the send or the fetch.
    uint32_t size_during_fetch = 0;
    uint32_t overrun = 0;
    uint8_t nested = 0; // FAKE_NESTED_*

    // What the library reads from the status block, which it zeroes before the send.
    [[nodiscard]] uint32_t announced() const noexcept { return leave_status ? 0 : received_size; }
    [[nodiscard]] uint16_t comm_seen() const noexcept { return leave_status ? 0 : status_comm; }
};

// One call ready to go: the export's row, its argument slots, and the memory behind its
// pointers. Every buffer has exactly the size the export may write or read, so the address
// sanitizer sees the first byte past it.
struct PreparedCall {
    size_t index = 0; // in the export table
    const kalvesta::cli::ExportSpec* signature = nullptr;
    kalvesta::cli::CallFrame frame{};
    DriverAnswer answer;
    std::vector<std::unique_ptr<uint8_t[]>> buffers;
    void* roll_record = nullptr; // the one-channel rolling record, when the export takes one
    uint8_t** serial_reply = nullptr;
    uint32_t* serial_size = nullptr;
};

PreparedCall read_call(InputReader& in);

} // namespace kalvesta::fuzzing
