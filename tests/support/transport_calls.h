// The transport operations as the unit tests call them: each entered through the door every
// export goes through (frame/dispatch.h), which picks the plain or the checked path of the
// very body the exports compile, from the configuration the test set.
#pragma once

#include <cstdint>

#include "commands/system/board_info.h"
#include "frame/dispatch.h"
#include "transport/block_read.h"
#include "transport/exchange.h"
#include "transport/read_results.h"
#include "transport/rolling_read.h"
#include "transport/write_command.h"

namespace kalvesta::testing {

namespace detail {

// A function template cannot itself be a template argument, so each operation is wrapped in a type
// whose run member takes the path. The door can then be given the type and choose run's path
// itself.
struct WriteCommandBody {
    template <Path path>
    static int32_t run(uint32_t board, uint32_t cls, uint32_t code, uint32_t timeout_ms, size_t count) noexcept {
        return write_command<path>(board, cls, code, timeout_ms, count);
    }
};

// result_words and count are independent: the first is the size the test asks for, the second is
// the number of parameter words staged.
struct ReadResultsBody {
    template <Path path>
    static int32_t run(uint32_t board, void* result, uint32_t code, uint32_t timeout_ms, uint32_t result_words,
                       size_t count) noexcept {
        return read_results<path>(board, result, code, timeout_ms, result_words, count);
    }
};

// The read's description is a reference template parameter, so kScope, kBuffer, kData and kDiesel
// each give a body type of their own, fixed at compile time. An argument here must be an object
// with static storage, not a local.
template <const BlockRead& read> struct BlockReadBody {
    template <Path path>
    static int32_t run(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms, uint32_t header_words,
                       size_t count) noexcept {
        // Both members get the same number, so 9 becomes {9, 9}; a test cannot set them apart
        // through these helpers.
        return block_read<read, path>(board, record, code, timeout_ms, HeaderWords{header_words, header_words}, count);
    }
};

// No timeout is passed here, unlike the two-channel roll below, which takes one from its caller.
struct RollVXBody {
    template <Path path> static int32_t run(uint32_t board, void* record, uint32_t code) noexcept {
        return roll_vx<path>(board, record, code);
    }
};

struct RollV1V2Body {
    template <Path path> static int32_t run(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms) noexcept {
        return roll_v1v2<path>(board, record, code, timeout_ms);
    }
};

// The code is a uint8_t, where the other bodies take 32 bits; a wider value would be cut to its
// low byte, so 0x102 would arrive as 2.
struct BoardInfoBody {
    template <Path path> static int32_t run(uint32_t board, char* text, uint8_t code) noexcept {
        return read_board_info<path>(board, text, code);
    }
};

} // namespace detail

// The parameter words are staged before the door, as an export stages them before its call.
inline int32_t call_write_command(uint32_t board, uint32_t cls, uint32_t code, uint32_t timeout_ms, Words words) {
    // Only the count is handed on, not the words, so the staged words must still be in place when
    // the body runs. Nothing may stage others between these two lines.
    const size_t count = stage_words(words);
    return run_export<detail::WriteCommandBody>(board, cls, code, timeout_ms, count);
}
inline int32_t call_read_results(uint32_t board, void* result, uint32_t code, uint32_t timeout_ms,
                                 uint32_t result_words, Words words) {
    const size_t count = stage_words(words);
    return run_export<detail::ReadResultsBody>(board, result, code, timeout_ms, result_words, count);
}
inline int32_t call_read_scope(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms,
                               uint32_t header_words) {
    // This read takes no parameter words, so nothing is staged and the count is zero, written as
    // size_t to match the type run declares.
    return run_export<detail::BlockReadBody<kScope>>(board, record, code, timeout_ms, header_words, size_t{0});
}
inline int32_t call_read_buffer(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms, uint32_t header_words,
                                Words words) {
    // The words are staged first here too, because the count passed below comes from that step.
    const size_t count = stage_words(words);
    return run_export<detail::BlockReadBody<kBuffer>>(board, record, code, timeout_ms, header_words, count);
}
inline int32_t call_read_data(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms, uint32_t header_words,
                              Words words) {
    const size_t count = stage_words(words);
    return run_export<detail::BlockReadBody<kData>>(board, record, code, timeout_ms, header_words, count);
}
inline int32_t call_read_diesel(uint32_t board, void* record) {
    // The code, timeout and header size are fixed constants, so a test chooses only the board and
    // the record.
    return run_export<detail::BlockReadBody<kDiesel>>(board, record, kDieselCode, kDieselTimeoutMs, kDieselHeaderWords,
                                                      size_t{0});
}
inline int32_t call_roll_vx(uint32_t board, void* record, uint32_t code) {
    return run_export<detail::RollVXBody>(board, record, code);
}
// The timeout is the caller's to choose, and no parameter words are staged.
inline int32_t call_roll_v1v2(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms) {
    return run_export<detail::RollV1V2Body>(board, record, code, timeout_ms);
}
inline int32_t call_read_board_info(uint32_t board, char* text, uint8_t code) {
    return run_export<detail::BoardInfoBody>(board, text, code);
}

} // namespace kalvesta::testing
