/*
 * Runs a separate helper process and carries calls to it through a shared memory section holding a
 * handoff area, one CallBlock and a data area. All state sits in g_link, so callers must not
 * overlap. start_helper launches the process and waits for it to answer Start; after that
 * round_trip writes the block, publishes a fresh sequence number and waits until the helper's
 * answered word equals it. Larger data goes through make_room, which moves both sides to a new
 * section. When no answer comes, take_down clears the link, and later calls fail at once until the
 * next start.
 */
#include "helper_link.h"

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>

#include "handoff.h"
#include "helper_files.h"

namespace kalvesta::bridge {
namespace {

// Null handles and a null view mean absent, which lets take_down work on a link that was only half
// built.
struct Link {
    HANDLE process;
    HANDLE job;
    HANDLE section;
    HANDLE request;
    HANDLE reply;
    uint8_t* view;
    // Size of the data area alone; the section is kDataOffset bytes larger.
    uint32_t data_bytes;
    // Survives take_down, so numbering goes on from one helper to the next.
    uint32_t sequence;
    uint32_t send_timeout_ms;
    LONGLONG poll_ticks;
    // Set only once Start was answered without a failure; process can be non-null while this is
    // still false.
    bool up;
    bool reason_said; // since the helper went down (or before the first start)
};

Link g_link{};

Handoff* handoff_of(uint8_t* view) { return reinterpret_cast<Handoff*>(view); }
CallBlock* block_of(uint8_t* view) { return reinterpret_cast<CallBlock*>(view + kBlockOffset); }
uint8_t* data_of(uint8_t* view) { return view + kDataOffset; }

// Never 0, which a fresh section's answer word holds.
uint32_t next_sequence() {
    // After 0xFFFFFFFF the increment wraps to 0, and the second one makes it 1.
    if (++g_link.sequence == 0) {
        ++g_link.sequence;
    }
    return g_link.sequence;
}

// Hands the block written in the current section to the helper.
void send_request(uint32_t sequence) {
    Handoff* handoff = handoff_of(g_link.view);
    // The block must be complete before this call, since the helper may read it as soon as it sees
    // the new number.
    publish(handoff->request, sequence, handoff->helper_asleep, g_link.request);
}

// One debug-output piece per reason.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...) {
    char text[800] = "Tarvion bridge: ";
    const size_t prefix = std::strlen(text);
    va_list arguments;
    va_start(arguments, format);
    // The bound keeps one byte free for the newline: with the 16-character prefix it is 783, so at
    // most 782 characters are written, 798 in all, and newline and terminator fill the 800.
    std::vsnprintf(text + prefix, sizeof text - prefix - 1, format, arguments);
    va_end(arguments);
    std::strncat(text, "\n", sizeof text - std::strlen(text) - 1);
    OutputDebugStringA(text);
}

const char* call_name(uint32_t call) {
    // Driver calls are tried first; Start and Remap are the channel's own calls and are named
    // below.
    if (const auto driver_call = driver_call_of(call)) {
        return drivers::call_name(*driver_call).data(); // the names are literals: NUL-terminated
    }
    switch (static_cast<Call>(call)) {
    case Call::Start: return "the helper's start";
    case Call::Remap: return "a larger data area";
    default: return "an unknown call";
    }
}

void close(HANDLE& handle) {
    if (handle != nullptr) {
        CloseHandle(handle);
        // Clearing the handle makes a second take_down harmless.
        handle = nullptr;
    }
}

// Ends the helper (if it still runs) and forgets the channel; the next start makes a new one.
void take_down(bool stop_it) {
    if (g_link.process != nullptr && stop_it) {
        TerminateProcess(g_link.process, 1);
        // TerminateProcess only begins the ending, so this waits for it, but no longer than the
        // margin, before the channel is released.
        WaitForSingleObject(g_link.process, kMarginMs);
    }
    if (g_link.view != nullptr) {
        UnmapViewOfFile(g_link.view);
        g_link.view = nullptr;
    }
    close(g_link.process);
    close(g_link.job); // kills whatever is left of the helper
    close(g_link.section);
    close(g_link.request);
    close(g_link.reply);
    g_link.up = false;
}

// The helper's failure text from the data area, bounded whatever the helper wrote.
const char* failure_text(uint8_t* view, uint32_t data_bytes, char* text, size_t size) {
    // One byte is kept for the terminator: a 600-byte buffer takes at most 599 bytes. The text
    // lives in the view, so it has to be fetched before take_down unmaps that.
    const size_t length = std::min<size_t>(size - 1, data_bytes);
    std::memcpy(text, data_of(view), length);
    text[length] = 0;
    return text;
}

uint32_t limit_ms(uint32_t timeout_ms) {
    // Added in 64 bits, since a timeout near the 32-bit maximum would otherwise wrap to a very
    // short wait. The result stays below INFINITE, so a silent helper cannot block the host
    // forever; a timeout of 0 still leaves the margin.
    const uint64_t limit = uint64_t{timeout_ms} + kMarginMs;
    return limit < INFINITE ? static_cast<uint32_t>(limit) : INFINITE - 1;
}

// Waits for the answer to request `sequence` in `view` (or in `other`, when given): a copy
// of its block, or nothing when the helper ended or did not answer in time (it is then
// stopped, the reason said).
std::optional<CallBlock> await_answer(uint8_t* view, uint32_t sequence, uint32_t call, uint32_t timeout_ms,
                                      uint8_t* other = nullptr) {
    // Testing for the exact number keeps the answer to an earlier request from counting as this
    // one's.
    const auto answered_in = [sequence](uint8_t* section) { return handoff_of(section)->answered.load() == sequence; };
    const auto answered = [&] { return answered_in(view) || (other != nullptr && answered_in(other)); };
    // The order matters: index 0 is the reply and index 1 the process, and the result is compared
    // with WAIT_OBJECT_0 plus that index below.
    const HANDLE waits[] = {g_link.reply, g_link.process};
    const uint32_t limit = limit_ms(timeout_ms);
    const DWORD woke = await(answered, g_link.poll_ticks, handoff_of(view)->bridge_asleep, waits, 2, limit);
    if (woke == WAIT_OBJECT_0) {
        CallBlock answer;
        // Copied out because the next request overwrites the block. Failure text is not part of
        // the copy; it stays in the data area.
        std::memcpy(&answer, block_of(answered_in(view) ? view : other), sizeof answer);
        return answer;
    }
    if (woke == WAIT_OBJECT_0 + 1) {
        DWORD code = 0;
        GetExitCodeProcess(g_link.process, &code);
        say("kalvesta-driver32.exe ended during %s (exit code %lu)", call_name(call), code);
    } else {
        say("%s had no answer from kalvesta-driver32.exe within %u ms; it was stopped", call_name(call), limit);
    }
    g_link.reason_said = true;
    // Unmaps g_link.view, so a caller that gets nothing back must not touch the old view again.
    take_down(true);
    return std::nullopt;
}

bool own_directory(wchar_t* path, size_t size) {
    HMODULE self = nullptr;
    // Looking up the address of g_link finds the module this code is in, not the host's
    // executable. The reference count is left alone, so there is nothing to free.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&g_link), &self)) {
        return false;
    }
    const DWORD length = GetModuleFileNameW(self, path, static_cast<DWORD>(size));
    // A truncated path is reported as length == size, which the comparison rejects.
    wchar_t* slash = length > 0 && length < size ? std::wcsrchr(path, L'\\') : nullptr;
    // Counts the whole kHelperName array with its terminator, so the wcscat in launch fits.
    if (slash == nullptr || static_cast<size_t>(slash + 1 - path) + std::size(kHelperName) > size) {
        return false;
    }
    slash[1] = 0;
    return true;
}

// The helper gets exactly the channel's handles, none of the host's other inheritable ones.
bool create_suspended(const wchar_t* program, wchar_t* command_line, HANDLE* handles, PROCESS_INFORMATION& started) {
    STARTUPINFOEXW info{};
    info.StartupInfo.cb = sizeof info;
    SIZE_T bytes = 0;
    // Called without a list, this only reports the size needed; its failure is expected.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &bytes);
    alignas(16) static uint8_t storage[256];
    // Suspended, so that the helper runs nothing before launch has tried to put it in its job.
    DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW;
    if (bytes <= sizeof storage) {
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage);
        if (InitializeProcThreadAttributeList(list, 1, 0, &bytes) &&
            UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                      kHandleArguments * sizeof(HANDLE), nullptr, nullptr)) {
            info.lpAttributeList = list;
            // Tells CreateProcessW that info is the extended structure and carries the list.
            flags |= EXTENDED_STARTUPINFO_PRESENT;
        }
    }
    const BOOL created = CreateProcessW(program, command_line, nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                                        &info.StartupInfo, &started);
    // Saved here and restored below, because freeing the list may change the error that launch
    // reports.
    const DWORD error = GetLastError();
    if (info.lpAttributeList != nullptr) {
        DeleteProcThreadAttributeList(info.lpAttributeList);
    }
    SetLastError(error);
    return created != 0;
}

// A job that ends the helper when its last handle closes: at stop_helper, or when the host
// process ends, however it ends. Where the host's own job forbids it, the helper still ends
// by itself when the host's process does (it waits on it).
HANDLE bind_to_host(HANDLE process) {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job != nullptr && (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
                           !AssignProcessToJobObject(job, process))) {
        CloseHandle(job);
        // Null is an accepted result: launch goes on without a job, and close skips it.
        job = nullptr;
    }
    return job;
}

bool make_channel(HANDLE& host) {
    // Inheritable, so the same handle values are valid in the helper and can be passed as numbers
    // on its command line.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    g_link.section = CreateFileMappingW(INVALID_HANDLE_VALUE, &inherited, PAGE_READWRITE, 0,
                                        kDataOffset + kInitialDataBytes, nullptr);
    // Both events reset themselves, so one signal releases one wait and leaves nothing to clear.
    g_link.request = CreateEventW(&inherited, FALSE, FALSE, nullptr);
    g_link.reply = CreateEventW(&inherited, FALSE, FALSE, nullptr);
    if (g_link.section == nullptr || g_link.request == nullptr || g_link.reply == nullptr ||
        !DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &host, SYNCHRONIZE, TRUE, 0)) {
        return false;
    }
    // A length of 0 maps the whole section. Whatever was made before a failure stays in g_link for
    // start_helper's take_down.
    g_link.view = static_cast<uint8_t*>(MapViewOfFile(g_link.section, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    g_link.data_bytes = kInitialDataBytes;
    return g_link.view != nullptr;
}

bool launch() {
    wchar_t program[MAX_PATH * 2];
    if (!own_directory(program, std::size(program))) {
        say("the bridge's own directory could not be found");
        return false;
    }
    std::wcscat(program, kHelperName);
    g_link.poll_ticks = poll_ticks();
    HANDLE host = nullptr;
    if (!make_channel(host)) {
        say("the channel to kalvesta-driver32.exe could not be made (error %lu)", GetLastError());
        close(host);
        return false;
    }
    // The Start request is in place before the process exists, so the helper finds it on its first
    // look and no event is needed. start_helper waits for this same number through
    // g_link.sequence.
    block_of(g_link.view)->call = static_cast<uint32_t>(Call::Start);
    handoff_of(g_link.view)->request.store(next_sequence()); // the helper answers it once it runs

    HANDLE handles[kHandleArguments] = {g_link.section, g_link.request, g_link.reply, host};
    wchar_t command_line[MAX_PATH * 2 + 64];
    // Windows handles have only 32 significant bits, so a 64-bit host can pass them to a 32-bit
    // process this way. The quotes keep a path with spaces in one argument.
    std::swprintf(command_line, std::size(command_line), L"\"%ls\" %lu %lu %lu %lu", program,
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(handles[0])),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(handles[1])),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(handles[2])),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(handles[3])));
    PROCESS_INFORMATION started{};
    const bool created = create_suspended(program, command_line, handles, started);
    const DWORD error = GetLastError();
    // The helper has inherited its own copy by now, and on failure nobody needs it. The error was
    // read first, since closing could change it.
    close(host);
    if (!created) {
        say("kalvesta-driver32.exe could not be started: %ls (error %lu)", program, error);
        return false;
    }
    g_link.process = started.hProcess;
    // Must come before ResumeThread, or the helper could run for a while outside the job.
    g_link.job = bind_to_host(started.hProcess);
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    return true;
}

} // namespace

bool start_helper() noexcept {
    // A wait of 0 ms only asks: WAIT_TIMEOUT means that the process has not ended.
    if (g_link.up && WaitForSingleObject(g_link.process, 0) == WAIT_TIMEOUT) {
        return true;
    }
    if (g_link.up) {
        DWORD code = 0;
        GetExitCodeProcess(g_link.process, &code);
        say("kalvesta-driver32.exe had ended (exit code %lu); a new one is started", code);
    }
    // Clears what an ended helper left, so that launch does not overwrite open handles.
    take_down(true);
    g_link.reason_said = true; // every way out below says why
    if (!launch()) {
        take_down(true);
        return false;
    }
    // A timeout of 0 gives the helper just the margin to start and answer.
    const auto answer = await_answer(g_link.view, g_link.sequence, static_cast<uint32_t>(Call::Start), 0);
    if (!answer) {
        return false;
    }
    if (answer->failure != 0) {
        char text[600];
        // Said before take_down, which unmaps the text.
        say("%s", failure_text(g_link.view, g_link.data_bytes, text, sizeof text));
        take_down(true);
        return false;
    }
    g_link.up = true;
    g_link.reason_said = false;
    return true;
}

void stop_helper() noexcept {
    // Gives the helper the margin to end by itself. If it has, the termination in take_down has no
    // effect and its wait returns at once.
    if (g_link.process != nullptr && WaitForSingleObject(g_link.process, kMarginMs) != WAIT_OBJECT_0) {
        say("kalvesta-driver32.exe did not end after CleanupMeas; it was stopped");
    }
    take_down(true);
    g_link.reason_said = false; // a call before the next LoadMeasDrivers is said, once
}

std::optional<CallBlock> round_trip(CallBlock call, uint32_t timeout_ms) noexcept {
    if (!g_link.up) {
        if (!g_link.reason_said) {
            say("%s before LoadMeasDrivers started kalvesta-driver32.exe", call_name(call.call));
            g_link.reason_said = true;
        }
        return std::nullopt;
    }
    const uint32_t sequence = next_sequence();
    // Request and answer share one block, so a failure value left in the caller's copy could be
    // taken for a refusal.
    call.failure = 0;
    std::memcpy(block_of(g_link.view), &call, sizeof call);
    send_request(sequence);
    auto answer = await_answer(g_link.view, sequence, call.call, timeout_ms);
    // A refusal is an answer: the helper stays up, and each refusal is said, unlike calls made
    // without a helper.
    if (answer && answer->failure != 0) {
        char text[600];
        say("kalvesta-driver32.exe refused %s: %s", call_name(call.call),
            failure_text(g_link.view, g_link.data_bytes, text, sizeof text));
        return std::nullopt;
    }
    return answer;
}

// A section cannot grow in place, so a larger one replaces it. The old contents are not carried
// over and the view may change, so call this before writing data and before taking a pointer into
// it.
bool make_room(uint32_t bytes) noexcept {
    if (!g_link.up || bytes <= g_link.data_bytes) {
        return true; // without a helper the call itself fails, and says so
    }
    if (bytes > kMaximumDataBytes) {
        say("%u bytes are more than the bridge carries in one call (%u)", bytes, kMaximumDataBytes);
        return false;
    }
    uint32_t grown = g_link.data_bytes;
    // Doubling keeps later growth rare: an area of 1000 bytes asked for 3500 goes to 2000, then
    // 4000.
    while (grown < bytes) {
        grown *= 2;
    }
    HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kDataOffset + grown, nullptr);
    auto* view =
        section != nullptr ? static_cast<uint8_t*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
    HANDLE remote = nullptr;
    if (view == nullptr ||
        !DuplicateHandle(GetCurrentProcess(), section, g_link.process, &remote, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        say("a data area of %u bytes could not be made (error %lu)", grown, GetLastError());
        if (view != nullptr) {
            UnmapViewOfFile(view);
        }
        close(section);
        return false;
    }
    CallBlock call{};
    const uint32_t sequence = next_sequence();
    call.call = static_cast<uint32_t>(Call::Remap);
    call.first = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(remote));
    call.size = grown;
    // Written to the old section, where the helper still reads.
    std::memcpy(block_of(g_link.view), &call, sizeof call);
    // The helper goes on in the new section from this call on (its own request stored
    // before the old section's publishes it), and answers there when it took it, in the
    // old one when it did not.
    handoff_of(view)->request.store(sequence, std::memory_order_relaxed);
    send_request(sequence);
    const auto answer = await_answer(view, sequence, call.call, 0, g_link.view);
    // Without an answer, await_answer has already taken the old channel down, but the new section
    // is not in g_link yet and has to be released here.
    if (!answer || answer->failure != 0) {
        UnmapViewOfFile(view);
        CloseHandle(section);
        if (answer) {
            char text[600];
            say("kalvesta-driver32.exe refused %s: %s", call_name(call.call),
                failure_text(g_link.view, g_link.data_bytes, text, sizeof text));
        }
        return false;
    }
    // Only now has the helper confirmed the move, so the old section can go.
    UnmapViewOfFile(g_link.view);
    CloseHandle(g_link.section);
    g_link.view = view;
    g_link.section = section;
    g_link.data_bytes = grown;
    return true;
}

// Succeeds without a helper, so that the caller goes on to round_trip, which says why the call
// fails.
bool put_payload(const void* payload, uint32_t bytes) noexcept {
    if (!make_room(bytes)) {
        return false;
    }
    if (g_link.up && bytes > 0) {
        std::memcpy(data_of(g_link.view), payload, bytes);
    }
    return true;
}

std::optional<uint32_t> put_surroundings() noexcept {
    if (!g_link.up) {
        return 0U;
    }
    wchar_t* environment = GetEnvironmentStringsW();
    size_t environment_units = 0;
    // The environment block is a run of terminated strings closed by one more NUL. The loop stops
    // at the first of the two final NULs and the 2 added below counts both: A=1 and B=2 stop it at
    // 7, giving 9 units.
    while (environment != nullptr && (environment[environment_units] != 0 || environment[environment_units + 1] != 0)) {
        ++environment_units;
    }
    environment_units += environment != nullptr ? 2 : 0;
    const DWORD directory_units = GetCurrentDirectoryW(0, nullptr); // with its terminator
    const uint64_t bytes = sizeof(SurroundingsHeader) + 2 * (uint64_t{environment_units} + directory_units);
    // The size is checked in 64 bits before it is narrowed for make_room.
    bool put = bytes <= kMaximumDataBytes && make_room(static_cast<uint32_t>(bytes));
    if (put) {
        uint8_t* data = data_of(g_link.view);
        auto* text = reinterpret_cast<wchar_t*>(data + sizeof(SurroundingsHeader));
        std::memcpy(text, environment, 2 * environment_units);
        const DWORD written = directory_units > 0 ? GetCurrentDirectoryW(directory_units, text + environment_units) : 0;
        // On success the count excludes the terminator, so it is smaller than directory_units: a
        // path of 4 characters needs 5 and writes 4. If the directory grew longer in between, the
        // needed size comes back instead and 0 is stored.
        const SurroundingsHeader header{static_cast<uint32_t>(environment_units),
                                        written < directory_units ? static_cast<uint32_t>(written) : 0U};
        std::memcpy(data, &header, sizeof header);
    } else {
        say("the host's environment (%llu bytes) does not fit in the data area",
            static_cast<unsigned long long>(bytes));
    }
    if (environment != nullptr) {
        FreeEnvironmentStringsW(environment);
    }
    return put ? std::optional<uint32_t>(static_cast<uint32_t>(bytes)) : std::nullopt;
}

void take_reply(void* buffer, uint32_t bytes) noexcept {
    // Leaves buffer untouched when the link is down or the size exceeds the data area. Call it
    // before anything else is put there.
    if (g_link.up && bytes > 0 && bytes <= g_link.data_bytes) {
        std::memcpy(buffer, data_of(g_link.view), bytes);
    }
}

void remember_send_timeout(uint32_t timeout_ms) noexcept { g_link.send_timeout_ms = timeout_ms; }
uint32_t send_timeout() noexcept { return g_link.send_timeout_ms; }

} // namespace kalvesta::bridge
