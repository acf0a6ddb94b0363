/*
 * Runs the panel's actions as sequences of library exports and turns the results into JSON events.
 * An action creates its event with event_of and passes it to call, which invokes one export, notes
 * it in the event's calls and, on failure, its errors, and keeps the note in last_ for last_calls.
 * A failed call does not end a sequence by itself; the action looks at succeeded where it needs
 * the result. Raw words and samples get their units and times from description_.
 */
#include "bench_board.h"

#include <algorithm>

#include "exports_table.h"
#include "library.h"
#include "output.h"
#include <tuple>

namespace kalvesta::panel {
namespace {

using kalvesta::hosts::Unit;

json unit_json(const std::optional<Unit>& unit) {
    if (!unit) {
        return nullptr;
    }
    return {{"symbol", unit->symbol}, {"quantity", unit->quantity}, {"scale", unit->scale}};
}

json channel_json(int channel, const std::vector<std::int16_t>& samples, std::size_t count,
                  const std::optional<Unit>& unit) {
    // Keeps the end iterator inside the vector when count asks for more samples than there are.
    count = std::min(count, samples.size());
    return {
        {"channel", channel},
        {"unit", unit_json(unit)},
        {"samples", std::vector<std::int16_t>(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(count))}};
}

// A result word as the description gives it: its value in its unit, else the raw word.
json reading_json(const kalvesta::hosts::ResultValue& value) {
    if (!value.unit) {
        return {{"value", value.raw}, {"symbol", nullptr}, {"name", value.name}};
    }
    return {{"value", value.value}, {"symbol", value.unit->symbol}, {"name", value.name}};
}

// per_second is how many of the wanted units make a second: 0.001 s with 1e6 gives 1000
// microseconds. An unknown time becomes null rather than 0.
json time_json(const std::optional<double>& seconds, double per_second) {
    return seconds ? json(*seconds * per_second) : json(nullptr);
}

// Both arrays are there from the start, so an event without failures still carries an empty errors
// list.
json event_of(const char* type) { return {{"type", type}, {"calls", json::array()}, {"errors", json::array()}}; }

} // namespace

std::int32_t most_samples(Channels channels) {
    // Both channels share the data part of a block or rolling record.
    return channels == Channels::both ? 500 : 1000;
}

std::int32_t most_period_us() { return 1'000'000; }

// words are the export's parameters without the board, so words[0] belongs to args[1] of the
// signature. An export that the library lacks is not invoked, but still gets a note, with a null
// code.
BenchBoard::Called BenchBoard::call(std::string_view name, const std::vector<std::int32_t>& words, json& event) {
    Called called;
    const kalvesta::cli::ExportSpec* signature = kalvesta::cli::find_export(name);
    const kalvesta::cli::AnyEntry entry = kalvesta::cli::find_entry(std::string(name));
    std::string typed(name);
    for (std::int32_t w : words) {
        typed.append(1, ' ').append(std::to_string(w));
    }
    // A channel's calls are told apart: each channel's last result is shown.
    const bool by_channel = signature != nullptr && signature->args.size() > 1 &&
                            signature->args[1].kind == kalvesta::cli::ArgKind::channel && !words.empty();
    // _VOLTMETRE_RESULTATS gets one key for channel 1 and another for channel 2; other parameters
    // do not split an export's entry.
    std::string key(name);
    if (by_channel) {
        key.append(1, ' ').append(std::to_string(words[0]));
    }
    json note = {{"name", typed}, {"key", key}};
    if (signature == nullptr || entry == nullptr) {
        note["code"] = nullptr;
        note["meaning"] = "not exported by the loaded Kalvesta library";
    } else {
        std::vector<kalvesta::cli::TypedArg> args;
        for (std::int32_t w : words) {
            kalvesta::cli::TypedArg arg;
            // The cast keeps the bit pattern: -1 goes in as 0xFFFFFFFF.
            arg.number = static_cast<std::uint32_t>(w);
            args.push_back(arg);
        }
        called.outcome = kalvesta::cli::invoke_export(*signature, entry, args, setting_);
        called.succeeded = kalvesta::cli::is_success(*signature, called.outcome.code);
        note["code"] = called.outcome.code;
        note["meaning"] = kalvesta::cli::result_meaning(*signature, called.outcome.code);
    }
    note["ok"] = called.succeeded;
    event["calls"].push_back(note);
    if (!called.succeeded) {
        // Reads like "_SCOPE_RUN 0 -> 254: " and then the meaning; a dash replaces the code when
        // nothing was invoked.
        event["errors"].push_back(note["name"].get<std::string>() + " -> " +
                                  (note["code"].is_null() ? std::string("-") : std::to_string(called.outcome.code)) +
                                  ": " + note["meaning"].get<std::string>());
    }
    // Replaces the earlier note under this key, so last_ does not grow with repeated reads.
    last_[key] = note;
    return called;
}

json BenchBoard::last_calls() const {
    json calls = json::array();
    for (const auto& [name, note] : last_) {
        calls.push_back(note);
    }
    return calls;
}

json BenchBoard::info_texts() {
    json event = event_of("info");
    event["texts"] = json::object();
    for (const char* name : {"_INFO_BOOT", "_INFO_APPLI", "_INFO_APPLI_ENCOURS"}) {
        const Called called = call(name, {}, event);
        event["texts"][name] = called.succeeded ? json(called.outcome.text) : json(nullptr);
    }
    return event;
}

json BenchBoard::start_meters() {
    json event = event_of("meters_started");
    for (const char* name : {"_VOLTMETRE_START", "_AMPEREMETRE_START"}) {
        for (std::int32_t channel : {1, 2}) {
            (void)call(name, {channel, 0, 0, 0, 0, 0}, event);
        }
    }
    return event;
}

json BenchBoard::read_meters() {
    json event = event_of("readings");
    event["channels"] = json::array();
    for (std::int32_t channel : {1, 2}) {
        json reading = {{"channel", channel}};
        const Called voltage = call("_VOLTMETRE_RESULTATS", {channel}, event);
        const Called current = call("_AMPEREMETRE_RESULTATS", {channel}, event);
        for (const auto& [key, read, name] : {std::tuple{"voltage", &voltage, "_VOLTMETRE_RESULTATS"},
                                              std::tuple{"current", &current, "_AMPEREMETRE_RESULTATS"}}) {
            // Only the first result word is shown. A failed read, or one with no described word,
            // becomes null without losing the channel's other reading.
            const auto values = kalvesta::hosts::result_meaning(description_, name, read->outcome.words);
            reading[key] = read->succeeded && !values.empty() ? reading_json(values[0]) : json(nullptr);
        }
        event["channels"].push_back(reading);
    }
    return event;
}

json BenchBoard::capture_scope(Channels channels, const CaptureWords& words) {
    json event = event_of("scope");
    const bool both = channels == Channels::both;
    // The enumerators for a single channel must equal the board's channel numbers, as the value is
    // sent unchanged. With both channels the 1 goes unused.
    const std::int32_t channel = both ? 1 : static_cast<std::int32_t>(channels);
    if (both) {
        (void)call("_SCOPE_INIT_ACQUIS_V1V2", {words.period_us, words.samples, 0, 0, 0, 0, 0, 0}, event);
    } else {
        (void)call("_SCOPE_INIT_ACQUIS", {channel, words.period_us, words.samples, 0, 0, 0}, event);
    }
    (void)call("_SCOPE_RUN", {0}, event);
    const Called read = both ? call("_SCOPE_RESULTATS_V1V2", {}, event) : call("_SCOPE_RESULTATS", {channel}, event);
    (void)call("_SCOPE_STOP", {0}, event);
    event["channels"] = json::array();
    // Checked only after _SCOPE_STOP has been called, so a failed read does not skip the stop;
    // channels is then an empty array.
    if (!read.succeeded) {
        return event;
    }
    const auto& header = read.outcome.header;
    const kalvesta::hosts::RecordMeaning meaning = kalvesta::hosts::record_meaning(
        description_, kalvesta::hosts::RecordFamily::block, kalvesta::hosts::current_card_kind(), header);
    event["header"] = header;
    event["period_us"] = time_json(meaning.period_s, 1e6);
    event["first_sample_s"] = time_json(meaning.first_sample_s, 1.0);
    for (std::size_t c = 0; c < read.outcome.channels.size(); ++c) {
        const auto& samples = read.outcome.channels[c];
        // In a one-channel read the index does not tell the channel, so the number comes from the
        // request: channel 2 is reported as 2, not 1.
        const int number = both ? static_cast<int>(c) + 1 : channel;
        event["channels"].push_back(channel_json(number, samples, kalvesta::hosts::shown_samples(meaning, samples.size()),
                                                 meaning.units[c % 2]));
    }
    return event;
}

// Only starts the acquisition; the samples are fetched by later read_rolling calls.
json BenchBoard::start_rolling(const CaptureWords& words) {
    json event = event_of("rolling_started");
    (void)call("_START_ROLLING_V1V2", {words.period_us, words.samples, 0, 0, 0}, event);
    return event;
}

RollingRead BenchBoard::read_rolling() {
    RollingRead read;
    read.event = event_of("rolling");
    const Called called = call("_ROLLING_RESULTATS_V1V2", {}, read.event);
    read.succeeded = called.succeeded;
    // A failed read returns the event without period or channels, holding just the call and its
    // error.
    if (!called.succeeded) {
        return read;
    }
    const auto& header = called.outcome.header;
    const kalvesta::hosts::RecordMeaning meaning = kalvesta::hosts::record_meaning(
        description_, kalvesta::hosts::RecordFamily::rolling, kalvesta::hosts::current_card_kind(), header);
    read.event["read"] = meaning.read ? json(*meaning.read) : json(nullptr);
    read.event["period_us"] = time_json(meaning.period_s, 1e6);
    read.event["first_sample_s"] = time_json(meaning.first_sample_s, 1.0);
    read.event["channels"] = json::array();
    std::size_t longest = 0;
    for (std::size_t c = 0; c < called.outcome.channels.size(); ++c) {
        const auto& samples = called.outcome.channels[c];
        longest = std::max(longest, samples.size());
        read.event["channels"].push_back(
            channel_json(static_cast<int>(c) + 1, samples, samples.size(), meaning.units[c % 2]));
    }
    // Paced by the period where the description gives it; else read as often as allowed.
    read.span_us = static_cast<std::uint64_t>(double(longest) * meaning.period_s.value_or(0) * 1e6);
    return read;
}

} // namespace kalvesta::panel
