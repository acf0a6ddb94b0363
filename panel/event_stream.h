// Server-sent events: the pages that listen, and the events the board thread publishes to
// them. Everything here runs on the network thread; publish() and take_place() may be called
// from any.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/beast/core/tcp_stream.hpp>

namespace kalvesta::panel {

// A place among the open event streams, held from the request's check until its stream closes
// (or until it is dropped unused): checking the count and taking a place are one step, so
// requests that arrive together cannot all pass the check.
class StreamPlace {
  public:
    explicit StreamPlace(std::shared_ptr<std::atomic<std::size_t>> taken) : taken_(std::move(taken)) {}
    ~StreamPlace() { give_back(); }
    StreamPlace(StreamPlace&& other) noexcept : taken_(std::move(other.taken_)) {}
    StreamPlace& operator=(StreamPlace&& other) noexcept;
    StreamPlace(const StreamPlace&) = delete;
    StreamPlace& operator=(const StreamPlace&) = delete;

    void give_back();

  private:
    std::shared_ptr<std::atomic<std::size_t>> taken_;
};

class EventStream : public std::enable_shared_from_this<EventStream> {
  public:
    using Clock = std::chrono::steady_clock;
    using Now = Clock::time_point (*)();

    EventStream(boost::beast::tcp_stream stream, StreamPlace place, Now now = &Clock::now)
        : stream_(std::move(stream)), place_(std::move(place)), now_(now) {}

    // Writes the response header, then whatever is sent.
    void open(std::shared_ptr<const std::string> first);
    // Beyond the events a second that a page is sent, the message is dropped and counted; the
    // count goes out as a "dropped" event before the first message of a later second.
    void send(std::shared_ptr<const std::string> message);
    [[nodiscard]] bool closed() const { return closed_; }

  private:
    void queue(std::shared_ptr<const std::string> message);
    void write_next();
    void watch_for_close();
    void close();

    boost::beast::tcp_stream stream_;
    StreamPlace place_;
    Now now_;
    std::deque<std::shared_ptr<const std::string>> queue_;
    bool writing_ = false;
    bool closed_ = false;
    char scratch_[64]{};
    // This second's count of events sent, and of those dropped.
    Clock::time_point second_begun_{};
    std::size_t sent_this_second_ = 0;
    std::size_t dropped_ = 0;
};

class EventHub {
  public:
    explicit EventHub(boost::asio::io_context& io) : io_(io) {}

    // Any thread.
    void publish(const std::string& name, const std::string& data);
    // Nothing when every place is taken.
    [[nodiscard]] std::optional<StreamPlace> take_place();

    // The network thread.
    void add(const std::shared_ptr<EventStream>& stream);

    [[nodiscard]] static std::shared_ptr<const std::string> message(const std::string& name, const std::string& data);

  private:
    boost::asio::io_context& io_;
    std::vector<std::weak_ptr<EventStream>> streams_;
    std::shared_ptr<std::atomic<std::size_t>> taken_ = std::make_shared<std::atomic<std::size_t>>(0);
};

} // namespace kalvesta::panel
