/*
 * Each listening page has one queue of shared messages, written to its socket one at a time. The
 * hub posts a published event to the network thread, where every open stream passes it through a
 * per-second limit and then queues it. The hub holds only weak references: a stream lives through
 * its own pending read and write, and closing the socket ends both. A place in the shared count is
 * taken before a stream exists and given back when it closes.
 */
#include "event_stream.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include "panel_limits.h"

namespace kalvesta::panel {
namespace {

// A page that takes none of its events for this many (some twenty seconds at the most
// events a second it is sent) is cut off rather than let the server's memory grow; its
// browser reconnects.
constexpr std::size_t most_waiting = 4096;

// No length is given: the response goes on until the connection closes.
const std::string header = "HTTP/1.1 200 OK\r\n"
                           "Content-Type: text/event-stream\r\n"
                           "Cache-Control: no-store\r\n"
                           "X-Content-Type-Options: nosniff\r\n"
                           "Connection: close\r\n"
                           "\r\n";

} // namespace

StreamPlace& StreamPlace::operator=(StreamPlace&& other) noexcept {
    if (this != &other) {
        // The place already held must be returned to the count before it is overwritten.
        give_back();
        taken_ = std::move(other.taken_);
    }
    return *this;
}

void StreamPlace::give_back() {
    // Empty after a move or an earlier return, so a place is counted back once even though both
    // close() and the destructor call this.
    if (taken_) {
        --*taken_;
        taken_.reset();
    }
}

void EventStream::open(std::shared_ptr<const std::string> first) {
    // The socket arrives with the deadline of its HTTP session, which would otherwise cut off a
    // quiet stream.
    stream_.expires_never();
    second_begun_ = now_();
    queue_.push_back(std::make_shared<const std::string>(header));
    queue_.push_back(std::move(first));
    write_next();
    watch_for_close();
}

void EventStream::send(std::shared_ptr<const std::string> message) {
    if (closed_) {
        return;
    }
    const auto now = now_();
    if (now - second_begun_ >= std::chrono::seconds(1)) {
        // The new second starts at this message, not at a multiple of the old one. The notice of
        // drops skips the limit and waits for a message to arrive: after the last one, a remaining
        // count is not reported.
        second_begun_ = now;
        sent_this_second_ = 0;
        if (dropped_ > 0) {
            queue(EventHub::message("dropped", R"({"type":"dropped","count":)" + std::to_string(dropped_) + "}"));
            dropped_ = 0;
        }
    }
    if (sent_this_second_ >= limits::most_events_per_second) {
        ++dropped_;
        return;
    }
    ++sent_this_second_;
    queue(std::move(message));
}

void EventStream::queue(std::shared_ptr<const std::string> message) {
    // Checked again here because queueing the notice of drops may itself have closed the stream.
    if (closed_) {
        return;
    }
    if (queue_.size() >= most_waiting) {
        close();
        return;
    }
    queue_.push_back(std::move(message));
    if (!writing_) {
        write_next();
    }
}

void EventStream::write_next() {
    if (closed_ || queue_.empty()) {
        writing_ = false;
        return;
    }
    // Stays set until the queue runs empty, so queue() does not start a second write whose bytes
    // could mix with the first.
    writing_ = true;
    boost::asio::async_write(stream_, boost::asio::buffer(*queue_.front()),
                             [self = shared_from_this()](boost::system::error_code error, std::size_t) {
                                 // The message written stays queued until here: its bytes
                                 // are the write's buffer.
                                 self->queue_.pop_front();
                                 if (error) {
                                     self->close();
                                     return;
                                 }
                                 self->write_next();
                             });
}

// A page sends nothing on its event stream: a read that ends means it went away.
void EventStream::watch_for_close() {
    stream_.async_read_some(boost::asio::buffer(scratch_),
                            [self = shared_from_this()](boost::system::error_code error, std::size_t) {
                                if (error) {
                                    self->close();
                                } else {
                                    self->watch_for_close();
                                }
                            });
}

void EventStream::close() {
    if (closed_) {
        return;
    }
    // Set before anything else, so that handlers which still complete find the stream closed and
    // queue or write nothing more.
    closed_ = true;
    place_.give_back();
    // A write in progress still uses the front message; the rest can go.
    queue_.erase(writing_ && !queue_.empty() ? queue_.begin() + 1 : queue_.begin(), queue_.end());
    boost::system::error_code ignored;
    stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    stream_.socket().close(ignored);
}

std::shared_ptr<const std::string> EventHub::message(const std::string& name, const std::string& data) {
    // A blank line ends an event, so neither argument may contain a line break; JSON dumped
    // without indentation has none.
    return std::make_shared<const std::string>("event: " + name + "\ndata: " + data + "\n\n");
}

void EventHub::publish(const std::string& name, const std::string& data) {
    // The text is built once on the caller's thread and shared by all streams; the list itself is
    // read only in the posted handler.
    boost::asio::post(io_, [this, text = message(name, data)] {
        for (const auto& weak : streams_) {
            if (const auto stream = weak.lock()) {
                stream->send(text);
            }
        }
    });
}

void EventHub::add(const std::shared_ptr<EventStream>& stream) {
    // Gone and closed streams are cleared out only here, so the list does not grow with each
    // reconnect.
    std::erase_if(streams_, [](const std::weak_ptr<EventStream>& weak) {
        const auto open = weak.lock();
        return !open || open->closed();
    });
    streams_.push_back(stream);
}

std::optional<StreamPlace> EventHub::take_place() {
    std::size_t taken = taken_->load();
    do {
        // When another thread changes the count first, the exchange fails and loads the new value
        // into `taken`, which is then checked against the limit again.
        if (taken >= limits::most_event_streams) {
            return std::nullopt;
        }
    } while (!taken_->compare_exchange_weak(taken, taken + 1));
    return StreamPlace(taken_);
}

} // namespace kalvesta::panel
