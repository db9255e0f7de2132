// vesk serve: a small game server on 127.0.0.1 for development: packet
// requests, files below a root folder, and faults on demand for tests.
#include <asio/io_context.hpp>
#include <asio/signal_set.hpp>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "CommandLine.h"
#include "CommandList.h"
#include "DevServer.h"
#include "OneLine.h"

namespace Tech::Vesk::Cli {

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

/// The number `text` holds if it lies in [low, high] (and is whole, when asked).
std::optional<double> numberIn(const std::string& text, double low, double high, bool whole) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(value >= low && value <= high) || (whole && value != static_cast<int>(value)))
        return std::nullopt;
    return value;
}

/// Serves until Ctrl+C; 0 stopped, 1 failed.
int serve(const DevServerOptions& options, const Io& io) {
    std::mutex outLock;
    DevServer server(options);
    server.SetLogger([&](const std::string& line) {
        std::lock_guard guard(outLock);
        io.out << line << std::endl;
    });
    // Ctrl+C and SIGTERM are caught from here on; the server thread never sees them.
    asio::io_context signals(1);
    asio::signal_set stop(signals, SIGINT, SIGTERM);
    stop.async_wait([](const std::error_code&, int) {});
    try {
        server.Start();
    } catch (const std::exception& e) {
        return io.Failed("cannot listen on 127.0.0.1:" + std::to_string(options.port) + ": " + e.what());
    }
    {
        std::lock_guard guard(outLock);
        io.out << "vesk serve: listening on " << server.BaseUrl();
        if (!options.root.empty()) io.out << ", files from " << options.root.string();
        if (options.fault != Fault::None) io.out << ", fault " << FaultName(options.fault) << " on a share of " << options.faultShare;
        io.out << std::endl;
    }
    signals.run();
    server.Stop();
    std::lock_guard guard(outLock);
    io.out << "vesk serve: stopped after " << server.RequestCount() << (server.RequestCount() == 1 ? " request" : " requests")
        << std::endl;
    return kDone;
}

int run(CommandLine& line) {
    DevServerOptions options;
    options.port = 8080;
    CLI::App& serving = line.Main([&](Args words, const Io& io) {
        if (!words.empty()) return io.BadUsage("unknown argument '" + OneLine(words[0]) + "'");
        return serve(options, io);
    });
    // An option whose value `take` refuses, or that has none, "needs <what>".
    const auto valued = [&](const std::string& name, const std::string& what, std::function<bool(const std::string&)> take) {
        line.Needs(serving.add_option_function<std::string>(name,
                                                            [name, what, take](const std::string& text) {
                                                                if (!take(text)) throw CLI::ValidationError(name + " needs " + what);
                                                            }),
                   what);
    };
    valued("--port", "a port number 0..65535", [&](const std::string& text) {
        const auto port = numberIn(text, 0, 65535, true);
        if (port) options.port = static_cast<int>(*port);
        return port.has_value();
    });
    line.Needs(serving.add_option("--root", options.root), "a folder");
    valued("--fault", "stall, reset, truncate or 500", [&](const std::string& text) {
        const auto fault = ParseFault(text);
        if (fault) options.fault = *fault;
        return fault.has_value();
    });
    valued("--fault-share", "a number 0..1", [&](const std::string& text) {
        const auto share = numberIn(text, 0, 1, false);
        if (share) options.faultShare = *share;
        return share.has_value();
    });
    return line.Run();
}

} // namespace

const Command kServeCommand{"serve", "a development game server on 127.0.0.1: packets, files, faults", kUsage,
                            "vesk serve: ", run, "unknown argument '{}'"};

} // namespace Tech::Vesk::Cli
