// Every export of the export table, one row each, made from the table's X-macro list: the
// kinds of its arguments in order and its success codes. The row's adapter comes from the
// type kalvesta.h declares, and the compiler checks that each kind fits the type of its
// parameter, so a row cannot disagree with the header.
#include "exports_table.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace kalvesta::cli {
namespace {

template <ArgKind K> struct KindType;
template <> struct KindType<ArgKind::board> { using type = std::uint32_t; };
template <> struct KindType<ArgKind::channel> { using type = std::int32_t; };
template <> struct KindType<ArgKind::selector> { using type = std::uint32_t; };
template <> struct KindType<ArgKind::word> { using type = std::int32_t; };
template <> struct KindType<ArgKind::uword> { using type = std::uint32_t; };
template <> struct KindType<ArgKind::text_in> { using type = const char*; };
template <> struct KindType<ArgKind::bytes_in> { using type = const std::uint8_t*; };
template <> struct KindType<ArgKind::byte_count> { using type = std::uint32_t; };
template <> struct KindType<ArgKind::result_words> { using type = std::int32_t*; };
template <> struct KindType<ArgKind::block_record> { using type = KalvestaBlockRecord*; };
template <> struct KindType<ArgKind::data_record> { using type = KalvestaDataRecord*; };
template <> struct KindType<ArgKind::roll_record> { using type = KalvestaRollRecord*; };
template <> struct KindType<ArgKind::roll_record_v1v2> { using type = KalvestaRollRecordV1V2*; };
template <> struct KindType<ArgKind::text_out> { using type = char*; };
template <> struct KindType<ArgKind::bytes_out> { using type = std::uint8_t*; };
template <> struct KindType<ArgKind::serial_reply> { using type = std::uint8_t**; };
template <> struct KindType<ArgKind::serial_size> { using type = std::uint32_t*; };
template <> struct KindType<ArgKind::driver_count> { using type = std::uint32_t*; };

template <ArgSpec... Kinds, typename... A> constexpr bool kinds_fit(std::int32_t(KALVESTA_CALL*)(A...)) {
    static_assert(sizeof...(A) == sizeof...(Kinds), "a row lists one kind per parameter");
    return (std::is_same_v<A, typename KindType<Kinds.kind>::type> && ...);
}

// At most one byte list per export, and a byte count only next to one.
template <ArgSpec... Kinds> constexpr bool byte_count_has_bytes() {
    const int lists = ((Kinds.kind == ArgKind::bytes_in ? 1 : 0) + ... + 0);
    const int counts = ((Kinds.kind == ArgKind::byte_count ? 1 : 0) + ... + 0);
    return lists <= 1 && counts == lists;
}

template <ArgSpec... Kinds> struct ArgList { static constexpr std::array<ArgSpec, sizeof...(Kinds)> value{Kinds...}; };

template <typename Fn, ArgSpec... Kinds> constexpr ExportSpec row(std::string_view name) {
    static_assert(kinds_fit<Kinds...>(static_cast<Fn*>(nullptr)), "a kind does not fit its parameter type");
    static_assert(byte_count_has_bytes<Kinds...>(), "a byte count goes with one byte list");
    return ExportSpec{name, ArgList<Kinds...>::value, &AdapterFor<Fn>::invoke};
}

constexpr ExportSpec succeeds_with(ExportSpec signature, std::int32_t success,
                                   std::int32_t also = ExportSpec::no_second_success) {
    signature.success = success;
    signature.also_success = also;
    return signature;
}

// The argument kinds as the export table's X-macro list names them.
namespace kinds {
constexpr ArgSpec board{ArgKind::board};
constexpr ArgSpec channel{ArgKind::channel};
constexpr ArgSpec selector{ArgKind::selector};
constexpr ArgSpec word{ArgKind::word};
constexpr ArgSpec uword{ArgKind::uword};
constexpr ArgSpec text_in{ArgKind::text_in};
constexpr ArgSpec text_in_or_null{ArgKind::text_in, nullable_text};
constexpr ArgSpec bytes_in{ArgKind::bytes_in};
constexpr ArgSpec byte_count{ArgKind::byte_count};
constexpr ArgSpec roll_record{ArgKind::roll_record};
constexpr ArgSpec roll_record_v1v2{ArgKind::roll_record_v1v2};
constexpr ArgSpec text_out{ArgKind::text_out};
constexpr ArgSpec bytes_out{ArgKind::bytes_out};
constexpr ArgSpec serial_reply{ArgKind::serial_reply};
constexpr ArgSpec serial_size{ArgKind::serial_size};
constexpr ArgSpec driver_count{ArgKind::driver_count};

constexpr ArgSpec result_words(std::uint16_t count) { return {ArgKind::result_words, count}; }
constexpr ArgSpec block_record(std::uint16_t header, std::uint16_t header_usb, std::uint8_t channels = 1) {
    return {ArgKind::block_record, header, header_usb, channels};
}
constexpr ArgSpec block_record_v1v2(std::uint16_t header, std::uint16_t header_usb) {
    return block_record(header, header_usb, 2);
}
constexpr ArgSpec data_record(std::uint16_t header) { return {ArgKind::data_record, header, header}; }
} // namespace kinds

constexpr std::int32_t second_success(std::int32_t code) { return code < 0 ? ExportSpec::no_second_success : code; }

// One row per export of the list, family by family; the compiler checks each kind against
// the type of its parameter in kalvesta.h.
#define KALVESTA_KIND_LIST(...) __VA_OPT__(, ) __VA_ARGS__
#define KALVESTA_EXPORT(NAME, ORDINAL, FAMILY, SUCCESS, ALSO_SUCCESS, PARAMS, KINDS)                                   \
    succeeds_with(row<decltype(_##NAME) KALVESTA_KIND_LIST KINDS>("_" #NAME), SUCCESS, second_success(ALSO_SUCCESS)),

using namespace kinds;
constexpr auto table = std::to_array<ExportSpec>({
#include "kalvesta_exports.def"
});
#undef KALVESTA_KIND_LIST

constexpr bool names_unique() {
    for (std::size_t i = 0; i < table.size(); ++i) {
        for (std::size_t j = i + 1; j < table.size(); ++j) {
            if (table[i].name == table[j].name) {
                return false;
            }
        }
    }
    return true;
}
static_assert(names_unique(), "each export has one row");

} // namespace

std::span<const ExportSpec> all_exports() { return table; }

const ExportSpec* find_export(std::string_view name) {
    const auto* found =
        std::find_if(table.begin(), table.end(), [&](const ExportSpec& signature) { return signature.name == name; });
    return found == table.end() ? nullptr : &*found;
}

} // namespace kalvesta::cli
