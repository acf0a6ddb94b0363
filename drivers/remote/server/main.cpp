// kalvesta-board-server: serves the boards of a driver library (the vendor's or the virtual
// board) to the network driver on other machines. See docs/remote.md.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <boost/asio/signal_set.hpp>

#include "board_server.h"
#include "driver_library.h"
#include "frame.h"
#include "lease.h"
#if KALVESTA_REMOTE_TLS
#include "tls.h"
#endif

namespace {

// An option left out keeps the value ServerOptions starts with, as serve sets no defaults of its
// own; the defaults written here have to be kept equal to those by hand.
constexpr const char* kUsage =
    "Usage: kalvesta-board-server --driver LIBRARY --keys FILE [--board N]... [--listen ADDRESS[:PORT]] [--log FILE] "
    "[--lease-ms N] [--tls-cert FILE --tls-key FILE]\n"
    "  or:  kalvesta-board-server add-client NAME --keys FILE\n"
    "  or:  kalvesta-board-server --help | --version\n"
    "\n"
    "Serves the boards of a driver library to the network driver (libtarvion.so, Tarvion.dll) of\n"
    "other machines, one owner per board at a time.\n"
    "  --driver LIBRARY          the driver library to load (the vendor's, or the virtual board's)\n"
    "  --keys FILE               the clients and their tokens (add-client writes it)\n"
    "  --board N                 a board handle to serve (repeat for more; default 0)\n"
    "  --listen ADDRESS[:PORT]   where to listen (default 127.0.0.1:7431, loopback only; port 0: any)\n"
    "  --log FILE                append every served driver call, with its client, to FILE (JSON lines)\n"
    "  --lease-ms N              how long a silent owner keeps its board (default 10000)\n"
    "  --tls-cert FILE           serve TLS only, with this certificate (PEM; its fingerprint is printed\n"
    "                            for the clients to pin)\n"
    "  --tls-key FILE            the certificate's private key (PEM)\n"
    "\n"
    "add-client adds NAME with a new token to FILE (created readable by its owner alone) and prints\n"
    "the token, once: give it to that client alone.\n";

// The 2 returned here travels up through serve and main as the exit status, so a caller writes
// return fail(...). Errors go to standard error, which leaves add-client's standard output to the
// token alone.
int fail(const std::string& text) {
    std::cerr << "kalvesta-board-server: " << text << "\n";
    return 2;
}

// Digits only: stoull by itself would skip leading spaces, take a sign and stop quietly at the
// first other character, so that "12x" would pass as 12. The largest 64-bit value has 20 digits; a
// larger number of that length makes stoull throw, which main reports. A number above most is
// still written to out, so use out only after true.
bool parse_number(const std::string& text, unsigned long long most, unsigned long long& out) {
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    out = std::stoull(text);
    return out <= most;
}

// args still holds the word add-client at index 0, so the one form taken is four words in this
// order: add-client, NAME, --keys, FILE.
int add_client(const std::vector<std::string>& args) {
    if (args.size() != 4 || args[2] != "--keys") {
        return fail("add-client NAME --keys FILE");
    }
    if (!kalvesta::remote::is_client_name(args[1])) {
        return fail("a client name is 1 to 64 of A-Z a-z 0-9 . _ -");
    }
    const std::string token = kalvesta::remote::new_token();
    if (token.empty()) {
        return fail("the system gave no random bits for a token");
    }
    // Stored before it is printed, so that a token shown to the user is one the keys file holds.
    if (const std::string error = kalvesta::remote::store_key(args[3], args[1], token); !error.empty()) {
        return fail(error);
    }
    std::cout << token << "\n";
    return 0;
}

} // namespace

// Options and keys are checked before the driver library is loaded, so that a mistake in them is
// reported before any driver code has run. The result is the exit status: 0 after help, version,
// an added client or a stop by signal, 2 through fail.
int serve(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "add-client") {
        return add_client(args);
    }
    kalvesta::remote::ServerOptions options;
    std::string driver_path;
    std::string keys_path;
    std::string log_path;
    bool boards_given = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--help" || option == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (option == "--version") {
            // What a client must speak to it: the protocol's version beside the program's.
            std::cout << "kalvesta-board-server " KALVESTA_SERVER_VERSION " (" KALVESTA_SERVER_PLATFORM
                      << ", protocol version " << int{kalvesta::remote::kProtocolVersion} << ")\n";
            return 0;
        }
        // Every option from here on takes a value, so one check serves them all. It comes before
        // the names are compared, so it has to tell a known option at the end of the line from an
        // unknown word: a new option belongs in this list as well as in the chain below.
        if (i + 1 >= args.size()) {
            std::cerr << kUsage;
            return fail(option == "--driver" || option == "--keys" || option == "--board" || option == "--listen" ||
                                option == "--log" || option == "--lease-ms" || option == "--tls-cert" ||
                                option == "--tls-key"
                            ? option + " needs a value"
                            : "unknown option " + option);
        }
        const std::string& value = args[++i];
        unsigned long long number = 0;
        if (option == "--driver") {
            driver_path = value;
        } else if (option == "--keys") {
            keys_path = value;
        } else if (option == "--tls-cert") {
            options.tls_certificate = value;
        } else if (option == "--tls-key") {
            options.tls_key = value;
        } else if (option == "--log") {
            log_path = value;
        } else if (option == "--board") {
            if (!parse_number(value, UINT32_MAX, number)) {
                return fail("--board takes a board handle, not \"" + value + "\"");
            }
            // The first --board replaces the default list and later ones add to it: "--board 2
            // --board 5" serves 2 and 5, not the default too.
            if (!boards_given) {
                options.boards.clear();
                boards_given = true;
            }
            options.boards.push_back(static_cast<uint32_t>(number));
        } else if (option == "--lease-ms") {
            if (!parse_number(value, 86'400'000, number) || number < 100) {
                return fail("--lease-ms takes 100 to 86400000");
            }
            options.lease = std::chrono::milliseconds(number);
        } else if (option == "--listen") {
            const size_t colon = value.rfind(':');
            const bool has_port = colon != std::string::npos && value.find(':') == colon; // IPv6: no port
            options.address = has_port ? value.substr(0, colon) : value;
            if (has_port && !parse_number(value.substr(colon + 1), 65535, number)) {
                return fail("--listen takes ADDRESS[:PORT], not \"" + value + "\"");
            }
            if (has_port) {
                options.port = static_cast<uint16_t>(number);
            }
        } else {
            std::cerr << kUsage;
            return fail("unknown option " + option);
        }
    }
    if (driver_path.empty() || keys_path.empty()) {
        std::cerr << kUsage;
        return fail("--driver and --keys are needed");
    }
    if (options.tls_certificate.empty() != options.tls_key.empty()) {
        return fail("--tls-cert and --tls-key go together");
    }
    std::string fingerprint;
    if (!options.tls_certificate.empty()) {
#if KALVESTA_REMOTE_TLS
        fingerprint = kalvesta::remote::certificate_fingerprint(options.tls_certificate);
        if (fingerprint.empty()) {
            return fail(options.tls_certificate + ": no PEM certificate");
        }
#else
        return fail("--tls-cert: this server (Windows) serves no TLS; its messages are sealed, not encrypted");
#endif
    }
    kalvesta::remote::Keys keys = kalvesta::remote::read_keys(keys_path);
    if (!keys.error.empty()) {
        return fail(keys.error);
    }
    if (keys.tokens.empty()) {
        return fail(keys_path + ": no clients (add-client adds one)");
    }
    const kalvesta::drivers::LoadedDriver driver = kalvesta::drivers::load_driver_library(driver_path);
    if (!driver.failure.empty()) {
        return fail(driver_path + ": " + driver.failure);
    }
    // A file stream cannot be copied, so the server works on this very object, which is declared
    // outside the server's block to outlive it. Without --log it stays closed but is still passed
    // on, since its write also makes the lines for watchers.
    kalvesta::remote::ServedLog log;
    if (!log_path.empty()) {
        kalvesta::drivers::RecordingHeader header;
        header.recorder = std::string("kalvesta-board-server ") + KALVESTA_SERVER_VERSION;
        header.platform = KALVESTA_SERVER_PLATFORM;
        header.driver_path = driver_path;
        header.started = kalvesta::remote::utc_text(std::chrono::system_clock::now());
        std::error_code ignored;
        header.driver_size = std::filesystem::file_size(driver_path, ignored);
        if (const std::string error = log.open(log_path, header); !error.empty()) {
            return fail(error);
        }
    }

    // The thread that calls run below is the only one given to this context, and so is the network
    // thread. The context stands outside the block because the server and the signal set need it
    // until they are destroyed.
    boost::asio::io_context io(1);
    {
        // Its workers have ended when it goes, before the driver's clean-up.
        kalvesta::remote::BoardServer server(io, options, driver.calls, std::move(keys), log);
        if (const std::string error = server.start(); !error.empty()) {
            return fail(error);
        }
        // The handler runs inside io.run(), while the server and io it refers to are alive.
        // io.stop() makes run return even with work still pending, so server.stop() has to come
        // before it.
        boost::asio::signal_set signals(io, SIGINT, SIGTERM);
        signals.async_wait([&](const boost::system::error_code&, int) {
            server.stop();
            io.stop();
        });
        // The port is asked of the started server, because with port 0 the options do not say
        // which one was taken. std::endl flushes, so that a program reading this through a pipe
        // sees the line at once.
        std::cout << "kalvesta-board-server: serving " << options.boards.size() << " board(s) of " << driver_path
                  << " on " << options.address << ":" << server.port() << (fingerprint.empty() ? "" : ", TLS")
                  << std::endl;
        if (!fingerprint.empty()) {
            std::cout << "kalvesta-board-server: certificate fingerprint " << fingerprint << std::endl;
        }
        io.run();
    }
    // The driver's own clean-up, once, whatever the clients left.
    driver.calls.cleanup();
    return 0;
}

// A standard exception from anywhere in serve ends as one line of text and status 2 instead of
// terminating the process; the server has been destroyed by then.
int main(int argc, char** argv) {
    try {
        return serve(argc, argv);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}
