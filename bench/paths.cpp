/*
 * Builds a table of cases, each pairing a canned driver status and reply with two calls that put
 * the result in the same caller memory: the library's export and the hand-written baseline.
 * prepare() points the benchmark driver at one case's answer, and it has to run before that case's
 * calls, because the driver answers every send with whatever it was given last. The table is built
 * once and lives until the program ends, which keeps the reply pointers held by the driver valid.
 */
#include "paths.h"

#include <algorithm>
#include <cstring>

#include "baselines.h"
#include "driver/bench_driver.h"
#include "kalvesta.h"

namespace kalvesta::bench {
namespace {

using kalvesta::MeasBoardCmd;
using kalvesta::MeasBoardStatus;

constexpr uint32_t kHeaderBytes = 36;

// ---- The answers ---------------------------------------------------------------------

std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // The cast wraps modulo 256: with seed 3, byte 36 is 255 and byte 37 is 6. As 7 is odd,
        // values repeat only after 256 bytes, so data copied from a slightly wrong offset differs.
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    }
    return bytes;
}

// A block or rolling reply: nine header words, then data_bytes of samples.
std::vector<uint8_t> block_reply(std::vector<int32_t> header, size_t data_bytes) {
    // Missing words become zero, so {1, 2} still supplies the full 36 bytes copied below.
    header.resize(9);
    std::vector<uint8_t> bytes = pattern(kHeaderBytes + data_bytes, 3);
    std::memcpy(bytes.data(), header.data(), kHeaderBytes);
    return bytes;
}

// The board's information text: fields separated by NUL bytes and ending with one.
std::vector<uint8_t> info_reply() {
    // The literal is split because "\02026" would be read as the octal escape \020 followed by
    // "26".
    static const char text[] = "APPLI KALVESTA\0V3.1.1\0"
                               "2026-12-22\0serial 00042";
    // sizeof includes the literal's own NUL, which ends the last field: 46 bytes in all.
    return {text, text + sizeof text};
}

MeasBoardStatus status(uint16_t comm, size_t reply_size) {
    return MeasBoardStatus{0, comm, static_cast<uint32_t>(reply_size)};
}

// ---- The library, through its exports ----------------------------------------------------

template <typename Record> Record* as(CallerMemory& m) { return reinterpret_cast<Record*>(m.bytes); }

// The arguments in this group repeat the values the baselines send: 11 to 55, 7, and 0x10 with
// 0x20.
int32_t lib_write_command(CallerMemory&) { return _VOLTMETRE_START(kBoard, 1, 11, 22, 33, 44, 55); }
int32_t lib_read_results(CallerMemory& m) { return _VOLTMETRE_RESULTATS(kBoard, 1, as<int32_t>(m)); }
int32_t lib_read_scope(CallerMemory& m) { return _SCOPE_RESULTATS(kBoard, 1, as<KalvestaBlockRecord>(m)); }
int32_t lib_read_data(CallerMemory& m) { return _READ_TRANSPONDEUR(kBoard, as<KalvestaDataRecord>(m), 7); }
int32_t lib_read_diesel(CallerMemory& m) { return _READ_MESURE_DIESEL(kBoard, as<KalvestaBlockRecord>(m)); }
int32_t lib_roll_vx(CallerMemory& m) { return _ROLLING_RESULTATS(kBoard, 1, as<KalvestaRollRecord>(m)); }
int32_t lib_roll_v1v2(CallerMemory& m) { return _ROLLING_RESULTATS_V1V2(kBoard, as<KalvestaRollRecordV1V2>(m)); }
int32_t lib_info(CallerMemory& m) { return _INFO_APPLI(kBoard, as<char>(m)); }
int32_t lib_read_eeprom(CallerMemory& m) { return _READ_EEPROM(kBoard, m.bytes, 0x10, 0x20); }
int32_t lib_receive_uart(CallerMemory& m) { return _RECEIVE_UART_COM(kBoard, &m.uart_reply, &m.uart_size); }

std::vector<PathCase> make_cases() {
    std::vector<PathCase> cases;
    auto add = [&](const char* path, const char* name, uint16_t comm, std::vector<uint8_t> reply, size_t compared,
                   PathCall library, PathCall baseline) {
        // Takes the size before the reply is moved from on the next line.
        const MeasBoardStatus s = status(comm, reply.size());
        cases.push_back(PathCase{path, name, s, std::move(reply), compared, library, baseline});
    };
    add("WriteCommand", "_VOLTMETRE_START", 0, {}, 0, lib_write_command, host_write_command);
    add("ReadResults", "_VOLTMETRE_RESULTATS", 0, pattern(36, 1), 36, lib_read_results, host_read_results);
    // Samples start at byte 40 of the record, not 36 as in the reply, hence 40 + 2000 bytes
    // compared.
    add("ReadResultsScope", "_SCOPE_RESULTATS", 0, block_reply({1, 2}, 2000), 2040, lib_read_scope, host_read_scope);
    add("ReadResultsData", "_READ_TRANSPONDEUR", 0, block_reply({1}, 4000), 4040, lib_read_data, host_read_data);
    add("ReadMeasureDiesel", "_READ_MESURE_DIESEL", 0, block_reply({1, 2, 3}, 2000), 2040, lib_read_diesel,
        host_read_diesel);
    add("ReadRollVX", "_ROLLING_RESULTATS", 0, block_reply({0, 0, 1000}, 2000), 2040, lib_roll_vx, host_roll_vx);
    // Words 2 and 5 are the sample counts: 500 + 500 just meets the baseline's limit of 1000, and
    // the second channel's 1000 bytes end at 2040.
    add("ReadRollV1V2", "_ROLLING_RESULTATS_V1V2", 0, block_reply({0, 0, 500, 0, 0, 500}, 2000), 2040, lib_roll_v1v2,
        host_roll_v1v2);
    // For this query and the EEPROM read, the baseline takes a comm status of 1 as success and
    // returns 0.
    add("ReadBoardInfo", "_INFO_APPLI", 1, info_reply(), info_reply().size(), lib_info, host_info);
    add("ReadEeprom", "_READ_EEPROM", 1, pattern(64, 9), 64, lib_read_eeprom, host_read_eeprom);
    // Nothing is compared in the record's bytes, since the reply is handed over through uart_reply
    // and uart_size.
    add("ReceiveUart", "_RECEIVE_UART_COM", 0, pattern(64, 5), 0, lib_receive_uart, host_receive_uart);
    return cases;
}

} // namespace

const std::vector<PathCase>& path_cases() {
    static const std::vector<PathCase> cases = make_cases();
    return cases;
}

void prepare(const PathCase& path) {
    // The status is copied but the reply is kept by pointer, so the case must outlive the calls.
    bench_driver_answer(&path.status, path.reply.data(), static_cast<uint32_t>(path.reply.size()));
}

} // namespace kalvesta::bench
