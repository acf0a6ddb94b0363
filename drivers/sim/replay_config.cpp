/*
 * Turns one key and its value into a change of the replay settings and answers with an empty
 * string, or with the error text to show. A refused value leaves the settings as they were.
 */
#include <sstream>

#include "config.h"

namespace kalvesta::sim {
namespace {

// One entry of replay.ignore: N (both classes), measure.N or system.N; N is 0 to 255.
bool ignore_entry(ReplaySettings& replay, const std::string& entry) {
    const size_t dot = entry.find('.');
    const std::string family = dot == std::string::npos ? "" : entry.substr(0, dot);
    const std::string digits = dot == std::string::npos ? entry : entry.substr(dot + 1);
    // The dot is tested apart from the family, so ".5" is refused while "5" passes. Three digits
    // at most keep std::stoul from throwing; "007" is read as 7.
    if ((dot != std::string::npos && family != "measure" && family != "system") || digits.empty() ||
        digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const unsigned long code = std::stoul(digits);
    if (code > 255) {
        return false;
    }
    // Row 0 holds system codes and row 1 measure codes. A bare "12" has an empty family, passes
    // both tests and sets both rows.
    if (family != "measure") {
        replay.ignore[0][code] = true;
    }
    if (family != "system") {
        replay.ignore[1][code] = true;
    }
    return true;
}

} // namespace

std::string set_replay_key(ReplaySettings& replay, const std::string& key, const std::string& value) {
    if (key == "replay") {
        replay.file = value;
        return "";
    }
    if (key == "replay.match") {
        if (value != "strict" && value != "lenient") {
            return "\"" + value + "\" is not strict or lenient";
        }
        replay.match = value == "strict" ? ReplayMatch::Strict : ReplayMatch::Lenient;
        return "";
    }
    if (key == "replay.ignore") {
        // Like every key, the last good line sets the whole value: lines do not add up.
        ReplaySettings parsed;
        std::string spaced = value;
        for (char& c : spaced) {
            c = c == ',' ? ' ' : c;
        }
        std::istringstream entries(spaced);
        for (std::string entry; entries >> entry;) {
            // Entries go into a fresh object, so "3,999" fails at 999 without having set 3 in the
            // caller's settings.
            if (!ignore_entry(parsed, entry)) {
                return "\"" + entry + "\" is not a code (N, measure.N or system.N, N 0 to 255)";
            }
        }
        replay.ignore = parsed.ignore;
        return "";
    }
    return "unknown key (replay, replay.match and replay.ignore)";
}

} // namespace kalvesta::sim
