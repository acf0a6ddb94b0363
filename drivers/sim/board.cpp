#include "board.h"

#include <utility>

#include "eeprom.h"
#include "environment.h"

namespace kalvesta::sim {

Board& board() {
    static Board instance;
    return instance;
}

void load_board(Board& b) {
    b.config = load_config();
    // The variable names the recording to replay over any replay key of the file.
    if (const std::string replay = environment_or("KALVESTA_SIM_REPLAY", ""); !replay.empty()) {
        b.config.replay.file = replay;
    }
    b.eeprom_file = eeprom_file_name();
    b.eeprom = load_eeprom(b.eeprom_file, kEepromSize);
    b.loaded = true;
    restart_board(b);
}

void ensure_loaded(Board& b) {
    if (!b.loaded) {
        load_board(b);
    }
}

void restart_board(Board& b) {
    b.noise = Noise(b.config.seed);
    b.time_us = 0;
    b.captures = 0;
    b.meters.clear();
    b.setups.clear();
    b.rolling.clear();
    b.calibration_stored = false;
    b.teeth_started = false;
    b.ports.fill(0);
    b.serial.clear();
    b.pending = PendingReply{};
}

void say_started_as(Board& b) {
    // A replayed board answers as the recorded one did, whatever its own card.
    if (!b.config.replay.file.empty()) {
        return;
    }
    std::string message = started_as_message(b.config.card, environment_or(kStartedAsVariable, ""));
    if (!message.empty() && message != b.started_as_said) {
        tell_person(message);
        b.started_as_said = std::move(message);
    }
}

void unload_board(Board& b) {
    b.loaded = false;
    b.eeprom.clear();
    b.pending = PendingReply{};
}

double seconds(uint64_t time_us) { return static_cast<double>(time_us) / 1e6; }

} // namespace kalvesta::sim
