#include <nlohmann/json.hpp>

#include <array>
#include <cstring>
#include <string_view>

#include "recording.h"

namespace kalvesta::drivers {

namespace {

// The two digits of every byte value, so that a 4 KB reply costs one table read per byte.
constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
    constexpr char digits[] = "0123456789abcdef";
    std::array<std::array<char, 2>, 256> pairs{};
    for (size_t b = 0; b < 256; ++b) {
        pairs[b] = {digits[b >> 4], digits[b & 0x0F]};
    }
    return pairs;
}();

} // namespace

void write_hex(const uint8_t* bytes, size_t size, char* out) {
    for (size_t i = 0; i < size; ++i) {
        std::memcpy(out + 2 * i, kHexPairs[bytes[i]].data(), 2);
    }
}

std::string to_hex(const uint8_t* bytes, size_t size) {
    std::string text(2 * size, '0');
    write_hex(bytes, size, text.data());
    return text;
}

std::filesystem::path per_process_name(const std::filesystem::path& name, uint64_t process) {
    std::filesystem::path file = name.stem();
    file += ".";
    file += std::to_string(process);
    file += name.extension();
    std::filesystem::path renamed = name;
    renamed.replace_filename(file);
    return renamed;
}

std::string header_line(const RecordingHeader& header) {
    nlohmann::ordered_json line = {
        {"format", kRecordingFormatName},
        {"version", kRecordingFormatVersion},
        {"recorder", header.recorder},
        {"platform", header.platform},
        {"driver", {{"path", header.driver_path}, {"size", header.driver_size}}},
        {"started", header.started},
    };
    if (!header.board_description.empty()) {
        line["board_description"] = header.board_description; // a field older readers skip
    }
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

namespace {

// Bytes go into a line after the library has written it: hexadecimal digits need no escaping,
// and the serializer's per-character escaping of a long text costs more than the exchange.
// The field is written as an empty text; its bytes are put between the quotes.
struct ByteField {
    std::string_view written; // "\"reply\":\"\""
    const std::vector<uint8_t>* bytes;
};

void mark(nlohmann::ordered_json& line, std::vector<ByteField>& fields, std::string_view written, const char* key,
          const std::vector<uint8_t>& bytes) {
    line[key] = "";
    fields.push_back({written, &bytes});
}

std::string spliced(const std::string& text, const std::vector<ByteField>& fields) {
    size_t total = text.size() + 1;
    for (const ByteField& f : fields) {
        total += 2 * f.bytes->size();
    }
    std::string out;
    out.reserve(total);
    size_t from = 0;
    for (const ByteField& f : fields) {
        const size_t inside = text.find(f.written, from) + f.written.size() - 1;
        out.append(text, from, inside - from);
        const size_t at = out.size();
        out.resize(at + 2 * f.bytes->size());
        write_hex(f.bytes->data(), f.bytes->size(), out.data() + at);
        from = inside;
    }
    out.append(text, from, std::string::npos);
    out.push_back('\n');
    return out;
}

template <typename T> void set_or_null(nlohmann::ordered_json& line, const char* key, const std::optional<T>& value) {
    if (value) {
        line[key] = *value;
    } else {
        line[key] = nullptr;
    }
}

} // namespace

std::string CallLineWriter::line(const RecordedCall& call) {
    // The object of each kind of call is kept from one line to the next: its keys stay in
    // place and only their values change, so a line costs no building of the object.
    nlohmann::ordered_json& line = lines_[static_cast<size_t>(call.call)];
    std::vector<ByteField> bytes;
    line["seq"] = call.sequence;
    line["t_us"] = call.time_us;
    line["dur_us"] = call.duration_us;
    line["call"] = call_name(call.call);
    switch (call.call) {
    case DriverCall::LoadMeasDrivers:
    case DriverCall::CleanupMeas: break;
    case DriverCall::EnumMeasDrivers:
        line["first"] = call.first;
        line["second"] = call.second;
        set_or_null(line, "count", call.count);
        break;
    case DriverCall::InitialiseMeasBoard:
    case DriverCall::ResetMeasBoard: line["board"] = call.board; break;
    case DriverCall::SendMeasBoardCmd:
        line["board"] = call.board;
        if (call.command) {
            nlohmann::ordered_json& c = line["command"];
            c["class"] = call.command->Class;
            c["code"] = call.command->Code;
            c["marker"] = call.command->Marker;
            c["reserved"] = call.command->Reserved;
            c["timeout"] = call.command->Timeout;
            c["data_size"] = call.command->DataSize;
        } else {
            line["command"] = nullptr;
        }
        if (call.payload) {
            mark(line, bytes, "\"payload\":\"\"", "payload", *call.payload);
        } else {
            line["payload"] = nullptr;
        }
        if (call.status) {
            nlohmann::ordered_json& s = line["status"];
            s["general"] = call.status->Status_General;
            s["comm"] = call.status->Status_Comm;
            s["size"] = call.status->Received_Data_Size;
        } else {
            line["status"] = nullptr;
        }
        break;
    case DriverCall::GetMeasBoardResult:
        line["board"] = call.board;
        line["size"] = call.size;
        if (call.buffer_given) {
            mark(line, bytes, "\"reply\":\"\"", "reply", call.reply);
        } else {
            line["reply"] = nullptr;
        }
        break;
    }
    line["result"] = call.result;
    return spliced(line.dump(), bytes);
}

std::string call_line(const RecordedCall& call) { return CallLineWriter().line(call); }

} // namespace kalvesta::drivers
