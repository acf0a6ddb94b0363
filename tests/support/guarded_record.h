// A caller record with guard bytes on both sides, and the image a test expects of it. A
// test takes expected() before the call, puts in it what the call should write, and
// compares: a wrong byte inside the record and a byte written into a guard both fail,
// and the message names the first offset that differs (negative: before the record).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kalvesta::testing {

class RecordImage {
public:
    RecordImage(std::vector<uint8_t> bytes, size_t guard) : bytes_(std::move(bytes)), guard_(guard) {}

    // Bytes the call should write at record offset.
    RecordImage& put(size_t offset, std::span<const uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(guard_ + offset));
        return *this;
    }
    RecordImage& put(size_t offset, const std::vector<uint8_t>& bytes) { return put(offset, std::span(bytes)); }

    [[nodiscard]] const std::vector<uint8_t>& bytes() const { return bytes_; }
    [[nodiscard]] size_t guard() const { return guard_; }

private:
    std::vector<uint8_t> bytes_;
    size_t guard_;
};

class GuardedRecord {
public:
    static constexpr size_t kGuard = 256;
    static constexpr uint8_t kGuardFill = 0xEE;

    // The record starts out holding a recognisable pattern unlike any reply's.
    explicit GuardedRecord(size_t size) : bytes_(size + 2 * kGuard, kGuardFill), size_(size) {
        for (size_t i = 0; i < size; ++i) {
            bytes_[kGuard + i] = static_cast<uint8_t>(0x80 ^ (i * 7 % 253));
        }
    }

    [[nodiscard]] uint8_t* data() { return bytes_.data() + kGuard; }
    [[nodiscard]] const uint8_t* data() const { return bytes_.data() + kGuard; }
    [[nodiscard]] size_t size() const { return size_; }

    // What the record and its guards hold now.
    [[nodiscard]] RecordImage expected() const { return RecordImage(bytes_, kGuard); }

    [[nodiscard]] ::testing::AssertionResult holds(const RecordImage& want) const {
        size_t differing = 0;
        std::ptrdiff_t first = 0;
        for (size_t i = 0; i < bytes_.size(); ++i) {
            if (bytes_[i] != want.bytes()[i]) {
                if (differing++ == 0) {
                    first = static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(kGuard);
                }
            }
        }
        if (differing == 0) {
            return ::testing::AssertionSuccess();
        }
        const auto at = static_cast<size_t>(first + static_cast<std::ptrdiff_t>(kGuard));
        const char* where = first < 0 ? " (guard before the record)"
                            : static_cast<size_t>(first) >= size_ ? " (guard after the record)"
                                                                   : "";
        return ::testing::AssertionFailure() << differing << " byte(s) differ; first at record offset " << first
                                             << where << ": got " << int{bytes_[at]} << ", want "
                                             << int{want.bytes()[at]};
    }

private:
    std::vector<uint8_t> bytes_;
    size_t size_;
};

// Little-endian bytes of a run of 32-bit words.
inline std::vector<uint8_t> word_bytes(std::span<const int32_t> words) {
    std::vector<uint8_t> bytes;
    for (int32_t w : words) {
        const auto u = static_cast<uint32_t>(w);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<uint8_t>(u >> shift));
        }
    }
    return bytes;
}

// Bytes [from, from + count) of bytes.
inline std::vector<uint8_t> slice(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
            bytes.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

} // namespace kalvesta::testing
