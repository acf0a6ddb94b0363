// A zip archive written as it goes, for the sigrok session files: each entry stored whole (no
// compression), so that its CRC-32 and size are known before its header is written and no
// entry is kept in memory once written; the central directory at the end. Written by hand:
// Debian's zip libraries have no build for the Windows trees the tool is built in too.
// Without zip64, an archive stops short of 4 GiB and 65535 entries: add then fails.
#pragma once

#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kalvesta::cli {

// The CRC-32 of zip (and of gzip and PNG): reflected, polynomial 0xEDB88320.
[[nodiscard]] std::uint32_t crc32_of(std::span<const std::uint8_t> bytes);

class ZipWriter {
  public:
    // False when the file cannot be opened for writing.
    bool open(const std::string& path);
    // False on a write error, or when the entry would take the archive past what zip
    // without zip64 holds.
    bool add(std::string_view name, std::span<const std::uint8_t> data);
    // Writes the central directory and closes the file; false when anything failed.
    bool close();
    [[nodiscard]] bool is_open() const { return file_.is_open(); }

  private:
    struct Entry {
        std::string name;
        std::uint32_t crc = 0;
        std::uint32_t size = 0;
        std::uint32_t offset = 0;
    };
    std::ofstream file_;
    std::vector<Entry> entries_;
    std::uint64_t offset_ = 0;
    std::uint64_t directory_bytes_ = 0; // the central directory's, without its end record
    bool good_ = true;
};

} // namespace kalvesta::cli
