// The rules below are Windows' own, found by asking its private-profile API about
// hundreds of small files; the Wine comparison test keeps them honest.
#include "frame/profile_reader.h"

#include <cstddef>
#include <cstring>

namespace kalvesta::platform {
namespace {

// GetPrivateProfileIntA reads the value as text into 30 characters first, so digits past
// the 29th never count.
constexpr uint32_t number_text_size = 30;

struct Range {
    size_t begin;
    size_t end;
};

// The file as code units: bytes, or 16-bit units when it starts with a UTF-16 mark.
// Structure (brackets, '=', blanks, line ends) is always ASCII, so the parser only ever
// compares units with ASCII and leaves encoding to each_byte().
class Text {
  public:
    explicit Text(std::string_view content) noexcept : data_(content) {
        if (starts_with("\xEF\xBB\xBF")) {
            data_.remove_prefix(3);
        } else if (starts_with("\xFF\xFE")) {
            data_.remove_prefix(2);
            encoding_ = Encoding::utf16le;
        } else if (starts_with("\xFE\xFF")) {
            data_.remove_prefix(2);
            encoding_ = Encoding::utf16be;
        }
    }

    size_t size() const noexcept { return encoding_ == Encoding::bytes ? data_.size() : data_.size() / 2; }

    uint32_t unit(size_t index) const noexcept {
        if (encoding_ == Encoding::bytes) {
            return byte_at(index);
        }
        const uint32_t first = byte_at(2 * index);
        const uint32_t second = byte_at(2 * index + 1);
        return encoding_ == Encoding::utf16le ? first | second << 8 : first << 8 | second;
    }

    // Hands the bytes of `range` to `sink` until it returns false. Windows keeps names and
    // values as C strings, so a NUL in the file ends them.
    template <class Sink> void each_byte(Range range, Sink&& sink) const noexcept {
        for (size_t i = range.begin; i < range.end; ++i) {
            uint32_t code = unit(i);
            if (code == 0) {
                return;
            }
            if (encoding_ == Encoding::bytes) {
                if (!sink(static_cast<char>(code))) {
                    return;
                }
                continue;
            }
            if (code >= 0xD800 && code < 0xDC00 && i + 1 < range.end) {
                const uint32_t low = unit(i + 1);
                if (low >= 0xDC00 && low < 0xE000) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
            char utf8[4];
            const size_t length = encode_utf8(code, utf8);
            for (size_t k = 0; k < length; ++k) {
                if (!sink(utf8[k])) {
                    return;
                }
            }
        }
    }

  private:
    enum class Encoding { bytes, utf16le, utf16be };

    bool starts_with(std::string_view mark) const noexcept { return data_.substr(0, mark.size()) == mark; }

    uint32_t byte_at(size_t index) const noexcept { return static_cast<unsigned char>(data_[index]); }

    static size_t encode_utf8(uint32_t code, char* out) noexcept {
        if (code >= 0xD800 && code < 0xE000) {
            code = 0xFFFD; // an unpaired surrogate
        }
        if (code < 0x80) {
            out[0] = static_cast<char>(code);
            return 1;
        }
        if (code < 0x800) {
            out[0] = static_cast<char>(0xC0 | code >> 6);
            out[1] = static_cast<char>(0x80 | (code & 0x3F));
            return 2;
        }
        if (code < 0x10000) {
            out[0] = static_cast<char>(0xE0 | code >> 12);
            out[1] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out[2] = static_cast<char>(0x80 | (code & 0x3F));
            return 3;
        }
        out[0] = static_cast<char>(0xF0 | code >> 18);
        out[1] = static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out[2] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out[3] = static_cast<char>(0x80 | (code & 0x3F));
        return 4;
    }

    std::string_view data_;
    Encoding encoding_ = Encoding::bytes;
};

// Only these are trimmed from names and values, Ctrl-Z among them; the other control
// characters, NBSP and the Unicode spaces stay.
bool is_blank(uint32_t unit) noexcept {
    return unit == ' ' || unit == '\t' || unit == '\v' || unit == '\f' || unit == '\x1A';
}

bool is_line_break(uint32_t unit) noexcept { return unit == '\r' || unit == '\n'; }

Range trimmed(const Text& text, Range range) noexcept {
    while (range.begin < range.end && is_blank(text.unit(range.begin))) {
        ++range.begin;
    }
    while (range.end > range.begin && is_blank(text.unit(range.end - 1))) {
        --range.end;
    }
    return range;
}

// The names asked for lose the same blanks, and line ends too.
std::string_view asked_name(const char* name) noexcept {
    std::string_view view(name);
    const auto space = [](char c) {
        return is_blank(static_cast<unsigned char>(c)) || is_line_break(static_cast<unsigned char>(c));
    };
    while (!view.empty() && space(view.front())) {
        view.remove_prefix(1);
    }
    while (!view.empty() && space(view.back())) {
        view.remove_suffix(1);
    }
    return view;
}

// Windows folds ASCII letters only: "[CAFÉ]" is not "[café]".
char folded(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool name_is(const Text& text, Range name, std::string_view wanted) noexcept {
    size_t matched = 0;
    bool same = true;
    text.each_byte(name, [&](char c) {
        if (matched == wanted.size() || folded(c) != folded(wanted[matched])) {
            same = false;
            return false;
        }
        ++matched;
        return true;
    });
    return same && matched == wanted.size();
}

// The value of the first `key` in the first section named `section`. Nothing when either
// is missing, when that first key has no '=' (even if a later one has), or when the key
// only appears in a later section of the same name: sections are not merged.
std::optional<Range> find_value(const Text& text, std::string_view section, std::string_view key) noexcept {
    // Lines before any header make a nameless section that comes first, so "" finds them
    // and a later "[]" is never reached.
    bool inside = section.empty();
    size_t start = 0;
    while (start < text.size()) {
        size_t stop = start;
        while (stop < text.size() && !is_line_break(text.unit(stop))) {
            ++stop;
        }
        const Range line = trimmed(text, {start, stop});
        start = stop + 1;
        if (line.begin == line.end) {
            continue;
        }
        if (text.unit(line.begin) == '[') {
            // The last ']' closes the name: "[A]B]" is section "A]B". Without one, the line is a key.
            size_t close = line.end;
            while (close > line.begin + 1 && text.unit(close - 1) != ']') {
                --close;
            }
            if (close > line.begin + 1) {
                if (inside) {
                    return std::nullopt;
                }
                inside = name_is(text, trimmed(text, {line.begin + 1, close - 1}), section);
                continue;
            }
        }
        if (!inside) {
            continue;
        }
        size_t equals = line.begin;
        while (equals < line.end && text.unit(equals) != '=') {
            ++equals;
        }
        if (equals == line.end) {
            if (name_is(text, line, key)) {
                return std::nullopt;
            }
        } else if (name_is(text, trimmed(text, {line.begin, equals}), key)) {
            return trimmed(text, {equals + 1, line.end});
        }
    }
    return std::nullopt;
}

// Windows' copy of a value or default. One pair of matching quotes comes off, but the
// closing one goes by cutting the last character copied, and only when the buffer could
// hold the text up to and with that quote: a buffer just one short of it loses a real
// character, while a shorter one keeps every character it has room for.
template <class Visit> uint32_t copy_value(Visit&& visit, char* buffer, uint32_t size) noexcept {
    size_t length = 0;
    char first = '\0';
    char last = '\0';
    visit([&](char c) {
        first = length == 0 ? c : first;
        last = c;
        ++length;
        return true;
    });
    const bool quoted = length >= 2 && (first == '"' || first == '\'') && last == first;
    const size_t skipped = quoted ? 1 : 0;
    const size_t room = size - 1;
    size_t seen = 0;
    size_t copied = 0;
    visit([&](char c) {
        if (seen++ < skipped) {
            return true;
        }
        if (copied == room) {
            return false;
        }
        buffer[copied++] = c;
        return true;
    });
    if (quoted && size >= length - skipped && copied > 0) {
        --copied;
    }
    buffer[copied] = '\0';
    return static_cast<uint32_t>(copied);
}

// The default loses trailing spaces (not tabs), but never its first character.
size_t default_length(const char* value) noexcept {
    size_t length = std::strlen(value);
    while (length > 1 && value[length - 1] == ' ') {
        --length;
    }
    return length;
}

uint32_t digit_value(char c) noexcept {
    if (c >= '0' && c <= '9') {
        return static_cast<uint32_t>(c - '0');
    }
    if (c >= 'a' && c <= 'z') {
        return static_cast<uint32_t>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'Z') {
        return static_cast<uint32_t>(c - 'A' + 10);
    }
    return 36;
}

// Every control character leads in, one sign, then "0x", "0o" or "0b" (lower case only)
// switch the base; the first character that is no digit of the base ends the number.
uint32_t parse_number(const char* text) noexcept {
    while (*text != '\0' && static_cast<unsigned char>(*text) <= ' ') {
        ++text;
    }
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    uint32_t base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'o' || text[1] == 'b')) {
        base = text[1] == 'x' ? 16 : text[1] == 'o' ? 8 : 2;
        text += 2;
    }
    uint32_t value = 0;
    for (; digit_value(*text) < base; ++text) {
        value = value * base + digit_value(*text);
    }
    return negative ? 0U - value : value;
}

} // namespace

uint32_t profile_string_from(std::optional<std::string_view> content, const char* section, const char* key,
                             const char* default_value, char* buffer, uint32_t size) noexcept {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    const Text text(content.value_or(std::string_view{}));
    std::optional<Range> value;
    if (section != nullptr && key != nullptr) {
        value = find_value(text, asked_name(section), asked_name(key));
    }
    if (value) {
        return copy_value([&](auto&& sink) { text.each_byte(*value, sink); }, buffer, size);
    }
    const char* fallback = default_value != nullptr ? default_value : "";
    const size_t length = default_length(fallback);
    return copy_value(
        [&](auto&& sink) {
            for (size_t i = 0; i < length && sink(fallback[i]); ++i) {
            }
        },
        buffer, size);
}

uint32_t profile_int_from(std::optional<std::string_view> content, const char* section, const char* key,
                          int32_t default_value) noexcept {
    char text[number_text_size];
    if (profile_string_from(content, section, key, "", text, sizeof text) == 0) {
        return static_cast<uint32_t>(default_value);
    }
    return parse_number(text);
}

} // namespace kalvesta::platform
