#include "baselines.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tarvion/driver.h"

namespace kalvesta::bench {

using kalvesta::MeasBoardCmd;
using kalvesta::MeasBoardStatus;

static constexpr uint32_t kHeaderBytes = 36;
static constexpr uint32_t kRecordSamples = 40;

// Each keeps the copies the library's contract requires (parameter words staged, and sent
// from there; the sample data staged before the record so that a shorter reply shows earlier
// samples after its own), in the host's own fixed memory: no allocation, no trace.

struct HostState {
    int32_t staging[10];
    uint8_t stage[4000];
    alignas(8) uint8_t reply[kHeaderBytes + 4000];
    uint8_t scratch[200];
    alignas(8) uint8_t uart_fixed[256];
    uint8_t* uart_reply;
};
static HostState g_host{};

static MeasBoardCmd command(uint8_t cls, uint8_t code, uint32_t timeout_ms, uint32_t data_size) {
    return MeasBoardCmd{cls, code, 0xAA, 0, timeout_ms, data_size};
}

static int32_t status_result(const MeasBoardStatus& s) { return s.Status_General != 0 ? 254 : s.Status_Comm; }

// Stages the words and sends the staged words themselves; returns l_SendResult.
static uint8_t send_words(uint8_t code, uint32_t timeout_ms, const int32_t* words, uint32_t count, MeasBoardStatus& s) {
    std::copy_n(words, count, g_host.staging);
    const MeasBoardCmd cmd = command(1, code, timeout_ms, count * 4);
    return SendMeasBoardCmd(kBoard, &cmd, &s, count != 0 ? g_host.staging : nullptr);
}

int32_t host_write_command(CallerMemory&) {
    const int32_t words[] = {11, 22, 33, 44, 55};
    MeasBoardStatus s;
    const uint8_t sent = send_words(1, 10000, words, 5, s);
    return sent != 0 ? status_result(s) : 254;
}

int32_t host_read_results(CallerMemory& m) {
    MeasBoardStatus s;
    if (send_words(3, 10000, nullptr, 0, s) != 1 || s.Status_Comm != 0) {
        return status_result(s);
    }
    const uint32_t size = s.Received_Data_Size;
    if (GetMeasBoardResult(kBoard, size, g_host.reply) == 1) {
        std::memcpy(m.bytes, g_host.reply, std::min<uint32_t>(size, 9 * 4));
    }
    return status_result(s);
}

// The block reads: header to the staging words, data to the stage, then the record.
static int32_t host_block_read(CallerMemory& m, uint8_t code, uint32_t timeout_ms, uint32_t header_words,
                               uint32_t sample_bytes, const int32_t* words, uint32_t count) {
    MeasBoardStatus s;
    if (send_words(code, timeout_ms, words, count, s) != 1 || s.Status_Comm != 0) {
        return status_result(s);
    }
    const uint32_t size = s.Received_Data_Size;
    if (GetMeasBoardResult(kBoard, size, g_host.reply) != 1 || size < kHeaderBytes) {
        return status_result(s);
    }
    std::memcpy(g_host.staging, g_host.reply, kHeaderBytes);
    std::memcpy(g_host.stage, g_host.reply + kHeaderBytes, std::min<uint32_t>(size - kHeaderBytes, 4000));
    std::memcpy(m.bytes + kRecordSamples, g_host.stage, sample_bytes);
    std::memcpy(m.bytes, g_host.staging, header_words * 4);
    return status_result(s);
}

int32_t host_read_scope(CallerMemory& m) { return host_block_read(m, 37, 10000, 2, 2000, nullptr, 0); }
int32_t host_read_data(CallerMemory& m) {
    const int32_t word = 7;
    return host_block_read(m, 84, 60000, 1, 4000, &word, 1);
}
int32_t host_read_diesel(CallerMemory& m) { return host_block_read(m, 69, 5000, 3, 2000, nullptr, 0); }

// The rolling reads on an ISA card: nine header words straight into the record, the counts
// from words 2 (and 5), the samples through the stage.
static bool host_roll_fetch(CallerMemory& m, uint8_t code, uint32_t timeout_ms, MeasBoardStatus& s) {
    const MeasBoardCmd cmd = command(1, code, timeout_ms, 0);
    if (SendMeasBoardCmd(kBoard, &cmd, &s, nullptr) != 1 || (s.Status_Comm != 0 && s.Status_Comm != 44)) {
        return false;
    }
    const uint32_t size = s.Received_Data_Size;
    if (GetMeasBoardResult(kBoard, size, g_host.reply) != 1 || size < kHeaderBytes) {
        return false;
    }
    std::memcpy(m.bytes, g_host.reply, kHeaderBytes);
    std::memcpy(g_host.stage, g_host.reply + kHeaderBytes, std::min<uint32_t>(size - kHeaderBytes, 4000));
    return true;
}

static int32_t record_word(const CallerMemory& m, int index) {
    int32_t word;
    std::memcpy(&word, m.bytes + index * 4, sizeof word);
    return word;
}

int32_t host_roll_vx(CallerMemory& m) {
    MeasBoardStatus s;
    if (!host_roll_fetch(m, 62, 5000, s)) {
        return status_result(s);
    }
    const int32_t count = record_word(m, 2);
    if (count < 0 || count > 1000) {
        return 253;
    }
    std::memcpy(m.bytes + kRecordSamples, g_host.stage, static_cast<size_t>(count) * 2);
    return status_result(s);
}

int32_t host_roll_v1v2(CallerMemory& m) {
    MeasBoardStatus s;
    if (!host_roll_fetch(m, 65, 5000, s)) {
        return status_result(s);
    }
    const int32_t c1 = record_word(m, 2);
    const int32_t c2 = record_word(m, 5);
    if (c1 < 0 || c2 < 0 || int64_t{c1} + c2 > 1000) {
        return 253;
    }
    if (c1 > 0 && c2 <= 500) {
        std::memcpy(m.bytes + kRecordSamples, g_host.stage, static_cast<size_t>(c1) * 2);
    }
    if (c2 > 0 && c1 <= 500) {
        std::memcpy(m.bytes + kRecordSamples + 1000, g_host.stage + 1000, static_cast<size_t>(c2) * 2);
    }
    return status_result(s);
}

// The information query: NUL-separated fields become one text joined by '/'.
int32_t host_info(CallerMemory& m) {
    MeasBoardStatus s;
    const MeasBoardCmd cmd = command(0, 250, 2000, 0);
    if (SendMeasBoardCmd(kBoard, &cmd, &s, g_host.scratch) != 1) {
        return 254;
    }
    const uint32_t size = s.Received_Data_Size;
    if (GetMeasBoardResult(kBoard, size, g_host.reply) != 1) {
        return 254;
    }
    char* text = reinterpret_cast<char*>(m.bytes);
    for (uint32_t i = 0; i + 1 < size; ++i) {
        text[i] = g_host.reply[i] == 0 ? '/' : static_cast<char>(g_host.reply[i]);
    }
    text[size - 1] = '\0';
    return s.Status_General == 0 && s.Status_Comm == 1 ? 0 : 254;
}

int32_t host_read_eeprom(CallerMemory& m) {
    MeasBoardStatus s;
    const uint8_t address[] = {0x10, 0x20};
    const MeasBoardCmd cmd = command(0, 9, 400, 2);
    if (SendMeasBoardCmd(kBoard, &cmd, &s, address) != 1 || s.Status_Comm != 1) {
        return 254;
    }
    if (GetMeasBoardResult(kBoard, s.Received_Data_Size, g_host.reply) == 0) {
        return 254;
    }
    std::memcpy(m.bytes, g_host.reply, s.Received_Data_Size);
    return s.Status_General == 0 ? 0 : 254;
}

// The serial reply outlives the call and is handed to the host until the next receive, so a
// host doing the same keeps it in fixed memory of its own when it fits (only one is ever held)
// and on the heap beyond, as the library does.
static void release_uart_reply() {
    if (g_host.uart_reply != g_host.uart_fixed) {
        std::free(g_host.uart_reply);
    }
    g_host.uart_reply = nullptr;
}

int32_t host_receive_uart(CallerMemory& m) {
    release_uart_reply();
    m.uart_reply = nullptr;
    MeasBoardStatus s;
    const MeasBoardCmd cmd = command(0, 102, 10000, 0);
    if (SendMeasBoardCmd(kBoard, &cmd, &s, nullptr) != 1 || s.Status_General != 0) {
        return 254;
    }
    const uint32_t size = s.Received_Data_Size;
    auto* reply = size <= sizeof g_host.uart_fixed ? g_host.uart_fixed : static_cast<uint8_t*>(std::malloc(size));
    if (reply == nullptr) {
        return 254;
    }
    g_host.uart_reply = reply;
    if (GetMeasBoardResult(kBoard, size, reply) != 1) {
        release_uart_reply();
        m.uart_size = size;
        return 254;
    }
    m.uart_reply = reply;
    m.uart_size = size;
    return s.Status_Comm;
}

} // namespace kalvesta::bench
