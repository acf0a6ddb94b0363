// Server-sent events: the pages that listen, and the events the board thread publishes to
// them. Everything here runs on the network thread; publish() may be called from any.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/beast/core/tcp_stream.hpp>

namespace kalvesta_panel {

class EventStream : public std::enable_shared_from_this<EventStream> {
  public:
    explicit EventStream(boost::beast::tcp_stream stream) : stream_(std::move(stream)) {}

    // Writes the response header, then whatever is sent.
    void open(std::shared_ptr<const std::string> first);
    void send(std::shared_ptr<const std::string> message);
    [[nodiscard]] bool closed() const { return closed_; }

  private:
    void write_next();
    void watch_for_close();
    void close();

    boost::beast::tcp_stream stream_;
    std::deque<std::shared_ptr<const std::string>> queue_;
    bool writing_ = false;
    bool closed_ = false;
    char scratch_[64]{};
};

class EventHub {
  public:
    explicit EventHub(boost::asio::io_context& io) : io_(io) {}

    // Any thread.
    void publish(const std::string& name, const std::string& data);

    // The network thread.
    void add(const std::shared_ptr<EventStream>& stream);
    [[nodiscard]] std::size_t listeners();

    [[nodiscard]] static std::shared_ptr<const std::string> message(const std::string& name, const std::string& data);

  private:
    boost::asio::io_context& io_;
    std::vector<std::weak_ptr<EventStream>> streams_;
};

} // namespace kalvesta_panel
