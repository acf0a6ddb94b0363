// The lifecycle, maintenance and serial exports through the shipping library, with every
// pointer the host passes sitting exactly against an inaccessible page: a byte read or
// written past the end (or, in the second placement, before the start) faults at once.
// Bytes a call must leave alone carry a canary that is checked after the call.
#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "support/blackbox.h"
#include "support/guarded_memory.h"

namespace kalvesta::testing {
namespace {

// Each test hands its body to each_placement, which resets the fake driver and runs it once per
// guard position. Inside a body the order is fixed: allocate guarded buffers sized to the byte,
// push the driver's answer where one is scripted, call the export, then compare the result, the
// buffers and, for writes, the payload the driver logged. Because the reset clears script and log,
// answers must be pushed inside the body, and sent_payload counts from 0 for each placement.
// Failure cases size the output buffer for the whole reply, so a wrong copy shows up as a broken
// canary.
class GuardedMaintenance : public BlackBoxTest {
  protected:
    // Runs body once with each placement of the guard, on a fresh script and log.
    template <class Body> static void each_placement(Body body) {
        for (GuardAt at : kGuardPlacements) {
            SCOPED_TRACE(guard_name(at));
            fake_reset();
            body(at);
        }
    }
};

// Takes the length from the string and not from a terminator, so embedded and trailing NULs
// survive when the caller builds the string with an explicit length.
std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// Input the host passes: exactly these bytes, against the guard.
struct GuardedInput {
    // The bytes are kept twice: buffer is what the export sees, image is the reference that
    // unchanged() compares against after the call.
    GuardedInput(const std::vector<uint8_t>& bytes, GuardAt at) : buffer(bytes.size(), at), image(bytes) {
        buffer.put(0, image);
    }
    [[nodiscard]] ::testing::AssertionResult unchanged() const { return buffer.holds(image); }
    GuardedBuffer buffer;
    std::vector<uint8_t> image;
};

// ---- Lifecycle ------------------------------------------------------------------------------

TEST_F(GuardedMaintenance, CardKindIsReadUpToItsTerminatorOnly) {
    // The list mixes near misses: "USB" is a prefix of "USB_JOV", "USB_JOV2" runs one character
    // past it, "usb" differs in case, and "" leaves a single NUL to read. A comparison over a
    // fixed length would run into the guard behind the shorter texts. All six are expected to
    // return 0.
    for (const char* card : {"USB", "USB_JOV", "ISA", "", "USB_JOV2", "usb"}) {
        SCOPED_TRACE(card);
        each_placement([&](GuardAt at) {
            const std::string text(card);
            GuardedInput kind(std::vector<uint8_t>(text.begin(), text.end() + 1), at); // with its NUL
            uint32_t count = 0;
            ASSERT_EQ(_WAITBOARDINIT(0, 0, &count), 0);
            EXPECT_EQ(_APPLI_START(1, reinterpret_cast<const char*>(kind.buffer.data())), 0);
            EXPECT_TRUE(kind.unchanged());
        });
    }
}

TEST_F(GuardedMaintenance, DriverCountIsTheOnlyWordWritten) {
    each_placement([](GuardAt at) {
        GuardedBuffer count(sizeof(uint32_t), at);
        EXPECT_EQ(_WAITBOARDINIT(0, 0, reinterpret_cast<uint32_t*>(count.data())), 0);
        EXPECT_TRUE(count.holds(le_words({1})));
    });
}

// ---- Firmware information -----------------------------------------------------------------

struct InfoExport {
    // The name only labels failures; the shared signature lets one loop drive the three exports.
    const char* name;
    int32_t(KALVESTA_CALL* fn)(uint32_t, char*);
};
const InfoExport kInfoExports[] = {
    {"_INFO_BOOT", _INFO_BOOT}, {"_INFO_APPLI", _INFO_APPLI}, {"_INFO_APPLI_ENCOURS", _INFO_APPLI_ENCOURS}};

TEST_F(GuardedMaintenance, InformationTextTakesExactlyTheReplysBytes) {
    const std::vector<uint8_t> reply{'A', 'B', 0, 'C', 'D', 0};
    for (const InfoExport& e : kInfoExports) {
        SCOPED_TRACE(e.name);
        each_placement([&](GuardAt at) {
            GuardedBuffer text(reply.size(), at);
            push(Answer::with_reply(reply, 1));
            EXPECT_EQ(e.fn(1, reinterpret_cast<char*>(text.data())), 0);
            // The NUL between the two parts becomes '/', while the last one stays as terminator: A
            // B 0 C D 0 turns into "AB/CD" plus NUL, six bytes in and six out. The explicit length
            // 6 keeps that NUL in the expected text. Appending a further terminator would touch a
            // seventh byte.
            EXPECT_TRUE(text.holds(bytes_of(std::string("AB/CD", 6))));
        });
    }
}

TEST_F(GuardedMaintenance, EmptyInformationReplyWritesOnlyTheTerminator) {
    each_placement([](GuardAt at) {
        // One byte is all the room there is: with no reply bytes the text must still end up as a
        // valid empty string.
        GuardedBuffer text(1, at);
        push(Answer::with_reply({}, 1));
        EXPECT_EQ(_INFO_BOOT(1, reinterpret_cast<char*>(text.data())), 0);
        EXPECT_TRUE(text.holds(std::vector<uint8_t>{0}));
    });
}

// A refused send or a failed fetch leaves the caller's memory alone, even when the driver
// wrote reply bytes into the library's own buffer.
Answer failed_fetch(const std::vector<uint8_t>& reply, uint16_t comm) {
    Answer a = Answer::with_reply(reply, comm);
    // Only the fetch fails. The send still succeeds and reports the reply's size, which is why the
    // serial receive test below can expect a size without any data.
    a.get = 0;
    return a;
}

TEST_F(GuardedMaintenance, InformationTextUntouchedWhenNothingWasFetched) {
    const std::vector<uint8_t> reply = pattern(12);
    for (const Answer& answer : {failed_fetch(reply, 1), Answer::status(1, 0, 0)}) {
        each_placement([&](GuardAt at) {
            GuardedBuffer text(reply.size(), at);
            push(answer);
            EXPECT_EQ(_INFO_APPLI(1, reinterpret_cast<char*>(text.data())), 254);
            EXPECT_TRUE(text.canary_intact());
        });
    }
}

// ---- EEPROM ---------------------------------------------------------------------------------

TEST_F(GuardedMaintenance, EepromReadFillsExactlyTheReply) {
    // The destination has room for the 7 reply bytes and no more, although the call passes 0x10
    // and 0x20, so the copied length has to follow the reply and not those arguments.
    const std::vector<uint8_t> reply = pattern(7, 40);
    each_placement([&](GuardAt at) {
        GuardedBuffer destination(reply.size(), at);
        push(Answer::with_reply(reply, 1));
        EXPECT_EQ(_READ_EEPROM(1, destination.data(), 0x10, 0x20), 0);
        EXPECT_TRUE(destination.holds(reply));
    });
}

TEST_F(GuardedMaintenance, EepromReadRefusedOrUnfetchedLeavesTheDestination) {
    const std::vector<uint8_t> reply = pattern(7, 40);
    // Here the send and the fetch both work and only the status differs from the 1 that a
    // successful read needs. The export turns it into 254, unlike _AUTOTEST_RAM, which hands a
    // status of 2 back.
    Answer wrong_status = Answer::with_reply(reply, 2);
    Answer refused = Answer::with_reply(reply, 1);
    refused.send = 0;
    for (const Answer& answer : {wrong_status, refused, failed_fetch(reply, 1)}) {
        each_placement([&](GuardAt at) {
            GuardedBuffer destination(reply.size(), at);
            push(answer);
            EXPECT_EQ(_READ_EEPROM(1, destination.data(), 0x10, 0x20), 254);
            EXPECT_TRUE(destination.canary_intact());
        });
    }
}

TEST_F(GuardedMaintenance, EepromWritesReadExactlyTheirBytesAndChangeNone) {
    const std::vector<uint8_t> data = pattern(5, 90);
    each_placement([&](GuardAt at) {
        GuardedInput plain(data, at);
        // Both write exports report 0 when the driver answers status 3, so each call needs its own
        // pushed answer.
        push(Answer::status(3));
        EXPECT_EQ(_WRITE_EEPROM(1, plain.buffer.data(), static_cast<uint32_t>(data.size())), 0);
        EXPECT_EQ(sent_payload(0), data);
        EXPECT_TRUE(plain.unchanged());

        GuardedInput prefixed(data, at);
        push(Answer::status(3));
        EXPECT_EQ(_WRITE_EEPROM_EXP(1, prefixed.buffer.data(), 0x00AB12CD, static_cast<uint32_t>(data.size())), 0);
        // Two bytes of the 0x00AB12CD argument go ahead of the data: bits 16 to 23 give 0xAB and
        // bits 0 to 7 give 0xCD, while the 0x12 between them is not sent. Five data bytes thus
        // make a payload of seven.
        std::vector<uint8_t> sent{0xAB, 0xCD};
        sent.insert(sent.end(), data.begin(), data.end());
        // Index 1, because the plain write above was the first send since the reset.
        EXPECT_EQ(sent_payload(1), sent);
        EXPECT_TRUE(prefixed.unchanged());
    });
}

TEST_F(GuardedMaintenance, EepromWriteOfNoBytesReadsNone) {
    each_placement([](GuardAt at) {
        GuardedBuffer nothing(0, at); // the pointer is the guard page itself
        push(Answer::status(3));
        EXPECT_EQ(_WRITE_EEPROM_EXP(1, nothing.data(), 0x00010002, 0), 0);
        // The two prefix bytes are sent even without data: 0x00010002 gives 0x01 and 0x02.
        EXPECT_EQ(sent_payload(0), (std::vector<uint8_t>{0x01, 0x02}));
        push(Answer::status(3));
        EXPECT_EQ(_WRITE_EEPROM(1, nothing.data(), 0), 0);
    });
}

// ---- RAM self-test --------------------------------------------------------------------------

TEST_F(GuardedMaintenance, RamTestReadsItsTextAndFillsExactlyTheReport) {
    const std::vector<uint8_t> report = pattern(6, 17);
    each_placement([&](GuardAt at) {
        // Length 3 includes the NUL, so the guard sits right behind the terminator.
        GuardedInput text(bytes_of(std::string("T1", 3)), at);
        GuardedBuffer result(report.size(), at);
        push(Answer::with_reply(report, 1));
        // The result is the driver's status itself, so 1 means a report was delivered, not 0 as
        // with the EEPROM exports.
        EXPECT_EQ(_AUTOTEST_RAM(1, reinterpret_cast<const char*>(text.buffer.data()), result.data()), 1);
        EXPECT_TRUE(text.unchanged());
        EXPECT_TRUE(result.holds(report));
    });
}

TEST_F(GuardedMaintenance, RamTestReportUntouchedWithoutAReadyStatus) {
    const std::vector<uint8_t> report = pattern(6, 17);
    Answer refused = Answer::with_reply(report, 1);
    refused.send = 0;
    const Answer cases[] = {Answer::with_reply(report, 2), refused};
    // Paired by index with cases: status 2 is returned as it is, a refused send becomes 254.
    const int32_t results[] = {2, 254};
    for (size_t i = 0; i < std::size(cases); ++i) {
        each_placement([&](GuardAt at) {
            GuardedBuffer result(report.size(), at);
            push(cases[i]);
            // A null text is accepted; the outcome still depends on the driver's answer alone.
            EXPECT_EQ(_AUTOTEST_RAM(1, nullptr, result.data()), results[i]);
            EXPECT_TRUE(result.canary_intact());
        });
    }
}

// ---- Serial pass-through --------------------------------------------------------------------

TEST_F(GuardedMaintenance, SerialSendReadsExactlyItsBytes) {
    const std::vector<uint8_t> bytes = pattern(11, 3);
    each_placement([&](GuardAt at) {
        GuardedInput input(bytes, at);
        EXPECT_EQ(_SEND_UART_COM(1, input.buffer.data(), static_cast<uint32_t>(bytes.size())), 0);
        EXPECT_EQ(sent_payload(0), bytes);
        EXPECT_TRUE(input.unchanged());
        // A length of zero must succeed without touching the pointer, which has no readable byte
        // behind it.
        GuardedBuffer nothing(0, at);
        EXPECT_EQ(_SEND_UART_COM(1, nothing.data(), 0), 0);
    });
}

// The host's pointer and size variables, each against its own guard.
struct ReceiveVariables {
    // Separate buffers mean that a write too wide for one variable cannot land unnoticed in the
    // other.
    explicit ReceiveVariables(GuardAt at) : pointer(sizeof(uint8_t*), at), size(sizeof(uint32_t), at) {}
    uint8_t** reply() const { return reinterpret_cast<uint8_t**>(pointer.data()); }
    uint32_t* count() const { return reinterpret_cast<uint32_t*>(size.data()); }
    // Copies the stored pointer out of the raw bytes, so the tests can follow what the export
    // wrote.
    [[nodiscard]] uint8_t* held() const {
        uint8_t* value = nullptr;
        std::memcpy(&value, pointer.data(), sizeof value);
        return value;
    }
    GuardedBuffer pointer;
    GuardedBuffer size;
};

TEST_F(GuardedMaintenance, ReceiveWritesThePointerAndTheSize) {
    const std::vector<uint8_t> bytes = pattern(13, 8);
    each_placement([&](GuardAt at) {
        ReceiveVariables v(at);
        push(Answer::with_reply(bytes, 1));
        EXPECT_EQ(_RECEIVE_UART_COM(1, v.reply(), v.count()), 1);
        ASSERT_NE(v.held(), nullptr);
        // The reply lives in memory the library holds until _CLOSE_UART_COM, so the comparison has
        // to come before the close.
        EXPECT_EQ(std::vector<uint8_t>(v.held(), v.held() + bytes.size()), bytes);
        EXPECT_TRUE(v.size.holds(le_words({static_cast<int32_t>(bytes.size())})));
        EXPECT_EQ(_CLOSE_UART_COM(1), 0);
    });
}

TEST_F(GuardedMaintenance, ReceiveWithoutAReplyNullsThePointerAndLeavesTheSize) {
    // Two ways to get no reply: the send itself is refused, or it goes through with a nonzero
    // general status. Both carry four reply bytes that must not be announced to the host.
    Answer refused = Answer::with_reply(pattern(4), 0);
    refused.send = 0;
    Answer general = Answer::with_reply(pattern(4), 0);
    general.general = 1;
    for (const Answer& answer : {refused, general}) {
        each_placement([&](GuardAt at) {
            ReceiveVariables v(at);
            push(answer);
            (void)_RECEIVE_UART_COM(1, v.reply(), v.count());
            // The pointer is overwritten with null and not merely left alone, so a host that
            // reuses its variable cannot follow a stale address.
            EXPECT_TRUE(v.pointer.holds(std::vector<uint8_t>(sizeof(uint8_t*), 0)));
            EXPECT_TRUE(v.size.canary_intact());
        });
    }
}

TEST_F(GuardedMaintenance, ReceiveWithAFailedFetchTellsTheSizeOnly) {
    each_placement([](GuardAt at) {
        ReceiveVariables v(at);
        push(failed_fetch(pattern(5), 0));
        (void)_RECEIVE_UART_COM(1, v.reply(), v.count());
        EXPECT_TRUE(v.pointer.holds(std::vector<uint8_t>(sizeof(uint8_t*), 0)));
        // The size is written although no bytes arrived: 5 is what the send reported. A host
        // therefore has to test the pointer, not the size, to know whether there is data.
        EXPECT_TRUE(v.size.holds(le_words({5})));
    });
}

TEST_F(GuardedMaintenance, ReceiveWithoutAPointerVariableLeavesTheSize) {
    each_placement([](GuardAt at) {
        GuardedBuffer size(sizeof(uint32_t), at);
        // A null pointer variable is rejected with 253 before the driver is reached, so no answer
        // is scripted and the call log must stay empty.
        EXPECT_EQ(_RECEIVE_UART_COM(1, nullptr, reinterpret_cast<uint32_t*>(size.data())), 253);
        EXPECT_TRUE(size.canary_intact());
        EXPECT_TRUE(driver_calls().empty());
    });
}

} // namespace
} // namespace kalvesta::testing
