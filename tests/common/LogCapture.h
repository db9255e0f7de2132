#pragma once
// LogCapture: records what the framework logs through the Log facade, so
// tests can assert exact texts. It installs itself as the only appender; the
// reset after each test (Testing::ResetFacades) restores the default one.

#include <exception>
#include <string>
#include <vector>

#include "common/CapturedLog.h"
#include "lite/log/VeskLogType.h"

namespace Tech::Vesk::Testing {

/// One captured record.
struct CapturedRecord {
    Logger::VeskLogType type = Logger::VeskLogType::Info;
    std::string message;          ///< the message text
    std::string exceptionMessage; ///< the exception's message, empty for none
    std::exception_ptr exception; ///< the exception itself, null for none
    std::string location;         ///< "<file>:<line> <function>" of the caller, empty outside the facade

    /// "[LEVEL] message", plus " | " and the exception message when there is one.
    std::string Formatted() const;
};

/// RAII capture of the log facade's records (thread-safe).
class LogCapture : public CapturedLog<CapturedRecord> {
public:
    LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// The Formatted() text of every record, oldest first.
    std::vector<std::string> formatted() const;

private:
    struct Sink;
};

} // namespace Tech::Vesk::Testing
