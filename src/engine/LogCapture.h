#pragma once
// Records the engine log while it lives; tests read what was written.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Debug.h"

namespace Engine {

/// RAII sink on the engine log that keeps every line (thread-safe).
class LogCapture {
public:
    /// One recorded line.
    struct Line {
        LogSeverity severity = LogSeverity::Info;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// A copy of the lines recorded so far, oldest first.
    std::vector<Line> lines() const;
    /// Whether some line contains `text`.
    bool Contains(std::string_view text) const;
    /// Whether some line of `severity` contains `text`.
    bool Contains(LogSeverity severity, std::string_view text) const;
    /// Number of lines that contain `text`.
    int Count(std::string_view text) const;
    /// Forgets the lines recorded so far.
    void Clear();

private:
    mutable std::mutex lock_;
    std::vector<Line> lines_;
    int token_ = 0;
};

} // namespace Engine
