// What the recorder needs from the operating system, one file per system.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kalvesta::recorder {

// The value of an environment variable, or nothing when it is unset or empty.
[[nodiscard]] std::optional<std::filesystem::path> environment_path(const char* name);

// A recording file, opened for this process alone.
class RecordFile {
  public:
    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile();

    // Creates the file, never one that exists: when the name is taken, the same name with
    // this process's id before its extension. Empty on success, else the reason.
    [[nodiscard]] std::string create(const std::filesystem::path& name);
    // Writes the whole text with the system's own write, before it returns.
    [[nodiscard]] bool write(const std::string& text);
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    intptr_t handle_ = -1;
};

// The name with the process id before its extension: kalvesta-record.1234.jsonl.
[[nodiscard]] std::filesystem::path per_process_name(const std::filesystem::path& name);

// One message to standard error (Linux) or the debug output (Windows).
void say(const std::string& text);

[[nodiscard]] const char* platform_name();
[[nodiscard]] uint64_t process_id();

} // namespace kalvesta::recorder
