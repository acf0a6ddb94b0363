/*
 * Loads the library once for the whole process and gives each test a scratch directory of its own.
 * SetUp makes that directory current, points two environment variables at files inside it and
 * writes an empty configuration. A test then calls configure() before start(), because the start
 * is what reads the file. TearDown stops a board still marked as started before it deletes the
 * directory.
 */
#include "e2e_fixture.h"

#include <cstdlib>
#include <fstream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace kalvesta::e2e {
namespace {

#if defined(_WIN32)
// Found beside the test program, where the build puts the virtual board's Tarvion.dll.
constexpr const char* kLibrary = "Kalvesta.dll";
#else
// Found through LD_LIBRARY_PATH, which lists the virtual board's directory first.
constexpr const char* kLibrary = "libkalvesta.so";
#endif

void* library() {
#if defined(_WIN32)
    // The static keeps the first answer, null included, so a failed load is not retried. Nothing
    // here releases the handle, so addresses from find_export stay usable.
    static HMODULE handle = LoadLibraryA(kLibrary);
#else
    static void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
#endif
    return reinterpret_cast<void*>(handle);
}

std::filesystem::path make_scratch() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "kalvesta-e2e-" + std::string(test->test_suite_name()) + "-" + test->name();
    for (char& c : name) {
        if (c == '/') { // parameterised names
            c = '_';
        }
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
    // Clears what an interrupted run of the same test may have left, such as an old EEPROM file.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

void* find_export(const char* name) {
    void* handle = library();
    if (handle == nullptr) {
        return nullptr;
    }
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
#else
    return dlsym(handle, name);
#endif
}

void set_environment(const char* name, const std::string& value) {
#if defined(_WIN32)
    SetEnvironmentVariableA(name, value.c_str());
#else
    // The 1 overwrites, so each test replaces the paths set by the test before.
    setenv(name, value.c_str(), 1);
#endif
}

void VirtualBoardTest::SetUp() {
    ASSERT_NE(library(), nullptr) << kLibrary << " could not be loaded";
    scratch_ = make_scratch();
    std::filesystem::current_path(scratch_);
    set_environment("KALVESTA_SIM_CONFIG", (scratch_ / "sim.ini").string());
    set_environment("KALVESTA_SIM_EEPROM", (scratch_ / "eeprom.bin").string());
    configure("");
}

void VirtualBoardTest::TearDown() {
    if (started_) {
        stop();
    }
    // Windows refuses to remove a process's current directory, so step out of it first.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::error_code ignored;
    std::filesystem::remove_all(scratch_, ignored);
}

void VirtualBoardTest::configure(const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk when this
    // returns.
    std::ofstream(scratch_ / "sim.ini", std::ios::binary | std::ios::trunc) << text;
}

void VirtualBoardTest::start(const char* card) {
    auto* const wait_board_init = KV_EXPORT(_WAITBOARDINIT);
    auto* const appli_start = KV_EXPORT(_APPLI_START);
    ASSERT_TRUE(wait_board_init != nullptr && appli_start != nullptr);
    uint32_t drivers = 0;
    ASSERT_EQ(wait_board_init(0, 0, &drivers), KALVESTA_OK);
    ASSERT_EQ(drivers, 1u);
    ASSERT_EQ(appli_start(kBoard, card), KALVESTA_OK);
    // Reached only when both calls succeeded; TearDown relies on it.
    started_ = true;
}

void VirtualBoardTest::stop() {
    auto* const close_board = KV_EXPORT(_CLOSEBOARD);
    auto* const cleanup = KV_EXPORT(_CLEANUPMEAS);
    ASSERT_TRUE(close_board != nullptr && cleanup != nullptr);
    EXPECT_EQ(close_board(), KALVESTA_OK);
    cleanup();
    started_ = false;
}

} // namespace kalvesta::e2e
