#include "connection_slots.h"

namespace kalvesta_panel {

ConnectionSlots::Place ConnectionSlots::admit(Untrusted& connection) {
    while (!untrusted_.empty() && untrusted_.size() >= most_untrusted_) {
        Untrusted* oldest = untrusted_.front();
        untrusted_.pop_front();
        oldest->give_way();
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

} // namespace kalvesta_panel
