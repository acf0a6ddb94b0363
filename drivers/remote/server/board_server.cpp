/*
 * Serves driver calls on a set of boards to WebSocket clients, a board being leased to one session
 * at a time. A Connection proves its key with a hello, is tied to a Session that can outlive it,
 * and hands its requests to State, which checks them and posts the driver call to the board's
 * worker. The worker runs the call and posts the outcome back, so sessions, leases and watchers
 * change on the io_context alone and take no lock. A repeating tick ends the leases and waits that
 * ran out. The workers must be stopped while the io_context still exists.
 */
#include "board_server.h"

#include <deque>
#include <iostream>
#include <map>
#include <optional>
#include <variant>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#if KALVESTA_REMOTE_TLS
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "tls.h"
#endif

#include "board_worker.h"
#include "connection_slots.h"
#include "lease.h"
#include "seal.h"
#include "session_messages.h"

namespace kalvesta::remote {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;
using PlainStream = websocket::stream<tcp::socket>;
#if KALVESTA_REMOTE_TLS
namespace ssl = boost::asio::ssl;
using TlsStream = websocket::stream<ssl::stream<tcp::socket>>;
using AnyStream = std::variant<PlainStream, TlsStream>;
#else
using AnyStream = std::variant<PlainStream>;
#endif

// A connection that has not proven a key has this long to do it, and may send only a hello.
constexpr auto kHelloDeadline = std::chrono::seconds(5);
// The read limit in bytes until on_hello has checked the proof and raises it to a full sealed
// frame.
constexpr size_t kMostHelloMessage = 512;
// Connections without a proven key; when all are held, the oldest gives way (as the panel's).
constexpr size_t kMostUntrusted = 16;
// Connections with a proven key; a client whose proof is right is still refused when the slots
// have no place for it.
constexpr size_t kMostTrusted = 256;
// How often leases, waiters' deadlines and detached sessions are looked at.
constexpr auto kTick = std::chrono::milliseconds(20);
// Watchers of one board: a few people's panels and a logger or two. Each costs a seal of every
// served call on the network thread, so they are not let grow with no end.
constexpr size_t kMostWatchers = 16;
// What may wait to be written to one watcher. A watcher that falls this far behind (a slow link,
// a stalled reader) is sent nothing more until all of it is written; it is then told how many
// events it missed and the board's lease as it is now. The owner and the board never wait for
// a watcher, and a watcher's memory here stays bounded: about 120 block reads' lines.
constexpr size_t kMostWatchBacklog = size_t{1} << 20;

class Connection;

// An acquire that was queued and not answered yet. Its reply goes out later under this request id,
// from grant when the board comes free or from on_tick when the wait runs out.
struct PendingAcquire {
    uint32_t board = 0;
    uint64_t request = 0;
};

// One client's state across connections. State::sessions and the Connection speaking for it share
// ownership, while the way back to the connection is weak, so the two do not keep each other
// alive.
struct Session {
    uint64_t id = 0;
    std::string client;
    std::array<uint8_t, kResumeTokenSize> resume{};
    std::weak_ptr<Connection> connection;
    Clock::time_point detached{};  // when its connection went; kept a lease term for a resume
    std::optional<uint32_t> board; // the board it holds
    std::optional<PendingAcquire> pending;
    // Carried over to a resumed connection, unlike Connection::last_request_, which starts at 0 on
    // every one. That is how a call repeated after a lost connection is recognised.
    uint64_t last_request = 0;       // the last driver call it asked for
    std::vector<uint8_t> last_reply; // that call's reply frame, once it is done
    // A driver call is with the worker: its reply is not there to repeat yet, and on_tick keeps
    // the session until the outcome is back.
    bool in_flight = false;
    std::optional<uint32_t> watching; // the board it watches, holding none
};

// Held through a unique_ptr in a map that is filled once and never shrinks, so the reference a
// worker's job captures stays good for as long as State lives.
struct Board {
    Board(uint32_t h, Clock::duration term) : handle(h), lease(term) {}
    uint32_t handle;
    Lease lease;
    bool initialised = false; // a host started it and has not cleaned up since
    bool cleaning = false;    // its last owner's state is being reset before the next
    BoardWorker worker;
    std::vector<std::weak_ptr<Session>> watchers;
    std::string told_lease; // the lease as watchers were last told it
};

// What happens to sessions and leases, for whoever runs the server: one line each on standard
// error. Never a token.
void note(const std::string& text) { std::clog << "kalvesta-board-server: " << text << std::endl; }

// The reply flag is always added here. on_message refuses a frame that carries it, so a reply sent
// back to the server is not taken for a request.
std::vector<uint8_t> reply_frame(uint64_t session, uint64_t request, FrameCall call, uint16_t flags,
                                 std::span<const uint8_t> body) {
    FrameHeader header;
    header.call = call;
    header.flags = static_cast<uint16_t>(kReply | flags);
    header.session = session;
    header.request = request;
    return encode_frame(header, body);
}

// The reason is cut to kMostReason bytes, so a long text does not make a frame larger than the
// limit for reasons.
std::vector<uint8_t> refusal_frame(uint64_t session, uint64_t request, FrameCall call, const std::string& reason) {
    return reply_frame(session, request, call, kRefused,
                       {reinterpret_cast<const uint8_t*>(reason.data()), std::min(reason.size(), kMostReason)});
}

} // namespace

// Kept alive by BoardServer, by the connections and by pending handlers and jobs, so a callback
// that runs after the server object is gone still finds it. The jobs on the workers' side read
// only the driver and their own copies; the rest belongs to the io_context's handlers.
struct BoardServer::State : std::enable_shared_from_this<BoardServer::State> {
    State(boost::asio::io_context& i, ServerOptions o, const drivers::DriverCalls& d, Keys k, ServedLog& l)
        : io(i), options(std::move(o)), driver(d), keys(std::move(k)), log(l), acceptor(i), tick(i),
          slots(kMostUntrusted, kMostTrusted) {
        // A board number listed twice still makes one board: emplace leaves the first entry as it
        // is.
        for (const uint32_t handle : options.boards) {
            boards.emplace(handle, std::make_unique<Board>(handle, options.lease));
        }
    }

    boost::asio::io_context& io;
    ServerOptions options;
    drivers::DriverCalls driver;
    Keys keys;
    ServedLog& log;
    tcp::acceptor acceptor;
#if KALVESTA_REMOTE_TLS
    std::optional<ssl::context> tls; // with a certificate: every connection is TLS
#endif
    boost::asio::steady_timer tick;
    panel::ConnectionSlots slots;
    std::map<uint32_t, std::unique_ptr<Board>> boards;
    // By session id. on_tick is what removes entries, once a session has no connection, no board
    // and no running call for a whole lease term.
    std::map<uint64_t, std::shared_ptr<Session>> sessions;
    // Weak, so the list keeps no connection open; stop uses it to close those still alive, and
    // accept drops the expired ones.
    std::vector<std::weak_ptr<Connection>> connections;
    // Set once by stop and never cleared. It ends the accept loop and the tick, and makes let_go
    // skip the reset.
    bool stopped = false;

    void accept();
    void on_tick();
    // Drops the frame when the session has no connection at the moment.
    void send_to(Session& session, std::vector<uint8_t> frame);
    // The board's owner lets it go (released, or its lease ran out): the board is reset when a
    // host left it started, then handed to the next waiter.
    void let_go(Board& board, const std::string& why);
    void hand_over(Board& board);
    void grant(Board& board, Session& session);
    void serve_call(const std::shared_ptr<Session>& session, const FrameHeader& header, std::span<const uint8_t> body);
    // The reason a driver call may not run, or nothing when it may; nothing also means that
    // session.board has a value.
    std::optional<std::string> refusal_for(const Session& session, const CallRequest& request);
    // Watchers are told of every served call and of every change of the lease, in the order
    // they happen on the network thread.
    [[nodiscard]] static std::string lease_of(const Board& board) {
        return lease_json(board.handle, board.lease, board.cleaning);
    }
    void tell_watchers(Board& board, FrameCall call, const std::string& body);
    // Tells each board's watchers its lease where it changed since they were last told.
    void tell_lease_changes();
    void log_call(Board& board, const drivers::RecordedCall& record, const std::string& client, uint64_t session,
                  uint64_t request);
};

namespace {

// One client's WebSocket: a hello first (under a deadline, with a small message limit), then
// its session's frames.
class Connection final : public std::enable_shared_from_this<Connection>, public panel::ConnectionSlots::Untrusted {
  public:
    // The initialisers depend on the order the members are declared in: the stream is built from
    // the parameter state before that is moved into state_, and the timer and the slot then use
    // the member.
    Connection(tcp::socket socket, std::shared_ptr<BoardServer::State> state)
        : ws_(make_stream(std::move(socket), *state)), state_(std::move(state)), deadline_(state_->io),
          place_(state_->slots.admit(*this)) {}
    // Gives back the slot this connection still has: a trusted one after a good hello, an
    // untrusted one before it, and none when it gave way, since give_way has emptied place_.
    ~Connection() {
        if (trusted_) {
            state_->slots.leave_trusted();
        } else if (place_) {
            state_->slots.leave(*place_);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&&) = delete;
    Connection& operator=(Connection&&) = delete;

    // Separate from the constructor because the handlers need shared_from_this and weak_from_this,
    // which work only once a shared_ptr owns the object.
    void start() {
        ws([](auto& s) {
            s.read_message_max(kMostHelloMessage);
            s.binary(true);
        });
        // One deadline covers the TLS handshake, the WebSocket handshake and the hello together; a
        // client that is slow in any of them is closed after 5 seconds.
        deadline_.expires_after(kHelloDeadline);
        // The weak pointer keeps the timer from holding a dead connection. A cancelled wait
        // arrives with an error and does nothing.
        deadline_.async_wait([weak = weak_from_this()](beast::error_code error) {
            if (auto self = weak.lock(); self && !error && !self->trusted_) {
                self->close();
            }
        });
#if KALVESTA_REMOTE_TLS
        // On a TLS stream the WebSocket handshake has to wait until the TLS one below it is done,
        // so accept is called from its handler.
        if (auto* tls = std::get_if<TlsStream>(&ws_)) {
            tls->next_layer().async_handshake(ssl::stream_base::server,
                                              [self = shared_from_this()](beast::error_code error) {
                                                  if (error) {
                                                      self->close();
                                                      return;
                                                  }
                                                  self->accept();
                                              });
            return;
        }
#endif
        accept();
    }

    // After the WebSocket handshake the server speaks first: its challenge carries the nonce the
    // client's proof has to cover. It goes out unsealed, since there is no connection key yet.
    void accept() {
        ws([&](auto& s) {
            s.async_accept([self = shared_from_this()](beast::error_code error) {
                if (error) {
                    self->close();
                    return;
                }
                // Without fresh random bytes the nonce would stay at its zeros, the same for every
                // connection, and a recorded hello would match again. The connection ends instead.
                if (!random_bytes(self->nonce_)) {
                    self->close();
                    return;
                }
                FrameHeader header;
                header.call = FrameCall::Challenge;
                self->send(encode_frame(header, self->nonce_));
                self->read_next();
            });
        });
    }

    // The place is forgotten before closing, so that the destructor does not hand back a slot that
    // has already gone to another connection.
    void give_way() override {
        place_.reset();
        close();
    }
    [[nodiscard]] bool has_request_waiting() const override { return false; }

    // Queues a frame and starts writing if nothing else is being written. The WebSocket allows one
    // write at a time, so a size of 1 after the push means the queue was idle; otherwise the
    // running write's handler goes on with this frame. The seal is made here, with the key as it
    // stands when the frame is queued.
    void send(std::vector<uint8_t> frame) {
        if (closed_) {
            return;
        }
        outbox_.push_back(seal(std::move(frame)));
        outbox_bytes_ += outbox_.back().size();
        if (outbox_.size() == 1) {
            write_next();
        }
    }

    // An event for a watcher: dropped, and counted, while the watcher is behind.
    void watched(FrameCall call, const std::string& body) {
        if (closed_ || !session_) {
            return;
        }
        // Once one event is dropped, all later ones are too until the queue is empty, so the gap
        // is one unbroken stretch. The size is checked before adding: with 1,048,000 bytes waiting
        // a 2,000-byte event is still queued, and the next one is dropped and makes missed_ 1.
        if (missed_ > 0 || outbox_bytes_ >= kMostWatchBacklog) {
            ++missed_;
            return;
        }
        send(event_frame(call, body));
    }

    // Safe to call again: the pending reads and writes fail once the socket is closed, and their
    // handlers come back here and return at once. closed_ is set first, so nothing is queued
    // during the rest of the shutdown.
    void close() {
        if (closed_) {
            return;
        }
        closed_ = true;
        deadline_.cancel();
        beast::error_code ignored;
        ws([&](auto& s) {
            beast::get_lowest_layer(s).shutdown(tcp::socket::shutdown_both, ignored);
            beast::get_lowest_layer(s).close(ignored);
        });
        // Lets go of the session now and not in the destructor, since pending handlers may hold
        // this object for a while yet.
        detach();
    }

  private:
    static AnyStream make_stream(tcp::socket socket, [[maybe_unused]] BoardServer::State& state) {
#if KALVESTA_REMOTE_TLS
        if (state.tls) {
            return AnyStream(std::in_place_type<TlsStream>, std::move(socket), *state.tls);
        }
#endif
        return AnyStream(std::in_place_type<PlainStream>, std::move(socket));
    }

    // Once the key is proven, every message out is sealed with this connection's key.
    [[nodiscard]] std::vector<uint8_t> seal(std::vector<uint8_t> frame) const {
        return keyed_ ? sealed(key_, Direction::ToClient, std::move(frame)) : frame;
    }

    // Runs operation on the WebSocket, whichever it is.
    template <typename Operation> void ws(Operation&& operation) { std::visit(operation, ws_); }

    [[nodiscard]] std::vector<uint8_t> event_frame(FrameCall call, const std::string& body) const {
        FrameHeader header;
        header.call = call;
        header.session = session_ ? session_->id : 0;
        return encode_frame(header, {reinterpret_cast<const uint8_t*>(body.data()), body.size()});
    }

    // A watcher that caught up is told what it missed, then the lease as it is now (a change
    // of it may have been among the missed).
    void tell_missed() {
        // After 7 dropped events the watcher gets {"missed":7}. This uses send and not watched, so
        // the notice itself cannot be dropped for the backlog.
        const std::string missed = "{\"missed\":" + std::to_string(missed_) + "}";
        missed_ = 0;
        send(event_frame(FrameCall::WatchMissed, missed));
        if (session_ && session_->watching) {
            send(event_frame(FrameCall::WatchedLease, BoardServer::State::lease_of(*state_->boards.at(*session_->watching))));
        }
    }

    // Writes the front of the queue, which stays there until the handler runs: the buffer points
    // into it, and adding to the back of a deque does not move its elements.
    void write_next() {
        ws([&](auto& s) {
            s.async_write(boost::asio::buffer(outbox_.front()),
                          [self = shared_from_this()](beast::error_code error, size_t) {
                              if (error) {
                                  self->close();
                                  return;
                              }
                              // Taken off before the pop, while the frame's size can still be
                              // read; watched measures the backlog by this sum.
                              self->outbox_bytes_ -= self->outbox_.front().size();
                              self->outbox_.pop_front();
                              if (!self->outbox_.empty()) {
                                  self->write_next();
                              } else if (self->missed_ > 0) {
                                  self->tell_missed();
                              }
                          });
        });
    }

    // Called once after the challenge and then at the end of on_message, so one read at most is
    // pending and messages are handled one after the other, in order.
    void read_next() {
        ws([&](auto& s) {
            s.async_read(buffer_, [self = shared_from_this()](beast::error_code error, size_t) {
                if (error) {
                    self->close();
                    return;
                }
                self->on_message();
            });
        });
    }

    // Checks a message in layers: the seal, then the frame's form, then its session and request
    // id. Only a frame that passes them all reaches on_request. Before the hello there is no key
    // and no session, and the frame can only go to on_hello.
    void on_message() {
        if (closed_) {
            return;
        }
        const auto data = buffer_.cdata();
        // Copied out so the buffer can be emptied for the next read, which would otherwise append
        // to it. The views taken below point into this copy, which lives to the end of the
        // function.
        const std::vector<uint8_t> message(static_cast<const uint8_t*>(data.data()),
                                           static_cast<const uint8_t*>(data.data()) + data.size());
        buffer_.consume(buffer_.size());
        // After the hello nothing is taken that is not sealed with this connection's key, and
        // nothing again: a request id that does not increase is a frame replayed.
        const auto inside = keyed_ ? unsealed(key_, Direction::ToServer, message)
                                   : std::optional<std::span<const uint8_t>>(message);
        if (!inside) {
            refuse_and_close(0, FrameCall::Ping, "a message not sealed with this connection's key");
            return;
        }
        const Decoded decoded = decode_frame(*inside);
        if (!decoded.frame || (decoded.frame->header.flags & kReply) != 0) {
            refuse_and_close(0, FrameCall::Ping, decoded.frame ? "a reply where a request belongs" : decoded.error);
            return;
        }
        const Frame& frame = *decoded.frame;
        if (!session_) {
            on_hello(frame);
        } else if (frame.header.session != session_->id) {
            refuse_and_close(frame.header.request, frame.header.call, "a frame of another session");
        } else if (frame.header.request <= last_request_) {
            refuse_and_close(frame.header.request, frame.header.call, "a request id that does not increase");
        } else {
            last_request_ = frame.header.request;
            on_request(frame);
        }
        // The request may have granted, queued or released something. Comparing once here covers
        // every way out of the handlers above.
        state_->tell_lease_changes();
        if (!closed_) {
            read_next();
        }
    }

    // For clients that break the protocol; a refusal that leaves the connection open goes through
    // send. The refusal is written only when the queue was empty, because it needs a write of its
    // own whose handler closes. With another write under way the connection closes at once.
    void refuse_and_close(uint64_t request, FrameCall call, const std::string& reason) {
        if (!closed_) {
            outbox_.push_back(seal(refusal_frame(session_ ? session_->id : 0, request, call, reason)));
            if (outbox_.size() == 1) {
                // The refusal goes out, then the connection closes.
                ws([&](auto& s) {
                    s.async_write(boost::asio::buffer(outbox_.front()),
                                  [self = shared_from_this()](beast::error_code, size_t) { self->close(); });
                });
                return;
            }
        }
        close();
    }

    // Checks run from proof to room to session, and nothing about the connection changes until the
    // first two have passed. Refusals up to that point go out unsealed; once keyed_ is set, the
    // welcome and all that follows carry a seal.
    void on_hello(const Frame& frame) {
        const auto hello = frame.header.call == FrameCall::Hello ? decode_hello(frame.body) : std::nullopt;
        if (!hello) {
            refuse_and_close(frame.header.request, frame.header.call, "a hello is the first frame");
            return;
        }
        const auto key = state_->keys.tokens.find(hello->fields.client);
        // One answer for an unknown name and a wrong token: the server does not tell which
        // names it knows.
        if (key == state_->keys.tokens.end() ||
            !same_bytes(hello->proof, hello_proof(key->second, nonce_, hello->fields))) {
            refuse_and_close(frame.header.request, FrameCall::Hello, "unknown client or wrong key");
            return;
        }
        // place_ is empty if this connection has already given way to a newer one, and then there
        // is no slot to turn into a trusted one.
        if (!place_ || !state_->slots.trust(*place_)) {
            refuse_and_close(frame.header.request, FrameCall::Hello, "the server has no room for another client");
            return;
        }
        // From here the destructor has to return a trusted slot and no longer the untrusted place,
        // so these two change together.
        place_.reset();
        trusted_ = true;
        deadline_.cancel();
        // The largest frame a client can send now: header, body and the seal behind it.
        ws([](auto& s) { s.read_message_max(kHeaderSize + kMostBody + kSealSize); });
        // Made from this connection's nonce even when a session is resumed, so a resumed session
        // still gets a new key. keyed_ is set only after the key is in place.
        key_ = connection_key(key->second, nonce_, hello->fields.client);
        keyed_ = true;

        Welcome welcome;
        const auto kept = state_->sessions.find(hello->fields.resume_session);
        // Resuming takes the session's id, the same client name and its resume token; if one of
        // them does not match, the client gets a new session and no error. Id 0 asks for a new
        // session and is never stored.
        if (hello->fields.resume_session != 0 && kept != state_->sessions.end() &&
            kept->second->client == hello->fields.client &&
            same_bytes(hello->fields.resume_token, kept->second->resume)) {
            session_ = kept->second;
            // The client may come back before the server has noticed that its old connection is
            // dead. The session is taken from the old connection before closing it, otherwise
            // detach would end the session's wait or its watching, which are to go on here.
            if (auto old = session_->connection.lock(); old && old.get() != this) {
                old->session_.reset(); // it no longer speaks for the session
                old->close();
            }
            welcome.resumed = true;
            note(session_->client + " resumed its session");
        } else {
            session_ = std::make_shared<Session>();
            session_->client = hello->fields.client;
            // Draws again when the id is 0, which means no session in a hello, or already taken.
            // The resume token is drawn anew in each round as well.
            do {
                std::array<uint8_t, 8> id{};
                if (!random_bytes(id) || !random_bytes(session_->resume)) {
                    refuse_and_close(frame.header.request, FrameCall::Hello, "no random bits for a session");
                    return;
                }
                BodyReader in(id);
                session_->id = in.u64();
            } while (session_->id == 0 || state_->sessions.count(session_->id) != 0);
            state_->sessions[session_->id] = session_;
            note(session_->client + " connected");
        }
        // From now on send_to reaches the client here, including the late reply of a call begun on
        // an earlier connection.
        session_->connection = weak_from_this();
        welcome.session = session_->id;
        welcome.resume_token = session_->resume;
        welcome.lease_ms = static_cast<uint32_t>(state_->options.lease.count());
        // Tells a client that resumed whether it still holds a board; for a new session this is
        // empty.
        welcome.board = session_->board;
        const auto body = encode_welcome(welcome);
        send(reply_frame(session_->id, frame.header.request, FrameCall::Welcome, 0, body));
    }

    // Handles a frame whose session and request id have been checked. Board and lease requests are
    // answered here, and driver calls go on to serve_call.
    void on_request(const Frame& frame) {
        const FrameHeader& header = frame.header;
        Session& session = *session_;
        // Any request from the holder renews its lease, even one refused below, so a client with
        // nothing to do can keep its board with pings.
        if (session.board) {
            state_->boards.at(*session.board)->lease.renew(session.id, Clock::now());
        }
        switch (header.call) {
        case FrameCall::Acquire: {
            const auto acquire = decode_acquire(frame.body);
            if (!acquire) {
                refuse_and_close(header.request, header.call, "a malformed acquire");
                return;
            }
            const auto board = state_->boards.find(acquire->board);
            if (board == state_->boards.end()) {
                send(refusal_frame(session.id, header.request, header.call,
                                   "board " + std::to_string(acquire->board) + " is not served here"));
                return;
            }
            if (session.watching) {
                send(refusal_frame(session.id, header.request, header.call,
                                   "this session watches board " + std::to_string(*session.watching) +
                                       ": a watcher acquires no board"));
                return;
            }
            // Asking again for the board it already holds is not refused here but goes on to the
            // lease.
            if (session.board && *session.board != acquire->board) {
                send(
                    refusal_frame(session.id, header.request, header.call,
                                  "this session holds board " + std::to_string(*session.board) + ": release it first"));
                return;
            }
            Board& b = *board->second;
            const LeaseHolder asker{session.id, session.client, std::chrono::system_clock::now()};
            const auto wait = std::chrono::milliseconds(acquire->wait_ms);
            // While the board is reset, every asker waits behind the reset (its last owner too).
            const auto asked =
                b.cleaning ? b.lease.enqueue(asker, Clock::now(), wait) : b.lease.acquire(asker, Clock::now(), wait);
            if (asked == Lease::Asked::Granted) {
                // Noted only when the session did not hold the board before, so a repeated acquire
                // adds no line.
                if (!session.board) {
                    note(session.client + " holds board " + std::to_string(b.handle));
                }
                session.board = acquire->board;
                send(reply_frame(session.id, header.request, header.call, 0, {}));
            } else if (asked == Lease::Asked::Queued) {
                // No reply yet: the client waits until grant or on_tick answers this request id.
                session.pending = PendingAcquire{acquire->board, header.request};
            } else {
                send(refusal_frame(session.id, header.request, header.call,
                                   b.cleaning ? "board " + std::to_string(b.handle) + " is being reset"
                                              : held_text(b.handle, *b.lease.owner())));
            }
            return;
        }
        case FrameCall::Release:
            // A release without a board is answered like any other, so repeating one does no harm.
            if (session.board) {
                Board& b = *state_->boards.at(*session.board);
                // Cleared before let_go, which may hand the board to the next waiter at once. The
                // reply below does not wait for a reset that let_go may have started on the
                // worker.
                session.board.reset();
                state_->let_go(b, "released");
            }
            send(reply_frame(session.id, header.request, header.call, 0, {}));
            return;
        case FrameCall::Ping: send(reply_frame(session.id, header.request, header.call, 0, {})); return;
        case FrameCall::Watch: watch(frame); return;
        default: break;
        }
        // What is left must be a driver call; frames that only a server sends, such as a
        // challenge, end the connection.
        if (!is_driver_call(header.call)) {
            refuse_and_close(header.request, header.call, "a frame a client does not send");
            return;
        }
        state_->serve_call(session_, header, frame.body);
    }

    // Subscribes the session to a board's events and answers with its lease as it stands, so a
    // watcher knows the starting point before the first change reaches it.
    void watch(const Frame& frame) {
        const FrameHeader& header = frame.header;
        Session& session = *session_;
        BodyReader in(frame.body);
        const uint32_t handle = in.u32();
        if (!in.done()) {
            refuse_and_close(header.request, header.call, "a malformed watch");
            return;
        }
        // These refusals keep the connection open: the request was well formed but cannot be
        // granted now.
        const auto refuse = [&](const std::string& reason) {
            send(refusal_frame(session.id, header.request, header.call, reason));
        };
        const auto found = state_->boards.find(handle);
        if (found == state_->boards.end()) {
            refuse("board " + std::to_string(handle) + " is not served here");
            return;
        }
        // A session waiting for a board counts as well, since grant could otherwise give a board
        // to a session that is watching.
        if (session.board || session.pending) {
            const uint32_t held = session.board ? *session.board : session.pending->board;
            refuse("this session " + std::string(session.board ? "holds" : "waits for") + " board " +
                   std::to_string(held) + ": a session holds a board or watches one, not both");
            return;
        }
        if (session.watching && *session.watching != handle) {
            refuse("this session watches board " + std::to_string(*session.watching));
            return;
        }
        Board& board = *found->second;
        // Sessions that are gone leave expired entries behind; dropping them first keeps them from
        // counting toward the limit.
        std::erase_if(board.watchers, [](const std::weak_ptr<Session>& w) { return w.expired(); });
        // A second watch of the same board adds no second entry, which would send each event
        // twice, and only gets the current lease again.
        if (!session.watching) {
            if (board.watchers.size() >= kMostWatchers) {
                refuse("board " + std::to_string(handle) + " has " + std::to_string(kMostWatchers) +
                       " watchers already");
                return;
            }
            session.watching = handle;
            board.watchers.push_back(session_);
            note(session.client + " watches board " + std::to_string(handle));
        }
        const std::string lease = BoardServer::State::lease_of(board);
        send(reply_frame(session.id, header.request, header.call, 0,
                         {reinterpret_cast<const uint8_t*>(lease.data()), lease.size()}));
    }

    // Parts the connection from its session, which stays in the sessions map for a resume. The
    // board it holds is not released: the lease runs on, and on_tick lets the board go if nobody
    // comes back in time.
    void detach() {
        if (session_) {
            // Only the connection that speaks for the session may change it. The expired case is a
            // session that never got a connection set, because on_hello failed before that.
            if (session_->connection.lock().get() == this || session_->connection.expired()) {
                // The start of the lease term for which on_tick keeps a session without a
                // connection.
                session_->detached = Clock::now();
                session_->connection.reset();
                // A watcher watches on its connection; one that comes back asks again.
                if (session_->watching) {
                    auto& watchers = state_->boards.at(*session_->watching)->watchers;
                    std::erase_if(watchers, [&](const std::weak_ptr<Session>& w) {
                        const auto s = w.lock();
                        return !s || s == session_;
                    });
                    session_->watching.reset();
                }
                // A waiter that went is not waiting any more.
                if (session_->pending) {
                    // Leaving the queue keeps the board from being granted to a client that is not
                    // there to use it.
                    state_->boards.at(session_->pending->board)->lease.leave_queue(session_->id);
                    session_->pending.reset();
                }
            }
            session_.reset();
        }
    }

    // Declared before state_ and built from the constructor's parameter; moving it further down
    // would have it read a pointer that has already been moved away.
    AnyStream ws_;
    std::shared_ptr<BoardServer::State> state_;
    boost::asio::steady_timer deadline_;
    // The untrusted slot; empty once the connection is trusted or has given way.
    std::optional<panel::ConnectionSlots::Place> place_;
    bool trusted_ = false;
    bool closed_ = false;
    std::array<uint8_t, kNonceSize> nonce_{};
    SessionKey key_{};
    bool keyed_ = false;
    uint64_t last_request_ = 0; // on this connection
    beast::flat_buffer buffer_;
    // Frames as they go on the wire, already sealed. The front one is being written and must not
    // be changed or removed before its handler runs.
    std::deque<std::vector<uint8_t>> outbox_;
    size_t outbox_bytes_ = 0;
    uint64_t missed_ = 0; // events a watcher was not sent since it fell behind
    // Empty until the hello succeeds and again after detach or a takeover, so it also tells
    // on_message whether a hello is still due.
    std::shared_ptr<Session> session_;
};

} // namespace

// Keeps one accept pending and starts the next from its handler, after a failed accept too, until
// stop sets the flag.
void BoardServer::State::accept() {
    acceptor.async_accept([self = shared_from_this()](beast::error_code error, tcp::socket socket) {
        if (self->stopped) {
            return;
        }
        if (!error) {
            beast::error_code ignored;
            // Sends small frames at once instead of holding them back to fill a packet; a failure
            // here is ignored, as it costs only delay.
            socket.set_option(tcp::no_delay(true), ignored);
            auto connection = std::make_shared<Connection>(std::move(socket), self);
            std::erase_if(self->connections, [](const auto& c) { return c.expired(); });
            self->connections.push_back(connection);
            // The handlers that start sets up hold the connection from here on, since the list
            // above has only a weak pointer.
            connection->start();
        }
        self->accept();
    });
}

// A driver call's reply dropped here is not lost: it stays in last_reply for a retry after a
// resume.
void BoardServer::State::send_to(Session& session, std::vector<uint8_t> frame) {
    if (auto connection = session.connection.lock()) {
        connection->send(std::move(frame));
    }
}

// The order decides which reason a client reads: first a board that is not served, then a session
// that watches or holds nothing, and last a call for a board other than its own.
std::optional<std::string> BoardServer::State::refusal_for(const Session& session, const CallRequest& request) {
    if (names_board(request.call) && boards.count(request.board) == 0) {
        return "board " + std::to_string(request.board) + " is not served here";
    }
    if (session.watching) {
        return "this session watches board " + std::to_string(*session.watching) +
               " and holds none: a watcher makes no driver call";
    }
    if (!session.board) {
        return "this session holds no board: acquire one first";
    }
    if (names_board(request.call) && request.board != *session.board) {
        return "this session holds board " + std::to_string(*session.board) + ", not board " +
               std::to_string(request.board);
    }
    return std::nullopt;
}

// Takes a driver call through four steps: retry check, decoding, permission, and then the worker.
// The reply of a call that got past decoding is kept in last_reply, refusals included, so a retry
// gets the same answer.
void BoardServer::State::serve_call(const std::shared_ptr<Session>& session, const FrameHeader& header,
                                    std::span<const uint8_t> body) {
    // A retry comes over a new connection, as the old one refuses an id it has seen. With 41 as
    // the last call and finished, 41 gets the kept reply, 40 gets nothing and 42 is run.
    if (header.request <= session->last_request) {
        // A retry of the last call is answered from its kept reply, never run again; an older
        // request, or a retry of a call still running, is answered by nothing.
        if (header.request == session->last_request && !session->in_flight) {
            send_to(*session, session->last_reply);
        }
        return;
    }
    const auto request = decode_request(driver_call(header.call), body);
    if (!request) {
        if (auto connection = session->connection.lock()) {
            connection->send(refusal_frame(session->id, header.request, header.call, "a malformed driver call"));
            // session refers to the connection's own session_, which close empties through detach,
            // so it must not be used after this line.
            connection->close();
        }
        return;
    }
    // Set before the call runs, so a retry that comes in meanwhile is seen as one and does not run
    // the call twice. A malformed call has returned above and does not count.
    session->last_request = header.request;
    if (const auto refused = refusal_for(*session, *request)) {
        session->last_reply = refusal_frame(session->id, header.request, header.call, *refused);
        send_to(*session, session->last_reply);
        return;
    }
    // refusal_for returned nothing, so the session holds a board and that board is in the map.
    Board& board = *boards.at(*session->board);
    if (request->call == DriverCall::CleanupMeas && boards.size() > 1) {
        // The driver's clean-up ends every board's session, not only this one's: with several
        // boards served it runs once, when the server stops, and the host is told it ran.
        board.initialised = false;
        session->last_reply =
            reply_frame(session->id, header.request, header.call, 0,
                        encode_reply(*request, CallReply{.result = 1, .count = 0, .status = {}, .bytes = {}}));
        send_to(*session, session->last_reply);
        return;
    }
    session->in_flight = true;
    // Marks the lease as in use for the length of the driver call; the outcome handler below
    // clears it with the time at which the call ended.
    board.lease.set_busy(true, Clock::now());
    // The job runs off the io_context, so it may only use the driver and its own copy of the
    // request. It holds the session and State by shared_ptr, and both outlast the call even if the
    // client leaves.
    board.worker.post([self = shared_from_this(), session, request = *request, id = header.request, &board] {
        CallOutcome outcome = execute(self->driver, request);
        // Back on the io_context, where the flags, the lease and the session may be changed
        // without a lock.
        boost::asio::post(self->io, [self, session, request, id, &board, outcome = std::move(outcome)] {
            session->in_flight = false;
            board.lease.set_busy(false, Clock::now());
            // A result other than 0 marks the board as started. A failed call does not clear a
            // mark set earlier, so a board once started is still reset when its owner lets go.
            if (request.call == DriverCall::InitialiseMeasBoard || request.call == DriverCall::ResetMeasBoard) {
                board.initialised = board.initialised || outcome.reply.result != 0;
            } else if (request.call == DriverCall::CleanupMeas) {
                board.initialised = false;
            }
            // Logged before the reply is queued, so the record of a call exists by the time its
            // caller can act on the answer.
            self->log_call(board, outcome.record, session->client, session->id, id);
            session->last_reply =
                reply_frame(session->id, id, frame_call(request.call), 0, encode_reply(request, outcome.reply));
            self->send_to(*session, session->last_reply);
        });
    });
}

// Writes the call to the log and sends the line the log returns to the board's watchers unchanged,
// so both show the same text.
void BoardServer::State::log_call(Board& board, const drivers::RecordedCall& record, const std::string& client,
                                  uint64_t session, uint64_t request) {
    const bool watched = !board.watchers.empty();
    const std::string line = log.write(record, client, session, request, watched);
    if (watched) {
        tell_watchers(board, FrameCall::WatchedCall, line);
    }
}

// Hands the event to each watcher that has a connection; watched decides there whether it is
// queued or counted as missed.
void BoardServer::State::tell_watchers(Board& board, FrameCall call, const std::string& body) {
    for (const auto& weak : board.watchers) {
        if (const auto session = weak.lock()) {
            if (const auto connection = session->connection.lock()) {
                connection->watched(call, body);
            }
        }
    }
}

void BoardServer::State::tell_lease_changes() {
    for (auto& [handle, board] : boards) {
        std::string lease = lease_of(*board);
        // Comparing the text lets this run on every tick and after every message and still send
        // only when something changed. told_lease is updated without watchers too, so it always
        // has the last state seen.
        if (lease != board->told_lease) {
            board->told_lease = std::move(lease);
            tell_watchers(*board, FrameCall::WatchedLease, board->told_lease);
        }
    }
}

// Records the board in the session and answers the acquire that was waiting, under the id it was
// asked with.
void BoardServer::State::grant(Board& board, Session& session) {
    session.board = board.handle;
    note(session.client + " holds board " + std::to_string(board.handle));
    if (session.pending) {
        send_to(session, reply_frame(session.id, session.pending->request, FrameCall::Acquire, 0, {}));
        session.pending.reset();
    }
}

// Offers the board to the waiters in turn until one still has a session, or none is left. A waiter
// whose session is gone is passed over, or the board would be held by nobody.
void BoardServer::State::hand_over(Board& board) {
    for (;;) {
        const auto next = board.lease.hand_over(Clock::now());
        if (!next) {
            return;
        }
        const auto session = sessions.find(next->session);
        if (session != sessions.end()) {
            grant(board, *session->second);
            return;
        }
    }
}

// Callers clear the old owner's session.board first; this function sees only the lease. Without a
// reset the next owner is decided before it returns, with one only after the worker has finished.
void BoardServer::State::let_go(Board& board, const std::string& why) {
    // Nothing to reset when no host left the board started; while stopping, no new job is given to
    // the worker.
    if (!board.initialised || stopped) {
        hand_over(board);
        return;
    }
    // The next owner finds the board as a host's start leaves it, not in the state the last
    // owner left it.
    board.cleaning = true;
    // With cleaning set, new askers are queued and on_tick leaves the lease alone until the reset
    // is done; marking the lease busy covers the same stretch.
    board.lease.set_busy(true, Clock::now());
    // Copied now, since the job must not read the lease from the worker's side.
    const std::string client = board.lease.owner() ? board.lease.owner()->client : "";
    board.worker.post([self = shared_from_this(), &board, why, client] {
        CallRequest reset;
        reset.call = DriverCall::ResetMeasBoard;
        reset.board = board.handle;
        CallOutcome outcome = execute(self->driver, reset);
        boost::asio::post(self->io, [self, &board, why, client, outcome = std::move(outcome)] {
            board.cleaning = false;
            board.initialised = false;
            // No client asked for this call, so session and request are 0 and the name gives the
            // reason and the last owner, such as server(released:panel).
            self->log_call(board, outcome.record, "server(" + why + ":" + client + ")", 0, 0);
            self->hand_over(board);
            // This handler is run by no message and no tick, so it reports the change itself
            // instead of leaving it to the next tick.
            self->tell_lease_changes();
        });
    });
}

// Does all that depends on time, then sets the timer again. Waits that ran out are answered before
// expired leases are passed on.
void BoardServer::State::on_tick() {
    const auto now = Clock::now();
    for (auto& [handle, board] : boards) {
        for (const LeaseHolder& waiter : board->lease.overdue(now)) {
            const auto session = sessions.find(waiter.session);
            // The session may have gone or stopped waiting in the meantime, and then there is no
            // request left to answer.
            if (session == sessions.end() || !session->second->pending) {
                continue;
            }
            const std::string reason = board->lease.owner() ? held_text(handle, *board->lease.owner())
                                                            : "board " + std::to_string(handle) + " is being reset";
            send_to(*session->second, refusal_frame(session->second->id, session->second->pending->request,
                                                    FrameCall::Acquire, reason + "; the wait ran out"));
            session->second->pending.reset();
        }
        // During a reset the lease is already on its way to the next owner; without the check on
        // cleaning it could be let go a second time.
        if (!board->cleaning && board->lease.expired(now)) {
            note(board->lease.owner()->client + "'s lease of board " + std::to_string(handle) + " ran out");
            const auto owner = sessions.find(board->lease.owner()->session);
            // The owner's session may still be connected. With its board cleared, its next driver
            // call is refused instead of running on a board that belongs to another.
            if (owner != sessions.end()) {
                owner->second->board.reset();
            }
            let_go(*board, "lease ran out");
        }
    }
    tell_lease_changes();
    // A session whose connection went is kept a lease term for its resume, and while it holds
    // a board.
    std::erase_if(sessions, [&](const auto& entry) {
        // With a term of 5000 ms, a session that lost its connection 4990 ms ago stays and one
        // that lost it 5010 ms ago goes, unless it holds a board or a call of its own is still
        // running.
        const Session& s = *entry.second;
        return s.connection.expired() && !s.board && !s.in_flight && now - s.detached >= options.lease;
    });
    // Set after the work, so the ticks do not overlap and the time between two is 20 ms plus what
    // the work took. stop cancels the wait, which ends the chain.
    tick.expires_after(kTick);
    tick.async_wait([self = shared_from_this()](beast::error_code error) {
        if (!error && !self->stopped) {
            self->on_tick();
        }
    });
}

BoardServer::BoardServer(boost::asio::io_context& io, ServerOptions options, const drivers::DriverCalls& driver,
                         Keys keys, ServedLog& log)
    : state_(std::make_shared<State>(io, std::move(options), driver, std::move(keys), log)) {}

// The workers end first: a job they still run posts its answer to the io_context, which
// must still be there.
BoardServer::~BoardServer() {
    for (auto& [handle, board] : state_->boards) {
        board->worker.stop();
    }
}

// Returns an empty string once the server is listening, otherwise the reason it could not start.
// The TLS context is ready before the first accept, because a connection picks its kind of stream
// when it is made.
std::string BoardServer::start() {
    beast::error_code error;
    if (!state_->options.tls_certificate.empty()) {
#if KALVESTA_REMOTE_TLS
        state_->tls.emplace(ssl::context::tls_server);
        if (std::string failed = server_context(*state_->tls, state_->options.tls_certificate, state_->options.tls_key);
            !failed.empty()) {
            return failed;
        }
#else
        // A certificate was asked for, so starting without TLS would give less than the options
        // say; the start fails instead.
        return "this server (Windows) serves no TLS: its messages are sealed, not encrypted";
#endif
    }
    const auto address = boost::asio::ip::make_address(state_->options.address, error);
    if (error) {
        return "\"" + state_->options.address + "\" is not an IP address";
    }
    const tcp::endpoint endpoint(address, state_->options.port);
    // Each step runs only if the one before it left no error. The comma expressions run the call
    // first and then test the error it set, so the check after the block reports the first
    // failure.
    if (state_->acceptor.open(endpoint.protocol(), error);
        !error && (state_->acceptor.set_option(tcp::acceptor::reuse_address(true), error), !error) &&
        (state_->acceptor.bind(endpoint, error), !error)) {
        state_->acceptor.listen(boost::asio::socket_base::max_listen_connections, error);
    }
    if (error) {
        return state_->options.address + ":" + std::to_string(state_->options.port) + ": " + error.message();
    }
    state_->accept();
    // The first call is made directly and sets the timer for all later ones.
    state_->on_tick();
    return "";
}

// The port really bound, which matters when the options give 0 and the system picks one. Without
// an open socket the endpoint is empty and the result is 0.
uint16_t BoardServer::port() const {
    beast::error_code error;
    return state_->acceptor.local_endpoint(error).port();
}

// Ends accepting, the tick and the open connections, but not the workers, which the destructor
// stops. It changes the same state as the handlers without a lock, so it must not run at the same
// time as they do.
void BoardServer::stop() {
    // Set before anything is cancelled, so the handlers that this wakes see it and do not start
    // another round.
    state_->stopped = true;
    beast::error_code ignored;
    state_->acceptor.close(ignored);
    state_->tick.cancel();
    for (const auto& weak : state_->connections) {
        if (auto connection = weak.lock()) {
            connection->close();
        }
    }
}

} // namespace kalvesta::remote
