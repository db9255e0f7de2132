#pragma once
// FileLogger: appends records to a text file that starts empty.

#include <string>

#include "lite/log/ILogAppender.h"

namespace Tech::Vesk::Logger {

/// Appends "[LEVEL] " and the full record (time and location) as one UTF-8
/// line per record; the file is opened, written, flushed and closed for
/// every record, and records of different threads never interleave.
class FileLogger : public ILogAppender {
public:
    /// The file name used when none is given, in the working directory.
    static constexpr const char* DefaultFileName = "output.log";

    /// Resolves `filename` (empty: "output.log"; relative names against the
    /// working directory), deletes an existing file when `overwrite` is set,
    /// creates the missing parent directories and writes the file empty.
    /// A file that cannot be prepared is reported as an error log record.
    explicit FileLogger(const std::string& filename = "", bool overwrite = true);

    /// Appends the record; throws when the file cannot be written.
    void Record(VeskLogType type, std::string_view msg, const std::exception_ptr& ex) override;

    /// The absolute path of the log file.
    const std::string& Filename() const { return filename_; }

private:
    std::string filename_;
};

} // namespace Tech::Vesk::Logger
