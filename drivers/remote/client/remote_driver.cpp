// The network driver: the seven driver functions, each sent to the board server that the
// settings name (settings.h) and answered as the served driver answered. A call the server
// does not answer in time, or refuses (no key, no lease), fails as a failed driver call
// would, and the reason is said on standard error.
#include <cstring>
#include <iostream>
#include <mutex>

#include "call_lock.h"
#include "entry_point.h"
#include "link.h"
#include "proof.h"
#include "remote_platform.h"

using kalvesta::MeasBoardCmd;
using kalvesta::MeasBoardStatus;
using namespace kalvesta::remote;

namespace {

constexpr uint8_t kFailed = 0;

void say_once(const std::string& why) {
    static std::string last;
    if (why != last) {
        last = why;
        say("kalvesta-remote: " + why);
    }
}

Link& link() {
#if defined(_WIN32)
    // Never destroyed: when a Windows process exits, its other threads (the pinger) are ended
    // before a library's destructors run, perhaps inside the link's lock, so that joining or
    // releasing there would hang the exit. The server frees the board when the lease runs out,
    // at once for a host that ended with CleanupMeas.
    static Link& the_link = *new Link(read_client_settings(beside_host(kSettingsFile)));
#else
    // Destroyed at exit, where it lets the board go (a host may end without CleanupMeas) through
    // OpenSSL: started first, so that OpenSSL's clean-up at exit comes after the link's.
    [[maybe_unused]] static const bool crypto_started = start_crypto();
    static Link the_link(read_client_settings(beside_host(kSettingsFile)));
#endif
    return the_link;
}

std::optional<CallReply> forwarded(const CallRequest& request) {
    std::string why;
    auto reply = link().call(request, why);
    if (!reply) {
        say_once(std::string(kalvesta::drivers::call_name(request.call)) + " failed: " + why);
    }
    return reply;
}

uint8_t simple(DriverCall call, uint32_t board = 0) {
    CallRequest request;
    request.call = call;
    request.board = board;
    const auto reply = forwarded(request);
    return reply ? reply->result : kFailed;
}

template <typename Body> uint8_t guarded(Body&& body) {
    return kalvesta::drivers::guarded(
        body, [] { return kFailed; },
        [](const char* what) { say_once(std::string("an exception inside the network driver: ") + what); });
}

} // namespace

extern "C" {

uint8_t TARVION_CALL LoadMeasDrivers(void) {
    const kalvesta::drivers::CallLock locked;
    return guarded([] { return simple(DriverCall::LoadMeasDrivers); });
}

uint8_t TARVION_CALL EnumMeasDrivers(uint32_t first, uint32_t second, uint32_t* count) {
    const kalvesta::drivers::CallLock locked;
    return guarded([&] {
        CallRequest request;
        request.call = DriverCall::EnumMeasDrivers;
        request.first = first;
        request.second = second;
        request.has_count = count != nullptr;
        request.count = count != nullptr ? *count : 0;
        const auto reply = forwarded(request);
        if (!reply) {
            return kFailed;
        }
        if (count != nullptr) {
            *count = reply->count;
        }
        return reply->result;
    });
}

uint8_t TARVION_CALL InitialiseMeasBoard(uint32_t board) {
    const kalvesta::drivers::CallLock locked;
    return guarded([&] { return simple(DriverCall::InitialiseMeasBoard, board); });
}

uint8_t TARVION_CALL ResetMeasBoard(uint32_t board) {
    const kalvesta::drivers::CallLock locked;
    return guarded([&] { return simple(DriverCall::ResetMeasBoard, board); });
}

uint8_t TARVION_CALL CleanupMeas(void) {
    const kalvesta::drivers::CallLock locked;
    return guarded([] {
        const uint8_t result = simple(DriverCall::CleanupMeas);
        // The host is done with the board: the next client need not wait out the lease.
        link().release();
        return result;
    });
}

uint8_t TARVION_CALL SendMeasBoardCmd(uint32_t board, const MeasBoardCmd* command, MeasBoardStatus* status,
                                      const void* payload) {
    const kalvesta::drivers::CallLock locked;
    return guarded([&] {
        CallRequest request;
        request.call = DriverCall::SendMeasBoardCmd;
        request.board = board;
        if (command != nullptr) {
            request.command = *command;
        }
        if (status != nullptr) {
            request.status = *status;
        }
        if (payload != nullptr) {
            const auto* bytes = static_cast<const uint8_t*>(payload);
            const uint32_t size = command != nullptr ? command->DataSize : 0;
            if (size > kMostBody) {
                say_once("SendMeasBoardCmd failed: a payload larger than the network driver carries");
                if (status != nullptr) {
                    *status = MeasBoardStatus{1, 0, 0};
                }
                return kFailed;
            }
            request.payload.emplace(bytes, bytes + size);
        }
        const auto reply = forwarded(request);
        if (!reply) {
            // Written on every call, as the driver does: the library judges it also then.
            if (status != nullptr) {
                *status = MeasBoardStatus{1, 0, 0};
            }
            return kFailed;
        }
        if (status != nullptr) {
            *status = reply->status;
        }
        return reply->result;
    });
}

uint8_t TARVION_CALL GetMeasBoardResult(uint32_t board, uint32_t size, void* buffer) {
    const kalvesta::drivers::CallLock locked;
    return guarded([&] {
        if (size >= kMostBody) {
            say_once("GetMeasBoardResult failed: a reply larger than the network driver carries");
            return kFailed;
        }
        CallRequest request;
        request.call = DriverCall::GetMeasBoardResult;
        request.board = board;
        request.size = size;
        request.has_buffer = buffer != nullptr;
        const auto reply = forwarded(request);
        if (!reply) {
            return kFailed;
        }
        if (buffer != nullptr && !reply->bytes.empty()) {
            std::memcpy(buffer, reply->bytes.data(), reply->bytes.size());
        }
        return reply->result;
    });
}

} // extern "C"
