/*
 * Each accepted socket becomes a session that reads one request, checks access, routes it, writes
 * the reply and reads again while the connection is kept alive. Calls for the board go to the
 * worker as jobs, and their answers are posted back to the session's executor to be written.
 * Without a worker the panel only watches, and state comes from the context. A session has no
 * owner but its pending handlers and jobs: when the last of them lets go, its destructor frees the
 * slot. An event stream takes the socket away from its session for good.
 */
#include "http_server.h"

#include <memory>
#include <optional>

#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "access.h"
#include "page_assets.h"
#include "requests.h"

namespace kalvesta::panel {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

// Sent with the page's assets only. Inline scripts and styles are blocked under it, so they must
// come as files from this server.
constexpr const char* page_policy = "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
                                    "img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

Response reply(unsigned version, http::status status, std::string body, const char* type) {
    Response response{status, version};
    response.set(http::field::server, "kalvesta-panel");
    response.set(http::field::content_type, type);
    response.set(http::field::cache_control, "no-store");
    response.set("X-Content-Type-Options", "nosniff");
    response.set("Referrer-Policy", "no-referrer");
    response.body() = std::move(body);
    // Sets the content length from the body, so it must follow the body's assignment.
    response.prepare_payload();
    return response;
}

Response refusal(unsigned version, unsigned status, const std::string& reason) {
    return reply(version, static_cast<http::status>(status), reason + "\n", "text/plain; charset=utf-8");
}

Response json_reply(unsigned version, const json& body) {
    // Invalid UTF-8 in the board's texts is replaced, since dump() would otherwise throw.
    return reply(version, http::status::ok, body.dump(-1, ' ', false, json::error_handler_t::replace),
                 "application/json");
}

// The calls that read or drive the board: a watching panel has none to drive.
bool drives_the_board(std::string_view path) {
    // A new call that uses the worker must be listed here too: route() relies on this to turn it
    // away before on_board() follows a null worker.
    return path == "/api/readings" || path == "/api/scope" || path == "/api/scope/continuous" ||
           path == "/api/rolling/start" || path == "/api/rolling/stop";
}

// A connection starts untrusted (a short deadline, any refusal closes it, and it gives way to
// newcomers when the untrusted slots are all held) and is trusted from its first request with
// the token on.
class HttpSession final : public std::enable_shared_from_this<HttpSession>, public ConnectionSlots::Untrusted {
  public:
    // The slot is taken while the members are built, so context_ must stay declared before place_.
    // Admitting this session may close another one on the spot.
    HttpSession(tcp::socket socket, std::shared_ptr<ServerContext> context)
        : stream_(std::move(socket)), context_(std::move(context)), place_(context_->slots.admit(*this)) {}
    ~HttpSession() {
        // A session holds a trusted slot, an untrusted one, or none once it gave way; just the one
        // it holds is returned.
        if (trusted_) {
            context_->slots.leave_trusted();
        } else if (place_) {
            context_->slots.leave(*place_);
        }
    }
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;
    HttpSession(HttpSession&&) = delete;
    HttpSession& operator=(HttpSession&&) = delete;

    // Separate from the constructor because shared_from_this() works only once a shared_ptr owns
    // the session.
    void start() { read_next(); }

    // Out of its slot already: the slots gave it away.
    void give_way() override {
        // The list entry is already erased; forgetting it keeps the destructor from erasing it
        // twice, and tells on_read() that the session gave way.
        place_.reset();
        close();
    }

    // Its request is in the socket, or read whole and waiting for its handler: it is about to
    // be judged, so it is the last to give way.
    [[nodiscard]] bool has_request_waiting() const override {
        beast::error_code ignored;
        return stream_.socket().available(ignored) > 0 || (parser_ && parser_->is_header_done());
    }

  private:
    [[nodiscard]] std::chrono::seconds deadline() const {
        return trusted_ ? limits::idle_timeout : limits::untrusted_deadline;
    }

    void read_next() {
        // A parser serves a single message, so each request gets a new one, with its limits set
        // before the read begins.
        parser_.emplace();
        parser_->header_limit(limits::most_header_bytes);
        parser_->body_limit(limits::most_body_bytes);
        stream_.expires_after(deadline());
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code error, std::size_t) { self->on_read(error); });
    }

    void on_read(beast::error_code error) {
        if (!trusted_ && !place_) {
            return; // gave way, its socket closed, while what it read waited to be handled
        }
        // The peer left, ran out of time or had its socket closed: there is nobody to answer.
        if (error == http::error::end_of_stream || error == beast::error::timeout ||
            error == boost::asio::error::connection_reset || error == boost::asio::error::operation_aborted) {
            close();
            return;
        }
        if (error) {
            const bool too_large = error == http::error::body_limit || error == http::error::header_limit;
            // After a message that could not be parsed, the start of the next one is unknown, so
            // the connection cannot be reused.
            keep_alive_ = false;
            // No version is known to be read at this point, so the reply goes out as 11, meaning
            // HTTP/1.1.
            send(refusal(11, too_large ? 413 : 400, too_large ? "request too large" : "malformed request"));
            return;
        }
        handle(parser_->release());
    }

    void send(Response response) {
        if (!keep_alive_) {
            response.keep_alive(false);
        }
        // The write refers to the response until it completes, so the handler holds it as well.
        auto shared = std::make_shared<Response>(std::move(response));
        stream_.expires_after(deadline());
        http::async_write(stream_, *shared, [self = shared_from_this(), shared](beast::error_code error, std::size_t) {
            if (error || !shared->keep_alive()) {
                self->close();
                // Stopped only here, after the write has ended, so that the answer to the quit
                // call can still reach the page. A failed write stops the server too.
                if (self->quit_after_reply_) {
                    self->context_->io.stop();
                }
                return;
            }
            self->read_next();
        });
    }

    // The board thread's answer is written on the network thread.
    void on_board(std::function<json(BoardWorker&)> job, unsigned version) {
        // The job holds the session, which has no read or write pending meanwhile and would
        // otherwise be destroyed. It runs on the board thread and must leave the session's fields
        // alone.
        context_->worker->post([self = shared_from_this(), job = std::move(job), version](BoardWorker& worker) {
            json body = job(worker);
            // The reply's text is made here, still on the board thread; only the finished response
            // crosses over.
            boost::asio::post(self->stream_.get_executor(), [self, response = json_reply(version, body)]() mutable {
                self->send(std::move(response));
            });
        });
    }

    void open_events(unsigned version) {
        // Taken before any job is posted, so requests over the limit are refused without waiting
        // for the board.
        auto place = context_->hub.take_place();
        if (!place) {
            keep_alive_ = false;
            send(refusal(version, 503, "too many event streams open"));
            return;
        }
        // The place goes with the job and its answer: dropped unused, it is given back.
        auto held = std::make_shared<StreamPlace>(std::move(*place));
        if (context_->worker == nullptr) {
            const json state = context_->watch_state();
            auto events = std::make_shared<EventStream>(std::move(stream_), std::move(*held));
            // Added and opened within one handler: events posted by the hub run in later ones, so
            // the header and the state come first.
            context_->hub.add(events);
            events->open(EventHub::message("state", state.dump(-1, ' ', false, json::error_handler_t::replace)));
            return;
        }
        context_->worker->post([self = shared_from_this(), held](BoardWorker& worker) {
            // The worker's state belongs to the board thread, so it is read there and only its
            // text is carried back.
            const json state = worker.state();
            auto first = EventHub::message("state", state.dump(-1, ' ', false, json::error_handler_t::replace));
            boost::asio::post(self->stream_.get_executor(), [self, first, held] {
                // The session reads nothing after this; once this handler is released it is
                // destroyed and its trusted slot is free, while the stream is counted by its place
                // alone.
                auto events = std::make_shared<EventStream>(std::move(self->stream_), std::move(*held));
                self->context_->hub.add(events);
                events->open(first);
            });
        });
    }

    void handle(Request request) {
        const unsigned version = request.version();
        keep_alive_ = request.keep_alive();
        // The path and the tokens are views into the request, which therefore has to live until
        // route() returns.
        const Target target = split_target(request.target());
        const auto header_token = request["X-Kalvesta-Token"];
        const auto origin = request.find(http::field::origin);
        RequestFacts facts;
        facts.host = request[http::field::host];
        facts.has_origin = origin != request.end();
        facts.origin = facts.has_origin ? origin->value() : std::string_view{};
        // A token in the target wins over the header; the header counts only when the target has
        // none.
        facts.token = target.token.empty() ? std::string_view(header_token) : target.token;
        // Comes before routing, so assets and unknown paths are also refused without access.
        if (const auto refused = check_access(facts, context_->port, context_->token)) {
            // Whoever is refused gets nothing more from this connection.
            keep_alive_ = false;
            send(refusal(version, refused->status, refused->reason));
            return;
        }
        if (!trusted_) {
            // On failure the untrusted place is still held, and the destructor gives it back.
            if (!context_->slots.trust(*place_)) {
                keep_alive_ = false;
                send(refusal(version, 503, "too many connections open"));
                return;
            }
            // trust() has erased this entry. From here on the destructor must lower the trusted
            // count instead, which the flag decides.
            place_.reset();
            trusted_ = true;
        }
        route(request, target.path, version);
    }

    void route(const Request& request, std::string_view path, unsigned version) {
        const bool get = request.method() == http::verb::get;
        const bool post = request.method() == http::verb::post;
        if (const auto asset = find_asset(path)) {
            if (!get) {
                send(refusal(version, 405, "only GET here"));
                return;
            }
            // The asset's text is produced for this server's token on each request.
            Response response = reply(version, http::status::ok, asset->text(context_->token), asset->type);
            response.set("Content-Security-Policy", page_policy);
            send(std::move(response));
            return;
        }
        // Checked ahead of the method, so a watching panel answers 409 even to a GET of a board
        // call.
        if (context_->worker == nullptr && drives_the_board(path)) {
            send(refusal(version, 409, "this panel watches a served board: it drives none"));
            return;
        }
        if (path == "/api/events" || path == "/api/state" || path == "/api/readings") {
            if (!get) {
                send(refusal(version, 405, "only GET here"));
            } else if (path == "/api/events") {
                open_events(version);
            } else if (context_->worker == nullptr) {
                // Serves /api/state alone: without a worker, /api/readings was already refused
                // above.
                send(json_reply(version, context_->watch_state()));
            } else if (path == "/api/state") {
                on_board([](BoardWorker& worker) { return worker.state(); }, version);
            } else {
                on_board(
                    [](BoardWorker& worker) {
                        // An extra reading, published so that the listening pages see it too; the
                        // worker's own meter schedule does not move.
                        json event = worker.board().read_meters();
                        worker.publish(event);
                        return event;
                    },
                    version);
            }
            return;
        }
        // Unknown paths are sorted out before the method is looked at: a GET of one gives 404,
        // while a GET of /api/scope gives 405.
        if (path != "/api/scope" && path != "/api/scope/continuous" && path != "/api/rolling/start" &&
            path != "/api/rolling/stop" && path != "/api/quit") {
            send(refusal(version, 404, "no such page or call"));
            return;
        }
        if (!post) {
            send(refusal(version, 405, "only POST here"));
            return;
        }
        // An empty body needs no media type and is passed on to the call as it is.
        if (!request.body().empty() && !is_json_media_type(request[http::field::content_type])) {
            send(refusal(version, 415, "the body must be application/json"));
            return;
        }
        post_call(path, request.body(), version);
    }

    void post_call(std::string_view path, const std::string& body, unsigned version) {
        if (path == "/api/scope" || path == "/api/scope/continuous") {
            const bool continuous = path == "/api/scope/continuous";
            auto parsed = parse_scope_request(body, continuous);
            // The parser returns either the request or, as a string, the reason for refusing it.
            if (const auto* reason = std::get_if<std::string>(&parsed)) {
                send(refusal(version, 400, *reason));
                return;
            }
            const ScopeRequest scope = std::get<ScopeRequest>(parsed);
            // Captured by value: the job runs later on the board thread, when the request and its
            // body may be gone.
            on_board(
                [scope, continuous](BoardWorker& worker) {
                    if (!continuous) {
                        return worker.capture_scope(scope.channels, scope.words);
                    }
                    worker.set_scope_continuous(scope.on, scope.channels, scope.words);
                    // A single capture answers with its own event, a change of the continuous
                    // setting with the whole state.
                    return worker.state();
                },
                version);
        } else if (path == "/api/rolling/start") {
            auto parsed = parse_rolling_request(body);
            if (const auto* reason = std::get_if<std::string>(&parsed)) {
                send(refusal(version, 400, *reason));
                return;
            }
            const CaptureWords words = std::get<CaptureWords>(parsed);
            on_board([words](BoardWorker& worker) { return worker.start_rolling(words); }, version);
        } else if (path == "/api/rolling/stop") {
            on_board(
                [](BoardWorker& worker) {
                    worker.stop_rolling();
                    return worker.state();
                },
                version);
        } else {
            // Reached for /api/quit only because route() turned away every other path. A path
            // added there needs its own branch above, or calling it would stop the server.
            keep_alive_ = false;
            quit_after_reply_ = true;
            send(json_reply(version, {{"quitting", true}}));
        }
    }

    void close() {
        // Errors are ignored because the peer may have closed first. Closing also ends a pending
        // read or write, whose handler then releases the session.
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.socket().close(ignored);
    }

    beast::tcp_stream stream_;
    // Shared, so that a session whose handler is dropped when the network thread stops can
    // still count itself out.
    std::shared_ptr<ServerContext> context_;
    // Kept from one request to the next, as a read may already have taken in the start of the
    // following request.
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::optional<ConnectionSlots::Place> place_; // while untrusted and not given away
    bool trusted_ = false;
    bool keep_alive_ = true;
    bool quit_after_reply_ = false;
};

void accept_next(const std::shared_ptr<ServerContext>& context, tcp::acceptor& acceptor) {
    // The acceptor is held by reference and must outlive the pending accept.
    acceptor.async_accept([context, &acceptor](beast::error_code error, tcp::socket socket) {
        // Cancelling or closing the acceptor ends the chain here; after another error the loop
        // goes on with the next connection.
        if (error == boost::asio::error::operation_aborted) {
            return;
        }
        if (!error) {
            // The temporary pointer goes at once; the read begun by start() keeps the session
            // alive.
            std::make_shared<HttpSession>(std::move(socket), context)->start();
        }
        accept_next(context, acceptor);
    });
}

} // namespace

// Returns once the first accept is pending; connections are taken as the acceptor's executor runs.
void serve(const std::shared_ptr<ServerContext>& context, tcp::acceptor& acceptor) { accept_next(context, acceptor); }

} // namespace kalvesta::panel
