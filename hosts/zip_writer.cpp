/*
 * Builds a zip archive front to back, without seeking. open resets the state, add writes a local
 * header and the data straight to the file and remembers what the central directory will need, and
 * close writes that directory from the remembered entries, then the end record. offset_ and good_
 * link the calls: offset_ is where the next header will start, and good_ turns false on a failure
 * and stays so until the next open.
 */
#include "zip_writer.h"

#include <array>
#include <limits>

namespace kalvesta::cli {
namespace {

// Each entry is what one byte value becomes after eight shift steps: for 0x80, seven plain shifts
// leave 1 and the eighth gives 0xEDB88320.
constexpr std::array<std::uint32_t, 256> crc_table = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}();

// Zip's fixed fields, little-endian.
class Fields {
  public:
    Fields& u16(std::uint32_t value) { return put(value, 2); }
    Fields& u32(std::uint32_t value) { return put(value, 4); }
    Fields& text(std::string_view value) {
        bytes_.insert(bytes_.end(), value.begin(), value.end());
        return *this;
    }
    [[nodiscard]] const std::vector<char>& bytes() const { return bytes_; }

  private:
    // Lowest byte first: u32(0x04034B50) appends 50 4B 03 04.
    Fields& put(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            bytes_.push_back(static_cast<char>((value >> (8 * i)) & 0xFFU));
        }
        return *this;
    }
    std::vector<char> bytes_;
};

constexpr std::uint32_t local_signature = 0x04034B50;
constexpr std::uint32_t central_signature = 0x02014B50;
constexpr std::uint32_t end_signature = 0x06054B50;
constexpr std::uint32_t version_needed = 10; // 1.0: stored entries
constexpr std::uint32_t stored = 0;
// 1980-01-01 00:00, zip's earliest time: the same capture gives the same file.
constexpr std::uint32_t dos_time = 0;
// Month and day count from 1, so this is 33 and not 0.
constexpr std::uint32_t dos_date = (0U << 9) | (1U << 5) | 1U;
// These three sizes must match what add and close put in the fields, names aside, because the size
// check in add counts with them.
constexpr std::size_t local_header_bytes = 30;
constexpr std::size_t central_header_bytes = 46;
constexpr std::size_t end_record_bytes = 22;
constexpr std::uint64_t largest_offset = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t most_entries = std::numeric_limits<std::uint16_t>::max();

} // namespace

std::uint32_t crc32_of(std::span<const std::uint8_t> bytes) {
    // Starting from all ones makes leading zero bytes change the result; empty input gives 0.
    std::uint32_t crc = 0xFFFFFFFFU;
    for (std::uint8_t b : bytes) {
        crc = crc_table[(crc ^ b) & 0xFFU] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFU;
}

bool ZipWriter::open(const std::string& path) {
    file_.open(path, std::ios::binary | std::ios::trunc);
    entries_.clear();
    offset_ = 0;
    directory_bytes_ = 0;
    good_ = file_.is_open();
    return good_;
}

bool ZipWriter::add(std::string_view name, std::span<const std::uint8_t> data) {
    // Room for this entry, and for the central directory of every entry so far and this one.
    const std::uint64_t directory = directory_bytes_ + central_header_bytes + name.size() + end_record_bytes;
    // The directory is counted before it exists, so an accepted entry leaves room for close to
    // finish. The check also keeps the 32-bit casts below from losing bits.
    if (!good_ || entries_.size() == most_entries ||
        offset_ + local_header_bytes + name.size() + data.size() + directory > largest_offset) {
        good_ = false;
        return false;
    }
    const Entry entry{std::string(name), crc32_of(data), static_cast<std::uint32_t>(data.size()),
                      static_cast<std::uint32_t>(offset_)};
    Fields header;
    header.u32(local_signature).u16(version_needed).u16(0).u16(stored).u16(dos_time).u16(dos_date);
    header.u32(entry.crc).u32(entry.size).u32(entry.size).u16(static_cast<std::uint32_t>(name.size())).u16(0);
    header.text(name);
    file_.write(header.bytes().data(), static_cast<std::streamsize>(header.bytes().size()));
    file_.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    offset_ += header.bytes().size() + data.size();
    entries_.push_back(entry);
    directory_bytes_ += central_header_bytes + name.size();
    good_ = file_.good();
    return good_;
}

bool ZipWriter::close() {
    if (!file_.is_open()) {
        return false;
    }
    Fields directory;
    for (const Entry& e : entries_) {
        directory.u32(central_signature).u16(version_needed).u16(version_needed).u16(0).u16(stored);
        directory.u16(dos_time).u16(dos_date).u32(e.crc).u32(e.size).u32(e.size);
        directory.u16(static_cast<std::uint32_t>(e.name.size())).u16(0).u16(0).u16(0).u16(0).u32(0).u32(e.offset);
        directory.text(e.name);
    }
    const auto count = static_cast<std::uint32_t>(entries_.size());
    Fields end;
    end.u32(end_signature).u16(0).u16(0).u16(count).u16(count);
    // offset_ is now the directory's own start, since it follows the last entry's data.
    end.u32(static_cast<std::uint32_t>(directory.bytes().size())).u32(static_cast<std::uint32_t>(offset_)).u16(0);
    // After a failure no directory is written, but the file is still closed.
    if (good_) {
        file_.write(directory.bytes().data(), static_cast<std::streamsize>(directory.bytes().size()));
        file_.write(end.bytes().data(), static_cast<std::streamsize>(end.bytes().size()));
    }
    // Flushing first brings out buffered write errors while good_ can still take them in.
    file_.flush();
    good_ = good_ && file_.good();
    file_.close();
    return good_ && !file_.fail();
}

} // namespace kalvesta::cli
