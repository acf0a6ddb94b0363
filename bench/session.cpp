/*
 * Holds the library session and restarts the board only when the trace setting changes.
 * open_session must come first, because use_trace writes KALVESTA.INI by a relative path. A
 * failure in either ends the process with status 1.
 */
#include "session.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kalvesta.h"
#include "paths.h"

namespace kalvesta::bench {
namespace {

std::string g_directory;
int g_trace = -1; // unknown until the first use_trace

void remove_session() {
    // rmdir removes only an empty directory, so the file has to go first.
    std::remove((g_directory + "/KALVESTA.INI").c_str());
    ::rmdir(g_directory.c_str());
}

} // namespace

QuietStderr::QuietStderr() : saved_(::dup(STDERR_FILENO)) {
    std::fflush(stderr);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    ::close(null);
}

QuietStderr::~QuietStderr() {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
}

void open_session() {
    char directory[] = "/tmp/kalvesta-bench-XXXXXX";
    if (::mkdtemp(directory) == nullptr || ::chdir(directory) != 0) {
        std::perror("kalvesta bench: scratch directory");
        std::exit(1);
    }
    g_directory = directory;
    std::atexit(remove_session);
}

void use_trace(bool on) {
    // The initial -1 equals neither 0 nor 1, so the first call goes through; after that, repeating
    // a setting costs no restart.
    if (g_trace == static_cast<int>(on)) {
        return;
    }
    std::FILE* ini = std::fopen("KALVESTA.INI", "w");
    if (ini == nullptr) {
        std::perror("kalvesta bench: KALVESTA.INI");
        std::exit(1);
    }
    std::fprintf(ini, "[CONFIG]\nDebug=%s\nDelay=0\n", on ? "yes" : "no");
    std::fclose(ini);
    bool started = false;
    {
        // The silence ends with this block, so the failure message below still reaches standard
        // error.
        const QuietStderr quiet;
        uint32_t drivers = 0;
        started = _WAITBOARDINIT(0, 0, &drivers) == KALVESTA_OK && _APPLI_START(kBoard, "ISA") == KALVESTA_OK;
    }
    if (!started) {
        std::fprintf(stderr, "kalvesta bench: the board did not start\n");
        std::exit(1);
    }
    g_trace = static_cast<int>(on);
}

} // namespace kalvesta::bench
