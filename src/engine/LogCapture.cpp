/*
 * The constructor registers a sink with Debug that appends each log line to a vector, and the
 * destructor removes it by its token. Writing and reading take the same mutex, so lines may arrive
 * while another thread queries them.
 */
#include "engine/LogCapture.h"

#include <algorithm>

namespace Engine {

LogCapture::LogCapture() {
    // The sink holds `this`, so the object must stay at one address until RemoveSink.
    token_ = Debug::AddSink([this](LogSeverity severity, std::string_view text) {
        std::lock_guard guard(lock_);
        lines_.push_back({severity, std::string(text)});
    });
}

LogCapture::~LogCapture() { Debug::RemoveSink(token_); }

std::vector<LogCapture::Line> LogCapture::lines() const {
    std::lock_guard guard(lock_);
    return lines_;
}

// Takes no lock itself: Count does, and std::mutex can't be locked twice by one thread.
bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::Contains(LogSeverity severity, std::string_view text) const {
    std::lock_guard guard(lock_);
    return std::any_of(lines_.begin(), lines_.end(), [&](const Line& line) {
        return line.severity == severity && line.text.find(text) != std::string::npos;
    });
}

// Counts lines, not occurrences: "a a" counts once for "a". An empty text matches every line.
int LogCapture::Count(std::string_view text) const {
    std::lock_guard guard(lock_);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& line) {
        return line.text.find(text) != std::string::npos;
    }));
}

void LogCapture::Clear() {
    std::lock_guard guard(lock_);
    lines_.clear();
}

} // namespace Engine
