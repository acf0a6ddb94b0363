#include "link.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#if KALVESTA_REMOTE_TLS
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "tls.h"
#endif

#include <algorithm>
#include <variant>

#include "seal.h"
#include "session_messages.h"

namespace kalvesta::remote {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;
using PlainStream = websocket::stream<tcp::socket>;
#if KALVESTA_REMOTE_TLS
namespace ssl = boost::asio::ssl;
using TlsStream = websocket::stream<ssl::stream<tcp::socket>>;
#endif

struct Link::Connection {
#if KALVESTA_REMOTE_TLS
    // TLS when a fingerprint is pinned, plain otherwise.
    explicit Connection(const std::string& fingerprint) {
        if (fingerprint.empty()) {
            ws.emplace<PlainStream>(io);
        } else {
            tls.emplace(ssl::context::tls_client);
            client_context(*tls, fingerprint);
            ws.emplace<TlsStream>(io, *tls);
        }
    }

    // Runs operation on the WebSocket, whichever it is.
    template <typename Operation> decltype(auto) with(Operation&& operation) {
        if (auto* plain = std::get_if<PlainStream>(&ws)) {
            return operation(*plain);
        }
        return operation(std::get<TlsStream>(ws));
    }
#else
    // Settings that pin a fingerprint are refused before a connection is made (settings.cpp).
    explicit Connection(const std::string& /*fingerprint*/) { ws.emplace<PlainStream>(io); }
    template <typename Operation> decltype(auto) with(Operation&& operation) {
        return operation(std::get<PlainStream>(ws));
    }
#endif
    tcp::socket& socket() {
        return with([](auto& s) -> tcp::socket& { return beast::get_lowest_layer(s); });
    }

    boost::asio::io_context io{1};
#if KALVESTA_REMOTE_TLS
    std::optional<ssl::context> tls;
    std::variant<std::monostate, PlainStream, TlsStream> ws;
#else
    std::variant<std::monostate, PlainStream> ws;
#endif
    beast::flat_buffer buffer;
    SessionKey key{}; // this connection's, once the server has sent its challenge

    // Runs one asynchronous operation to its end or to the deadline; past the deadline the
    // socket is closed, which ends the operation, and the connection is no longer usable.
    template <typename Start> beast::error_code run(Start start, Clock::time_point deadline) {
        std::optional<beast::error_code> done;
        start([&done](beast::error_code error, auto&&...) { done = error; });
        io.restart();
        while (!done && Clock::now() < deadline && !io.stopped()) {
            io.run_one_until(deadline);
        }
        if (!done) {
            beast::error_code ignored;
            socket().close(ignored);
            io.restart();
            io.run();
            return beast::error::timeout;
        }
        return *done;
    }
};

namespace {

std::span<const uint8_t> bytes_of(const beast::flat_buffer& buffer) {
    return {static_cast<const uint8_t*>(buffer.cdata().data()), buffer.cdata().size()};
}

} // namespace

Link::Link(ClientSettings settings) : settings_(std::move(settings)) {}

Link::~Link() {
    {
        const std::lock_guard locked(pinger_mutex_);
        stopping_ = true;
    }
    pinger_wake_.notify_one();
    if (pinger_.joinable()) {
        pinger_.join();
    }
    try {
        release();
    } catch (...) {
        // The process is ending: the server lets the board go when the lease runs out.
    }
}

std::vector<uint8_t> Link::frame(FrameCall call, uint64_t request, std::span<const uint8_t> body) const {
    FrameHeader header;
    header.call = call;
    header.session = session_;
    header.request = request;
    return encode_frame(header, body);
}

Clock::duration Link::attempt_time(const CallRequest& request) {
    Clock::duration time = kLinkAllowance;
    if (request.call == DriverCall::SendMeasBoardCmd && request.command) {
        time += std::chrono::milliseconds(request.command->Timeout);
    }
    return time;
}

Clock::time_point Link::deadline_for(const CallRequest& request) const {
    auto timeout = std::chrono::milliseconds(settings_.timeout_ms);
    if (request.call == DriverCall::SendMeasBoardCmd && request.command) {
        timeout += std::chrono::milliseconds(request.command->Timeout);
    }
    return Clock::now() + timeout;
}

void Link::drop() { connection_.reset(); }

bool Link::connect(Clock::time_point deadline, std::string& why) {
    // Backing off between tries, so that a server that is down is not hammered; the wait never
    // runs past the call's deadline.
    if (const auto now = Clock::now(); now < next_try_) {
        if (next_try_ >= deadline) {
            why = last_failure_.empty() ? "the server was not reached in time" : last_failure_;
            return false;
        }
        std::this_thread::sleep_until(next_try_);
    }
    refused_ = false;
    auto c = std::make_unique<Connection>(settings_.fingerprint);
    const auto failed = [&](const std::string& what) {
        why = "the server " + settings_.host + ":" + settings_.port + ": " + what;
        last_failure_ = why;
        next_try_ = Clock::now() + backoff_;
        backoff_ = std::min<Clock::duration>(backoff_ * 2, kLongestBackoff);
        return false;
    };
    tcp::resolver resolver(c->io);
    beast::error_code error;
    const auto endpoints = resolver.resolve(settings_.host, settings_.port, error);
    if (error) {
        return failed(error.message());
    }
    error = c->run([&](auto handler) { boost::asio::async_connect(c->socket(), endpoints, handler); }, deadline);
    if (error) {
        return failed(error.message());
    }
    c->socket().set_option(tcp::no_delay(true), error);
#if KALVESTA_REMOTE_TLS
    if (auto* tls = std::get_if<TlsStream>(&c->ws)) {
        error = c->run([&](auto handler) { tls->next_layer().async_handshake(ssl::stream_base::client, handler); },
                       deadline);
        if (error) {
            // A certificate that is not the pinned one fails here, before anything is sent, and
            // fails again however often it is tried.
            const bool refused = error.category() == boost::asio::error::get_ssl_category();
            failed("TLS: " + error.message() +
                   (refused ? " (is the server's certificate the one whose fingerprint is pinned?)" : ""));
            refused_ = refused;
            return false;
        }
    }
#endif
    c->with([](auto& s) {
        s.binary(true);
        s.read_message_max(kHeaderSize + kMostBody + kSealSize);
    });
    error = c->run([&](auto handler) { c->with([&](auto& s) { s.async_handshake(settings_.host, "/", handler); }); },
                   deadline);
    if (!error) {
        error = c->run([&](auto handler) { c->with([&](auto& s) { s.async_read(c->buffer, handler); }); }, deadline);
    }
    if (error) {
        return failed(error.message());
    }
    const Decoded challenge = decode_frame(bytes_of(c->buffer));
    if (!challenge.frame || challenge.frame->header.call != FrameCall::Challenge ||
        challenge.frame->body.size() != kNonceSize) {
        return failed("not a board server (" + (challenge.frame ? std::string("no challenge") : challenge.error) + ")");
    }
    Hello hello;
    hello.fields.client = settings_.client;
    hello.fields.resume_session = session_;
    hello.fields.resume_token = resume_;
    hello.proof = hello_proof(settings_.token, challenge.frame->body, hello.fields);
    c->key = connection_key(settings_.token, challenge.frame->body, settings_.client);
    c->buffer.consume(c->buffer.size());
    const auto hello_frame = frame(FrameCall::Hello, 0, encode_hello(hello));
    error = c->run(
        [&](auto handler) { c->with([&](auto& s) { s.async_write(boost::asio::buffer(hello_frame), handler); }); },
        deadline);
    if (!error) {
        error = c->run([&](auto handler) { c->with([&](auto& s) { s.async_read(c->buffer, handler); }); }, deadline);
    }
    if (error) {
        return failed(error.message());
    }
    // A welcome is sealed (the server knows the token); a refusal of the hello cannot be.
    const auto inside = unsealed(c->key, Direction::ToClient, bytes_of(c->buffer));
    const Decoded answer = decode_frame(inside ? *inside : bytes_of(c->buffer));
    if (!answer.frame) {
        return failed(answer.error);
    }
    if (!inside && (answer.frame->header.flags & kRefused) != 0) {
        failed(reason_of(answer.frame->body));
        refused_ = true; // a wrong key stays wrong: no retry
        return false;
    }
    if (!inside) {
        return failed("a welcome not sealed with this client's key");
    }
    const auto welcome = decode_welcome(answer.frame->body);
    if (!welcome) {
        return failed("a malformed welcome");
    }
    c->buffer.consume(c->buffer.size());
    const bool had_board = holds_board_;
    session_ = welcome->session;
    resume_ = welcome->resume_token;
    lease_ms_ = welcome->lease_ms;
    holds_board_ = welcome->board == settings_.board;
    connection_ = std::move(c);
    backoff_ = kFirstBackoff;
    next_try_ = {};
    if (!watching_ && !pinger_.joinable()) {
        pinger_ = std::thread([this] { keep_alive(); });
    }
    // Its lease ran out while the link was down: the board was reset and may be another's. The
    // host's next call is told, whether this or the pinger made the connection again.
    lost_ = lost_ || (had_board && !holds_board_);
    return true;
}

bool Link::acquire(std::string& why) {
    const uint64_t id = ++next_request_;
    const auto body = encode_acquire({settings_.board, settings_.wait_ms});
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(settings_.wait_ms) + std::chrono::milliseconds(settings_.timeout_ms);
    const auto reply = exchange(frame(FrameCall::Acquire, id, body), id, deadline, why);
    if (!reply) {
        return false;
    }
    const Decoded decoded = decode_frame(*reply);
    if ((decoded.frame->header.flags & kRefused) != 0) {
        why = reason_of(decoded.frame->body);
        return false;
    }
    holds_board_ = true;
    return true;
}

bool Link::ready(Clock::time_point deadline, std::string& why) {
    if (!connection_ && !connect(deadline, why)) {
        return false;
    }
    return !lost_ && (holds_board_ || acquire(why));
}

std::optional<std::vector<uint8_t>> Link::exchange(const std::vector<uint8_t>& message, uint64_t request,
                                                   Clock::time_point deadline, std::string& why) {
    Connection& c = *connection_;
    const auto out = sealed(c.key, Direction::ToServer, message);
    beast::error_code error =
        c.run([&](auto handler) { c.with([&](auto& s) { s.async_write(boost::asio::buffer(out), handler); }); },
              deadline);
    while (!error) {
        c.buffer.consume(c.buffer.size());
        error = c.run([&](auto handler) { c.with([&](auto& s) { s.async_read(c.buffer, handler); }); }, deadline);
        if (error) {
            break;
        }
        const auto inside = unsealed(c.key, Direction::ToClient, bytes_of(c.buffer));
        if (!inside) {
            why = "the server sent a message not sealed with this connection's key";
            drop();
            return std::nullopt;
        }
        const Decoded decoded = decode_frame(*inside);
        if (!decoded.frame) {
            why = "the server sent " + decoded.error;
            drop();
            return std::nullopt;
        }
        // A reply to an earlier request (answered after its caller gave up) is dropped.
        if ((decoded.frame->header.flags & kReply) != 0 && decoded.frame->header.request == request) {
            return std::vector<uint8_t>(inside->begin(), inside->end());
        }
    }
    why = error == beast::error::timeout ? "no answer from the server in time"
                                         : "the connection broke: " + error.message();
    drop();
    return std::nullopt;
}

std::optional<CallReply> Link::call(const CallRequest& request, std::string& why) {
    const std::lock_guard locked(mutex_);
    if (!settings_.error.empty()) {
        why = settings_.error;
        return std::nullopt;
    }
    const auto deadline = deadline_for(request);
    // Taken once the board is held (an acquire before it takes its own), so that the ids on
    // one connection only increase, as the server demands; kept for every retry.
    uint64_t id = 0;
    const auto body = encode_request(request);
    // The same request, with the same id, until it is answered or the deadline passes: a
    // server that had run it answers from the reply it kept.
    while (Clock::now() < deadline) {
        const bool is_ready = ready(deadline, why);
        if (lost_) {
            lost_ = false;
            why = "board " + std::to_string(settings_.board) +
                  " was lost: its lease ran out while the server was not reached";
            return std::nullopt;
        }
        if (!is_ready) {
            if (connection_ || refused_) {
                return std::nullopt; // reached, and refused
            }
            continue;
        }
        // A link that went dead says nothing: past the time the call needs and a little more, the
        // connection is given up and made again, and the request sent again on it. The server
        // answers the retry from the reply it kept, or, when the call still runs, sends that
        // reply on the new connection when it ends.
        if (id == 0) {
            id = ++next_request_;
        }
        const auto attempt = std::min(deadline, Clock::now() + attempt_time(request));
        const auto reply = exchange(frame(frame_call(request.call), id, body), id, attempt, why);
        if (!reply) {
            continue;
        }
        const Decoded decoded = decode_frame(*reply);
        if ((decoded.frame->header.flags & kRefused) != 0) {
            why = reason_of(decoded.frame->body);
            if (why.find("holds no board") != std::string::npos) {
                holds_board_ = false;
            }
            return std::nullopt;
        }
        auto answer = decode_reply(request, decoded.frame->body);
        if (!answer) {
            why = "a malformed reply";
        }
        return answer;
    }
    if (why.empty()) {
        why = "no answer from the server in time";
    }
    return std::nullopt;
}

void Link::release() {
    const std::lock_guard locked(mutex_);
    if (!connection_ || !holds_board_) {
        return;
    }
    const uint64_t id = ++next_request_;
    std::string why;
    (void)exchange(frame(FrameCall::Release, id, {}), id, Clock::now() + std::chrono::milliseconds(500), why);
    holds_board_ = false;
}

bool Link::start_watching(const WatchHandler& tell, std::string& why) {
    const uint64_t id = ++next_request_;
    BodyWriter body;
    body.u32(settings_.board);
    const auto reply = exchange(frame(FrameCall::Watch, id, body.data()), id,
                                Clock::now() + std::chrono::milliseconds(settings_.timeout_ms), why);
    if (!reply) {
        return false;
    }
    const Decoded decoded = decode_frame(*reply);
    const std::string text(decoded.frame->body.begin(), decoded.frame->body.end());
    if ((decoded.frame->header.flags & kRefused) != 0) {
        refused_ = true;
        why = text;
        drop();
        return false;
    }
    tell(WatchNews::lease, text);
    return true;
}

void Link::watch(const WatchHandler& tell, const std::atomic<bool>& stop) {
    const std::lock_guard locked(mutex_);
    watching_ = true;
    if (!settings_.error.empty()) {
        tell(WatchNews::refused, settings_.error);
        return;
    }
    while (!stop) {
        // The back-off between tries, waited here in slices, so that a stop is not held up.
        while (!stop && Clock::now() < next_try_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (stop) {
            return;
        }
        std::string why;
        if (!connect(Clock::now() + std::chrono::milliseconds(settings_.timeout_ms), why) ||
            !start_watching(tell, why)) {
            tell(refused_ ? WatchNews::refused : WatchNews::unlinked, why);
            if (refused_) {
                return;
            }
            next_try_ = std::max(next_try_, Clock::now() + backoff_);
            continue;
        }
        if (!follow(tell, stop, why)) {
            tell(WatchNews::unlinked, why);
            next_try_ = Clock::now() + backoff_;
        }
    }
}

bool Link::follow(const WatchHandler& tell, const std::atomic<bool>& stop, std::string& why) {
    Connection& c = *connection_;
    std::optional<beast::error_code> read;  // the read's end, once it ended
    std::optional<beast::error_code> wrote; // likewise the ping's write
    bool reading = false;
    bool writing = false;
    std::vector<uint8_t> ping;
    uint64_t awaited = 0; // the ping whose reply is awaited
    Clock::time_point answer_by{};
    Clock::time_point next_ping = Clock::now() + kWatchPing;
    bool alive = true;
    while (alive && !stop) {
        if (!reading) {
            c.buffer.consume(c.buffer.size());
            reading = true;
            c.with([&](auto& s) { s.async_read(c.buffer, [&read](beast::error_code error, size_t) { read = error; }); });
        }
        const auto now = Clock::now();
        if (!writing && awaited == 0 && now >= next_ping) {
            awaited = ++next_request_;
            ping = sealed(c.key, Direction::ToServer, frame(FrameCall::Ping, awaited, {}));
            writing = true;
            c.with([&](auto& s) {
                s.async_write(boost::asio::buffer(ping), [&wrote](beast::error_code error, size_t) { wrote = error; });
            });
            answer_by = now + kWatchPing + kLinkAllowance;
            next_ping = now + kWatchPing;
        }
        if (c.io.stopped()) {
            c.io.restart();
        }
        c.io.run_one_until(std::min(now + std::chrono::milliseconds(100), awaited != 0 ? answer_by : next_ping));
        if (wrote) {
            writing = false;
            alive = !*wrote;
            why = alive ? why : "the connection broke: " + wrote->message();
            wrote.reset();
        }
        if (read) {
            reading = false;
            const beast::error_code error = *read;
            read.reset();
            if (error) {
                why = "the connection broke: " + error.message();
                alive = false;
                break;
            }
            const auto inside = unsealed(c.key, Direction::ToClient, bytes_of(c.buffer));
            const Decoded decoded = inside ? decode_frame(*inside) : Decoded{};
            if (!decoded.frame) {
                why = inside ? "the server sent " + decoded.error
                             : "the server sent a message not sealed with this connection's key";
                alive = false;
                break;
            }
            const FrameHeader& header = decoded.frame->header;
            const std::string text(decoded.frame->body.begin(), decoded.frame->body.end());
            if ((header.flags & kReply) != 0) {
                awaited = header.request == awaited ? 0 : awaited;
            } else if (header.call == FrameCall::WatchedLease) {
                tell(WatchNews::lease, text);
            } else if (header.call == FrameCall::WatchedCall) {
                tell(WatchNews::call, text);
            } else if (header.call == FrameCall::WatchMissed) {
                tell(WatchNews::missed, text);
            }
        }
        if (alive && awaited != 0 && Clock::now() > answer_by) {
            why = "no answer from the server in time";
            alive = false;
        }
    }
    // The operations still running end (aborted) before what they write to goes.
    beast::error_code ignored;
    c.socket().close(ignored);
    c.io.restart();
    c.io.run();
    drop();
    return alive;
}

// Between the host's calls, pings keep the lease; a link that broke is made again and its
// session resumed while the lease lasts.
void Link::keep_alive() {
    std::unique_lock wait(pinger_mutex_);
    while (!stopping_) {
        const auto every =
            std::clamp<Clock::duration>(lease() / 4, std::chrono::milliseconds(50), std::chrono::seconds(2));
        pinger_wake_.wait_for(wait, every, [&] { return stopping_; });
        if (stopping_) {
            return;
        }
        std::unique_lock exchange_lock(mutex_, std::try_to_lock);
        if (!exchange_lock.owns_lock() || !holds_board_) {
            continue; // a call is running, which keeps the lease itself
        }
        std::string why;
        const auto deadline = Clock::now() + std::min<Clock::duration>(lease() / 2, std::chrono::seconds(1));
        if (!connection_ && !connect(deadline, why)) {
            continue;
        }
        const uint64_t id = ++next_request_;
        (void)exchange(frame(FrameCall::Ping, id, {}), id, deadline, why);
    }
}

} // namespace kalvesta::remote
