/*
 * Writes the send line for a block read whose row has a null send_prefix. block_read calls it on
 * the checked path only, right after the send and before the status is judged.
 */
#include "transport/block_read.h"

#include "frame/trace.h"

namespace kalvesta {

void trace_scope_send_line(const MeasBoardStatus& status, uint8_t sent) noexcept {
    char line[500];
    trace_format(line, sizeof line,
                 "ReadResultsScope SendMeasBoardCmd \nStatus_Comm : %d Status_General : %d\n l_SendResult: %d\n"
                 "Received_Data_Size : %d\n",
                 static_cast<int>(status.Status_Comm), static_cast<int>(status.Status_General), static_cast<int>(sent),
                 static_cast<int32_t>(status.Received_Data_Size));
}

} // namespace kalvesta
