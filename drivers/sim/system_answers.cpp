// System commands of the virtual board: information texts, EEPROM, RAM self-test and the
// serial port, which loops what it is sent back to the next receive.
#include <string>

#include "answers.h"
#include "eeprom.h"

namespace kalvesta::sim {
namespace {

Reply fields_reply(std::initializer_list<std::string> fields) {
    Reply reply{kStatusDone, {}, 0};
    for (const std::string& field : fields) {
        reply.bytes.insert(reply.bytes.end(), field.begin(), field.end());
        reply.bytes.push_back('\0');
    }
    return reply;
}

Reply bad_payload() { return Reply{kStatusBadPayload, {}, 0}; }

// Stores the bytes at address in the file; the image changes only when the file took them,
// and then takes in what other processes wrote meanwhile.
Reply store(Board& b, size_t address, const uint8_t* bytes, size_t length) {
    if (address + length > b.eeprom.size()) {
        return bad_payload();
    }
    if (!store_eeprom(b.eeprom_file, address, std::vector<uint8_t>(bytes, bytes + length), b.eeprom)) {
        return Reply{kStatusNotStored, {}, 0};
    }
    return Reply{kStatusWritten, {}, 0};
}

} // namespace

Reply information(Board& b, const Request& request) {
    const char* card = card_name(b.config.card);
    switch (request.code) {
    case 252: return fields_reply({"TARVION-SIM", "BOOT", "1.0"});
    case 250: return fields_reply({"TARVION-SIM", "APPLI", "3.1", card});
    default: return fields_reply({"TARVION-SIM", "RUNNING", "3.1", card});
    }
}

Reply self_test(Board&, const Request&) { return fields_reply({"RAM OK 65536"}); }

Reply write_eeprom(Board& b, const Request& request) {
    // Byte 0 the address, byte 1 the length, then that many bytes.
    if (request.data_size < 2 || request.data_size != 2u + request.payload[1]) {
        return bad_payload();
    }
    return store(b, request.payload[0], request.payload + 2, request.payload[1]);
}

Reply write_eeprom_extended(Board& b, const Request& request) {
    // Byte 0 the high address byte, byte 1 the low one, then the bytes.
    if (request.data_size < 2) {
        return bad_payload();
    }
    const size_t address = static_cast<size_t>(request.payload[0]) << 8 | request.payload[1];
    return store(b, address, request.payload + 2, request.data_size - 2);
}

Reply read_eeprom(Board& b, const Request& request) {
    if (request.data_size != 2) {
        return bad_payload();
    }
    const size_t address = request.payload[0];
    const size_t length = request.payload[1];
    Reply reply{kStatusDone, {}, 0};
    reply.bytes.assign(b.eeprom.begin() + static_cast<std::ptrdiff_t>(address),
                       b.eeprom.begin() + static_cast<std::ptrdiff_t>(address + length));
    return reply;
}

Reply open_serial(Board&, const Request&) { return Reply{}; }

Reply send_serial(Board& b, const Request& request) {
    if (b.serial.size() + request.data_size > kSerialQueueLimit) {
        return bad_payload();
    }
    b.serial.insert(b.serial.end(), request.payload, request.payload + request.data_size);
    return Reply{};
}

Reply receive_serial(Board& b, const Request&) {
    // The bytes leave the queue only once the host has fetched them.
    return Reply{kStatusAccepted, b.serial, b.serial.size()};
}

Reply close_serial(Board& b, const Request&) {
    b.serial.clear();
    return Reply{};
}

} // namespace kalvesta::sim
