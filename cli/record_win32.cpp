// kalvesta-cli record on Windows: the loader looks for Tarvion.dll beside the host first, so
// the recorder is put there by hand (docs/recording.md); this command only says so.
#include <iostream>

#include "decode.h"

namespace kalvesta_cli {

int record_command(const std::vector<std::string>&, const char*, const std::string&) {
    std::cerr << "kalvesta-cli: record runs on Linux; on Windows put the recorder's Tarvion.dll beside the host and "
                 "set KALVESTA_RECORD_DRIVER (docs/recording.md)\n";
    return 2;
}

} // namespace kalvesta_cli
