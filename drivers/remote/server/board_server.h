// The board server: boards of one driver library, served over one binary WebSocket per
// client. The network thread (the io_context's one thread) holds every connection, session
// and lease; each board's driver calls run on that board's worker.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "driver_calls.h"
#include "keys.h"
#include "served_log.h"

namespace kalvesta::remote {

struct ServerOptions {
    std::vector<uint32_t> boards{0};
    std::string address = "127.0.0.1"; // loopback unless told otherwise
    uint16_t port = 7431;              // 0: any free port
    std::chrono::milliseconds lease{10000};
    // PEM files; with a certificate every connection is TLS, without one none is.
    std::string tls_certificate;
    std::string tls_key;
};

class BoardServer {
  public:
    BoardServer(boost::asio::io_context& io, ServerOptions options, const drivers::DriverCalls& driver, Keys keys,
                ServedLog& log);
    ~BoardServer();
    BoardServer(const BoardServer&) = delete;
    BoardServer& operator=(const BoardServer&) = delete;

    // Binds and starts accepting; empty, or why not.
    [[nodiscard]] std::string start();
    [[nodiscard]] uint16_t port() const;
    // Closes every connection and lets the boards go (run on the network thread).
    void stop();

    struct State;

  private:
    std::shared_ptr<State> state_;
};

} // namespace kalvesta::remote
