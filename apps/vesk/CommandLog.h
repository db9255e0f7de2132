#pragma once
// While a command runs, the framework's warnings and errors go to the
// command's error stream, one line each, and nothing else is logged, so that
// standard output carries only the command's result.

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "lite/log/ILogAppender.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Cli {

class CommandLog {
public:
    /// Lines read "<prefix>error: <message> (<exception>)".
    CommandLog(std::ostream& err, std::string_view prefix = {});
    ~CommandLog();
    CommandLog(const CommandLog&) = delete;
    CommandLog& operator=(const CommandLog&) = delete;

private:
    std::vector<std::shared_ptr<Logger::ILogAppender>> appenders_;
    Logger::VeskLogType mask_;
};

} // namespace Tech::Vesk::Cli
