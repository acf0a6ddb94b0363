// kalvesta_console_ctrl_c COMMAND-LINE: runs a console program and, when a line arrives on
// standard input, presses Ctrl+C in its console, as a user at the bench PC's command prompt
// would; then waits for the program and ends with its exit status (124 when it did not end
// within 30 s, and it is ended).
//
// The program gets a console of this helper's own: a Windows program started by a test has
// either none or one shared with the test runner, and under Wine one that was given by a shell
// without a terminal takes no control events (GenerateConsoleCtrlEvent fails with error 12).
// The program still writes to the standard handles this helper was given, the test's pipes.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr DWORD kNotEnded = 124;
constexpr DWORD kHelperFailed = 125;

int failed(const char* what) {
    std::fprintf(stderr, "kalvesta_console_ctrl_c: %s failed: Windows error %lu\n", what, GetLastError());
    return static_cast<int>(kHelperFailed);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kalvesta_console_ctrl_c COMMAND-LINE\n");
        return static_cast<int>(kHelperFailed);
    }
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    FreeConsole();
    if (AllocConsole() == 0) {
        return failed("AllocConsole");
    }
    // AllocConsole points the standard handles at the new console: back to the test's pipes.
    SetStdHandle(STD_INPUT_HANDLE, input);
    SetStdHandle(STD_OUTPUT_HANDLE, output);
    SetStdHandle(STD_ERROR_HANDLE, error);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process{};
    std::string command = argv[1];
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) ==
        0) {
        return failed("CreateProcess");
    }
    CloseHandle(process.hThread);

    char line[64];
    if (std::fgets(line, sizeof line, stdin) != nullptr) {
        // Ctrl+C reaches every process of the console; this one lets it pass. Set only now,
        // after the program started: the setting is inherited.
        SetConsoleCtrlHandler(nullptr, TRUE);
        if (GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) == 0) {
            const int status = failed("GenerateConsoleCtrlEvent");
            TerminateProcess(process.hProcess, kHelperFailed);
            return status;
        }
    }
    DWORD status = kNotEnded;
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &status);
    } else {
        TerminateProcess(process.hProcess, kNotEnded);
    }
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
