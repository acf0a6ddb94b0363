// The seven driver functions, the only names the virtual board exports.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "answers.h"
#include "call_lock.h"
#include "entry_point.h"
#include "faults.h"
#include "replay.h"
#include "tarvion/driver.h"

namespace {

constexpr uint8_t kDone = 1;
constexpr uint8_t kFailed = 0;

// The status is filled as well as the call failed: general status 1, communication status 0 and no
// reply bytes announced. A null status is allowed, since one of the reasons to refuse is exactly
// that.
uint8_t refuse(kalvesta::MeasBoardStatus* status) {
    if (status != nullptr) {
        *status = kalvesta::MeasBoardStatus{1, 0, 0};
    }
    return kFailed;
}

// The recorded answer when a recording is replayed: nothing when none is named, else the
// recorded call (null for a mismatch, which fails the call).
std::optional<const kalvesta::sim::RecordedCall*> replayed(const kalvesta::sim::HostCall& call) {
    kalvesta::sim::Board& b = kalvesta::sim::board();
    // The replay settings are part of the configuration, so it has to be loaded before they are
    // consulted, even when this is the host's first call.
    kalvesta::sim::ensure_loaded(b);
    return kalvesta::sim::replay_next(b.config.replay, call);
}

// An exception that reaches an entry point (no memory, most likely) fails that call; the
// first one is said.
void said(const char* what) noexcept {
    static bool once = false;
    if (!once) {
        once = true;
        std::fprintf(stderr,
                     "kalvesta-sim: a driver call failed inside the virtual board (%s); such a call answers "
                     "as a failed driver call\n",
                     what);
    }
}

// Every entry point: one call at a time, and nothing thrown out of it.
template <typename Body> uint8_t guarded(Body&& body) noexcept {
    // The lock is taken inside the guarded body, so it is held until the body has returned, and an
    // exception while taking it also ends as a failed call.
    return kalvesta::drivers::guarded(
        [&] {
            const kalvesta::drivers::CallLock locked;
            return body();
        },
        [] { return kFailed; }, said);
}

// A null pointer is a call that did not match the recording, so it fails; otherwise the host gets
// the result that was recorded.
uint8_t result_of(const kalvesta::sim::RecordedCall* recorded) { return recorded != nullptr ? recorded->result : kFailed; }

// Reset and initialise alike, never through the exported name: a recorder that loaded this
// library exports the same names, and the loader would resolve a call by name to it.
uint8_t initialise() {
    kalvesta::sim::Board& b = kalvesta::sim::board();
    kalvesta::sim::ensure_loaded(b);
    // With no boards configured the call fails before the restart, so measurements and board time
    // are left as they were.
    if (b.config.boards == 0) {
        return kFailed;
    }
    kalvesta::sim::restart_board(b);
    kalvesta::sim::say_started_as(b);
    return kDone;
}

} // namespace

extern "C" {

uint8_t TARVION_CALL LoadMeasDrivers(void) {
    return guarded([&] {
        // Loading comes before the replay lookup, so that the lookup follows the settings just
        // read and not those of an earlier load.
        kalvesta::sim::load_board(kalvesta::sim::board());
        if (const auto recorded = replayed({kalvesta::sim::DriverCall::LoadMeasDrivers})) {
            return result_of(*recorded);
        }
        return kDone;
    });
}

uint8_t TARVION_CALL EnumMeasDrivers(uint32_t first, uint32_t second, uint32_t* count) {
    return guarded([&] {
        kalvesta::sim::HostCall call{kalvesta::sim::DriverCall::EnumMeasDrivers, first, second, count != nullptr};
        if (const auto recorded = replayed(call)) {
            // The count is written only when the call matched, the host gave a place for it and
            // the recording holds one; otherwise the host's variable stays as it was.
            if (*recorded != nullptr && count != nullptr && (*recorded)->count) {
                *count = *(*recorded)->count;
            }
            return result_of(*recorded);
        }
        kalvesta::sim::Board& b = kalvesta::sim::board();
        kalvesta::sim::ensure_loaded(b);
        if (count == nullptr) {
            return kFailed;
        }
        *count = b.config.boards;
        return kDone;
    });
}

uint8_t TARVION_CALL InitialiseMeasBoard(uint32_t) {
    return guarded([&] {
        if (const auto recorded = replayed({kalvesta::sim::DriverCall::InitialiseMeasBoard})) {
            return result_of(*recorded);
        }
        return initialise();
    });
}

uint8_t TARVION_CALL ResetMeasBoard(uint32_t) {
    return guarded([&] {
        if (const auto recorded = replayed({kalvesta::sim::DriverCall::ResetMeasBoard})) {
            return result_of(*recorded);
        }
        return initialise();
    });
}

uint8_t TARVION_CALL CleanupMeas(void) {
    return guarded([&] {
        // The recording is consulted before the unload, because the unload forgets the settings
        // that name it. The board is unloaded during a replay too, whatever the recorded result.
        const auto recorded = replayed({kalvesta::sim::DriverCall::CleanupMeas});
        kalvesta::sim::unload_board(kalvesta::sim::board());
        return recorded ? result_of(*recorded) : kDone;
    });
}

uint8_t TARVION_CALL SendMeasBoardCmd(uint32_t, const kalvesta::MeasBoardCmd* command,
                                      kalvesta::MeasBoardStatus* status, const void* payload) {
    // Uses the shared guard directly, because a failure here must also fill the host's status
    // through refuse; the local guarded only returns kFailed.
    return kalvesta::drivers::guarded(
        [&] {
            const kalvesta::drivers::CallLock locked;
            kalvesta::sim::HostCall call{kalvesta::sim::DriverCall::SendMeasBoardCmd};
            call.command = command;
            call.payload = static_cast<const uint8_t*>(payload);
            if (const auto recorded = replayed(call)) {
                if (*recorded == nullptr) {
                    return refuse(status);
                }
                if (status != nullptr && (*recorded)->status) {
                    *status = *(*recorded)->status;
                }
                return (*recorded)->result;
            }
            kalvesta::sim::Board& b = kalvesta::sim::board();
            // Cleared before the arguments are checked, so after a refused send there is no older
            // reply left that a fetch could take for the new one.
            b.pending = kalvesta::sim::PendingReply{};
            if (command == nullptr || status == nullptr || (payload == nullptr && command->DataSize > 0)) {
                return refuse(status);
            }
            kalvesta::sim::ensure_loaded(b);
            // Each command that passes the checks above moves board time on by 1 ms, so captures
            // sent one after the other see a later part of the signal: ten samples later at a
            // period of 100 us.
            b.time_us += 1000;

            const kalvesta::sim::Request request{command->Class, command->Code, command->DataSize,
                                       static_cast<const uint8_t*>(payload)};
            // The fault table has rows for classes 0 and 1 only, so the class is tested before it
            // is used as an index. Other classes go to answer without a fault.
            const std::optional<kalvesta::sim::Fault>& fault =
                request.command_class <= 1 ? b.config.faults[request.command_class][request.code] : std::nullopt;
            if (fault && fault->kind == kalvesta::sim::FaultKind::FailSend) {
                return refuse(status); // the command never reached the board: nothing changes
            }

            kalvesta::sim::Reply reply = kalvesta::sim::answer(b, request);
            uint16_t general = 0;
            if (fault) {
                // Shaping comes before the status is built, so the size announced to the host is
                // that of the shaped reply. The command itself has been carried out by then, and
                // its effects on the board remain.
                kalvesta::sim::shape_reply(*fault, reply.bytes);
                if (fault->kind == kalvesta::sim::FaultKind::Status) {
                    reply.status_comm = fault->value;
                } else if (fault->kind == kalvesta::sim::FaultKind::General) {
                    general = fault->value;
                }
            }
            *status = kalvesta::MeasBoardStatus{general, reply.status_comm, static_cast<uint32_t>(reply.bytes.size())};
            b.pending.ready = true;
            // The send still succeeds and announces its bytes; the flag makes only the fetch that
            // follows fail.
            b.pending.fetch_fails = fault && fault->kind == kalvesta::sim::FaultKind::FailFetch;
            b.pending.serial_bytes = reply.serial_bytes;
            b.pending.bytes = std::move(reply.bytes);
            return kDone;
        },
        [status] { return refuse(status); }, said);
}

uint8_t TARVION_CALL GetMeasBoardResult(uint32_t, uint32_t size, void* buffer) {
    return guarded([&] {
        kalvesta::sim::HostCall call{kalvesta::sim::DriverCall::GetMeasBoardResult};
        call.size = size;
        if (const auto recorded = replayed(call)) {
            // What the real driver wrote, and never more than this fetch asked for.
            if (*recorded != nullptr && (*recorded)->result != 0 && buffer != nullptr) {
                std::memcpy(buffer, (*recorded)->reply.data(), std::min<size_t>(size, (*recorded)->reply.size()));
            }
            return result_of(*recorded);
        }
        kalvesta::sim::Board& b = kalvesta::sim::board();
        // The reply is taken out before any check, so a fetch that fails uses it up as well and a
        // second try needs a new send. Asking for fewer bytes than announced succeeds, and the
        // rest is dropped.
        kalvesta::sim::PendingReply pending = std::move(b.pending);
        b.pending = kalvesta::sim::PendingReply{};
        // One fetch per send, of at most what the send announced.
        if (!pending.ready || pending.fetch_fails || size > pending.bytes.size() || (buffer == nullptr && size > 0)) {
            return kFailed;
        }
        if (size > 0) {
            std::memcpy(buffer, pending.bytes.data(), size);
        }
        // Loopback bytes leave the queue here and not at the send, so a reply that is never
        // fetched, or whose fetch fails, does not consume them. The number removed is that of the
        // whole reply, even when the host fetched only part of it.
        b.serial.erase(b.serial.begin(), b.serial.begin() + static_cast<std::ptrdiff_t>(pending.serial_bytes));
        return kDone;
    });
}
} // extern "C"
