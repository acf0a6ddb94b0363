// kalvesta-panel: the board's readings, a scope trace and a rolling chart in a browser.
//   kalvesta-panel [--card KIND] [--board N] [--board-file FILE] [--port N] [--listen ADDRESS] | --help | --version
//   kalvesta-panel --watch SETTINGS.json [--board-file FILE] [--port N] [--listen ADDRESS]
// Starts the board as kalvesta-cli does, serves one page on 127.0.0.1 (or ADDRESS), prints
// the address to open, with the token every request must carry, and runs until the page's
// Quit or an interrupt. With --watch it starts no board and loads no library: it watches a
// board that a board server serves, as the network driver's settings file names it, and the
// page shows its lease and its served calls. Exit status: 0 after a clean stop, 1 when the
// board or the server could not start, 2 for wrong usage.
#include <csignal>
#include <iostream>
#include <optional>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>

#include "access.h"
#include "board_worker.h"
#include "call_line.h"
#include "event_stream.h"
#include "http_server.h"
#include "records.h"
#include "session.h"
#if KALVESTA_PANEL_WATCH
#include "settings.h"
#include "watch_worker.h"
#endif

namespace {

using namespace kalvesta::panel;
using tcp = boost::asio::ip::tcp;

constexpr int exit_failed = 1;
// Also returned when a settings file or a board description cannot be used, since those problems
// go through usage_error too.
constexpr int exit_usage = 2;
constexpr std::uint16_t default_port = 8719;

// The default port and address are written out here by hand, so they have to be kept in step with
// default_port and Options::listen.
constexpr const char* usage_text =
    "usage: kalvesta-panel [--card KIND] [--board N] [--board-file FILE] [--port N] [--listen ADDRESS]\n"
    "  or:  kalvesta-panel --watch SETTINGS.json [--board-file FILE] [--port N] [--listen ADDRESS]\n"
    "  or:  kalvesta-panel --help | --version\n"
    "  --card KIND       the card kind to start the board with: ISA, USB or USB_JOV (default: the\n"
    "                    virtual board's card, else ISA)\n"
    "  --board N         the board handle (default 0)\n"
    "  --board-file FILE the board description that says what the board's words mean (default:\n"
    "                    KALVESTA_BOARD_DESCRIPTION, else the one of the board its information\n"
    "                    text names; none: raw values)\n"
    "  --port N          the port to serve on (default 8719; 0 picks a free one)\n"
    "  --listen ADDRESS  serve on this address instead of 127.0.0.1 (the token is still required)\n"
    "  --watch SETTINGS.json\n"
    "                    watch a board that kalvesta-board-server serves, holding none: its owner,\n"
    "                    since when and who waits, and every call served to it, live; no library\n"
    "                    or driver is loaded and nothing on the page drives the board. SETTINGS.json\n"
    "                    is the network driver's settings file (server, client, token, board,\n"
    "                    fingerprint); its client needs a key of the server. The units come\n"
    "                    from --board-file, else KALVESTA_BOARD_DESCRIPTION; raw values without\n";

// Filled by parse_options and only read afterwards. An option given twice keeps its last value,
// and a non-empty watch makes main take the watching path.
struct Options {
    std::string watch; // the settings file of the served board to watch
    // Empty until parse_options puts the default kind in, which it does only when a board is to be
    // started; in watch mode it may stay empty.
    std::string card;
    std::string board_file;
    kalvesta::cli::BoardSetting board;
    std::uint16_t port = default_port;
    std::string listen = "127.0.0.1";
};

// Returns the exit status as well as printing, so that a caller can end with a single return.
int usage_error(const std::string& message) {
    std::cerr << "kalvesta-panel: " << message << '\n' << usage_text;
    return exit_usage;
}

// Returns the reason for a refusal, so an empty result means success. Every option here takes a
// value, so the words are read in pairs. On a refusal the options may be partly filled and should
// not be used.
std::optional<std::string> parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word != "--card" && word != "--board" && word != "--board-file" && word != "--port" && word != "--listen" &&
            word != "--watch") {
            return "unknown option '" + word + "'";
        }
        // Checked before the index moves on, so argv is not read past its last word: with "--port"
        // alone, argc is 2 and i is 1, and the option is refused here.
        if (i + 1 == argc) {
            return word + " needs a value";
        }
        // The next word is taken as the value whatever it looks like: "--card --port" tries
        // "--port" as a card kind and is refused.
        const std::string value = argv[++i];
        if (word == "--watch") {
            options.watch = value;
        } else if (word == "--card") {
            if (!kalvesta::hosts::card_kind_named(value)) {
                return "--card takes ISA, USB or USB_JOV, not '" + value + "'";
            }
            options.card = value;
        } else if (word == "--board-file") {
            options.board_file = value;
        } else if (word == "--listen") {
            options.listen = value;
        } else if (word == "--board") {
            // The bounds match the 32-bit handle, so the cast below loses nothing.
            const auto n = kalvesta::cli::parse_integer(value, 0, UINT32_MAX);
            if (!n) {
                return "--board needs an unsigned 32-bit handle, not '" + value + "'";
            }
            options.board.board = static_cast<std::uint32_t>(*n);
        } else {
            // Only --port is left by now, because the check at the top of the loop lets six words
            // through. A new option needs its own branch above, or its value would be read as a
            // port.
            const auto n = kalvesta::cli::parse_integer(value, 0, 65535);
            if (!n) {
                return "--port needs a port number from 0 to 65535, not '" + value + "'";
            }
            options.port = static_cast<std::uint16_t>(*n);
        }
    }
    if (!options.watch.empty()) {
        // A second pass, because --card or --board may stand before or after --watch. Looking at
        // the words themselves also catches an explicit "--board 0", which looks the same as the
        // default once it is stored.
        for (int i = 1; i < argc; ++i) {
            if (std::string(argv[i]) == "--card" || std::string(argv[i]) == "--board") {
                return std::string(argv[i]) + " starts a board of this machine: --watch watches the served one its "
                                             "settings name";
            }
        }
        return std::nullopt;
    }
    // Looked up only when no kind was given and a board will be started.
    if (options.card.empty()) {
        options.card = kalvesta::cli::default_card_kind();
    }
    return std::nullopt;
}

// An IPv6 address needs brackets in a URL, or its colons would run into the port's: ::1 with port
// 8719 becomes [::1]:8719.
std::string url_host(const boost::asio::ip::address& address) {
    return address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
}

// The line that gives the page's address with its token.
std::string open_line(const boost::asio::ip::address& address, std::uint16_t port, const std::string& token) {
    const std::string host = address.is_unspecified() ? "ADDRESS-OF-THIS-MACHINE" : url_host(address);
    return "open http://" + host + ':' + std::to_string(port) + "/?token=" + token;
}

// Declared ahead because both ways of serving call it before its definition.
bool listen_on(tcp::acceptor& acceptor, const boost::asio::ip::address& address, std::uint16_t port_asked);

// Runs the whole life of a panel with its own board. Locals are destroyed in reverse order, so the
// io_context and the hub must stay declared before the worker that publishes through them.
int serve_panel(const Options& options, const boost::asio::ip::address& address) {
    // Settled before the session is made, so a wrong --board-file ends as a usage error before a
    // board is started.
    kalvesta::hosts::DescriptionChoice named = kalvesta::cli::named_description(options.board_file);
    if (!named.error.empty()) {
        return usage_error(named.error);
    }
    kalvesta::cli::BoardSession session(options.board, options.card, std::move(named));
    if (!session.failure().empty()) {
        std::cerr << "kalvesta-panel: " << session.failure() << '\n';
        return exit_failed;
    }
    // Not fatal: the panel goes on and shows raw values.
    if (!session.description_problem().empty()) {
        std::cerr << "kalvesta-panel: " << session.description_problem() << "; raw values\n";
    }
    boost::asio::io_context io;
    tcp::acceptor acceptor(io);
    if (!listen_on(acceptor, address, options.port)) {
        return exit_failed;
    }
    // Read back from the socket, because with --port 0 the system has chosen the number and
    // options.port is still 0.
    const std::uint16_t port = acceptor.local_endpoint().port();

    EventHub hub(io);
    // The callback holds the hub by reference, so the worker must have stopped before the hub
    // goes.
    BoardWorker worker(
        options.board, [&hub](const std::string& name, const std::string& data) { hub.publish(name, data); },
        session.description());
    // The empty watch_state goes with a worker that is set; watch_panel fills these two fields the
    // other way round.
    const auto context = std::make_shared<ServerContext>(ServerContext{io, hub, &worker, {}, make_token(), port});
    serve(context, acceptor);
    boost::asio::signal_set signals(io, SIGINT, SIGTERM);
    // The handler runs inside io.run() and not in the signal's own context, so it may call into
    // the io_context. One wait is enough, since stopping ends the run.
    signals.async_wait([&io](const boost::system::error_code&, int) { io.stop(); });

    // The closing std::endl flushes, so that a program reading this output through a pipe has the
    // address before io.run() blocks.
    std::cout << "kalvesta-panel: board started (card " << options.card << ", "
              << (session.description() != nullptr ? "board description " + session.description()->path
                                                   : std::string("no board description: raw values"))
              << "), serving on " << url_host(address) << ':' << port << '\n'
              << open_line(address, port, context->token) << std::endl;
    // Makes this thread the network thread and blocks until the io_context is stopped.
    io.run();
    // Stopped explicitly while the hub and the io_context still exist, and before the last line is
    // printed.
    worker.stop();
    std::cout << "kalvesta-panel: stopped" << std::endl;
    return 0;
}

#if KALVESTA_PANEL_WATCH
// The watching counterpart of serve_panel: a WatchWorker takes the place of the session and the
// board thread, and the serving around it is the same.
int watch_panel(const Options& options, const boost::asio::ip::address& address) {
    kalvesta::remote::ClientSettings settings = kalvesta::remote::read_settings_file(options.watch);
    if (!settings.error.empty()) {
        return usage_error(settings.error);
    }
    kalvesta::hosts::DescriptionChoice named = kalvesta::cli::named_description(options.board_file);
    if (!named.error.empty()) {
        return usage_error(named.error);
    }
    // Points into named, which therefore has to outlive the watcher; null means raw values.
    const kalvesta::hosts::BoardDescription* description = named.description ? &*named.description : nullptr;
    boost::asio::io_context io;
    tcp::acceptor acceptor(io);
    if (!listen_on(acceptor, address, options.port)) {
        return exit_failed;
    }
    const std::uint16_t port = acceptor.local_endpoint().port();
    // Copied out here with the board number, because the settings are moved into the watcher below
    // and are still needed for the printed line.
    const std::string server = settings.host + ":" + settings.port;
    const uint32_t board = settings.board;
    EventHub hub(io);
    // Its constructor starts the watching thread, so news may reach the hub before serve() is
    // called; the hub has to exist first.
    WatchWorker watcher(
        std::move(settings), [&hub](const std::string& name, const std::string& data) { hub.publish(name, data); },
        description);
    // The null worker is what marks watch mode. The lambda refers to the watcher, so the context
    // must not ask for the state once the watcher is gone.
    const auto context = std::make_shared<ServerContext>(
        ServerContext{io, hub, nullptr, [&watcher] { return watcher.state(); }, make_token(), port});
    serve(context, acceptor);
    boost::asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&io](const boost::system::error_code&, int) { io.stop(); });
    std::cout << "kalvesta-panel: watching board " << board << " of " << server << " (no library loaded, "
              << (description != nullptr ? "board description " + description->path
                                         : std::string("no board description: raw values"))
              << "), serving on " << url_host(address) << ':' << port << '\n'
              << open_line(address, port, context->token) << std::endl;
    io.run();
    // Joins the watching thread, so nothing more is published once this returns.
    watcher.stop();
    std::cout << "kalvesta-panel: stopped" << std::endl;
    return 0;
}
#endif

// Binds and listens; false, having said why, when it cannot.
bool listen_on(tcp::acceptor& acceptor, const boost::asio::ip::address& address, std::uint16_t port_asked) {
    boost::system::error_code error;
    const tcp::endpoint endpoint(address, port_asked);
    // The address decides between an IPv4 and an IPv6 socket.
    acceptor.open(endpoint.protocol(), error);
#ifndef _WIN32
    // A restart soon after connections closed finds the port free; on Windows the same
    // option would let another program take the port over, so it is left off there.
    if (!error) {
        acceptor.set_option(tcp::acceptor::reuse_address(true), error);
    }
#endif
    // Each step runs only while no error is set, so the message below gives the first failure and
    // not one that follows from it.
    if (!error) {
        acceptor.bind(endpoint, error);
    }
    if (!error) {
        acceptor.listen(boost::asio::socket_base::max_listen_connections, error);
    }
    if (error) {
        std::cerr << "kalvesta-panel: cannot serve on " << url_host(address) << ':' << port_asked << ": "
                  << error.message() << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    kalvesta::cli::set_program_path(argc > 0 ? argv[0] : nullptr);
    Options options;
    // Recognised only as the sole argument; beside other options it reaches parse_options and is
    // refused as unknown.
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << usage_text;
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--version") {
        // Built with the library and sharing its version; nothing is loaded.
        std::cout << "kalvesta-panel " KALVESTA_VERSION "\nfor the Kalvesta library " KALVESTA_VERSION "\n";
        return 0;
    }
    if (auto error = parse_options(argc, argv, options)) {
        return usage_error(*error);
    }
    boost::system::error_code error;
    // Takes numeric addresses only, so a host name such as localhost is refused. The error
    // argument keeps a bad address from throwing.
    const auto address = boost::asio::ip::make_address(options.listen, error);
    if (error) {
        return usage_error("--listen needs an IPv4 or IPv6 address, not '" + options.listen + "'");
    }
    if (!options.watch.empty()) {
#if KALVESTA_PANEL_WATCH
        return watch_panel(options, address);
#else
        // The option is still parsed in such a build, so the user learns why it fails instead of
        // reading "unknown option".
        return usage_error("--watch: this kalvesta-panel was built without the board server's client");
#endif
    }
    return serve_panel(options, address);
}
