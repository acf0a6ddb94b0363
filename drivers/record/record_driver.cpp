// The recording driver: the seven driver functions, each forwarded unchanged to the real
// driver named by KALVESTA_RECORD_DRIVER and appended to the recording as one line. The host
// and the real driver see the same arguments, buffers and results as without it; when the
// real driver cannot be reached at all, every call fails as a failed driver call would.
#include "call_lock.h"
#include "recorder.h"

using kalvesta::MeasBoardCmd;
using kalvesta::MeasBoardStatus;
using namespace kalvesta::recorder;

namespace {

constexpr uint8_t kFailed = 0;

} // namespace

extern "C" {

uint8_t TARVION_CALL LoadMeasDrivers(void) {
    const kalvesta::drivers::CallLock locked;
    const auto* driver = real_driver();
    if (driver == nullptr) {
        return kFailed;
    }
    CallRecord record(DriverCall::LoadMeasDrivers);
    return record.commit(driver->load());
}

uint8_t TARVION_CALL EnumMeasDrivers(uint32_t first, uint32_t second, uint32_t* count) {
    const kalvesta::drivers::CallLock locked;
    const auto* driver = real_driver();
    if (driver == nullptr) {
        return kFailed;
    }
    CallRecord record(DriverCall::EnumMeasDrivers);
    const uint8_t result = driver->enumerate(first, second, count);
    RecordedCall& fields = record.fields();
    fields.first = first;
    fields.second = second;
    if (count != nullptr) {
        fields.count = *count;
    }
    return record.commit(result);
}

uint8_t TARVION_CALL InitialiseMeasBoard(uint32_t board) {
    const kalvesta::drivers::CallLock locked;
    const auto* driver = real_driver();
    if (driver == nullptr) {
        return kFailed;
    }
    CallRecord record(DriverCall::InitialiseMeasBoard);
    record.fields().board = board;
    return record.commit(driver->initialise(board));
}

uint8_t TARVION_CALL ResetMeasBoard(uint32_t board) {
    const kalvesta::drivers::CallLock locked;
    const auto* driver = real_driver();
    if (driver == nullptr) {
        return kFailed;
    }
    CallRecord record(DriverCall::ResetMeasBoard);
    record.fields().board = board;
    return record.commit(driver->reset(board));
}

uint8_t TARVION_CALL CleanupMeas(void) {
    const kalvesta::drivers::CallLock locked;
    const auto* driver = real_driver();
    if (driver == nullptr) {
        return kFailed;
    }
    CallRecord record(DriverCall::CleanupMeas);
    return record.commit(driver->cleanup());
}

uint8_t TARVION_CALL SendMeasBoardCmd(uint32_t board, const MeasBoardCmd* command, MeasBoardStatus* status,
                                      const void* payload) {
    const kalvesta::drivers::CallLock locked;
    const auto* driver = real_driver();
    if (driver == nullptr) {
        if (status != nullptr) {
            *status = MeasBoardStatus{1, 0, 0};
        }
        return kFailed;
    }
    CallRecord record(DriverCall::SendMeasBoardCmd);
    RecordedCall& fields = record.fields();
    fields.board = board;
    // What the driver is given, taken before it runs: exactly the bytes the command says.
    if (command != nullptr) {
        fields.command = *command;
    }
    if (payload != nullptr) {
        const auto* bytes = static_cast<const uint8_t*>(payload);
        const uint32_t size = command != nullptr ? command->DataSize : 0;
        record.note([bytes, size](RecordedCall& f) { f.payload.emplace(bytes, bytes + size); });
    }
    const uint8_t result = driver->send(board, command, status, payload);
    if (status != nullptr) {
        fields.status = *status;
    }
    return record.commit(result);
}

uint8_t TARVION_CALL GetMeasBoardResult(uint32_t board, uint32_t size, void* buffer) {
    const kalvesta::drivers::CallLock locked;
    const auto* driver = real_driver();
    if (driver == nullptr) {
        return kFailed;
    }
    CallRecord record(DriverCall::GetMeasBoardResult);
    const uint8_t result = driver->fetch(board, size, buffer);
    RecordedCall& fields = record.fields();
    fields.board = board;
    fields.size = size;
    fields.buffer_given = buffer != nullptr;
    // A failed fetch's buffer holds nothing the driver promised.
    if (result != 0 && buffer != nullptr) {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        record.note([bytes, size](RecordedCall& f) { f.reply.assign(bytes, bytes + size); });
    }
    return record.commit(result);
}

} // extern "C"
