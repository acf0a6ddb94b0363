// Calling an export through its exact C type. The entry point is looked up by name at run
// time; the adapter for its declared type converts the prepared argument slots and calls it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "board_description.h"
#include "kalvesta.h"

namespace kalvesta::cli {

// The neutral function-pointer type that entry points travel in until their adapter casts
// them back to the declared type.
using AnyEntry = void (*)();

inline constexpr std::size_t max_args = 10;

// The arguments of one call, slot by slot: a number or a pointer, whichever the slot's
// type needs.
struct CallFrame {
    std::array<std::uint32_t, max_args> numbers{};
    std::array<void*, max_args> pointers{};
};

using Invoker = std::int32_t (*)(AnyEntry entry, const CallFrame& frame);

template <typename T> T frame_slot(const CallFrame& frame, std::size_t index) {
    if constexpr (std::is_pointer_v<T>) {
        return static_cast<T>(frame.pointers[index]);
    } else {
        static_assert(std::is_integral_v<T> && sizeof(T) == 4, "exports take 32-bit words");
        return static_cast<T>(frame.numbers[index]);
    }
}

template <typename... A> struct Adapter {
    static_assert(sizeof...(A) <= max_args);
    using Entry = std::int32_t(KALVESTA_CALL*)(A...);

    static std::int32_t invoke(AnyEntry entry, const CallFrame& frame) {
        auto typed = reinterpret_cast<Entry>(entry);
        return [&]<std::size_t... I>(std::index_sequence<I...>) { return typed(frame_slot<A>(frame, I)...); }
        (std::index_sequence_for<A...>{});
    }
};

// Picks the adapter from a function type as declared in kalvesta.h (only in unevaluated
// context: naming the type does not link the export).
template <typename... A> Adapter<A...> adapter_of(std::int32_t(KALVESTA_CALL*)(A...));
template <typename Fn> using AdapterFor = decltype(adapter_of(std::declval<Fn*>()));

// ---- One call: the user's arguments in, what the library filled out --------------------

struct ExportSpec;

// One argument as the user typed it, already checked against its kind.
struct TypedArg {
    std::uint32_t number = 0;        // channel, selector, word, uword (bit pattern)
    std::string text;                // text_in
    bool null_text = false;          // text_in given as "null"
    std::vector<std::uint8_t> bytes; // bytes_in
};

struct BoardSetting {
    std::uint32_t board = 0;
};

struct Outcome {
    std::int32_t code = 0;
    std::vector<std::int32_t> words;                 // result words
    std::vector<bool> words_written;                 // which of them the library wrote
    std::vector<std::int32_t> header;                // record header words the export takes
    std::vector<std::vector<std::int16_t>> channels; // a record's samples, per channel
    bool has_record = false;
    std::string text; // text_out
    bool has_text = false;
    std::vector<std::uint8_t> bytes; // bytes_out or serial reply
    bool has_bytes = false;
    bool bytes_cut = false; // bytes_out of unknown length: trailing zero bytes cut
    bool has_serial = false;
    bool serial_reply_null = true;
    std::uint32_t serial_size = 0;
    bool has_driver_count = false;
    std::uint32_t driver_count = 0;
    // What the board description says of the words (filled by describe_outcome).
    std::vector<kalvesta::hosts::ResultValue> meanings;
    kalvesta::hosts::RecordMeaning record_meaning;
    const kalvesta::hosts::BoardDescription* description = nullptr;
};

// Makes the buffers the export needs, calls it once and reads back what it filled.
[[nodiscard]] Outcome invoke_export(const ExportSpec& signature, AnyEntry entry, const std::vector<TypedArg>& typed,
                                    const BoardSetting& board);

} // namespace kalvesta::cli
