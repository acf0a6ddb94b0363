// kalvesta-cli record on Linux: the recorder's directory goes first on LD_LIBRARY_PATH, so
// the host's loader takes the recorder for libtarvion.so; the recorder loads the real driver.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "decode.h"

namespace kalvesta_cli {
namespace {

constexpr int exit_usage = 2;

int usage(const std::string& message) {
    std::cerr << "kalvesta-cli: " << message << '\n';
    return exit_usage;
}

// Beside this program in a build tree (bin/ and record/), or in an installed one (bin/ and
// lib/kalvesta/record/).
std::filesystem::path default_recorder_dir(const char* program) {
    std::error_code ignored;
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ignored);
    const std::filesystem::path base = (ignored ? std::filesystem::path(program) : self).parent_path().parent_path();
    for (const char* under : {"record", "lib/kalvesta/record"}) {
        if (std::filesystem::exists(base / under / "libtarvion.so", ignored)) {
            return base / under;
        }
    }
    return {};
}

} // namespace

int record_command(const std::vector<std::string>& args, const char* program, const std::string& board_file) {
    std::string driver, file, recorder;
    size_t command = args.size();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--") {
            command = i + 1;
            break;
        }
        if ((word == "--driver" || word == "--file" || word == "--recorder") && i + 1 < args.size()) {
            (word == "--driver" ? driver : word == "--file" ? file : recorder) = args[++i];
        } else {
            return usage("record takes --driver PATH [--file FILE] [--recorder DIR] -- COMMAND..., not '" + word + "'");
        }
    }
    if (driver.empty() || command >= args.size()) {
        return usage("record needs --driver PATH and a command after --");
    }
    std::error_code ignored;
    const std::filesystem::path dir =
        recorder.empty() ? default_recorder_dir(program) : std::filesystem::path(recorder);
    if (dir.empty() || !std::filesystem::exists(dir / "libtarvion.so", ignored)) {
        return usage("no recording driver found" + (dir.empty() ? std::string() : " in '" + dir.string() + "'") +
                     " (give its directory with --recorder DIR)");
    }
    // Absolute, so that the host may change its directory.
    setenv("KALVESTA_RECORD_DRIVER", std::filesystem::absolute(driver, ignored).c_str(), 1);
    if (!file.empty()) {
        setenv("KALVESTA_RECORD_FILE", file.c_str(), 1);
    }
    // The host uses the description it is given, and the recording names it.
    if (!board_file.empty()) {
        setenv("KALVESTA_BOARD_DESCRIPTION",
               board_file == "none" ? "none" : std::filesystem::absolute(board_file, ignored).c_str(), 1);
    }
    const char* path = std::getenv("LD_LIBRARY_PATH");
    const std::string search = std::filesystem::absolute(dir, ignored).string() +
                               (path != nullptr && path[0] != '\0' ? ":" + std::string(path) : "");
    setenv("LD_LIBRARY_PATH", search.c_str(), 1);

    std::vector<char*> argv;
    for (size_t i = command; i < args.size(); ++i) {
        argv.push_back(const_cast<char*>(args[i].c_str()));
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    return usage("cannot run '" + args[command] + "': " + std::strerror(errno));
}

} // namespace kalvesta_cli
