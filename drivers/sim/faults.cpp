#include "faults.h"

#include <algorithm>

namespace kalvesta::sim {

void shape_reply(const Fault& fault, std::vector<uint8_t>& bytes) {
    if (fault.kind == FaultKind::Short) {
        // Never a whole 36-byte header: a short block or rolling reply must be refused.
        bytes.resize(std::min<size_t>(bytes.size() / 2, 35));
    } else if (fault.kind == FaultKind::Oversized) {
        bytes.insert(bytes.end(), kOversizedExtra, 0xEE);
    }
}

} // namespace kalvesta::sim
