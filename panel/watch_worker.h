// Watch mode: the panel follows a board that a board server serves, holding none. A thread of
// its own keeps the watching link (the network driver's, reused), and turns what the server
// tells into the page's events: the lease ("lease"), each served exchange in the columns
// kalvesta-cli decode prints ("served"), the events the server could not send ("missed") and
// the link's state ("link"). No library and no driver is loaded.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "board_description.h"
#include "link.h"
#include "recording.h"

namespace kalvesta::panel {

class WatchWorker {
  public:
    // Called on the watching thread with an event's name and its JSON text.
    using Publish = std::function<void(const std::string& name, const std::string& data)>;

    WatchWorker(kalvesta::remote::ClientSettings settings, Publish publish,
                const kalvesta::hosts::BoardDescription* description);
    ~WatchWorker();
    WatchWorker(const WatchWorker&) = delete;
    WatchWorker& operator=(const WatchWorker&) = delete;

    // Any thread: what a page that opens its event stream is shown first.
    [[nodiscard]] nlohmann::json state() const;
    void stop();

    // The served exchange a call makes, given the send before it of the same session: the
    // row's columns as kalvesta-cli decode prints them, and the result words decoded.
    [[nodiscard]] static nlohmann::json row_of(const kalvesta::drivers::RecordedCall& call,
                                               const kalvesta::drivers::RecordedCall* send,
                                               const kalvesta::hosts::BoardDescription* description);

  private:
    void on_news(kalvesta::remote::WatchNews news, const std::string& text);
    void on_call(const std::string& line);
    void publish(const nlohmann::json& event);
    void keep(const nlohmann::json& row);

    std::string server_;
    uint32_t board_;
    Publish publish_;
    const kalvesta::hosts::BoardDescription* description_;
    kalvesta::remote::Link link_;
    // The watching thread's own: the last send of each session, for the fetch that follows.
    std::map<uint64_t, kalvesta::drivers::RecordedCall> sends_;

    mutable std::mutex mutex_;
    nlohmann::json lease_;           // null until the server told it
    nlohmann::json link_state_;      // {"up": bool, "reason": text}
    std::deque<nlohmann::json> rows_; // the latest served exchanges, oldest first
    uint64_t missed_ = 0;

    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace kalvesta::panel
