// A platform that records instead of acting: trace pieces, pauses (no real sleep),
// message boxes, and a configuration file held in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kalvesta::testing {

struct Pause {
    uint32_t ms;
    uint32_t driver_calls_before; // how many driver calls the fake had logged at the time
};

struct MessageBox {
    std::string title;
    std::string text;
};

struct Recorder {
    std::vector<std::string> pieces;
    std::vector<Pause> pauses;
    std::vector<MessageBox> boxes;
    // Runs while a box is up, as the window procedures a modal box's message loop calls.
    std::function<void()> during_box;
    std::optional<std::string> config;   // KALVESTA.INI's bytes; nullopt: no file
    std::vector<std::string> config_files_asked;

    void clear() { *this = Recorder{}; }
    [[nodiscard]] std::string text() const;
};

Recorder& recorder();

} // namespace kalvesta::testing
