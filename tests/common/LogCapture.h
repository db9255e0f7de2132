#pragma once
// LogCapture: records what the framework logs through the Log facade, so
// tests can assert exact texts. It installs itself as the only appender; the
// reset after each test (Testing::ResetFacades) restores the default one.

#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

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
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Copies of the records so far, oldest first.
    std::vector<CapturedRecord> records() const;
    /// The message texts so far, oldest first.
    std::vector<std::string> messages() const;
    /// The message texts of one level, oldest first.
    std::vector<std::string> messages(Logger::VeskLogType type) const;
    /// The Formatted() text of every record, oldest first.
    std::vector<std::string> formatted() const;

    /// Whether a record of `type` has exactly the message `text`.
    bool Contains(Logger::VeskLogType type, std::string_view text) const;
    /// Whether a record of `type` has a message containing `part`.
    bool ContainsPart(Logger::VeskLogType type, std::string_view part) const;
    /// Number of records so far.
    int Count() const;
    /// Number of records of `type`.
    int Count(Logger::VeskLogType type) const;
    /// Number of records of `type` with exactly the message `text`.
    int Count(Logger::VeskLogType type, std::string_view text) const;

    /// Forgets the records so far.
    void Clear();

private:
    struct Sink;
    std::shared_ptr<Sink> sink_;
};

} // namespace Tech::Vesk::Testing
