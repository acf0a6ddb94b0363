// The 64-bit bridge when the 32-bit side fails: no helper program, no real driver, a helper
// that dies in the middle of a call, a driver that never answers, a host that ends without
// CleanupMeas. Every failing call answers 0 (Status_General 1 where there is a status
// block), the reason is said once, nothing waits past its limit and no helper is left.
// Arguments: the bridge, the 32-bit virtual board, the 32-bit stalling driver (Windows paths).
#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "busy_wait.h"
#include "tarvion/driver.h"

namespace {

std::string g_bridge, g_board, g_stalling, g_self;

std::vector<std::string> g_said;

LONG CALLBACK on_debug_string(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode == DBG_PRINTEXCEPTION_C) {
        g_said.emplace_back(reinterpret_cast<const char*>(info->ExceptionRecord->ExceptionInformation[1]));
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

struct Bridge {
    decltype(&::LoadMeasDrivers) load;
    decltype(&::EnumMeasDrivers) enumerate;
    decltype(&::CleanupMeas) cleanup;
    decltype(&::SendMeasBoardCmd) send;
    decltype(&::GetMeasBoardResult) fetch;
};

template <typename F> void find(HMODULE module, const char* name, F& function) {
    function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    ASSERT_NE(function, nullptr) << name;
}

void open_bridge(const std::string& path, Bridge& bridge) {
    HMODULE module = LoadLibraryA(path.c_str());
    ASSERT_NE(module, nullptr) << path;
    find(module, "LoadMeasDrivers", bridge.load);
    find(module, "EnumMeasDrivers", bridge.enumerate);
    find(module, "CleanupMeas", bridge.cleanup);
    find(module, "SendMeasBoardCmd", bridge.send);
    find(module, "GetMeasBoardResult", bridge.fetch);
}

// The helpers this process has started and that still run.
std::vector<DWORD> running_helpers(DWORD parent = GetCurrentProcessId()) {
    std::vector<DWORD> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID == parent && _wcsicmp(entry.szExeFile, L"kalvesta-driver32.exe") == 0) {
            found.push_back(entry.th32ProcessID);
        }
    }
    CloseHandle(snapshot);
    return found;
}

bool said(const std::string& part) {
    for (const std::string& text : g_said) {
        if (text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

constexpr kalvesta::MeasBoardCmd command(uint32_t timeout_ms) { return {1, 3, 0xAA, 0, timeout_ms, 0}; }

class BridgeFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        g_said.clear();
        SetEnvironmentVariableA("KALVESTA_DRIVER32", nullptr);
        ASSERT_NO_FATAL_FAILURE(open_bridge(g_bridge, bridge_));
    }
    void TearDown() override {
        bridge_.cleanup();
        SetEnvironmentVariableA("KALVESTA_DRIVER32", nullptr);
        EXPECT_TRUE(running_helpers().empty()) << "a helper left running";
    }
    Bridge bridge_{};
};

TEST_F(BridgeFaults, MissingHelperFailsEveryCallAndSaysSoOnce) {
    // A copy of the bridge with no driver32 directory beside it.
    const auto alone =
        std::filesystem::temp_directory_path() / ("kalvesta-bridge-alone-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(alone);
    std::filesystem::copy_file(g_bridge, alone / "Tarvion.dll", std::filesystem::copy_options::overwrite_existing);
    Bridge lonely{};
    ASSERT_NO_FATAL_FAILURE(open_bridge((alone / "Tarvion.dll").string(), lonely));

    EXPECT_EQ(lonely.load(), 0);
    kalvesta::MeasBoardStatus status{0, 5, 7};
    const kalvesta::MeasBoardCmd cmd = command(100);
    EXPECT_EQ(lonely.send(1, &cmd, &status, nullptr), 0);
    EXPECT_EQ(status.Status_General, 1);
    uint32_t count = 9;
    EXPECT_EQ(lonely.enumerate(0, 0, &count), 0);
    uint8_t reply[4] = {1, 2, 3, 4};
    EXPECT_EQ(lonely.fetch(1, 4, reply), 0);
    EXPECT_EQ(reply[0], 1) << "a failed fetch writes nothing";
    ASSERT_EQ(g_said.size(), 1U);
    EXPECT_NE(g_said[0].find("Tarvion bridge: kalvesta-driver32.exe could not be started"), std::string::npos)
        << g_said[0];
}

TEST_F(BridgeFaults, MissingDriverFailsTheStartAndTheNextLoadStartsAgain) {
    SetEnvironmentVariableA("KALVESTA_DRIVER32", "C:\\no\\such\\Tarvion.dll");
    EXPECT_EQ(bridge_.load(), 0);
    kalvesta::MeasBoardStatus status{};
    const kalvesta::MeasBoardCmd cmd = command(100);
    EXPECT_EQ(bridge_.send(1, &cmd, &status, nullptr), 0);
    EXPECT_EQ(status.Status_General, 1);
    ASSERT_EQ(g_said.size(), 1U) << "said once";
    EXPECT_NE(g_said[0].find("the 32-bit driver C:\\no\\such\\Tarvion.dll could not be loaded (error 126)"),
              std::string::npos)
        << g_said[0];

    SetEnvironmentVariableA("KALVESTA_DRIVER32", g_board.c_str());
    EXPECT_EQ(bridge_.load(), 1);
    uint32_t count = 0;
    EXPECT_EQ(bridge_.enumerate(0, 0, &count), 1);
    EXPECT_EQ(count, 1U);
    EXPECT_EQ(bridge_.cleanup(), 1);
}

TEST_F(BridgeFaults, HelperKilledInTheMiddleOfACallFailsItAtOnce) {
    SetEnvironmentVariableA("KALVESTA_DRIVER32", g_stalling.c_str());
    ASSERT_EQ(bridge_.load(), 1);
    const std::vector<DWORD> helpers = running_helpers();
    ASSERT_EQ(helpers.size(), 1U);
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        HANDLE helper = OpenProcess(PROCESS_TERMINATE, FALSE, helpers[0]);
        TerminateProcess(helper, 9);
        CloseHandle(helper);
    });
    const auto began = std::chrono::steady_clock::now();
    kalvesta::MeasBoardStatus status{};
    const kalvesta::MeasBoardCmd cmd = command(60000);
    const uint8_t sent = bridge_.send(1, &cmd, &status, nullptr);
    const auto waited = std::chrono::steady_clock::now() - began;
    killer.join();
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(status.Status_General, 1);
    EXPECT_LT(waited, std::chrono::seconds(10)) << "the call waited for its timeout";
    EXPECT_TRUE(said("kalvesta-driver32.exe ended during SendMeasBoardCmd (exit code 9)"));
    g_said.clear();
    EXPECT_EQ(bridge_.send(1, &cmd, &status, nullptr), 0);
    EXPECT_TRUE(g_said.empty()) << "said once";

    SetEnvironmentVariableA("KALVESTA_DRIVER32", g_board.c_str());
    EXPECT_EQ(bridge_.load(), 1) << "a new helper";
}

TEST_F(BridgeFaults, DriverThatNeverAnswersIsGivenItsTimeoutAndTheMarginThenStopped) {
    SetEnvironmentVariableA("KALVESTA_DRIVER32", g_stalling.c_str());
    ASSERT_EQ(bridge_.load(), 1);
    const auto began = std::chrono::steady_clock::now();
    kalvesta::MeasBoardStatus status{};
    const kalvesta::MeasBoardCmd cmd = command(200);
    EXPECT_EQ(bridge_.send(1, &cmd, &status, nullptr), 0);
    const auto waited = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(status.Status_General, 1);
    EXPECT_GE(waited, std::chrono::milliseconds(10200 - 100));
    EXPECT_LT(waited, std::chrono::milliseconds(10200 + 5000));
    EXPECT_TRUE(said("SendMeasBoardCmd had no answer from kalvesta-driver32.exe within 10200 ms; it was stopped"));
    EXPECT_TRUE(running_helpers().empty());
}

TEST_F(BridgeFaults, PayloadLargerThanTheSharedAreaGrowsItAndOneBeyondTheLimitIsRefused) {
    SetEnvironmentVariableA("KALVESTA_DRIVER32", g_board.c_str());
    ASSERT_EQ(bridge_.load(), 1);
    std::vector<uint8_t> payload(300000, 0x5A);
    kalvesta::MeasBoardCmd cmd = command(100);
    cmd.DataSize = static_cast<uint32_t>(payload.size());
    kalvesta::MeasBoardStatus status{};
    EXPECT_EQ(bridge_.send(1, &cmd, &status, payload.data()), 1);
    EXPECT_EQ(status.Status_General, 0);
    uint32_t count = 0;
    EXPECT_EQ(bridge_.enumerate(0, 0, &count), 1) << "the channel goes on in the larger area";
    EXPECT_TRUE(g_said.empty()) << g_said.front();

    cmd.DataSize = 64U * 1024 * 1024 + 1; // more than the bridge carries; nothing is read of it
    status = kalvesta::MeasBoardStatus{};
    EXPECT_EQ(bridge_.send(1, &cmd, &status, payload.data()), 0);
    EXPECT_EQ(status.Status_General, 1);
    EXPECT_TRUE(said("67108865 bytes are more than the bridge carries in one call"));
    EXPECT_EQ(bridge_.enumerate(0, 0, &count), 1) << "the helper is still there";
}

// Busy for `nanoseconds` (a Sleep for a millisecond or more), as a host between two calls.
void pause_for(uint32_t nanoseconds) {
    if (nanoseconds >= 1000000) {
        Sleep(nanoseconds / 1000000);
        return;
    }
    busy_for(nanoseconds);
}

// Each side polls for some tens of microseconds, then sleeps until the other wakes it: a
// driver that answers and a host that calls again around that moment are where a wakeup
// could be lost (the call then waits for its whole limit) or an earlier call's answer be
// taken for this one. The sweeps cross that moment in steps of a tenth of a microsecond.
TEST_F(BridgeFaults, EveryCallGetsItsOwnAnswerWhateverThePaceOfTheHostAndTheDriver) {
    SetEnvironmentVariableA("KALVESTA_DRIVER32", g_stalling.c_str());
    ASSERT_EQ(bridge_.load(), 1);
    struct Pace {
        uint32_t driver_ns[2]; // how long a call takes in the driver: from the first call to the last
        uint32_t host_ns[2];   // how long the host waits before each call
        int calls;
    };
    const Pace paces[] = {
        {{0, 0}, {0, 0}, 200},                 // back to back
        {{0, 0}, {30000, 80000}, 500},         // the host's next call as the helper stops polling
        {{30000, 80000}, {0, 0}, 500},         // the driver's answer as the bridge stops polling
        {{30000, 80000}, {80000, 30000}, 500}, // both
        {{0, 0}, {2000000, 2000000}, 20},      // the helper asleep at every call
        {{2000000, 2000000}, {0, 0}, 20},      // the bridge asleep at every answer
    };
    uint32_t tag = 0;
    for (const Pace& pace : paces) {
        const auto at = [&pace](const uint32_t(&range)[2], int call) {
            return range[0] + static_cast<uint32_t>((int64_t{range[1]} - range[0]) * call / pace.calls);
        };
        for (int i = 0; i < pace.calls; ++i) {
            const uint32_t driver_ns = at(pace.driver_ns, i);
            const uint32_t host_ns = at(pace.host_ns, i);
            SCOPED_TRACE(testing::Message() << "driver " << driver_ns << " ns, host " << host_ns << " ns");
            pause_for(host_ns);
            uint32_t count = 0;
            ++tag;
            const auto began = std::chrono::steady_clock::now();
            ASSERT_EQ(bridge_.enumerate(driver_ns, tag, &count), 1);
            // A wakeup lost by the bridge costs the call its limit, 10 s, though it is answered.
            ASSERT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
            ASSERT_EQ(count, tag);
        }
    }
    EXPECT_TRUE(g_said.empty()) << g_said.front();
}

TEST_F(BridgeFaults, HelperEndsWithAHostThatEndsWithoutCleanup) {
    const std::string pid_file =
        (std::filesystem::temp_directory_path() / ("kalvesta-bridge-host-" + std::to_string(GetCurrentProcessId())))
            .string();
    std::string command_line =
        "\"" + g_self + "\" --host-that-exits \"" + g_bridge + "\" \"" + g_board + "\" \"" + pid_file + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION host{};
    ASSERT_TRUE(
        CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &host));
    ASSERT_EQ(WaitForSingleObject(host.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(host.hProcess, &code);
    CloseHandle(host.hThread);
    CloseHandle(host.hProcess);
    ASSERT_EQ(code, 0U);
    DWORD helper_id = 0;
    std::ifstream(pid_file) >> helper_id;
    ASSERT_NE(helper_id, 0U);
    HANDLE helper = OpenProcess(SYNCHRONIZE, FALSE, helper_id);
    if (helper != nullptr) {
        EXPECT_EQ(WaitForSingleObject(helper, 5000), WAIT_OBJECT_0) << "the helper outlived its host";
        CloseHandle(helper);
    }
}

// The host of the test above: starts a helper, notes its id, and ends without CleanupMeas.
int host_that_exits(const std::string& bridge_path, const std::string& board, const std::string& pid_file) {
    SetEnvironmentVariableA("KALVESTA_DRIVER32", board.c_str());
    Bridge bridge{};
    open_bridge(bridge_path, bridge);
    if (bridge.load == nullptr || bridge.load() != 1) {
        return 3;
    }
    const std::vector<DWORD> helpers = running_helpers();
    if (helpers.size() != 1) {
        return 4;
    }
    std::ofstream(pid_file) << helpers[0];
    ExitProcess(0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--host-that-exits") {
        return host_that_exits(argv[2], argv[3], argv[4]);
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s BRIDGE-DLL BOARD32-DLL STALLING32-DLL\n", argv[0]);
        return 2;
    }
    g_self = argv[0];
    g_bridge = argv[1];
    g_board = argv[2];
    g_stalling = argv[3];
    AddVectoredExceptionHandler(1, on_debug_string);
    return RUN_ALL_TESTS();
}
