/*
 * Prepares the library for one black-box test and collects what it prints. SetUp moves the process
 * into a scratch directory, resets the fake driver, begins a capture and then calls start(), which
 * writes KALVESTA.INI, starts the board and throws away what that produced. The capture has to
 * exist before start(), which drains it. On Windows the capture relies on process-wide hooks that
 * write through g_sink, so two live captures would share one store; elsewhere it replaces the
 * standard error descriptor until it is destroyed.
 */
#include "support/blackbox.h"
#include "support/sanitizer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fake_driver.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#if defined(KALVESTA_TEST_ASAN)
#include <sanitizer/common_interface_defs.h>
#endif
#endif

namespace kalvesta::testing {
namespace {

std::filesystem::path scratch_directory() {
    // The lambda runs once, on first use, and leaves the process in the new directory; that is why
    // a relative name such as KALVESTA.INI lands there afterwards.
    static const std::filesystem::path dir = [] {
        std::filesystem::path p = std::filesystem::temp_directory_path() /
                                  ("kalvesta-blackbox-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                   "-" + std::to_string(reinterpret_cast<uintptr_t>(&p) & 0xFFFFF));
        std::filesystem::create_directories(p);
        std::filesystem::current_path(p);
        return p;
    }();
    return dir;
}

#if defined(_WIN32)
Captured* g_sink = nullptr;

LONG CALLBACK on_debug_string(EXCEPTION_POINTERS* info) {
    // OutputDebugStringA raises this exception with the address of its text as the second
    // parameter. Continuing execution consumes it; other exceptions, and this one while no capture
    // is alive, go on to the next handler.
    if (info->ExceptionRecord->ExceptionCode == DBG_PRINTEXCEPTION_C && g_sink != nullptr) {
        g_sink->pieces.emplace_back(reinterpret_cast<const char*>(info->ExceptionRecord->ExceptionInformation[1]));
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

int WINAPI fake_message_box(HWND, LPCSTR text, LPCSTR title, UINT type) {
    if (g_sink != nullptr) {
        // A style other than MB_OK leaves a mark in the text, so a test comparing the whole string
        // notices it.
        g_sink->boxes.push_back(std::string(title) + ": " + text + (type == MB_OK ? "" : " [style]"));
    }
    return IDOK;
}

// Points Kalvesta.dll's import of MessageBoxA at fake_message_box, so that a test sees the
// box and nothing waits for a click.
void redirect_message_box() {
    HMODULE module = GetModuleHandleA("Kalvesta.dll");
    if (module == nullptr) {
        return;
    }
    auto* base = reinterpret_cast<uint8_t*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name != 0; ++imp) {
        if (_stricmp(reinterpret_cast<const char*>(base + imp->Name), "user32.dll") != 0) {
            continue;
        }
        // The loader overwrites the FirstThunk slots with function addresses, so names are read
        // from the parallel OriginalFirstThunk table, and both pointers must advance together.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            auto* by_name = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), "MessageBoxA") == 0) {
                DWORD old = 0;
                // The slot's page may be read-only, so it is made writable for the one store and
                // then gets its old protection back.
                VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
                slots->u1.Function = reinterpret_cast<uintptr_t>(&fake_message_box);
                VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
            }
        }
    }
}

Captured g_captured;
PVOID g_handler = nullptr;
#endif

} // namespace

#if defined(_WIN32)
Capture::Capture() {
    g_captured = Captured{};
    g_sink = &g_captured;
    // The handler and the redirected import stay in place once installed; later captures just
    // point g_sink at an emptied store.
    if (g_handler == nullptr) {
        g_handler = AddVectoredExceptionHandler(1, on_debug_string);
        redirect_message_box();
    }
}

Capture::~Capture() { g_sink = nullptr; }

Captured Capture::take() {
    Captured out = std::move(g_captured);
    g_captured = Captured{};
    return out;
}
#else
// Standard error becomes one end of a datagram socket pair: every write(2) the library
// makes arrives as one message, so piece boundaries survive.
Capture::Capture() {
#if defined(KALVESTA_TEST_ASAN)
    // Duplicated once, before the first redirection, so that sanitizer reports still reach the
    // real standard error instead of ending up in the captured pieces.
    static const int report_fd = dup(STDERR_FILENO);
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(report_fd)));
#endif
    int pair[2];
    // On failure saved_ and reader_ stay -1: take() then returns nothing and the destructor has
    // nothing to restore.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair) != 0) {
        ADD_FAILURE() << "socketpair failed";
        return;
    }
    // Nobody reads while the library writes, so the queue must hold the output made between two
    // take() calls, or a write would block; 4 << 20 asks for 4 MiB.
    int size = 4 << 20;
    setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    setsockopt(pair[0], SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    // Text buffered earlier is flushed to the real standard error before the descriptor changes.
    fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    dup2(pair[1], STDERR_FILENO);
    close(pair[1]);
    reader_ = pair[0];
    // A non-blocking reader lets take() stop when the queue is empty: recv then returns -1 instead
    // of waiting.
    fcntl(reader_, F_SETFL, O_NONBLOCK);
}

Capture::~Capture() {
    if (saved_ >= 0) {
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    if (reader_ >= 0) {
        close(reader_);
    }
}

Captured Capture::take() {
    Captured out;
    static char buffer[1 << 16];
    for (;;) {
        const ssize_t n = recv(reader_, buffer, sizeof buffer, 0);
        if (n < 0) {
            break;
        }
        std::string piece(buffer, static_cast<size_t>(n));
        // The POSIX message box writes "title: text\n"; trace pieces never start that way.
        if (piece.rfind("Kalvesta: ", 0) == 0) {
            // Drops the final newline, so the entry has the same "title: text" form as on Windows.
            out.boxes.push_back(piece.substr(0, piece.size() - 1));
        } else {
            out.pieces.push_back(std::move(piece));
        }
    }
    return out;
}
#endif

void write_config(const std::string& content) {
    scratch_directory();
    std::ofstream file("KALVESTA.INI", std::ios::binary | std::ios::trunc);
    file << content;
}

void remove_config() {
    scratch_directory();
    std::error_code ignored;
    std::filesystem::remove("KALVESTA.INI", ignored);
}

void BlackBoxTest::SetUp() {
    scratch_directory();
    fake_reset();
    capture_ = new Capture();
    start();
}

void BlackBoxTest::TearDown() {
    delete capture_;
    capture_ = nullptr;
    remove_config();
}

void BlackBoxTest::start(const char* card, bool trace, uint32_t delay) {
    write_config(std::string("[CONFIG]\nDebug=") + (trace ? "yes" : "no") + "\nDelay=" + std::to_string(delay) + "\n");
    uint32_t count = 0;
    // A failed ASSERT returns from start() at once, leaving the driver calls and output so far in
    // place.
    ASSERT_EQ(_WAITBOARDINIT(0, 0, &count), 0);
    ASSERT_EQ(_APPLI_START(1, card), 0);
    fake_reset();
    capture_->take();
}

} // namespace kalvesta::testing
