// Every limit of the panel's server in one place, each with the reason for its value. The
// README's section on the panel states them; whoever changes one changes it there too.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace kalvesta::panel::limits {

// Connections that have not shown the token yet. When all of these are held, the oldest gives
// way to the newcomer: whoever reaches the port without the token can crowd out only others
// without it, never the page's next request.
inline constexpr std::size_t most_untrusted_connections = 32;
// Connections that have shown the token: a browser opens up to six to one address, so a few
// pages and scripts fit. A connection beyond them is refused with 503.
inline constexpr std::size_t most_trusted_connections = 32;
// A bench has a few pages open; more streams than this are refused, not served.
inline constexpr std::size_t most_event_streams = 16;

// A connection without the token has this long to send its whole request: a page sends its
// request at once, a slow sender only holds a slot.
inline constexpr auto untrusted_deadline = std::chrono::seconds(5);
// A connection with the token may wait this long between requests, and any write this long.
inline constexpr auto idle_timeout = std::chrono::seconds(30);
inline constexpr std::size_t most_header_bytes = 8 * 1024;
inline constexpr std::size_t most_body_bytes = 4 * 1024;

// Rolling reads come at least this far apart, whatever the acquisition's pace: a chunk of one
// sample at 1 us would otherwise be read, and sent to every page, as fast as the board thread
// can go.
inline constexpr auto shortest_rolling_interval = std::chrono::milliseconds(10);
// Each page gets at most this many events a second (100 rolling reads, the readings, the
// scope and the answers to requests fit well); beyond it events are dropped, and the page is
// told how many before its next event of a later second.
inline constexpr std::size_t most_events_per_second = 200;
// A scope capture holds the board thread, and Quit, until it ends: one configured to last
// longer than this (samples times period) is refused.
inline constexpr std::int64_t longest_scope_us = 10'000'000;

} // namespace kalvesta::panel::limits
