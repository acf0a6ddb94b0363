#include <nlohmann/json.hpp>

#include "recording.h"

namespace kalvesta::drivers {

std::string to_hex(const uint8_t* bytes, size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(2 * size, '0');
    for (size_t i = 0; i < size; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    return text;
}

std::string header_line(const RecordingHeader& header) {
    const nlohmann::ordered_json line = {
        {"format", kRecordingFormatName},
        {"version", kRecordingFormatVersion},
        {"recorder", header.recorder},
        {"platform", header.platform},
        {"driver", {{"path", header.driver_path}, {"size", header.driver_size}}},
        {"started", header.started},
    };
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string call_line(const RecordedCall& call) {
    nlohmann::ordered_json line = {
        {"seq", call.sequence},
        {"t_us", call.time_us},
        {"dur_us", call.duration_us},
        {"call", call_name(call.call)},
    };
    switch (call.call) {
    case DriverCall::LoadMeasDrivers:
    case DriverCall::CleanupMeas: break;
    case DriverCall::EnumMeasDrivers:
        line["first"] = call.first;
        line["second"] = call.second;
        line["count"] = call.count ? nlohmann::ordered_json(*call.count) : nullptr;
        break;
    case DriverCall::InitialiseMeasBoard:
    case DriverCall::ResetMeasBoard: line["board"] = call.board; break;
    case DriverCall::SendMeasBoardCmd:
        line["board"] = call.board;
        if (call.command) {
            const MeasBoardCmd& c = *call.command;
            line["command"] = {{"class", c.Class},       {"code", c.Code},       {"marker", c.Marker},
                               {"reserved", c.Reserved}, {"timeout", c.Timeout}, {"data_size", c.DataSize}};
        } else {
            line["command"] = nullptr;
        }
        line["payload"] =
            call.payload ? nlohmann::ordered_json(to_hex(call.payload->data(), call.payload->size())) : nullptr;
        if (call.status) {
            const MeasBoardStatus& s = *call.status;
            line["status"] = {{"general", s.Status_General}, {"comm", s.Status_Comm}, {"size", s.Received_Data_Size}};
        } else {
            line["status"] = nullptr;
        }
        break;
    case DriverCall::GetMeasBoardResult:
        line["board"] = call.board;
        line["size"] = call.size;
        line["reply"] =
            call.buffer_given ? nlohmann::ordered_json(to_hex(call.reply.data(), call.reply.size())) : nullptr;
        break;
    }
    line["result"] = call.result;
    return line.dump() + "\n";
}

} // namespace kalvesta::drivers
