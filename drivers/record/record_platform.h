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
    // Closes the file in this process alone (a forked child lets go of its parent's).
    void close();
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    intptr_t handle_ = -1;
};

// One message to standard error (Linux) or the debug output (Windows).
void say(const std::string& text);
// One message the user must see whatever the host is: on Windows to the debug output and to
// standard error.
void announce(const std::string& text);

// Whether path names the file this recorder was loaded from (the same file by identity, under
// any name); false when it cannot be told.
[[nodiscard]] bool is_this_library_file(const std::filesystem::path& path);
// Whether code lies in this recorder as it is loaded (a driver that the system's loader
// resolved to the recorder itself).
[[nodiscard]] bool is_this_library_code(const void* code);

[[nodiscard]] const char* platform_name();
[[nodiscard]] uint64_t process_id();

} // namespace kalvesta::recorder
