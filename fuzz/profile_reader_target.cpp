// libFuzzer target over the configuration reader. The file's bytes sit in a buffer of
// exactly their size, and the value buffer has exactly the size the call is given, so a
// read or write one byte past either is reported.
//
// Input: a flags byte, the value buffer's size, then the section, key and default when the
// flags say they come from the input (a length byte, then the text), then the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "frame/profile_reader.h"

namespace {

class Reader {
  public:
    Reader(const uint8_t* data, size_t size) noexcept : data_(data), size_(size) {}
    uint8_t u8() noexcept { return offset_ < size_ ? data_[offset_++] : 0; }
    std::string text() {
        const size_t length = u8();
        const size_t taken = std::min(length, size_ - offset_);
        std::string out(reinterpret_cast<const char*>(data_ + offset_), taken);
        offset_ += taken;
        return out;
    }
    std::string_view rest() const noexcept { return {reinterpret_cast<const char*>(data_ + offset_), size_ - offset_}; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
};

volatile uint32_t g_sink;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// A name the library asks for, or one from the input; null too, which answers as missing.
std::optional<std::string> name(Reader& in, unsigned choice, const char* usual, const char* other) {
    switch (choice & 3) {
    case 0: return usual;
    case 1: return other;
    case 2: return in.text();
    default: return std::nullopt;
    }
}

// An exact-size, NUL-terminated copy, so that reading past the terminator is seen.
std::unique_ptr<char[]> exact_copy(const std::optional<std::string>& text) {
    if (!text) {
        return nullptr;
    }
    auto copy = std::make_unique<char[]>(text->size() + 1);
    std::memcpy(copy.get(), text->c_str(), text->size() + 1);
    return copy;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using kalvesta::platform::profile_int_from;
    using kalvesta::platform::profile_string_from;
    Reader in(data, size);
    const uint8_t flags = in.u8();
    const uint32_t value_size = in.u8();
    const auto section = exact_copy(name(in, flags >> 1, "CONFIG", ""));
    const auto key = exact_copy(name(in, flags >> 3, "Debug", "Delay"));
    const auto fallback = exact_copy(name(in, flags >> 5, "no", "0"));

    const std::string_view rest = in.rest();
    const auto file = std::make_unique<char[]>(rest.size());
    std::memcpy(file.get(), rest.data(), rest.size());
    const std::optional<std::string_view> content =
        (flags & 1) != 0 ? std::nullopt : std::optional<std::string_view>(std::string_view(file.get(), rest.size()));

    const auto value = std::make_unique<char[]>(value_size);
    const uint32_t copied =
        profile_string_from(content, section.get(), key.get(), fallback.get(), value.get(), value_size);
    if (value_size == 0) {
        if (copied != 0) {
            fail("a value copied into a buffer of no bytes");
        }
    } else if (copied >= value_size || value[copied] != '\0' || std::strlen(value.get()) != copied) {
        fail("the count returned is not the length of the terminated value");
    }
    g_sink = profile_int_from(content, section.get(), key.get(), static_cast<int32_t>(flags));
    return 0;
}
