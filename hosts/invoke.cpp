// One call of one export: the buffers it writes into, the call through its adapter, and the
// reading back of what it filled.
#include "invoke.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "exports_table.h"
#include "records.h"

namespace kalvesta::cli {
namespace {

// The library never learns the size of a text or byte buffer: it writes as many bytes as
// the board sends. These are sized far beyond any reply the board makes.
constexpr std::size_t unsized_buffer_bytes = 1u << 20;

// Result words are preset to this so that words the library did not write can be told.
constexpr std::int32_t unwritten_word = static_cast<std::int32_t>(0x7EADBEEF);

// Owns the memory that the frame's raw pointers aim at, so it has to outlive both the call and the
// reading back. There is one member per kind of output, which means a row can list each such kind
// once: a second result_words argument would refill the same vector that the first slot points
// into.
struct Buffers {
    std::vector<std::int32_t> words;
    std::unique_ptr<KalvestaBlockRecord> block;
    std::unique_ptr<KalvestaDataRecord> data;
    std::unique_ptr<KalvestaRollRecord> roll;
    std::unique_ptr<KalvestaRollRecordV1V2> roll_v1v2;
    std::vector<char> text;
    std::vector<std::uint8_t> bytes;
    std::uint8_t* serial_reply = nullptr;
    std::uint32_t serial_size = 0;
    std::uint32_t driver_count = 0;
};

// _READ_EEPROM(board, destination, address, length) fills as many bytes as it asked for.
std::optional<std::size_t> asked_length(const ExportSpec& signature, const std::vector<TypedArg>& typed) {
    // Board and destination are not typed by the user, so the typed list holds only address and
    // length, and index 1 is the length.
    if (signature.name == "_READ_EEPROM" && typed.size() == 2) {
        return typed[1].number;
    }
    return std::nullopt;
}

void take_record(kalvesta::hosts::DecodedRecord decoded, Outcome& out) {
    out.has_record = true;
    out.header = std::move(decoded.header);
    out.channels = std::move(decoded.channels);
}

// Fills one slot of the frame, either its number or its pointer, to suit the parameter type the
// adapter reads there. `typed` is null for kinds the tool provides itself, and `byte_list` is null
// unless the export takes a byte list.
void prepare(const ArgSpec& arg, const TypedArg* typed, const TypedArg* byte_list, const BoardSetting& board,
             Buffers& buffers, CallFrame& frame, std::size_t slot) {
    auto& number = frame.numbers[slot];
    auto& pointer = frame.pointers[slot];
    switch (arg.kind) {
    case ArgKind::board: number = board.board; break;
    case ArgKind::channel:
    case ArgKind::selector:
    case ArgKind::word:
    case ArgKind::uword: number = typed->number; break;
    // The const is dropped only because frame slots hold void*; the adapter casts back to the
    // declared type. The pointer aims into the caller's typed arguments, not into a copy.
    case ArgKind::text_in: pointer = typed->null_text ? nullptr : const_cast<char*>(typed->text.c_str()); break;
    case ArgKind::bytes_in: pointer = const_cast<std::uint8_t*>(typed->bytes.data()); break;
    case ArgKind::byte_count: number = static_cast<std::uint32_t>(byte_list->bytes.size()); break;
    case ArgKind::result_words:
        // The vector gets its final size before data() is taken, since a later growth could move
        // the words away from the slot's pointer.
        buffers.words.assign(arg.size, unwritten_word);
        pointer = buffers.words.data();
        break;
    case ArgKind::block_record:
        buffers.block = std::make_unique<KalvestaBlockRecord>();
        pointer = buffers.block.get();
        break;
    case ArgKind::data_record:
        buffers.data = std::make_unique<KalvestaDataRecord>();
        pointer = buffers.data.get();
        break;
    case ArgKind::roll_record:
        buffers.roll = std::make_unique<KalvestaRollRecord>();
        pointer = buffers.roll.get();
        break;
    case ArgKind::roll_record_v1v2:
        buffers.roll_v1v2 = std::make_unique<KalvestaRollRecordV1V2>();
        pointer = buffers.roll_v1v2.get();
        break;
    case ArgKind::text_out:
        buffers.text.assign(unsized_buffer_bytes, '\0');
        pointer = buffers.text.data();
        break;
    case ArgKind::bytes_out:
        buffers.bytes.assign(unsized_buffer_bytes, 0);
        pointer = buffers.bytes.data();
        break;
    // The slot gets the address of our pointer, so the library can store the address of its own
    // buffer there.
    case ArgKind::serial_reply: pointer = &buffers.serial_reply; break;
    case ArgKind::serial_size: pointer = &buffers.serial_size; break;
    case ArgKind::driver_count: pointer = &buffers.driver_count; break;
    }
}

// Moves what one argument received into the outcome. It looks at the buffers alone and not at the
// result code, so a failed call is read back too.
void read_back(const ArgSpec& arg, kalvesta::hosts::CardKind card, std::optional<std::size_t> asked_length,
               const Buffers& buffers, Outcome& out) {
    switch (arg.kind) {
    case ArgKind::result_words:
        out.words = buffers.words;
        for (std::int32_t w : buffers.words) {
            // A word the library sets to exactly the preset value counts as not written.
            out.words_written.push_back(w != unwritten_word);
        }
        break;
    case ArgKind::block_record:
        take_record(kalvesta::hosts::decode_block(*buffers.block, {arg.size, arg.size_usb, arg.channels}, card), out);
        break;
    case ArgKind::data_record:
        // The long block of the transponder read carries bytes, not 16-bit samples.
        take_record(kalvesta::hosts::decode_data(*buffers.data, arg.size), out);
        break;
    case ArgKind::roll_record: take_record(kalvesta::hosts::decode_roll(*buffers.roll, card), out); break;
    case ArgKind::roll_record_v1v2: take_record(kalvesta::hosts::decode_roll_v1v2(*buffers.roll_v1v2, card), out); break;
    case ArgKind::text_out:
        out.has_text = true;
        // The length is bounded by the buffer, so a text without a terminator still ends at the
        // buffer's end.
        out.text.assign(buffers.text.data(), strnlen(buffers.text.data(), buffers.text.size()));
        break;
    case ArgKind::bytes_out: {
        out.has_bytes = true;
        if (asked_length) {
            // A known length keeps trailing zeros: 16 asked gives 16 bytes. The minimum holds a
            // larger request to the buffer's 1048576 bytes.
            out.bytes.assign(buffers.bytes.begin(), buffers.bytes.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                                *asked_length, buffers.bytes.size())));
            break;
        }
        // The reply's length is not returned; what follows its last nonzero byte is taken
        // as unwritten.
        const auto last =
            std::find_if(buffers.bytes.rbegin(), buffers.bytes.rend(), [](std::uint8_t b) { return b != 0; });
        out.bytes_cut = true;
        // base() of the reverse iterator is one past the last nonzero byte: 5, 0, 7, 0, 0 gives 5,
        // 0, 7. A buffer of zeros only gives an empty list.
        out.bytes.assign(buffers.bytes.begin(), last.base());
        break;
    }
    case ArgKind::serial_reply:
        out.has_serial = true;
        out.serial_reply_null = buffers.serial_reply == nullptr;
        break;
    case ArgKind::serial_size:
        out.serial_size = buffers.serial_size;
        // Pointer and size were both set during the call, so the order of the two arguments in the
        // row does not matter. The bytes are copied out, and the library's buffer is not released
        // here.
        if (buffers.serial_reply != nullptr) {
            out.bytes.assign(buffers.serial_reply, buffers.serial_reply + buffers.serial_size);
        }
        break;
    case ArgKind::driver_count:
        out.has_driver_count = true;
        out.driver_count = buffers.driver_count;
        break;
    default: break;
    }
}

} // namespace

// Works in two passes over the row, pairing typed arguments with slots and then preparing the
// slots, before it calls the adapter and reads every argument back. `entry` must be the entry
// point of this very export, because the adapter casts it to the declared type unchecked.
Outcome invoke_export(const ExportSpec& signature, AnyEntry entry, const std::vector<TypedArg>& typed,
                      const BoardSetting& board) {
    Buffers buffers;
    CallFrame frame;
    const TypedArg* byte_list = nullptr;
    std::size_t next_typed = 0;
    std::vector<const TypedArg*> typed_of(signature.args.size(), nullptr);
    for (std::size_t i = 0; i < signature.args.size(); ++i) {
        if (typed_by_user(signature.args[i].kind)) {
            // Typed arguments are matched by order, skipping the slots the tool fills: for board,
            // destination, address, length the entries are null, null, typed[0], typed[1]. With
            // too few typed arguments at() throws before the library is called.
            typed_of[i] = &typed.at(next_typed++);
            if (signature.args[i].kind == ArgKind::bytes_in) {
                byte_list = typed_of[i];
            }
        }
    }
    // A separate pass, so that a byte count finds its list even when it comes before the list in
    // the row.
    for (std::size_t i = 0; i < signature.args.size(); ++i) {
        prepare(signature.args[i], typed_of[i], byte_list, board, buffers, frame, i);
    }

    Outcome out;
    out.code = signature.invoke(entry, frame);
    // Only a successful start records the card kind, taken from the first typed text, and it must
    // do so before the kind is read below for decoding this call's records.
    if (signature.name == "_APPLI_START" && out.code == KALVESTA_OK) {
        kalvesta::hosts::card_kind_started(kalvesta::hosts::card_kind_started_as(typed.at(0).text));
    }
    // Read after the call: a call may itself be the start that sets the card kind.
    const kalvesta::hosts::CardKind card = kalvesta::hosts::current_card_kind();
    for (const ArgSpec& arg : signature.args) {
        read_back(arg, card, asked_length(signature, typed), buffers, out);
    }
    return out;
}

} // namespace kalvesta::cli
