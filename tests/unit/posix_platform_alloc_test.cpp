// The POSIX platform's configuration read, called directly: with its one allocation
// failed the file reads exactly as a missing one (defaults) and nothing is left allocated;
// and paths the library itself never asks for (it only asks for .\KALVESTA.INI) are found
// or refused as a Windows path would be. The shipping library's tests cannot fail that
// allocation nor pass those paths, so this program links the platform itself next to the
// core and drives the allocator's gate.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "frame/alloc.h"
#include "platform/platform.h"

namespace kalvesta {
namespace {

bool g_fail_config = false;
int g_config_requests = 0;

// Refuses what no configuration file needs, so that a size measured wrong is a failed
// request rather than a huge allocation.
bool gate(AllocSite site, size_t size) {
    if (site != AllocSite::config_file) {
        return true;
    }
    ++g_config_requests;
    return !g_fail_config && size < (size_t{1} << 20);
}

class ConfigAllocation : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("kalvesta-config-alloc-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        std::ofstream("KALVESTA.INI") << "[CONFIG]\nDebug=yes\nDelay=25\n";
        g_config_requests = 0;
        g_fail_config = false;
        set_alloc_gate(gate);
    }
    void TearDown() override {
        set_alloc_gate(nullptr);
        std::filesystem::current_path(saved_);
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
    std::filesystem::path saved_;
};

constexpr const char* kFile = ".\\KALVESTA.INI";

TEST_F(ConfigAllocation, FileIsReadWhenItsBytesCanBeHad) {
    g_fail_config = false;
    char debug[50] = {};
    EXPECT_EQ(platform::profile_string("CONFIG", "Debug", "no", debug, sizeof debug, kFile), 3U);
    EXPECT_STREQ(debug, "yes");
    EXPECT_EQ(platform::profile_int("CONFIG", "Delay", 0, kFile), 25U);
    EXPECT_EQ(g_config_requests, 2);
    EXPECT_EQ(live_blocks(), 0U);
}

TEST_F(ConfigAllocation, FailedAllocationReadsAsAMissingFile) {
    g_fail_config = true;
    char debug[50] = {};
    EXPECT_EQ(platform::profile_string("CONFIG", "Debug", "no", debug, sizeof debug, kFile), 2U);
    EXPECT_STREQ(debug, "no");
    EXPECT_EQ(platform::profile_int("CONFIG", "Delay", 7, kFile), 7U);
    EXPECT_EQ(g_config_requests, 2);
    EXPECT_EQ(live_blocks(), 0U);
}

// Only a regular file is read: a directory (whose "size" the old seek-and-tell measured as
// LLONG_MAX on 64 bits), a FIFO (held open at both ends so that a blocking open would
// return) and a device read as missing, and none of them is measured or allocated for.
TEST_F(ConfigAllocation, OnlyARegularFileIsRead) {
    struct Kind {
        const char* name;
        std::function<void()> make;
    };
    int fifo_ends = -1;
    const std::vector<Kind> kinds = {
        {"directory", [] { std::filesystem::create_directory("KALVESTA.INI"); }},
        {"fifo",
         [&] {
             ASSERT_EQ(::mkfifo("KALVESTA.INI", 0600), 0);
             fifo_ends = ::open("KALVESTA.INI", O_RDWR | O_NONBLOCK);
             ASSERT_EQ(::write(fifo_ends, "[CONFIG]\nDebug=yes\n", 19), 19);
         }},
        {"device", [] { std::filesystem::create_symlink("/dev/zero", "KALVESTA.INI"); }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::filesystem::remove("KALVESTA.INI");
        kind.make();
        g_config_requests = 0;
        char debug[50] = {};
        EXPECT_EQ(platform::profile_string("CONFIG", "Debug", "no", debug, sizeof debug, kFile), 2U);
        EXPECT_STREQ(debug, "no");
        EXPECT_EQ(platform::profile_int("CONFIG", "Delay", 7, kFile), 7U);
        EXPECT_EQ(g_config_requests, 0) << "nothing was allocated for it";
        EXPECT_EQ(live_blocks(), 0U);
        if (fifo_ends >= 0) {
            ::close(fifo_ends);
            fifo_ends = -1;
        }
        std::filesystem::remove_all("KALVESTA.INI");
    }
}

// A regular file that holds fewer bytes than its size says (a sysfs attribute: 4096 bytes
// by its size, a few in fact) gives what it holds.
TEST_F(ConfigAllocation, FileShorterThanItsSizeGivesWhatItHolds) {
    const char* attribute = "/sys/devices/system/cpu/online";
    struct stat status {};
    if (::stat(attribute, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0) {
        GTEST_SKIP() << "no sysfs attribute to read";
    }
    std::filesystem::remove("KALVESTA.INI");
    std::filesystem::create_symlink(attribute, "KALVESTA.INI");
    char debug[50] = {};
    EXPECT_EQ(platform::profile_string("CONFIG", "Debug", "no", debug, sizeof debug, kFile), 2U);
    EXPECT_EQ(g_config_requests, 1);
    EXPECT_EQ(live_blocks(), 0U);
}

struct PathCase {
    const char* name;
    std::string path;
    bool found;
};

class ConfigPath : public ConfigAllocation, public ::testing::WithParamInterface<PathCase> {};

TEST_P(ConfigPath, FoundOrReadAsMissing) {
    std::filesystem::create_directories("Sub");
    std::ofstream("Sub/Kalvesta.Ini") << "[CONFIG]\nDebug=yes\n";
    char debug[50] = {};
    platform::profile_string("CONFIG", "Debug", "no", debug, sizeof debug, GetParam().path.c_str());
    EXPECT_STREQ(debug, GetParam().found ? "yes" : "no");
    EXPECT_EQ(live_blocks(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Paths, ConfigPath,
                         ::testing::Values(PathCase{"bare_name", "KALVESTA.INI", true},
                                           PathCase{"other_case_in_a_directory", "Sub\\KALVESTA.INI", true},
                                           PathCase{"forward_slashes", "./Sub/kalvesta.ini", true},
                                           PathCase{"missing_directory", "Nowhere\\KALVESTA.INI", false},
                                           PathCase{"root_directory", "\\KALVESTA-no-such-file.INI", false},
                                           PathCase{"path_of_512_characters", std::string(509, 'x') + "\\KALVESTA.INI",
                                                    false},
                                           PathCase{"name_of_256_characters", ".\\" + std::string(256, 'k'), false}),
                         [](const ::testing::TestParamInfo<PathCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace kalvesta
