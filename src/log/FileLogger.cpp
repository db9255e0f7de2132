/*
 * Appends log records to one file, whose path the constructor fixes and which it creates or
 * empties. Record opens and closes the file for each line under one process-wide lock, so no
 * handle is held between records. A failed preparation is logged, while a failed record throws
 * VeskException.
 */
#include "log/FileLogger.h"

#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/Exception.h"
#include "log/Log.h"
#include "log/LoggerUtils.h"

namespace Tech::Vesk::Logger {

namespace fs = std::filesystem;

namespace {

// One lock for all file loggers: two loggers on the same file must not
// interleave either.
std::mutex& fileLock() {
    static std::mutex lock;
    return lock;
}

// Deletes `path` when asked, creates its directories and leaves it empty.
void prepareFile(const fs::path& path, bool overwrite) {
    if (overwrite && fs::exists(path)) fs::remove(path);
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw VeskException("Cannot create file : " + path.string());
}

} // namespace

FileLogger::FileLogger(const std::string& filename, bool overwrite) {
    fs::path path = filename.empty() ? fs::path(DefaultFileName) : fs::path(filename);
    std::error_code ec;
    // The absolute path keeps later records in the same file if the working directory changes; on
    // an error the path stays as given.
    fs::path full = fs::absolute(path, ec);
    filename_ = (ec ? path : full).lexically_normal().string();
    try {
        std::lock_guard guard(fileLock());
        prepareFile(filename_, overwrite);
    } catch (...) {
        // Unwinding has already released the lock, so a file logger reached from here can take it.
        Log::Error("Write file error : " + filename_, std::current_exception());
    }
}

void FileLogger::Record(VeskLogType type, std::string_view msg, const std::exception_ptr& ex) {
    std::string text = LoggerUtils::FormatLog(type, msg, ex, true, true);
    text.insert(0, LoggerUtils::LevelPrefix(type));
    text += '\n';
    std::lock_guard guard(fileLock());
    std::ofstream out(filename_, std::ios::binary | std::ios::app);
    if (!out) throw VeskException("Cannot open log file : " + filename_);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Flushing brings a buffered write error into the stream's state before the check below.
    out.flush();
    if (!out) throw VeskException("Cannot write log file : " + filename_);
}

} // namespace Tech::Vesk::Logger
