// The server's connection slots, in two kinds. A connection starts untrusted, in one of a few
// slots of its own; when those are all held, the oldest gives way to the newcomer. Only a
// request with the token moves its connection to a trusted slot. Whoever reaches the port
// without the token thus crowds out only others without it, and the page is always served.
// The network thread's alone.
#pragma once

#include <cstddef>
#include <list>

namespace kalvesta::panel {

class ConnectionSlots {
  public:
    // A connection that can be told to close to make room.
    class Untrusted {
      public:
        virtual void give_way() = 0;
        [[nodiscard]] virtual bool has_request_waiting() const = 0;

      protected:
        Untrusted() = default;
        ~Untrusted() = default;
        Untrusted(const Untrusted&) = default;
        Untrusted& operator=(const Untrusted&) = default;
    };
    using Place = std::list<Untrusted*>::iterator;

    ConnectionSlots(std::size_t most_untrusted, std::size_t most_trusted)
        : most_untrusted_(most_untrusted), most_trusted_(most_trusted) {}

    // Takes an untrusted slot, the oldest holder giving way when all are held (it is out of
    // its slot when give_way is called).
    [[nodiscard]] Place admit(Untrusted& connection);
    void leave(Place place) { untrusted_.erase(place); }

    // Moves from an untrusted slot to a trusted one; false, still untrusted, when all are held.
    [[nodiscard]] bool trust(Place place);
    void leave_trusted() { --trusted_; }

    [[nodiscard]] std::size_t untrusted() const { return untrusted_.size(); }
    [[nodiscard]] std::size_t trusted() const { return trusted_; }

  private:
    std::size_t most_untrusted_;
    std::size_t most_trusted_;
    std::list<Untrusted*> untrusted_; // oldest first
    std::size_t trusted_ = 0;
};

} // namespace kalvesta::panel
