// Replay's matching: each call against the next recorded one, strict or lenient, with codes
// whose payload is not compared, and what the summary counts.
#include <gtest/gtest.h>

#include "replay.h"

namespace kalvesta::sim {
namespace {

using kalvesta::MeasBoardCmd;
using kalvesta::drivers::Recording;

// Builds a recording by hand, offers a Replay host calls one at a time, and checks which recorded
// call answers, what is said and what is counted. recorded_send and host_send fill the two sides
// of an exchange with the same fixed fields, so equal code and payload match and a test varies
// only what it is about. The fixture's make joins its settings to the recording; the Replay
// constructor and next() append to one shared messages list, so a test that counts messages needs
// it empty beforehand. The last test checks how the same settings are read from configuration
// text.
RecordedCall recorded_send(uint8_t code, std::vector<uint8_t> payload, size_t line) {
    RecordedCall c;
    c.call = DriverCall::SendMeasBoardCmd;
    // The data size is read from the payload here, so this must stay ahead of the move below;
    // after the move the vector's size can no longer be relied on.
    c.command = MeasBoardCmd{1, code, kalvesta::kMarker, 0, 5000, static_cast<uint32_t>(payload.size())};
    c.payload = std::move(payload);
    c.status = kalvesta::MeasBoardStatus{0, 0, 4};
    c.result = 1;
    c.line = line;
    return c;
}

// A host's send of the same shape, its payload kept alive by the fixture.
struct HostSend {
    MeasBoardCmd command;
    std::vector<uint8_t> payload;
    // The HostCall only points into this HostSend, so it is good while the object lives and its
    // payload is not resized. Passing host_send(4, {}).call() straight to next() works because the
    // temporary lasts to the end of the full expression; storing that HostCall in a variable would
    // leave it dangling.
    [[nodiscard]] HostCall call() const {
        HostCall c{DriverCall::SendMeasBoardCmd};
        c.command = &command;
        c.payload = payload.data();
        return c;
    }
};

HostSend host_send(uint8_t code, std::vector<uint8_t> payload) {
    // Braced initialisers are evaluated left to right, so the size is taken before the payload is
    // moved into the second member.
    return {MeasBoardCmd{1, code, kalvesta::kMarker, 0, 5000, static_cast<uint32_t>(payload.size())},
            std::move(payload)};
}

class ReplayMatching : public ::testing::Test {
  protected:
    // Sets only the file and the match mode: whatever a test put into settings.ignore beforehand
    // stays in force.
    Replay make(ReplayMatch match, std::vector<RecordedCall> calls) {
        settings.file = "rec.jsonl";
        settings.match = match;
        Recording recording;
        recording.calls = std::move(calls);
        return Replay(settings, recording, messages);
    }
    ReplaySettings settings;
    std::vector<std::string> messages;
};

TEST_F(ReplayMatching, StrictFailsAMismatchNamingTheLineAndMovesPastTheExchange) {
    RecordedCall reply;
    reply.call = DriverCall::GetMeasBoardResult;
    reply.size = 4;
    reply.line = 3;
    Replay replay = make(ReplayMatch::Strict, {recorded_send(3, {1, 0, 0, 0}, 2), reply, recorded_send(4, {}, 4)});
    const HostSend other = host_send(3, {2, 0, 0, 0});
    EXPECT_EQ(replay.next(other.call(), messages), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    // Only the payload differs, 01000000 against 02000000, and the line named is the one the
    // expected call was recorded on.
    EXPECT_EQ(messages[0], "kalvesta-sim: replay rec.jsonl:2: expected SendMeasBoardCmd (class 1, code 3, marker "
                           "0xaa, timeout 5000, data size 4, payload 01000000), got SendMeasBoardCmd (class 1, "
                           "code 3, marker 0xaa, timeout 5000, data size 4, payload 02000000)");
    const HostSend next = host_send(4, {});
    const RecordedCall* answered = replay.next(next.call(), messages);
    ASSERT_NE(answered, nullptr) << "the failed send's recorded fetch goes with it";
    EXPECT_EQ(answered->line, 4u);
    const ReplayCounts counts = replay.counts();
    EXPECT_EQ(counts.replayed, 1u);
    EXPECT_EQ(counts.mismatched, 1u);
    // The fetch dropped with its failed send is neither skipped nor not reached: the recording
    // holds three calls, but these counts add up to two.
    EXPECT_EQ(counts.skipped, 0u);
    EXPECT_EQ(counts.not_reached, 0u);
}

TEST_F(ReplayMatching, LenientSkipsToTheNextMatchAndCountsWhatItSkipped) {
    const struct {
        uint8_t code; // the host's send, after which it sends code 3 again
        size_t line;
        uint64_t skipped;
    } cases[] = {{4, 4, 1}, {5, 6, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The list outlives a round, so whatever the first round's failing call said would upset
        // the emptiness check in the second.
        messages.clear();
        Replay replay =
            make(ReplayMatch::Lenient, {recorded_send(3, {}, 2), recorded_send(4, {}, 4), recorded_send(5, {}, 6)});
        const RecordedCall* answered = replay.next(host_send(c.code, {}).call(), messages);
        ASSERT_NE(answered, nullptr);
        EXPECT_EQ(answered->line, c.line);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(replay.next(host_send(3, {}).call(), messages), nullptr) << "what was skipped is not gone back to";
        // One replayed, the skipped and the not reached make up the three recorded calls. For code
        // 4 that is 1 + 1 + 1: the failed search for code 3 leaves the code 5 send as not reached
        // and does not count it as skipped. For code 5 it is 1 + 2 + 0.
        EXPECT_EQ(replay.summary(), "kalvesta-sim: replay rec.jsonl: 1 calls replayed, 1 mismatched, " +
                                        std::to_string(c.skipped) + " skipped, " + std::to_string(2 - c.skipped) +
                                        " recorded calls not reached");
    }
}

// Each host send against a recording of code 3 then code 4, both with four payload bytes.
TEST_F(ReplayMatching, IgnoredCodesMatchWhateverTheirPayload) {
    const struct {
        const char* what;
        // Ignoring a code drops the payload bytes from the comparison but not the data size: {9,
        // 9, 9, 9} passes for {1, 2, 3, 4}, while {9} fails on 1 against 4 and {} on 0 against 4.
        HostSend send;
        bool matches;
    } cases[] = {
        {"the listed code, other payload", host_send(3, {9, 9, 9, 9}), true},
        {"the listed code, other data size", host_send(3, {9}), false},
        {"the listed code, other data size and no payload", host_send(3, {}), false},
    };
    // Indexed by class, then code. Both send builders use class 1, so this entry covers their code
    // 3.
    settings.ignore[1][3] = true;
    for (const auto& c : cases) {
        // Each case needs its own Replay, since a call uses up its recorded exchange even when it
        // fails.
        Replay replay =
            make(ReplayMatch::Strict, {recorded_send(3, {1, 2, 3, 4}, 2), recorded_send(4, {1, 2, 3, 4}, 4)});
        EXPECT_EQ(replay.next(c.send.call(), messages) != nullptr, c.matches) << c.what;
    }
    Replay replay = make(ReplayMatch::Strict, {recorded_send(4, {1, 2, 3, 4}, 4)});
    EXPECT_EQ(replay.next(host_send(4, {9, 9, 9, 9}).call(), messages), nullptr) << "only the listed code";
}

TEST_F(ReplayMatching, TheFieldsMatchingLooksAt) {
    // Each case alters one field of a send that otherwise equals the recorded one, so a wrong
    // outcome points at that field. The unaltered case shows that the base matches, without which
    // the refusals would prove nothing.
    const struct {
        const char* what;
        // A plain function pointer, so the lambdas in the table can't capture anything.
        void (*change)(HostSend&);
        bool matches;
    } cases[] = {
        {"same", [](HostSend&) {}, true},
        {"class", [](HostSend& s) { s.command.Class = 0; }, false},
        {"marker", [](HostSend& s) { s.command.Marker = 0; }, false},
        {"timeout", [](HostSend& s) { s.command.Timeout = 400; }, false},
        {"reserved byte", [](HostSend& s) { s.command.Reserved = 7; }, true},
    };
    for (const auto& c : cases) {
        Replay replay = make(ReplayMatch::Strict, {recorded_send(3, {1, 0, 0, 0}, 2)});
        HostSend host = host_send(3, {1, 0, 0, 0});
        c.change(host);
        EXPECT_EQ(replay.next(host.call(), messages) != nullptr, c.matches) << c.what;
    }
}

TEST_F(ReplayMatching, ARecordingUsedUpFailsEveryFurtherCall) {
    Replay replay = make(ReplayMatch::Lenient, {});
    HostCall fetch{DriverCall::GetMeasBoardResult};
    fetch.size = 36;
    EXPECT_EQ(replay.next(fetch, messages), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "kalvesta-sim: replay rec.jsonl: the recording has no more calls; got GetMeasBoardResult (size 36)");
}

TEST_F(ReplayMatching, ADamagedRecordingIsSaidAndItsCallsBeforeReplay) {
    settings.file = "rec.jsonl";
    Recording recording;
    // Filled in directly because make() takes no damage text. The one call read before the damage
    // is both counted in the message and still answered.
    recording.calls = {recorded_send(3, {}, 2)};
    recording.damage = "rec.jsonl:3: not valid JSON";
    Replay replay(settings, recording, messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "kalvesta-sim: replay rec.jsonl:3: not valid JSON; the 1 calls before it replay");
    EXPECT_NE(replay.next(host_send(3, {}).call(), messages), nullptr);
}

TEST(ReplayKeys, ParseOrSayWhatIsWrong) {
    std::vector<std::string> messages;
    // Entries may be parted by commas or spaces. A bare number sets the code for both classes,
    // while system.N sets only index 0 and measure.N only index 1.
    const Config config =
        parse_config("replay = rec.jsonl\nreplay.match = lenient\nreplay.ignore = 7, system.9 measure.200 255\n",
                     "sim.ini", messages);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(config.replay.file, "rec.jsonl");
    EXPECT_EQ(config.replay.match, ReplayMatch::Lenient);
    EXPECT_TRUE(config.replay.ignore[0][7] && config.replay.ignore[1][7]);
    EXPECT_TRUE(config.replay.ignore[0][9] && !config.replay.ignore[1][9]);
    EXPECT_TRUE(!config.replay.ignore[0][200] && config.replay.ignore[1][200]);
    EXPECT_TRUE(config.replay.ignore[0][255] && config.replay.ignore[1][255]);

    // Covers an unknown prefix and 256, the first number past the range. The list was empty until
    // now, so the three messages are all from this text, each with its own line number.
    parse_config("replay.match = loose\nreplay.ignore = 7 serial.3\nreplay.ignore = 256\n", "sim.ini", messages);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0],
              "kalvesta-sim: sim.ini:1: key \"replay.match\": \"loose\" is not strict or lenient; keeping the default");
    EXPECT_EQ(messages[1], "kalvesta-sim: sim.ini:2: key \"replay.ignore\": \"serial.3\" is not a code (N, measure.N "
                           "or system.N, N 0 to 255); keeping the default");
    EXPECT_EQ(messages[2], "kalvesta-sim: sim.ini:3: key \"replay.ignore\": \"256\" is not a code (N, measure.N "
                           "or system.N, N 0 to 255); keeping the default");
}

} // namespace
} // namespace kalvesta::sim
