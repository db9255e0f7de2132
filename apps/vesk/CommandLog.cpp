/*
 * Swaps the shared log's appenders and mask for a stream writer while an object lives, then puts
 * the saved set back.
 */
#include "CommandLog.h"

#include "lite/core/Exception.h"

namespace Tech::Vesk::Cli {

using Logger::Log;
using Logger::VeskLogType;

namespace {

class StreamAppender final : public Logger::ILogAppender {
public:
    StreamAppender(std::ostream& err, std::string_view prefix) : err_(err), prefix_(prefix) {}
    void Record(VeskLogType type, std::string_view msg, const std::exception_ptr& ex) override {
        // The mask set below admits two types, so whatever is not an error is labelled a warning.
        err_ << prefix_ << (type == VeskLogType::Error ? "error: " : "warning: ") << msg;
        if (ex) err_ << " (" << ExceptionMessage(ex) << ")";
        err_ << "\n";
    }

private:
    std::ostream& err_;
    std::string prefix_;
};

} // namespace

CommandLog::CommandLog(std::ostream& err, std::string_view prefix)
    : appenders_(Log::Appenders()), mask_(Log::LogMask()) {
    Log::SetAppender(std::make_shared<StreamAppender>(err, prefix));
    Log::SetLogMask(VeskLogType::Warn | VeskLogType::Error);
}

CommandLog::~CommandLog() {
    // The saved appenders return in their old order, the first through SetAppender and the others
    // added; an empty list passes null.
    Log::SetAppender(appenders_.empty() ? nullptr : appenders_.front());
    for (std::size_t i = 1; i < appenders_.size(); ++i) Log::AddAppender(appenders_[i]);
    Log::SetLogMask(mask_);
}

} // namespace Tech::Vesk::Cli
