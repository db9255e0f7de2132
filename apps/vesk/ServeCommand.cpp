// vesk serve: a small game server on 127.0.0.1 for development: packet
// requests, files below a root folder, and faults on demand for tests.
#include <asio/io_context.hpp>
#include <asio/signal_set.hpp>

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <string>

#include "Cli.h"
#include "DevServer.h"

namespace Tech::Vesk::Cli {

int RunServeCommand(Args args, std::ostream& out, std::ostream& err);

namespace {

constexpr const char* kUsage =
    "usage: vesk serve [--port N] [--root DIR] [--fault stall|reset|truncate|500] [--fault-share P]\n"
    "\n"
    "Serves on 127.0.0.1 until Ctrl+C:\n"
    "  POST /echo   answers the packets of a packet body, and its extra text\n"
    "  POST /json   answers one packet holding a JSON sample\n"
    "  GET  /PATH   the file PATH below DIR (byte ranges honoured)\n"
    "\n"
    "  --port N         port to listen on (default 8080; 0 lets the system choose)\n"
    "  --root DIR       folder of the files served (default: none)\n"
    "  --fault KIND     misbehave on a share of the requests:\n"
    "                     stall     headers and half the body, then silence\n"
    "                     reset     reset the connection without an answer\n"
    "                     truncate  half the body of the announced length, then close\n"
    "                     500       answer 500 Internal Server Error\n"
    "  --fault-share P  the share, 0..1, spread evenly (default 1: every request)\n"
    "\n"
    "Each request is logged on one line.\n";

// Returns the exit code for bad usage, so the argument loop can report an error and leave in one
// statement.
int usageError(std::ostream& err, const std::string& message) {
    err << "vesk serve: " << message << "\n" << kUsage;
    return 2;
}

// Accepts text only if strtod consumes all of it, so "80x" fails because end stops at the x. The
// empty check is separate because empty text also leaves end on the terminator. Both bounds are
// inclusive, and NaN fails the comparisons. The parsed value is written even when the result is
// false.
bool parseNumber(const std::string& text, double low, double high, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && value >= low && value <= high;
}

} // namespace

/// `vesk serve [--port N] [--root DIR] [--fault KIND] [--fault-share P]`; 0 stopped, 1 failed, 2 bad usage.
int RunServeCommand(Args args, std::ostream& out, std::ostream& err) {
    DevServerOptions options;
    options.port = 8080;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        double number = 0;
        // Help ends the command at once: arguments after it are not checked, while a bad one
        // before it has already returned 2.
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        } else if (a == "--port") {
            // The range check runs before the cast, so the value fits an int by then. The cast
            // rejects fractions: 80.5 becomes 80 and differs, while 8e3 passes as 8000.
            if (!hasValue || !parseNumber(args[i + 1], 0, 65535, number) || number != static_cast<int>(number))
                return usageError(err, "--port needs a port number 0..65535");
            options.port = static_cast<int>(number);
            ++i;
        } else if (a == "--root") {
            if (!hasValue) return usageError(err, "--root needs a folder");
            options.root = args[++i];
        } else if (a == "--fault") {
            // A missing value becomes nullopt, so it gets the same message as an unknown kind.
            const auto fault = hasValue ? ParseFault(args[i + 1]) : std::nullopt;
            if (!fault) return usageError(err, "--fault needs stall, reset, truncate or 500");
            options.fault = *fault;
            ++i;
        } else if (a == "--fault-share") {
            if (!hasValue || !parseNumber(args[i + 1], 0, 1, number)) return usageError(err, "--fault-share needs a number 0..1");
            options.faultShare = number;
            ++i;
        } else {
            return usageError(err, "unknown argument '" + a + "'");
        }
    }

    // Declared before the server because the logger holds it by reference: locals are destroyed in
    // reverse order, so the lock outlives the server.
    std::mutex outLock;
    DevServer server(options);
    server.SetLogger([&](const std::string& line) {
        std::lock_guard guard(outLock);
        out << line << std::endl;
    });
    // Ctrl+C and SIGTERM are caught from here on; the server thread never sees them.
    asio::io_context signals(1);
    asio::signal_set stop(signals, SIGINT, SIGTERM);
    // The pending wait is what keeps signals.run() blocking; without it, run() would find no work
    // and return at once. The handler is empty because its completion alone ends run().
    stop.async_wait([](const std::error_code&, int) {});
    try {
        server.Start();
    } catch (const std::exception& e) {
        err << "vesk serve: cannot listen on 127.0.0.1:" << options.port << ": " << e.what() << "\n";
        return 1;
    }
    {
        // Log lines may arrive as soon as the server has started, so this line takes the lock too.
        // The braces release it before signals.run(); held longer, it would block the logger until
        // shutdown.
        std::lock_guard guard(outLock);
        // With --port 0, options.port stays 0, so the address has to come from the started server.
        out << "vesk serve: listening on " << server.BaseUrl();
        if (!options.root.empty()) out << ", files from " << options.root.string();
        if (options.fault != Fault::None) out << ", fault " << FaultName(options.fault) << " on a share of " << options.faultShare;
        out << std::endl;
    }
    signals.run();
    // Called without outLock held, so a request that is still logging can finish its line while
    // the server stops.
    server.Stop();
    std::lock_guard guard(outLock);
    out << "vesk serve: stopped after " << server.RequestCount() << (server.RequestCount() == 1 ? " request" : " requests")
        << std::endl;
    return 0;
}

} // namespace Tech::Vesk::Cli
