// The 64-bit Tarvion.dll: the seven driver functions, each forwarded to the 32-bit helper
// (driver32\kalvesta-driver32.exe beside this DLL), which makes the call in the real 32-bit
// driver. The helper starts at LoadMeasDrivers and ends at CleanupMeas; it is bound to this
// process by a job object, so it never outlives the host. When it cannot be reached, a call
// answers as a failed driver call would (0, Status_General 1), and the reason is said once
// on the debug output.
#include <windows.h>

#include <cstdio>

#include "entry_point.h"
#include "helper_files.h"
#include "helper_link.h"
#include "tarvion/driver.h"

using kalvesta::MeasBoardCmd;
using kalvesta::MeasBoardStatus;
using namespace kalvesta::bridge;

namespace {

constexpr uint8_t kFailed = 0;

SRWLOCK g_lock = SRWLOCK_INIT;

class Locked {
  public:
    Locked() { AcquireSRWLockExclusive(&g_lock); }
    ~Locked() { ReleaseSRWLockExclusive(&g_lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

uint8_t refused(MeasBoardStatus* status) {
    if (status != nullptr) {
        *status = MeasBoardStatus{1, 0, 0};
    }
    return kFailed;
}

// The result of a call that needs nothing but its own arguments.
uint8_t plain(Call call, uint32_t board = 0) {
    CallBlock block{};
    block.call = static_cast<uint32_t>(call);
    block.board = board;
    const auto answer = round_trip(block, 0);
    return answer ? static_cast<uint8_t>(answer->result) : kFailed;
}

// The seven calls' work; the entry points below run it guarded.

uint8_t load_drivers() {
    const Locked locked;
    if (!start_helper()) {
        return kFailed;
    }
    // The driver reads its settings as it would in the host: same environment, same directory.
    const auto surroundings = put_surroundings();
    if (!surroundings) {
        return kFailed;
    }
    CallBlock block{};
    block.call = static_cast<uint32_t>(Call::LoadMeasDrivers);
    block.size = *surroundings;
    const auto answer = round_trip(block, 0);
    return answer ? static_cast<uint8_t>(answer->result) : kFailed;
}

uint8_t enumerate_drivers(uint32_t first, uint32_t second, uint32_t* count) {
    const Locked locked;
    CallBlock block{};
    block.call = static_cast<uint32_t>(Call::EnumMeasDrivers);
    block.first = first;
    block.second = second;
    block.given = count != nullptr ? kGivenCount : 0;
    block.count = count != nullptr ? *count : 0;
    const auto answer = round_trip(block, 0);
    if (!answer) {
        return kFailed;
    }
    if (count != nullptr) {
        *count = answer->count;
    }
    return static_cast<uint8_t>(answer->result);
}

uint8_t initialise_board(uint32_t board) {
    const Locked locked;
    return plain(Call::InitialiseMeasBoard, board);
}

uint8_t reset_board(uint32_t board) {
    const Locked locked;
    return plain(Call::ResetMeasBoard, board);
}

uint8_t clean_up() {
    const Locked locked;
    const uint8_t result = plain(Call::CleanupMeas);
    stop_helper();
    return result;
}

uint8_t send_command(uint32_t board, const MeasBoardCmd* command, MeasBoardStatus* status, const void* payload) {
    const Locked locked;
    CallBlock block{};
    block.call = static_cast<uint32_t>(Call::SendMeasBoardCmd);
    block.board = board;
    uint32_t timeout = 0;
    if (command != nullptr) {
        block.given |= kGivenCommand;
        block.command = *command;
        timeout = command->Timeout;
    }
    if (status != nullptr) {
        block.given |= kGivenStatus;
        block.status = *status;
    }
    if (payload != nullptr) {
        block.given |= kGivenPayload;
        // Exactly the bytes the command says; without a command the driver can read none.
        if (!put_payload(payload, command != nullptr ? command->DataSize : 0)) {
            return refused(status);
        }
    }
    remember_send_timeout(timeout);
    const auto answer = round_trip(block, timeout);
    if (!answer) {
        return refused(status);
    }
    if (status != nullptr) {
        *status = answer->status;
    }
    return static_cast<uint8_t>(answer->result);
}

uint8_t fetch_result(uint32_t board, uint32_t size, void* buffer) {
    const Locked locked;
    CallBlock block{};
    block.call = static_cast<uint32_t>(Call::GetMeasBoardResult);
    block.board = board;
    block.size = size;
    block.given = buffer != nullptr ? kGivenBuffer : 0;
    if (!make_room(size)) {
        return kFailed;
    }
    const auto answer = round_trip(block, send_timeout());
    if (!answer) {
        return kFailed;
    }
    if (answer->result != 0 && buffer != nullptr) {
        take_reply(buffer, size); // never more than this fetch asked for
    }
    return static_cast<uint8_t>(answer->result);
}

// An exception that reaches an entry point fails that call; the first one is said.
void said(const char* what) noexcept {
    static bool once = false;
    if (!once) {
        once = true;
        char text[300];
        std::snprintf(text, sizeof text,
                      "Tarvion bridge: a driver call failed inside the bridge (%s); such a call answers as a failed "
                      "driver call\n",
                      what);
        OutputDebugStringA(text);
    }
}

template <typename Body> uint8_t guarded(Body&& body) noexcept {
    return kalvesta::drivers::guarded(
        body, [] { return kFailed; }, said);
}

} // namespace

extern "C" {

uint8_t TARVION_CALL LoadMeasDrivers(void) {
    return guarded([] { return load_drivers(); });
}

uint8_t TARVION_CALL EnumMeasDrivers(uint32_t first, uint32_t second, uint32_t* count) {
    return guarded([&] { return enumerate_drivers(first, second, count); });
}

uint8_t TARVION_CALL InitialiseMeasBoard(uint32_t board) {
    return guarded([&] { return initialise_board(board); });
}

uint8_t TARVION_CALL ResetMeasBoard(uint32_t board) {
    return guarded([&] { return reset_board(board); });
}

uint8_t TARVION_CALL CleanupMeas(void) {
    return guarded([] { return clean_up(); });
}

uint8_t TARVION_CALL SendMeasBoardCmd(uint32_t board, const MeasBoardCmd* command, MeasBoardStatus* status,
                                      const void* payload) {
    return kalvesta::drivers::guarded([&] { return send_command(board, command, status, payload); },
                                      [status] { return refused(status); }, said);
}

uint8_t TARVION_CALL GetMeasBoardResult(uint32_t board, uint32_t size, void* buffer) {
    return guarded([&] { return fetch_result(board, size, buffer); });
}

} // extern "C"

// The mark of the bridge (kBridgeMarker), exported by name beside the seven calls that the
// definition file lists: a host that finds it checks for the helper before the first call.
extern "C" __declspec(dllexport) const wchar_t* TarvionBridgeHelper(void) { return kHelperName; }

// Loading and unloading do nothing: the helper starts at the first LoadMeasDrivers.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
