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

// Where the recorder lies relative to this program's directory, in each layout that ships it:
// a build tree (bin/ and record/), an install to any prefix or the .deb (bin/ and
// lib/<multiarch>/kalvesta/record/), and lib/kalvesta/record/ of a prefix without multiarch.
constexpr const char* recorder_dirs[] = {KALVESTA_CLI_RECORDER_DIRS};

std::filesystem::path program_dir(const char* program) {
    std::error_code ignored;
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ignored);
    return (ignored ? std::filesystem::absolute(program, ignored) : self).parent_path();
}

// The first directory that holds the recorder; else empty, with the ones searched in searched.
std::filesystem::path default_recorder_dir(const char* program, std::string& searched) {
    const std::filesystem::path bin = program_dir(program);
    std::error_code ignored;
    for (const char* relative : recorder_dirs) {
        const std::filesystem::path dir = (bin / relative).lexically_normal();
        if (std::filesystem::exists(dir / "libtarvion.so", ignored)) {
            return dir;
        }
        searched += (searched.empty() ? "'" : ", '") + dir.string() + "'";
    }
    return {};
}

} // namespace

int record_command(const std::vector<std::string>& args, const char* program) {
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
    std::string searched;
    const std::filesystem::path dir =
        recorder.empty() ? default_recorder_dir(program, searched) : std::filesystem::path(recorder);
    if (!recorder.empty()) {
        searched = "'" + dir.string() + "'";
    }
    if (dir.empty() || !std::filesystem::exists(dir / "libtarvion.so", ignored)) {
        return usage("no recording driver (libtarvion.so) found in " + searched +
                     " (give its directory with --recorder DIR)");
    }
    // Absolute, so that the host may change its directory.
    setenv("KALVESTA_RECORD_DRIVER", std::filesystem::absolute(driver, ignored).c_str(), 1);
    if (!file.empty()) {
        setenv("KALVESTA_RECORD_FILE", file.c_str(), 1);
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
