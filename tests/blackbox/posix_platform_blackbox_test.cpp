// The POSIX platform of the shipping library when the process around it misbehaves: a
// standard error that refuses writes, no file descriptor left, a configuration file that
// is a pipe. The library must answer as usual and never block.
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include "support/blackbox.h"

namespace kalvesta::testing {
namespace {

class PosixPlatformBlackBox : public BlackBoxTest {};

// A trace write that fails (here: the device is full) is dropped, not retried forever.
TEST_F(PosixPlatformBlackBox, TraceThatCannotBeWrittenIsDropped) {
    start("ISA", true);
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(full, STDERR_FILENO);
    push(Answer::status(0));
    const int32_t result = _VOLTMETRE_START(1, 1, 1, 2, 3, 4, 5);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(full);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(driver_calls_of(FAKE_SEND).size(), 1U);
    EXPECT_TRUE(take().pieces.empty());
}

// With every descriptor in use the file cannot be opened: it reads as missing, so the trace
// it switches on stays off and the lifecycle carries on.
TEST_F(PosixPlatformBlackBox, NoDescriptorLeftReadsTheConfigurationAsMissing) {
    write_config("[CONFIG]\nDebug=yes\n");
    const int lowest_free = ::dup(STDIN_FILENO);
    ASSERT_GE(lowest_free, 0);
    ::close(lowest_free);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none_left = saved;
    none_left.rlim_cur = static_cast<rlim_t>(lowest_free);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none_left), 0);
    uint32_t count = 0;
    const int32_t result = _WAITBOARDINIT(0, 0, &count);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(count, 1U);
    EXPECT_TRUE(take().pieces.empty());
}

// A pipe has no size to read up to; it reads as missing and the call does not wait for it.
TEST_F(PosixPlatformBlackBox, ConfigurationThatIsAPipeReadsAsMissing) {
    remove_config();
    ASSERT_EQ(::mkfifo("KALVESTA.INI", 0600), 0);
    // Holding both ends open lets the library's open return at once.
    const int both_ends = ::open("KALVESTA.INI", O_RDWR | O_NONBLOCK);
    ASSERT_GE(both_ends, 0);
    const char text[] = "[CONFIG]\nDebug=yes\n";
    ASSERT_EQ(::write(both_ends, text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
    uint32_t count = 0;
    EXPECT_EQ(_WAITBOARDINIT(0, 0, &count), 0);
    ::close(both_ends);
    EXPECT_TRUE(take().pieces.empty());
}

} // namespace
} // namespace kalvesta::testing
#endif
