// Faults injected per command, so that a host can try its error paths.
#pragma once

#include "answers.h"

namespace kalvesta::sim {

constexpr size_t kOversizedExtra = 4096;

// Cuts or pads a reply as a short or oversized fault says; other faults leave it.
void shape_reply(const Fault& fault, std::vector<uint8_t>& bytes);

} // namespace kalvesta::sim
