#include "engine/Debug.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace Engine {
namespace {

struct LogState {
    // Recursive, so a sink that logs (or adds a sink) does not deadlock.
    std::recursive_mutex lock;
    std::vector<std::pair<int, Debug::Sink>> sinks;
    int nextToken = 1;
    bool echo = true;
};

LogState& state() {
    static LogState s;
    return s;
}

} // namespace

std::string_view SeverityLetter(LogSeverity severity) {
    switch (severity) {
    case LogSeverity::Info: return "I";
    case LogSeverity::Warning: return "W";
    case LogSeverity::Error: return "E";
    }
    return "?";
}

void Debug::Log(LogSeverity severity, std::string_view text) {
    LogState& s = state();
    std::lock_guard guard(s.lock);
    if (s.echo) {
        std::string_view letter = SeverityLetter(severity);
        std::fprintf(stdout, "%.*s/Engine: %.*s\n", static_cast<int>(letter.size()), letter.data(),
                     static_cast<int>(text.size()), text.data());
        std::fflush(stdout);
    }
    // A copy, so sinks may add or remove sinks while they are called.
    std::vector<std::pair<int, Sink>> sinks = s.sinks;
    for (auto& [token, sink] : sinks) {
        try {
            sink(severity, text);
        } catch (...) {
            // A failing sink must not take the writer down with it.
        }
    }
}

int Debug::AddSink(Sink sink) {
    if (!sink) return 0;
    LogState& s = state();
    std::lock_guard guard(s.lock);
    int token = s.nextToken++;
    s.sinks.emplace_back(token, std::move(sink));
    return token;
}

void Debug::RemoveSink(int token) {
    LogState& s = state();
    std::lock_guard guard(s.lock);
    std::erase_if(s.sinks, [token](const auto& entry) { return entry.first == token; });
}

void Debug::setConsoleEcho(bool on) {
    LogState& s = state();
    std::lock_guard guard(s.lock);
    s.echo = on;
}

bool Debug::consoleEcho() {
    LogState& s = state();
    std::lock_guard guard(s.lock);
    return s.echo;
}

} // namespace Engine
