// Bounds-checked little-endian reads from a file image; a read past the end throws, which
// the test reports as a malformed file instead of reading wild memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace kalvesta::testing {

class ByteReader {
  public:
    explicit ByteReader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    [[nodiscard]] size_t size() const { return bytes_.size(); }

    template <typename T> [[nodiscard]] T read(uint64_t offset) const {
        check(offset, sizeof(T));
        T value{};
        std::memcpy(&value, bytes_.data() + offset, sizeof(T));
        return value;
    }

    [[nodiscard]] std::string c_string(uint64_t offset) const {
        std::string text;
        for (;; ++offset) {
            const auto c = read<char>(offset);
            if (c == '\0') {
                return text;
            }
            text += c;
        }
    }

    // A NUL-terminated UTF-16 string of ASCII characters (what version resources hold).
    [[nodiscard]] std::string utf16_string(uint64_t offset, uint64_t* end = nullptr) const {
        std::string text;
        for (;; offset += 2) {
            const auto c = read<uint16_t>(offset);
            if (c == 0) {
                if (end != nullptr) {
                    *end = offset + 2;
                }
                return text;
            }
            text += c < 0x80 ? static_cast<char>(c) : '?';
        }
    }

  private:
    void check(uint64_t offset, uint64_t length) const {
        if (offset > bytes_.size() || length > bytes_.size() - offset) {
            throw std::out_of_range("read past the end of the file at offset " + std::to_string(offset));
        }
    }

    std::vector<uint8_t> bytes_;
};

} // namespace kalvesta::testing
