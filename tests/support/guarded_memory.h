// Caller memory that sits exactly against an inaccessible page, so that a library write or
// read one byte past its end (or, placed the other way, one byte before its start) faults
// at once instead of landing in the test's own data. The bytes carry a canary, and a check
// names the first byte a call changed where it had no business writing.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace kalvesta::testing {

enum class GuardAt : uint8_t {
    end,   // the page after the last byte is inaccessible
    start, // the page before the first byte is inaccessible
};

const char* guard_name(GuardAt at);
inline constexpr GuardAt kGuardPlacements[] = {GuardAt::end, GuardAt::start};

class GuardedBuffer {
  public:
    // size bytes, all holding the canary. A size of 0 gives a pointer right at the guard.
    explicit GuardedBuffer(size_t size, GuardAt at = GuardAt::end);
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    [[nodiscard]] uint8_t* data() const { return data_; }
    [[nodiscard]] size_t size() const { return size_; }
    [[nodiscard]] std::span<const uint8_t> bytes() const { return {data_, size_}; }

    // The canary: position-dependent, so a copy shifted by a few bytes shows too.
    static uint8_t canary(size_t offset) { return static_cast<uint8_t>(0xA5 ^ (offset * 29 % 251)); }
    void fill_canary();
    void fill(uint8_t value);
    // Writes bytes at offset, as a test does for input the call must read and not change.
    void put(size_t offset, std::span<const uint8_t> bytes);

    // Bytes [from, to) still carry the canary; otherwise names the first that does not.
    [[nodiscard]] ::testing::AssertionResult canary_intact(size_t from, size_t to) const;
    [[nodiscard]] ::testing::AssertionResult canary_intact() const { return canary_intact(0, size_); }
    // The whole buffer equals want; otherwise names the first byte that differs.
    [[nodiscard]] ::testing::AssertionResult holds(std::span<const uint8_t> want) const;

  private:
    uint8_t* mapping_ = nullptr;
    size_t mapping_size_ = 0;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

} // namespace kalvesta::testing
