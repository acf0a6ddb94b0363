/*
 * Gives the four block reads their callable entry points. Each passes its own BlockRead row to
 * read_block_as, which runs the shared sequence with the traced and paced choices made by
 * run_as_exports_do. Parameter words must be in the staging words before the two staged reads are
 * called, since only their count is passed on.
 */
#include "transport/block_reads.h"

#include "frame/trace.h"
#include "transport/block_read_body.h"

namespace kalvesta {
namespace {

template <const BlockRead& read>
int32_t read_block_as(uint32_t board, void* record, uint32_t code, uint32_t timeout_ms, uint32_t header_words,
                      size_t count) noexcept {
    return run_as_exports_do([=]<bool traced, bool paced>() noexcept {
        // One count serves both card kinds, so copy_header_words skips its USB branch: 3 copies 12
        // bytes on either, and more than 9 is cut to 9.
        return block_read<read, traced, paced>(board, record, code, timeout_ms, HeaderWords{header_words, header_words},
                                               count);
    });
}

} // namespace

void trace_scope_send_line(const MeasBoardStatus& status, uint8_t sent) noexcept {
    char line[500];
    trace_format(line, sizeof line,
                 "ReadResultsScope SendMeasBoardCmd \nStatus_Comm : %d Status_General : %d\n l_SendResult: %d\n"
                 "Received_Data_Size : %d\n",
                 static_cast<int>(status.Status_Comm), static_cast<int>(status.Status_General), static_cast<int>(sent),
                 static_cast<int32_t>(status.Received_Data_Size));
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
    // The record needs 4040 bytes here, 4000 of samples from offset 40; the other rows need 2040.
    return read_block_as<kData>(board, record, code, timeout_ms, header_words, count);
}

int32_t ReadMeasureDiesel(uint32_t board, void* record) noexcept {
    return read_block_as<kDiesel>(board, record, kDieselCode, kDieselTimeoutMs, kDieselHeaderWords, 0);
}

} // namespace kalvesta
