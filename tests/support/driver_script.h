// Test-side helpers over the fake driver: scripting answers and reading back what the
// library sent, shared by the unit and the black-box tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "fake_driver.h"

namespace kalvesta::testing {

// One scripted driver answer. The defaults describe a successful exchange without a reply: send
// and get return 1, both statuses are 0 and the announced size is 0. A test changes just the
// fields its case is about.
struct Answer {
    uint8_t send = 1;
    uint8_t get = 1;
    uint16_t general = 0;
    uint16_t comm = 0;
    uint32_t size = 0;
    std::vector<uint8_t> reply;
    bool leave_status = false;
    uint32_t size_during_fetch = 0;
    uint32_t overrun = 0;
    uint8_t nested = FAKE_NESTED_NONE;
    bool status_during_fetch = false; // the fetch rewrites the two statuses below
    uint16_t general_during_fetch = 0;
    uint16_t comm_during_fetch = 0;

    // A good exchange announcing and delivering exactly these bytes.
    static Answer with_reply(std::vector<uint8_t> bytes, uint16_t comm_status = 0) {
        Answer a;
        // The size is read before the move, after which bytes no longer has a dependable content.
        // Three bytes give size 3 and a reply of three bytes; to announce a size that differs from
        // the delivery, change size afterwards.
        a.size = static_cast<uint32_t>(bytes.size());
        a.reply = std::move(bytes);
        a.comm = comm_status;
        return a;
    }
    // These bytes, with the send and fetch results and the status a case table gives.
    static Answer with_reply(std::vector<uint8_t> bytes, uint8_t send_result, uint8_t get_result,
                             uint16_t general_status, uint16_t comm_status) {
        Answer a = with_reply(std::move(bytes), comm_status);
        a.send = send_result;
        a.get = get_result;
        a.general = general_status;
        return a;
    }
    static Answer status(uint16_t comm_status, uint16_t general_status = 0, uint8_t send_result = 1) {
        Answer a;
        a.comm = comm_status;
        a.general = general_status;
        a.send = send_result;
        return a;
    }
};

// Translates an Answer into the plain structure the fake driver takes. raw.reply points into
// a.reply instead of owning a copy, so the bytes last no longer than the Answer passed in.
inline void push(const Answer& a) {
    FakeAnswer raw{};
    raw.send_result = a.send;
    raw.get_result = a.get;
    raw.leave_status = a.leave_status ? 1 : 0;
    raw.status_general = a.general;
    raw.status_comm = a.comm;
    raw.received_size = a.size;
    raw.reply = a.reply.empty() ? nullptr : a.reply.data();
    raw.reply_size = static_cast<uint32_t>(a.reply.size());
    raw.size_during_fetch = a.size_during_fetch;
    raw.overrun = a.overrun;
    raw.nested = a.nested;
    raw.status_during_fetch = a.status_during_fetch ? 1 : 0;
    raw.general_during_fetch = a.general_during_fetch;
    raw.comm_during_fetch = a.comm_during_fetch;
    fake_push_answer(&raw);
}

// Takes a snapshot of the call log in its recorded order; calls made later do not appear in it.
inline std::vector<FakeCall> driver_calls() {
    std::vector<FakeCall> calls(fake_call_count());
    for (uint32_t i = 0; i < calls.size(); ++i) {
        fake_get_call(i, &calls[i]);
    }
    return calls;
}

// Keeps the order of the log but not its positions, so an index into this result cannot be given
// to fake_get_payload, which counts calls of every kind.
inline std::vector<FakeCall> driver_calls_of(int32_t kind) {
    std::vector<FakeCall> all = driver_calls();
    std::vector<FakeCall> some;
    for (const FakeCall& c : all) {
        if (c.kind == kind) {
            some.push_back(c);
        }
    }
    return some;
}

// The payload of the n-th send (0-based among sends).
inline std::vector<uint8_t> sent_payload(uint32_t nth_send = 0) {
    const std::vector<FakeCall> all = driver_calls();
    uint32_t seen = 0;
    for (uint32_t i = 0; i < all.size(); ++i) {
        // seen advances on sends alone, because && skips the increment for other kinds. With a log
        // of send, get, send and nth_send 1, the match is at i = 2.
        if (all[i].kind == FAKE_SEND && seen++ == nth_send) {
            // The first call, with no buffer, supplies the length; the second fills a vector of
            // that size.
            std::vector<uint8_t> bytes(fake_get_payload(i, nullptr, 0));
            fake_get_payload(i, bytes.data(), static_cast<uint32_t>(bytes.size()));
            return bytes;
        }
    }
    // With too few sends the result is empty, just as for a send without payload.
    return {};
}

struct SentCommand {
    uint8_t cls;
    uint8_t code;
    uint8_t marker;
    uint32_t timeout;
    uint32_t data_size;
    bool operator==(const SentCommand&) const = default;
};

// Reads the command block by position: class, code and marker in bytes 0 to 2, then two 32-bit
// values at offsets 4 and 8. memcpy avoids any alignment demand on the byte array and takes the
// values in the host's byte order. Byte 3 is not looked at.
inline SentCommand decode(const FakeCall& call) {
    SentCommand c{};
    c.cls = call.command[0];
    c.code = call.command[1];
    c.marker = call.command[2];
    std::memcpy(&c.timeout, call.command + 4, 4);
    std::memcpy(&c.data_size, call.command + 8, 4);
    return c;
}

inline std::vector<uint8_t> le_words(std::initializer_list<int32_t> words) {
    std::vector<uint8_t> bytes;
    for (int32_t w : words) {
        // Shifting the unsigned value gives the low byte first: 258 becomes 02 01 00 00, and -1
        // becomes four FF bytes.
        const auto u = static_cast<uint32_t>(w);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<uint8_t>(u >> shift));
        }
    }
    return bytes;
}

// Bytes 0, 1, 2, ... (mod 251, so no run repeats on a power of two) for recognisable replies.
inline std::vector<uint8_t> pattern(size_t size, uint8_t seed = 1) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // With the default seed the run starts at 1, reaches 250 at i = 249 and goes on with 0 at
        // i = 250.
        bytes[i] = static_cast<uint8_t>((i + seed) % 251);
    }
    return bytes;
}

} // namespace kalvesta::testing
