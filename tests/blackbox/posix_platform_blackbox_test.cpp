// The POSIX platform of the shipping library when the process around it misbehaves: a
// standard error that refuses writes, no file descriptor left, a configuration file that
// is a pipe. The library must answer as usual and never block.
#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gmock/gmock.h>

#include "support/blackbox.h"
#include "support/bounded_call.h"

namespace kalvesta::testing {
namespace {

using namespace std::chrono_literals;

class PosixPlatformBlackBox : public BlackBoxTest {
  protected:
    // Pieces a test made the library drop are counted and announced by the next piece that
    // goes through: that note is taken here, so that the next test sees only its own trace.
    void TearDown() override {
        start("ISA", true);
        (void)_CLOSEBOARD();
        (void)take();
        BlackBoxTest::TearDown();
    }

    // Standard error becomes fd for the length of the test body, then is put back.
    class StderrAs {
      public:
        explicit StderrAs(int fd) : saved_(::dup(STDERR_FILENO)) { ::dup2(fd, STDERR_FILENO); }
        ~StderrAs() {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
        StderrAs(const StderrAs&) = delete;
        StderrAs& operator=(const StderrAs&) = delete;

      private:
        int saved_;
    };

    static std::string drain(int fd) {
        std::string all;
        char buffer[4096];
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
            all.append(buffer, static_cast<size_t>(n));
        }
        return all;
    }
};

// A traced call and a message-box call (the one-channel rolling read's count refusal,
// with the trace off), each against a standard error whose reader has gone. In a child
// process whose SIGPIPE has its default action, so that a raised one would kill it.
TEST_F(PosixPlatformBlackBox, StandardErrorWithoutReaderRaisesNoSigpipe) {
    for (const bool use_socket : {false, true}) {
        for (const bool trace : {true, false}) {
            SCOPED_TRACE(trace ? "trace" : "message box");
            SCOPED_TRACE(use_socket ? "socket" : "pipe");
            start("ISA", trace);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::signal(SIGPIPE, SIG_DFL);
                int ends[2];
                if ((use_socket ? ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) : ::pipe(ends)) != 0) {
                    std::exit(3);
                }
                ::close(ends[0]);
                ::dup2(ends[1], STDERR_FILENO);
                int32_t result = 0;
                if (trace) {
                    push(Answer::status(0));
                    result = _VOLTMETRE_START(1, 1, 1, 2, 3, 4, 5);
                } else {
                    push(Answer::with_reply(le_words({0, 0, 5000, 0, 0, 0, 0, 0, 0})));
                    KalvestaRollRecord record{};
                    result = _ROLLING_RESULTATS(1, 1, &record) == 253 ? 0 : 4;
                }
                sigset_t pending;
                ::sigpending(&pending);
                // exit, not _exit: a coverage build writes its profile at exit.
                std::exit(result == 0 && sigismember(&pending, SIGPIPE) == 0 ? 0 : 5);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
        }
    }
}

// A standard error that nobody reads (a full pipe) holds each piece a short while at most;
// the pieces it could not take are counted, and the first piece that gets through after
// them is preceded by the count.
TEST_F(PosixPlatformBlackBox, StandardErrorThatNobodyReadsDoesNotStallTheHost) {
    for (const bool use_socket : {false, true}) {
        SCOPED_TRACE(use_socket ? "socket" : "pipe");
        start("ISA", true);
        int ends[2];
        ASSERT_EQ(use_socket ? ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) : ::pipe(ends), 0);
        const int reader = ends[0];
        const int writer = ends[1];
        ::fcntl(writer, F_SETFL, O_NONBLOCK);
        const std::string block(4096, 'x');
        while (::write(writer, block.data(), block.size()) > 0) {
        }
        ::fcntl(writer, F_SETFL, 0);
        std::string later;
        {
            const StderrAs full(writer);
            int32_t result = -1;
            push(Answer::status(0));
            const bool in_time = returns_within(
                10s, [&] { result = _VOLTMETRE_START(1, 1, 1, 2, 3, 4, 5); }, [&] { drain(reader); });
            EXPECT_TRUE(in_time) << "the call waited for a reader";
            EXPECT_EQ(result, 0);
            drain(reader);
            push(Answer::status(0));
            EXPECT_EQ(_STOP_GENE_FONCTION(1), 0);
            later = drain(reader);
        }
        ::close(reader);
        ::close(writer);
        // Every piece of the first call was dropped: seven of them (banner, channel in three
        // pieces, the command line in two, the status line).
        EXPECT_THAT(later,
                    ::testing::StartsWith("Kalvesta : 7 trace pieces dropped\n--------Kalvesta : STOP_GENE_FONCTION"));
    }
}

// KALVESTA_TRACE_FILE sends the trace to that file, appended, one write per piece; standard
// error gets none of it.
TEST_F(PosixPlatformBlackBox, TraceGoesToTheFileTheEnvironmentNames) {
    const std::string path = (std::filesystem::current_path() / "trace.log").string();
    std::filesystem::remove(path);
    ::setenv("KALVESTA_TRACE_FILE", path.c_str(), 1);
    start("ISA", true);
    push(Answer::status(0));
    EXPECT_EQ(_VOLTMETRE_START(1, 1, 1, 2, 3, 4, 5), 0);
    ::unsetenv("KALVESTA_TRACE_FILE");
    EXPECT_TRUE(take().pieces.empty());
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, ::testing::StartsWith("Kalvesta : WAITBOARDINIT \nKalvesta : Delay :\t0\n"));
    EXPECT_THAT(text, ::testing::HasSubstr("--------Kalvesta : VOLTMETRE_START-------- \n"));
    std::filesystem::remove(path);

    // An empty value names no file: the trace stays on standard error.
    ::setenv("KALVESTA_TRACE_FILE", "", 1);
    EXPECT_EQ(_CLOSEBOARD(), 0);
    ::unsetenv("KALVESTA_TRACE_FILE");
    EXPECT_THAT(take().pieces, ::testing::ElementsAre("Kalvesta : CLOSEBOARD \n"));
}

// A trace file that cannot be opened (its directory is missing) loses the pieces, and the
// call carries on.
TEST_F(PosixPlatformBlackBox, TraceFileThatCannotBeOpenedLosesThePieces) {
    ::setenv("KALVESTA_TRACE_FILE", "no-such-directory/trace.log", 1);
    start("ISA", true);
    push(Answer::status(0));
    EXPECT_EQ(_VOLTMETRE_START(1, 1, 1, 2, 3, 4, 5), 0);
    ::unsetenv("KALVESTA_TRACE_FILE");
    EXPECT_TRUE(take().pieces.empty());
    EXPECT_FALSE(std::filesystem::exists("no-such-directory"));
}

// A FIFO named KALVESTA.INI with no writer: the read must not wait for one.
TEST_F(PosixPlatformBlackBox, ConfigurationThatIsAFifoWithoutWriterDoesNotBlock) {
    remove_config();
    ASSERT_EQ(::mkfifo("KALVESTA.INI", 0600), 0);
    int32_t result = -1;
    uint32_t count = 0;
    // Late, a writer comes and stays until the call is over, so that every open returns.
    int writer = -1;
    const bool in_time = returns_within(
        10s, [&] { result = _WAITBOARDINIT(0, 0, &count); },
        [&] { writer = ::open("KALVESTA.INI", O_WRONLY | O_NONBLOCK); });
    if (writer >= 0) {
        ::close(writer);
    }
    EXPECT_TRUE(in_time) << "the configuration read waited for a writer";
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(take().pieces.empty());
    remove_config();
}

// Of several names that match ignoring case, the exact one is taken when it is a regular
// file; otherwise the first regular file in byte order, whatever the directory's order. A
// directory of the exact name hides nothing.
TEST_F(PosixPlatformBlackBox, CaseInsensitiveChoiceIsDeterministic) {
    struct Case {
        std::vector<std::string> files; // created in this order; the one with Debug=yes first
        bool exact_is_directory;
    };
    const std::vector<Case> cases = {
        {{"KALVESTA.INI", "kalvesta.ini", "Kalvesta.ini"}, false},
        {{"KALVESTA.ini", "kalvesta.ini", "kalvesta.INI", "Kalvesta.Ini", "kALVESTA.INI", "KaLvEsTa.InI"}, false},
        {{"KALVESTA.INi", "kalvesta.ini", "KALVESTA.iNI", "kalvESTA.INI"}, false},
        {{"Kalvesta.ini", "kalvesta.ini"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.front());
        const std::filesystem::path dir = std::filesystem::current_path();
        for (auto& entry : std::filesystem::directory_iterator(dir)) {
            std::filesystem::remove_all(entry.path());
        }
        // Created newest-first and oldest-first alike, so that neither listing order agrees
        // with byte order by chance.
        for (size_t i = c.files.size(); i-- > 0;) {
            std::ofstream(c.files[i], std::ios::binary) << (i == 0 ? "[CONFIG]\nDebug=yes\n" : "[CONFIG]\nDebug=no\n");
        }
        if (c.exact_is_directory) {
            std::filesystem::create_directory("KALVESTA.INI");
        }
        uint32_t count = 0;
        EXPECT_EQ(_WAITBOARDINIT(0, 0, &count), 0);
        EXPECT_FALSE(take().pieces.empty()) << "the chosen file turns the trace on";
        for (auto& entry : std::filesystem::directory_iterator(dir)) {
            std::filesystem::remove_all(entry.path());
        }
    }
}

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
    remove_config();
}

} // namespace
} // namespace kalvesta::testing
#endif
