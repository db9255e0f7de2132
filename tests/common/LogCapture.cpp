#include "common/LogCapture.h"

#include <algorithm>

#include "lite/core/Exception.h"
#include "lite/log/ILogAppender.h"
#include "lite/log/Log.h"
#include "lite/log/LoggerUtils.h"

namespace Tech::Vesk::Testing {

using Logger::VeskLogType;

// Shared with the facade, so that a record logged after the capture is gone
// (from a thread still running) lands in a buffer that nobody reads.
struct LogCapture::Sink : Logger::ILogAppender {
    mutable std::mutex lock;
    std::vector<CapturedRecord> records;

    void Record(VeskLogType type, std::string_view msg, const std::exception_ptr& ex) override {
        CapturedRecord r;
        r.type = type;
        r.message = std::string(msg);
        r.exceptionMessage = ExceptionMessage(ex);
        r.exception = ex;
        Logger::LoggerUtils::AppendLocation(r.location);
        std::lock_guard guard(lock);
        records.push_back(std::move(r));
    }

    template <class P>
    int count(P&& pred) const {
        std::lock_guard guard(lock);
        return static_cast<int>(std::count_if(records.begin(), records.end(), pred));
    }
};

std::string CapturedRecord::Formatted() const {
    std::string text(Logger::LoggerUtils::LevelPrefix(type));
    text += message;
    if (exception) {
        text += " | ";
        text += exceptionMessage;
    }
    return text;
}

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { Logger::Log::SetAppender(sink_); }

LogCapture::~LogCapture() = default;

std::vector<CapturedRecord> LogCapture::records() const {
    std::lock_guard guard(sink_->lock);
    return sink_->records;
}

std::vector<std::string> LogCapture::messages() const {
    std::vector<std::string> out;
    for (const auto& r : records()) out.push_back(r.message);
    return out;
}

std::vector<std::string> LogCapture::messages(VeskLogType type) const {
    std::vector<std::string> out;
    for (const auto& r : records())
        if (r.type == type) out.push_back(r.message);
    return out;
}

std::vector<std::string> LogCapture::formatted() const {
    std::vector<std::string> out;
    for (const auto& r : records()) out.push_back(r.Formatted());
    return out;
}

bool LogCapture::Contains(VeskLogType type, std::string_view text) const { return Count(type, text) > 0; }

bool LogCapture::ContainsPart(VeskLogType type, std::string_view part) const {
    return sink_->count([&](const CapturedRecord& r) {
        return r.type == type && r.message.find(part) != std::string::npos;
    }) > 0;
}

int LogCapture::Count() const { return sink_->count([](const CapturedRecord&) { return true; }); }

int LogCapture::Count(VeskLogType type) const {
    return sink_->count([&](const CapturedRecord& r) { return r.type == type; });
}

int LogCapture::Count(VeskLogType type, std::string_view text) const {
    return sink_->count([&](const CapturedRecord& r) { return r.type == type && r.message == text; });
}

void LogCapture::Clear() {
    std::lock_guard guard(sink_->lock);
    sink_->records.clear();
}

} // namespace Tech::Vesk::Testing
