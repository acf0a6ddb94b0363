#include "transport/block_reads.h"

#include <algorithm>
#include <cstring>

#include "frame/alloc.h"
#include "frame/context.h"
#include "frame/result.h"
#include "frame/trace.h"

namespace kalvesta {
namespace {

// What distinguishes the four block reads; the sequence itself is one.
struct BlockRead {
    const char* banner;
    const char* send_prefix; // nullptr: the scope's own send line, which shows Status_General too
    const char* fetch_prefix;
    uint32_t sample_bytes;
    bool pause_on_failure; // only the scope read pauses on a refused send or a short reply
};

constexpr BlockRead kScope{"Kalvesta : ReadResultsScope\n", nullptr, "ReadResultsScope GetMeasBoardResult\n         ",
                           2000, true};
constexpr BlockRead kBuffer{"Kalvesta : ReadResultsBuffer \n", "ReadResultsBuffer SendMeasBoardCmd \n     ",
                            "ReadResultsBuffer GetMeasBoardResult \n   ", 2000, false};
constexpr BlockRead kData{"Kalvesta : ReadResultsData \n", "ReadResultsData SendMeasBoardCmd \n     ",
                          "ReadResultsData GetMeasBoardResult \n   ", 4000, false};
constexpr BlockRead kDiesel{"Kalvesta : ReadMeasureDiesel\n", "ReadMeasureDiesel SendMeasBoardCmd \n          ",
                            "ReadMeasureDiesel GetMeasBoardResult\n         ", 2000, false};

static_assert(kData.sample_bytes == kStageBytes, "the largest sample block is the whole stage");

void failure_pause(const BlockRead& read) noexcept {
    if (read.pause_on_failure) {
        pause_after_empty_read(kScopePauseLine);
    }
}

void trace_scope_send_line(const MeasBoardStatus& status, uint8_t sent) noexcept {
    char line[500];
    trace_format(line, sizeof line,
                 "ReadResultsScope SendMeasBoardCmd \nStatus_Comm : %d Status_General : %d\n l_SendResult: %d\n"
                 "Received_Data_Size : %d\n",
                 static_cast<int>(status.Status_Comm), static_cast<int>(status.Status_General), static_cast<int>(sent),
                 static_cast<int32_t>(status.Received_Data_Size));
}

template <const BlockRead& read, bool traced>
int32_t read_block(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms, uint32_t header_words,
                   size_t count) noexcept {
    if constexpr (traced) {
        trace_piece(read.banner);
    }
    MeasBoardStatus status;
    const uint8_t sent = send_staged(board, kClassMeasure, code, timeout_ms, count, status);
    if constexpr (traced) {
        if constexpr (read.send_prefix == nullptr) {
            trace_scope_send_line(status, sent);
        } else {
            trace_send_line(read.send_prefix, status, sent);
        }
    }

    if (sent != 1 || status.Status_Comm != 0) {
        failure_pause(read);
        return sent != 1 ? kExchangeFailed : status_result(status);
    }

    const FetchedReply reply = fetch_announced(board, status);
    if (!reply.bytes.ok()) {
        return kExchangeFailed;
    }
    if constexpr (traced) {
        trace_fetch_line(read.fetch_prefix, status, reply.got);
    }
    if (reply.got != 1) {
        return kExchangeFailed;
    }
    const uint32_t reply_size = reply.size;
    if (reply_size < kBlockHeaderBytes) {
        // No whole header: nothing usable, and a short reply is not a successful read.
        failure_pause(read);
        return kExchangeFailed;
    }

    std::memcpy(g_context.RG_lHeader, reply.bytes.data(), kBlockHeaderBytes);
    stage_samples(reply.bytes.data(), reply_size, kBlockHeaderBytes);
    auto* out = static_cast<uint8_t*>(record);
    std::memcpy(out + kRecordSamplesOffset, g_context.RG_tSamples, read.sample_bytes);
    std::memcpy(out, g_context.RG_lHeader, std::min<uint32_t>(header_words, 9) * sizeof(int32_t));
    return status_result(status);
}

template <const BlockRead& read>
int32_t read_block_as(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms, uint32_t header_words,
                      size_t count) noexcept {
    if (trace_on()) {
        return run_traced<&read_block<read, true>>(board, record, code, timeout_ms, header_words, count);
    }
    return read_block<read, false>(board, record, code, timeout_ms, header_words, count);
}

} // namespace

void stage_samples(const uint8_t* reply, uint32_t reply_size, uint32_t data_offset) noexcept {
    const uint32_t data_size = reply_size - data_offset;
    std::memcpy(g_context.RG_tSamples, reply + data_offset, std::min<uint32_t>(data_size, kStageBytes));
}

int32_t ReadResultsScope(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms,
                         uint32_t header_words) noexcept {
    return read_block_as<kScope>(board, record, code, timeout_ms, header_words, 0);
}

int32_t read_buffer_staged(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms, uint32_t header_words,
                           size_t count) noexcept {
    return read_block_as<kBuffer>(board, record, code, timeout_ms, header_words, count);
}

int32_t read_data_staged(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms, uint32_t header_words,
                         size_t count) noexcept {
    return read_block_as<kData>(board, record, code, timeout_ms, header_words, count);
}

int32_t ReadMeasureDiesel(uint32_t board, void* record) noexcept {
    return read_block_as<kDiesel>(board, record, 69, 5000, 3, 0);
}

} // namespace kalvesta
