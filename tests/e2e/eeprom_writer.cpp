// A process that writes the virtual board's EEPROM as a host's extended writes would:
// argv[1] the file, argv[2] the first address, argv[3] how many writes, one byte each at
// successive addresses (each byte its address's low byte). Exit status 0 when the board
// answered every write as done.
#include <cstdlib>
#include <string>

#include "answers.h"
#include "board.h"

#if defined(_WIN32)
#include <windows.h>
#endif

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
#if defined(_WIN32)
    SetEnvironmentVariableA("KALVESTA_SIM_EEPROM", argv[1]);
#else
    setenv("KALVESTA_SIM_EEPROM", argv[1], 1);
#endif
    const auto first = std::strtoul(argv[2], nullptr, 10);
    const auto count = std::strtoul(argv[3], nullptr, 10);
    kalvesta::sim::Board& board = kalvesta::sim::board();
    kalvesta::sim::load_board(board);
    for (unsigned long i = 0; i < count; ++i) {
        const unsigned long address = first + i;
        const uint8_t payload[3] = {static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
                                    static_cast<uint8_t>(address)};
        kalvesta::sim::Request request;
        request.command_class = 0;
        request.code = 12;
        request.data_size = sizeof payload;
        request.payload = payload;
        if (kalvesta::sim::write_eeprom_extended(board, request).status_comm != kalvesta::sim::kStatusWritten) {
            return 1;
        }
    }
    return 0;
}
