#pragma once
// DebugLogging: debug lines recorded and announced (the mask and the advisory
// flag) for a scope, and the log settings as they were afterwards, so a test
// that reads debug lines does not depend on what an earlier test in the same
// process left.

#include "lite/log/Log.h"

namespace Tech::Vesk::Testing {

class DebugLogging {
public:
    DebugLogging() {
        using Logger::Log;
        Log::SetLogMask(mask_ | Logger::VeskLogType::Debug);
        Log::SetDebugEnabled(true);
        Log::SetInfoEnabled(info_);
        Log::SetWarnEnabled(warn_);
        Log::SetErrorEnabled(error_);
    }
    ~DebugLogging() {
        using Logger::Log;
        Log::SetLogMask(mask_);
        Log::SetDebugEnabled(debug_);
        Log::SetInfoEnabled(info_);
        Log::SetWarnEnabled(warn_);
        Log::SetErrorEnabled(error_);
    }
    DebugLogging(const DebugLogging&) = delete;
    DebugLogging& operator=(const DebugLogging&) = delete;

private:
    Logger::VeskLogType mask_ = Logger::Log::LogMask();
    bool debug_ = Logger::Log::DebugEnabled();
    bool info_ = Logger::Log::InfoEnabled();
    bool warn_ = Logger::Log::WarnEnabled();
    bool error_ = Logger::Log::ErrorEnabled();
};

} // namespace Tech::Vesk::Testing
