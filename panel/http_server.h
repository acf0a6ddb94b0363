// The panel's HTTP server: one page, its script and style, the event stream and a few
// calls, on one network thread. Requests that need the board become jobs of the board
// thread, whose answer comes back to the network thread to be written.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "board_worker.h"
#include "connection_slots.h"
#include "event_stream.h"
#include "panel_limits.h"

namespace kalvesta::panel {

struct ServerContext {
    boost::asio::io_context& io;
    EventHub& hub;
    // The board thread; none in watch mode, where the page is shown watch_state() first and
    // every call that would drive a board is refused.
    BoardWorker* worker;
    std::function<json()> watch_state;
    std::string token;
    std::uint16_t port = 0;
    ConnectionSlots slots{limits::most_untrusted_connections, limits::most_trusted_connections};
};

// Accepts on the bound acceptor until the io_context stops.
void serve(const std::shared_ptr<ServerContext>& context, boost::asio::ip::tcp::acceptor& acceptor);

} // namespace kalvesta::panel
