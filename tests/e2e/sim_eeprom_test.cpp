// The virtual board's EEPROM file: processes writing it at once keep each other's bytes, and
// a write goes into the file itself, which keeps its permissions and stays what its name
// links to; the board's EEPROM commands keep within its bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "answers.h"
#include "board.h"
#include "eeprom.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// POSIX leaves it to the program to declare this; posix_spawn below passes it on, so the writers
// run with the test's own environment.
extern char** environ;
#endif

namespace kalvesta::sim {
namespace {

namespace fs = std::filesystem;

// The writer program is looked for beside the test's own executable, so the test does not depend
// on the directory it is started from.
fs::path own_directory() {
#if defined(_WIN32)
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path();
#else
    return fs::read_symlink("/proc/self/exe").parent_path();
#endif
}

// Starts every writer at once, then waits for all; true when each stored all its bytes.
bool run_writers(const fs::path& file, int writers, int writes_each) {
#if defined(_WIN32)
    const std::string program = (own_directory() / "kalvesta_sim_eeprom_writer.exe").string();
    std::vector<PROCESS_INFORMATION> started;
    for (int w = 0; w < writers; ++w) {
        // Windows takes the arguments as one line, so the paths are quoted in case they contain
        // spaces. The string is not const because CreateProcessA wants a writable buffer. Writer w
        // starts at address w * writes_each, which keeps the writers' ranges apart.
        std::string line = "\"" + program + "\" \"" + file.string() + "\" " + std::to_string(w * writes_each) + " " +
                           std::to_string(writes_each);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process)) {
            return false;
        }
        started.push_back(process);
    }
    bool all = true;
    for (PROCESS_INFORMATION& process : started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        // Starts as a failure, so a writer whose exit code cannot be read does not count as a
        // success.
        DWORD code = 1;
        GetExitCodeProcess(process.hProcess, &code);
        all = all && code == 0;
        // CreateProcessA hands over a process and a thread handle, and each has to be closed by
        // the caller.
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    return all;
#else
    const std::string program = (own_directory() / "kalvesta_sim_eeprom_writer").string();
    std::vector<pid_t> started;
    for (int w = 0; w < writers; ++w) {
        // Named strings, because the argument array needs writable pointers that stay valid during
        // the spawn; the null at its end marks where the arguments stop.
        std::string first = std::to_string(w * writes_each);
        std::string count = std::to_string(writes_each);
        std::string name = file.string();
        char* args[] = {const_cast<char*>(program.c_str()), name.data(), first.data(), count.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, args, environ) != 0) {
            return false;
        }
        started.push_back(pid);
    }
    bool all = true;
    for (pid_t pid : started) {
        int status = 0;
        // The wait stands first in the chain and the earlier result last, so every child is waited
        // for even after one has failed. The exit status is read only once the child is known to
        // have exited normally.
        all = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && all;
    }
    return all;
#endif
}

unsigned long this_process_id() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

// A file that cannot be opened gives an empty vector, which the size checks in the tests then
// report.
std::vector<uint8_t> file_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class EepromFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps trees whose tests run at the same time out of each other's files.
        scratch_ = fs::temp_directory_path() /
                   ("kalvesta-eeprom-" + std::to_string(this_process_id()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so leftovers of an earlier run under the same name
        // are cleared first.
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
    }
    void TearDown() override {
        std::error_code ignored;
        // One test takes the write permission off this directory, and its entries could not be
        // removed without it, so it is given back before the removal. The error code overloads
        // keep a failed clean-up from throwing out of the teardown.
        fs::permissions(scratch_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(scratch_, ignored);
    }
    fs::path scratch_;
};

TEST_F(EepromFile, ConcurrentProcessesLoseNoWrite) {
    const fs::path file = scratch_ / "eeprom.bin";
    constexpr int kWriters = 12;
    constexpr int kWritesEach = 50;
    ASSERT_TRUE(run_writers(file, kWriters, kWritesEach));
    const std::vector<uint8_t> bytes = file_bytes(file);
    ASSERT_EQ(bytes.size(), kEepromSize);
    for (size_t address = 0; address < kEepromSize; ++address) {
        // The 12 writers cover 600 addresses, 0 to 599, and this expects each to hold its own low
        // byte, so 300 holds 44. From 600 on the file must hold 0xFF; a lost update would leave an
        // 0xFF inside the written range.
        const uint8_t want = address < kWriters * kWritesEach ? static_cast<uint8_t>(address) : 0xFF;
        ASSERT_EQ(bytes[address], want) << "address " << address;
    }
    EXPECT_EQ(load_eeprom(file.string(), kEepromSize), bytes);
}

TEST_F(EepromFile, AWriteTakesInOtherProcessesWritesAndFillsOutAShortFile) {
    const fs::path file = scratch_ / "eeprom.bin";
    std::ofstream(file, std::ios::binary) << "\x01\x02";
    std::vector<uint8_t> image = load_eeprom(file.string(), kEepromSize);
    // Adding the in mode opens the file without emptying it, so only byte 0 changes and the 0x02
    // behind it stays.
    std::ofstream(file, std::ios::binary | std::ios::in) << "\x07"; // another process, after our load
    // The image still holds the 0x01 from the load. The store has to read the file again, which is
    // why both the file and the image show 0x07 afterwards, and it fills the two-byte file up to
    // its full size with 0xFF.
    ASSERT_TRUE(store_eeprom(file.string(), 100, {0xAB}, image));
    const std::vector<uint8_t> bytes = file_bytes(file);
    ASSERT_EQ(bytes.size(), kEepromSize);
    EXPECT_EQ(bytes[0], 0x07);
    EXPECT_EQ(bytes[1], 0x02);
    EXPECT_EQ(bytes[50], 0xFF);
    EXPECT_EQ(bytes[100], 0xAB);
    EXPECT_EQ(image[0], 0x07);
    EXPECT_EQ(image[kEepromSize - 1], 0xFF);
}

// The mode refuses the write for every account, root included (drivers/sim/README.md: status 5).
TEST_F(EepromFile, AReadOnlyFileIsNotWrittenAndKeepsItsMode) {
    const fs::path file = scratch_ / "eeprom.bin";
    std::ofstream(file, std::ios::binary) << "\x01";
    const fs::perms read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(file, read_only);
    std::vector<uint8_t> image(kEepromSize, 0xFF);
    EXPECT_FALSE(store_eeprom(file.string(), 0, {0x55}, image));
    // The execute bits are left out of the comparison, because Windows has no such mode bits and
    // its library may report them as set.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                  ~fs::perms::others_exec,
              read_only);
    // Still a single byte: the refusal must come before the file is filled out to full size, and
    // the caller's image must not take in the new byte either.
    EXPECT_EQ(file_bytes(file), std::vector<uint8_t>{0x01});
    EXPECT_EQ(image[0], 0xFF);
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add); // so that the fixture can remove it
}

#if !defined(_WIN32)
TEST_F(EepromFile, AWritableFileInAReadOnlyDirectoryIsWritten) {
    const fs::path file = scratch_ / "eeprom.bin";
    std::ofstream(file, std::ios::binary) << "\x01";
    // Without write permission on the directory no entry can be created or renamed in it. A store
    // that wrote a new file and moved it into place would fail here; writing into the existing
    // file works.
    fs::permissions(scratch_, fs::perms::owner_read | fs::perms::owner_exec);
    std::vector<uint8_t> image(kEepromSize, 0xFF);
    EXPECT_TRUE(store_eeprom(file.string(), 1, {0x55}, image));
    EXPECT_EQ(file_bytes(file).at(1), 0x55);
}

TEST_F(EepromFile, ASymlinkStaysALinkAndItsTargetIsWritten) {
    const fs::path target = scratch_ / "target.bin";
    const fs::path link = scratch_ / "eeprom.bin";
    std::ofstream(target, std::ios::binary) << "\x01";
    fs::create_symlink(target, link);
    std::vector<uint8_t> image(kEepromSize, 0xFF);
    ASSERT_TRUE(store_eeprom(link.string(), 0, {0x66}, image));
    // Replacing the name with a new file would have turned the link into an ordinary file and left
    // the target with its old byte.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(file_bytes(target).at(0), 0x66);
}
#endif

// _WRITE_EEPROM_EXP's 16-bit address reaches the last byte: a write may end there, and one a
// byte longer is refused with nothing written, as the board answers it and as the file
// store itself takes it.
TEST_F(EepromFile, AWriteMayEndOnTheLastByteButNotPastIt) {
    // The rows stand on both sides of the end: one or four bytes ending on the last address fit,
    // while two bytes from the last address, or one byte from the first address after it, do not.
    const struct {
        size_t address;
        size_t length;
        bool stored;
    } cases[] = {
        {kEepromSize - 1, 1, true},
        {kEepromSize - 4, 4, true},
        {kEepromSize - 1, 2, false},
        {kEepromSize, 1, false},
    };
    const fs::path file = scratch_ / "eeprom.bin";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.address) + " + " + std::to_string(c.length));
        // Each case starts without a file, so bytes stored by the row before cannot pass for this
        // one's.
        fs::remove(file);
        Board b;
        b.eeprom_file = file.string();
        b.eeprom = load_eeprom(b.eeprom_file, kEepromSize);
        // The payload is the address, high byte first, and then the data: 0x1234 would go in as
        // 0x12, 0x34. The address must therefore fit in 16 bits.
        std::vector<uint8_t> payload{static_cast<uint8_t>(c.address >> 8), static_cast<uint8_t>(c.address)};
        payload.resize(2 + c.length, 0x42);
        // The request only points at the payload, so the vector must not be resized or destroyed
        // before the command has run.
        const Request request{0, 12, static_cast<uint32_t>(payload.size()), payload.data()};
        EXPECT_EQ(write_eeprom_extended(b, request).status_comm, c.stored ? kStatusWritten : kStatusBadPayload);
        // Each accepted row ends on the last byte, so that byte tells whether anything was
        // written; after a refusal it is still erased, even where the first byte would have
        // fitted.
        EXPECT_EQ(b.eeprom[kEepromSize - 1], c.stored ? 0x42 : 0xFF);

        // The same range goes straight to the file store with an image of its own, so the limit is
        // shown to hold there as well and not only in the board's command.
        std::vector<uint8_t> image(kEepromSize, 0xFF);
        EXPECT_EQ(store_eeprom(b.eeprom_file, c.address, std::vector<uint8_t>(c.length, 0x42), image), c.stored);
    }
}

// The EEPROM read's payload is its address and length bytes, no fewer and no more.
TEST(EepromRead, TakesAPayloadOfTwoBytesOnly) {
    Board b;
    b.eeprom.assign(kEepromSize, 0x5A);
    // Address 16 and length 4; the third byte is there only for the row that sends one too many.
    const uint8_t bytes[] = {16, 4, 0};
    const struct {
        uint32_t data_size;
        const uint8_t* payload;
        uint16_t status;
        size_t reply_bytes;
    } cases[] = {
        {2, bytes, kStatusDone, 4},
        {0, nullptr, kStatusBadPayload, 0},
        {1, bytes, kStatusBadPayload, 0},
        {3, bytes, kStatusBadPayload, 0},
    };
    for (const auto& c : cases) {
        const Reply reply = read_eeprom(b, Request{0, 9, c.data_size, c.payload});
        EXPECT_EQ(reply.status_comm, c.status) << c.data_size;
        // For the refused rows the expected vector has length 0, so the reply must carry no bytes
        // at all.
        EXPECT_EQ(reply.bytes, std::vector<uint8_t>(c.reply_bytes, 0x5A)) << c.data_size;
    }
}

TEST_F(EepromFile, AFileInAMissingDirectoryIsNotStored) {
    std::vector<uint8_t> image(kEepromSize, 0xFF);
    EXPECT_FALSE(store_eeprom((scratch_ / "missing" / "eeprom.bin").string(), 0, {1}, image));
    // The image is the caller's copy of the file, so a store that fails must leave it as it was,
    // without the new byte.
    EXPECT_EQ(image[0], 0xFF);
}

} // namespace
} // namespace kalvesta::sim
