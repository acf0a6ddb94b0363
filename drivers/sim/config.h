// The virtual board's settings, read from its configuration file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kalvesta::sim {

enum class CardKind { Isa, Usb, UsbJov };

struct ChannelSignal {
    double dc = 0.0;        // volts
    double amplitude = 0.0; // volts, peak
    double frequency = 0.0; // Hz
    double noise = 0.0;     // volts, standard deviation
};

enum class FaultKind { Status, General, FailSend, FailFetch, Short, Oversized };

struct Fault {
    FaultKind kind = FaultKind::Status;
    uint16_t value = 0; // Status_Comm or Status_General for those two kinds
};

enum class ReplayMatch { Strict, Lenient };

// Answering from a recording instead of the signals (replay.cpp).
struct ReplaySettings {
    std::string file; // empty: no replay
    ReplayMatch match = ReplayMatch::Strict;
    // Indexed like the faults: codes whose payload is not compared.
    std::array<std::array<bool, 256>, 2> ignore{};
};

struct Config {
    CardKind card = CardKind::Isa;
    uint32_t boards = 1;
    uint64_t seed = 1;
    double sample_rate = 10000.0;
    int32_t rolling_chunk = 100;
    double resistance = 1000.0;
    std::array<ChannelSignal, 2> channels{ChannelSignal{0.0, 1.0, 50.0, 0.01}, ChannelSignal{0.5, 0.25, 120.0, 0.0}};
    // Indexed by command class (0 system, 1 measurement), then code.
    std::array<std::array<std::optional<Fault>, 256>, 2> faults{};
    ReplaySettings replay;
};

// Parses the text of a configuration file. The last good line of a key sets its value;
// every problem adds one message naming the file, the line and the key, which keeps the
// value in force (its default, or that of an earlier line).
Config parse_config(const std::string& text, const std::string& file_name, std::vector<std::string>& messages);

// Reads the file named by KALVESTA_SIM_CONFIG (or the default file), adding its messages.
// The one reading of the file, for the virtual board and for hosts that follow its settings.
Config read_config(std::vector<std::string>& messages);

// read_config, writing any message to standard error.
Config load_config();

const char* card_name(CardKind card);

// The library tells the driver nothing of the card kind a host gives _APPLI_START; the hosts
// of this tree name it in this variable before they start the board, so that the board can
// say when it answers as another kind (a host of one's own may set it too).
inline constexpr const char* kStartedAsVariable = "KALVESTA_SIM_STARTED_AS";

// What the board says when it is started as another card kind than it answers as: empty
// when they agree or the host named none. The text counts as _APPLI_START takes it: exactly
// USB or USB_JOV, any other text ISA.
std::string started_as_message(CardKind answers_as, const std::string& started_as);

// The replay.* keys: an empty text, else what is wrong with the value (replay_config.cpp).
std::string set_replay_key(ReplaySettings& replay, const std::string& key, const std::string& value);

} // namespace kalvesta::sim
