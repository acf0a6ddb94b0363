// The state of the one virtual board: what earlier commands left for later ones.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "config.h"
#include "signals.h"

namespace kalvesta::sim {

// A multimeter-style measurement, keyed by the code of its results command.
struct Meter {
    bool started = false;
    std::array<int32_t, 8> start_words{};
    int32_t readings = 0;
    bool have_extremes = false;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t zero = 0;
};

// A scope set-up, keyed by the code of its results command.
struct CaptureSetup {
    int32_t period_us = 0; // 0: from the configured sample rate
    int32_t samples = 0;   // per channel; 0: as many as fit
};

// A running rolling acquisition, keyed by the code of its results command.
struct Rolling {
    int32_t period_us = 0;
    int32_t per_read = 0;
    uint64_t start_time_us = 0;
    uint64_t next_index = 0;
    int32_t reads = 0;
};

struct PendingReply {
    bool ready = false;
    bool fetch_fails = false;
    std::vector<uint8_t> bytes;
    size_t serial_bytes = 0; // serial bytes that leave the loopback queue once fetched
};

inline constexpr size_t kEepromSize = 8192;
inline constexpr size_t kSerialQueueLimit = 4096;
inline constexpr size_t kPorts = 16;

struct Board {
    bool loaded = false;
    Config config;
    std::string eeprom_file;
    std::vector<uint8_t> eeprom;

    Noise noise;
    uint64_t time_us = 0;
    int32_t captures = 0;
    std::map<uint8_t, Meter> meters;
    std::map<uint8_t, CaptureSetup> setups;
    std::map<uint8_t, Rolling> rolling;
    bool calibration_stored = false;
    bool teeth_started = false;
    std::array<int32_t, kPorts> ports{};
    std::vector<uint8_t> serial;

    PendingReply pending;
    std::string started_as_said; // the last card kind message, not repeated at every start
};

Board& board();

// Reads the configuration and the EEPROM file anew (at every LoadMeasDrivers).
void load_board(Board& b);
// Loads them once when a command comes before any LoadMeasDrivers.
void ensure_loaded(Board& b);
// What initialising or resetting the board clears: every measurement, the serial queue,
// board time. The configuration and the EEPROM stay.
void restart_board(Board& b);
// At a start (InitialiseMeasBoard, ResetMeasBoard): says on standard error when the host
// started the board as another card kind than it answers as (config.h), once for each
// such pair of kinds in a row.
void say_started_as(Board& b);
// Forgets the loaded configuration and EEPROM (CleanupMeas): the next use reads the files.
void unload_board(Board& b);

double seconds(uint64_t time_us);

} // namespace kalvesta::sim
