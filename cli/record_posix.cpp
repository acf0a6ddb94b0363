// kalvesta-cli record on Linux: the recorder's directory goes first on LD_LIBRARY_PATH, so
// the host's loader takes the recorder for libtarvion.so; the recorder loads the real driver.
// The host runs as a child, so that the tool can say afterwards which file the run wrote.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

#include "decode.h"
#include "recording.h"

namespace kalvesta::cli {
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

// Where the recorder in the host writes: the name asked for, or the host's own when it is taken.
void say_what_was_recorded(const std::filesystem::path& asked, bool existed, pid_t host) {
    std::error_code ignored;
    const std::filesystem::path own = kalvesta::drivers::per_process_name(asked, static_cast<uint64_t>(host));
    if (!existed && std::filesystem::exists(asked, ignored)) {
        std::cerr << "kalvesta-cli: recorded to " << asked.string() << '\n';
    } else if (std::filesystem::exists(own, ignored)) {
        std::cerr << "kalvesta-cli: " << asked.string() << " was taken; recorded to " << own.string() << '\n';
    } else {
        std::cerr << "kalvesta-cli: the run wrote no recording to " << asked.string() << " or " << own.string() << '\n';
    }
}

// Runs the command as a child and waits for it; its exit status (128 + the signal that ended
// it), or nothing when it could not be started (said).
std::optional<int> run_host(std::vector<char*>& argv, pid_t& host) {
    // The child tells a failed exec through a pipe that a successful one closes.
    std::array<int, 2> failure{};
    if (pipe2(failure.data(), O_CLOEXEC) != 0) {
        usage(std::string("cannot run the host: ") + std::strerror(errno));
        return std::nullopt;
    }
    host = fork();
    if (host == 0) {
        close(failure[0]);
        execvp(argv[0], argv.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t told = write(failure[1], &error, sizeof error);
        _exit(127);
    }
    close(failure[1]);
    if (host < 0) {
        close(failure[0]);
        usage(std::string("cannot run the host: ") + std::strerror(errno));
        return std::nullopt;
    }
    // An interrupt at the terminal is the host's to handle; this tool still reports after it.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGQUIT, SIG_IGN);
    int error = 0;
    ssize_t got = 0;
    do {
        got = read(failure[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(failure[0]);
    int status = 0;
    while (waitpid(host, &status, 0) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof error)) {
        usage("cannot run '" + std::string(argv[0]) + "': " + std::strerror(error));
        return std::nullopt;
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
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
        setenv(kalvesta::drivers::kRecordingFileVariable, file.c_str(), 1);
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

    const char* named = std::getenv(kalvesta::drivers::kRecordingFileVariable);
    const std::filesystem::path asked =
        named != nullptr && named[0] != '\0' ? named : kalvesta::drivers::kDefaultRecordingFile;
    const bool existed = std::filesystem::exists(asked, ignored);

    std::vector<char*> argv;
    for (size_t i = command; i < args.size(); ++i) {
        argv.push_back(const_cast<char*>(args[i].c_str()));
    }
    argv.push_back(nullptr);
    pid_t host = 0;
    const std::optional<int> status = run_host(argv, host);
    if (!status) {
        return exit_usage;
    }
    say_what_was_recorded(asked, existed, host);
    return *status;
}

} // namespace kalvesta::cli
