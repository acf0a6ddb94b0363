// A host of the seven driver calls for the remote tests, kept running between calls: it loads
// the driver library its argument names and makes the calls its standard input names, one a
// line, answering each with one line.
//   load            LoadMeasDrivers                 -> result
//   init BOARD      InitialiseMeasBoard(BOARD)      -> result
//   send CLASS CODE SendMeasBoardCmd, no payload    -> result, then the status block in hex
//   cleanup         CleanupMeas                     -> result
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "driver_library.h"
#include "recording.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: kalvesta_remote_test_host DRIVER_LIBRARY\n";
        return 2;
    }
    const kalvesta::drivers::LoadedDriver driver = kalvesta::drivers::load_driver_library(argv[1]);
    if (!driver.failure.empty()) {
        std::cerr << argv[1] << ": " << driver.failure << "\n";
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        std::string answer = "?";
        if (command == "load") {
            answer = std::to_string(driver.calls.load());
        } else if (command == "init") {
            unsigned board = 0;
            words >> board;
            answer = std::to_string(driver.calls.initialise(board));
        } else if (command == "cleanup") {
            answer = std::to_string(driver.calls.cleanup());
        } else if (command == "send") {
            unsigned kind = 0;
            unsigned code = 0;
            words >> kind >> code;
            const kalvesta::MeasBoardCmd block{
                static_cast<uint8_t>(kind), static_cast<uint8_t>(code), kalvesta::kMarker, 0, 0, 0};
            kalvesta::MeasBoardStatus status{};
            const uint8_t result = driver.calls.send(0, &block, &status, nullptr);
            answer = std::to_string(result) + " " +
                     kalvesta::drivers::to_hex(reinterpret_cast<const uint8_t*>(&status), sizeof status);
        }
        std::cout << answer << std::endl;
    }
    return 0;
}
