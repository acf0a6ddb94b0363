// kalvesta-driver32.exe: the 32-bit process that hosts the real 32-bit Tarvion.dll for a
// 64-bit host. Started by the bridge with the handles of its channel; serves one call per
// request until CleanupMeas, until the host ends, or until its channel breaks.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "channel.h"
#include "driver_library.h"
#include "handoff.h"
#include "helper_files.h"
#include "tarvion/driver.h"

namespace kalvesta::bridge {
namespace {

using Driver = drivers::DriverCalls;

struct Channel {
    HANDLE section;
    HANDLE request;
    HANDLE reply;
    HANDLE host;
    uint8_t* view;
    uint32_t data_bytes;
    LONGLONG poll_ticks;
    [[nodiscard]] Handoff* handoff() const { return reinterpret_cast<Handoff*>(view); }
    [[nodiscard]] CallBlock* block() const { return reinterpret_cast<CallBlock*>(view + kBlockOffset); }
    [[nodiscard]] uint8_t* data() const { return view + kDataOffset; }
};

// The failure's text goes in the data area, for the bridge to say.
void fail(const Channel& channel, Failure failure, const char* text) {
    channel.block()->failure = static_cast<uint32_t>(failure);
    const size_t room = channel.data_bytes;
    const size_t length = std::strlen(text) < room ? std::strlen(text) : room - 1;
    std::memcpy(channel.data(), text, length);
    channel.data()[length] = 0;
}

// KALVESTA_DRIVER32 names the real driver; else it is the Tarvion.dll beside this program.
bool driver_path(wchar_t* path, DWORD size) {
    const DWORD named = GetEnvironmentVariableW(kDriverVariable, path, size);
    if (named > 0 && named < size) {
        return true;
    }
    const DWORD own = GetModuleFileNameW(nullptr, path, size);
    if (own == 0 || own >= size) {
        return false;
    }
    wchar_t* slash = std::wcsrchr(path, L'\\');
    if (slash == nullptr || static_cast<size_t>(slash + 1 - path) + std::size(kDriverName) > size) {
        return false;
    }
    std::wcscpy(slash + 1, kDriverName);
    return true;
}

bool load_driver(const Channel& channel, Driver& driver) {
    char text[700];
    wchar_t path[MAX_PATH * 2];
    if (!driver_path(path, static_cast<DWORD>(std::size(path)))) {
        fail(channel, Failure::DriverNotLoaded, "the 32-bit driver's path is too long");
        return false;
    }
    const drivers::LoadedDriver loaded = drivers::load_driver_library(path);
    if (!loaded.failure.empty()) {
        std::snprintf(text, sizeof text, "the 32-bit driver %ls %s", path, loaded.failure.c_str());
        fail(channel, Failure::DriverNotLoaded, text);
        return false;
    }
    driver = loaded.calls;
    return true;
}

// Takes on the host's environment and working directory, as the bridge sent them.
void take_surroundings(const Channel& channel, uint32_t bytes) {
    SurroundingsHeader header{};
    if (bytes < sizeof header || bytes > channel.data_bytes) {
        return;
    }
    std::memcpy(&header, channel.data(), sizeof header);
    if (sizeof header + 2 * (uint64_t{header.environment_units} + header.directory_units) > bytes) {
        return;
    }
    std::vector<wchar_t> text(header.environment_units + header.directory_units + 1, 0);
    std::memcpy(text.data(), channel.data() + sizeof header, 2 * (text.size() - 1));

    // Variables whose names start with '=' are the system's own per-drive directories; the
    // processor's are this process's own (a 32-bit host would see them so).
    const auto kept = [](const std::wstring& name) {
        return name.empty() || name[0] == L'=' || _wcsicmp(name.c_str(), L"PROCESSOR_ARCHITECTURE") == 0 ||
               _wcsicmp(name.c_str(), L"PROCESSOR_ARCHITEW6432") == 0;
    };
    std::vector<std::wstring> own_names;
    if (wchar_t* own = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = own; *entry != 0; entry += std::wcslen(entry) + 1) {
            if (const wchar_t* equals = std::wcschr(entry + 1, L'='); equals != nullptr) {
                own_names.emplace_back(entry, equals);
            }
        }
        FreeEnvironmentStringsW(own);
    }
    for (const std::wstring& name : own_names) {
        if (!kept(name)) {
            SetEnvironmentVariableW(name.c_str(), nullptr);
        }
    }
    const wchar_t* const end = text.data() + header.environment_units;
    for (const wchar_t* entry = text.data(); entry < end && *entry != 0; entry += std::wcslen(entry) + 1) {
        const wchar_t* equals = std::wcschr(entry + 1, L'=');
        if (equals != nullptr && !kept(std::wstring(entry, equals))) {
            SetEnvironmentVariableW(std::wstring(entry, equals).c_str(), equals + 1);
        }
    }
    if (header.directory_units > 0) {
        SetCurrentDirectoryW(end);
    }
}

// The bridge has made a larger section and put its handle in this process; its handoff
// words already stand at this call.
bool remap(Channel& channel, const CallBlock& call) {
    const auto section = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(call.first));
    if (call.size > kMaximumDataBytes || call.size < channel.data_bytes) {
        fail(channel, Failure::BadRequest, "a section of a size out of range");
        return false;
    }
    auto* view = static_cast<uint8_t*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, kDataOffset + call.size));
    if (view == nullptr) {
        CloseHandle(section);
        fail(channel, Failure::RemapFailed, "the helper could not map a larger section");
        return false;
    }
    UnmapViewOfFile(channel.view);
    CloseHandle(channel.section);
    channel.section = section;
    channel.view = view;
    channel.data_bytes = call.size;
    std::memcpy(view + kBlockOffset, &call, sizeof call); // the block carries on in the new section
    return true;
}

// What the driver is handed for the command, the status and the count: this process's own
// memory, which the host cannot change under the driver, and which lasts from call to call
// for a driver that keeps a pointer (what it writes there later never reaches the host).
struct Held {
    MeasBoardCmd command;
    MeasBoardStatus status;
    uint32_t count;
};
Held g_held{};

// Makes the one driver call the block asks for; the payload and the reply stay in the data
// area, each checked against its size.
void serve(Channel& channel, const Driver& driver, const CallBlock& call) {
    CallBlock* out = channel.block();
    g_held = Held{call.command, call.status, call.count};
    MeasBoardCmd& command = g_held.command;
    MeasBoardStatus& status = g_held.status;
    uint32_t& count = g_held.count;
    uint8_t result = 0;
    switch (static_cast<Call>(call.call)) {
    case Call::LoadMeasDrivers:
        take_surroundings(channel, call.size);
        result = driver.load();
        break;
    case Call::EnumMeasDrivers:
        result = driver.enumerate(call.first, call.second, (call.given & kGivenCount) != 0 ? &count : nullptr);
        break;
    case Call::InitialiseMeasBoard: result = driver.initialise(call.board); break;
    case Call::ResetMeasBoard: result = driver.reset(call.board); break;
    case Call::CleanupMeas: result = driver.cleanup(); break;
    case Call::SendMeasBoardCmd:
        if ((call.given & kGivenCommand) != 0 && (call.given & kGivenPayload) != 0 &&
            command.DataSize > channel.data_bytes) {
            fail(channel, Failure::BadRequest, "a payload larger than the section");
            return;
        }
        result = driver.send(call.board, (call.given & kGivenCommand) != 0 ? &command : nullptr,
                             (call.given & kGivenStatus) != 0 ? &status : nullptr,
                             (call.given & kGivenPayload) != 0 ? channel.data() : nullptr);
        break;
    case Call::GetMeasBoardResult:
        if (call.size > channel.data_bytes) {
            fail(channel, Failure::BadRequest, "a fetch larger than the section");
            return;
        }
        result = driver.fetch(call.board, call.size, (call.given & kGivenBuffer) != 0 ? channel.data() : nullptr);
        break;
    default: fail(channel, Failure::BadRequest, "an unknown call"); return;
    }
    out->status = status;
    out->count = count;
    out->result = result;
}

bool parse_handles(int argc, wchar_t** argv, Channel& channel) {
    if (argc != 1 + kHandleArguments) {
        return false;
    }
    HANDLE* const slots[kHandleArguments] = {&channel.section, &channel.request, &channel.reply, &channel.host};
    for (int i = 0; i < kHandleArguments; ++i) {
        wchar_t* end = nullptr;
        const unsigned long value = std::wcstoul(argv[1 + i], &end, 10);
        if (end == argv[1 + i] || *end != 0 || value == 0) {
            return false;
        }
        *slots[i] = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
    }
    return true;
}

int run(int argc, wchar_t** argv) {
    Channel channel{};
    if (!parse_handles(argc, argv, channel)) {
        std::fputs("kalvesta-driver32.exe is started by Kalvesta's 64-bit Tarvion.dll, not by hand\n", stderr);
        return 2;
    }
    channel.data_bytes = kInitialDataBytes;
    channel.poll_ticks = poll_ticks();
    channel.view = static_cast<uint8_t*>(
        MapViewOfFile(channel.section, FILE_MAP_ALL_ACCESS, 0, 0, kDataOffset + kInitialDataBytes));
    if (channel.view == nullptr) {
        return 3;
    }
    Driver driver{};
    uint32_t served = channel.handoff()->request.load(); // the start
    const bool loaded = load_driver(channel, driver);
    publish(channel.handoff()->answered, served, channel.handoff()->bridge_asleep, channel.reply);
    if (!loaded) {
        return 4;
    }

    const HANDLE waits[] = {channel.request, channel.host};
    for (;;) {
        Handoff* handoff = channel.handoff();
        const auto requested = [handoff, served] { return handoff->request.load() != served; };
        if (await(requested, channel.poll_ticks, handoff->helper_asleep, waits, 2, INFINITE) != WAIT_OBJECT_0) {
            return 0; // the host has ended (or the channel is gone): nothing left to serve
        }
        served = handoff->request.load();
        CallBlock call;
        std::memcpy(&call, channel.block(), sizeof call);
        channel.block()->failure = 0;
        bool ended = false;
        const bool remapping = static_cast<Call>(call.call) == Call::Remap;
        if (remapping) {
            remap(channel, call);
        } else {
            serve(channel, driver, call);
            ended = static_cast<Call>(call.call) == Call::CleanupMeas;
        }
        publish(channel.handoff()->answered, served, channel.handoff()->bridge_asleep, channel.reply);
        if (remapping) {
            SetEvent(channel.reply); // the bridge may sleep with its flag in the other section
        }
        if (ended) {
            return 0;
        }
    }
}

} // namespace
} // namespace kalvesta::bridge

int wmain(int argc, wchar_t** argv) { return kalvesta::bridge::run(argc, argv); }
