/*
 * Installs an appender that turns each log call into a CapturedRecord in the shared store, from
 * which the formatted texts are built on request.
 */
#include "common/LogCapture.h"

#include "lite/core/Exception.h"
#include "lite/log/ILogAppender.h"
#include "lite/log/Log.h"
#include "lite/log/LoggerUtils.h"

namespace Tech::Vesk::Testing {

using Logger::VeskLogType;

struct LogCapture::Sink : Logger::ILogAppender {
    explicit Sink(std::shared_ptr<Store> into) : store(std::move(into)) {}
    std::shared_ptr<Store> store;

    void Record(VeskLogType type, std::string_view msg, const std::exception_ptr& ex) override {
        CapturedRecord r;
        r.type = type;
        // The message arrives as a view, so the record keeps its own copy.
        r.message = std::string(msg);
        r.exceptionMessage = ExceptionMessage(ex);
        r.exception = ex;
        Logger::LoggerUtils::AppendLocation(r.location);
        store->Add(std::move(r));
    }
};

std::string CapturedRecord::Formatted() const {
    std::string text(Logger::LoggerUtils::LevelPrefix(type));
    text += message;
    // Tests the pointer, not the text, so an exception with an empty message still adds " | ".
    if (exception) {
        text += " | ";
        text += exceptionMessage;
    }
    return text;
}

LogCapture::LogCapture() { Logger::Log::SetAppender(std::make_shared<Sink>(store_)); }

std::vector<std::string> LogCapture::formatted() const {
    std::vector<std::string> out;
    // Formats copies of the records, not the store's own.
    for (const auto& r : records()) out.push_back(r.Formatted());
    return out;
}

} // namespace Tech::Vesk::Testing
