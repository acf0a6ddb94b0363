/*
 * Makes room for a newcomer by removing the oldest holder with no request waiting, or simply the
 * oldest when each has one; trusting a connection removes its list entry and counts it instead.
 */
#include "connection_slots.h"

#include <algorithm>

namespace kalvesta::panel {

ConnectionSlots::Place ConnectionSlots::admit(Untrusted& connection) {
    while (!untrusted_.empty() && untrusted_.size() >= most_untrusted_) {
        auto victim = std::find_if(untrusted_.begin(), untrusted_.end(),
                                   [](const Untrusted* held) { return !held->has_request_waiting(); });
        if (victim == untrusted_.end()) {
            victim = untrusted_.begin();
        }
        Untrusted* leaving = *victim;
        // Erased first, so the holder must not leave() this place again.
        untrusted_.erase(victim);
        leaving->give_way();
    }
    return untrusted_.insert(untrusted_.end(), &connection);
}

bool ConnectionSlots::trust(Place place) {
    if (trusted_ >= most_trusted_) {
        return false;
    }
    untrusted_.erase(place);
    ++trusted_;
    return true;
}

} // namespace kalvesta::panel
