// What an exception that reaches an entry point of a driver-side library becomes: nothing may
// cross the C boundary, so the call answers as the library documents a failed call, and the
// reason goes to the library's own channel.
#pragma once

#include <cstdint>
#include <exception>

namespace kalvesta::drivers {

// Runs body (an entry point's work); when it throws, said gets the reason and the call answers
// failed(). said must not throw.
template <typename Body, typename Failed, typename Said>
uint8_t guarded(Body&& body, Failed&& failed, Said&& said) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        said(e.what());
    } catch (...) {
        said("an exception of unknown type");
    }
    return failed();
}

} // namespace kalvesta::drivers
