#include "lite/log/FileLogger.h"

#include <filesystem>
#include <fstream>
#include <mutex>

#include "lite/core/Exception.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/log/Log.h"
#include "lite/log/LoggerUtils.h"

namespace Tech::Vesk::Logger {

namespace fs = std::filesystem;

namespace {

// One lock for all file loggers: two loggers on the same file must not
// interleave either.
std::mutex& fileLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

FileLogger::FileLogger(const std::string& filename, bool overwrite) {
    fs::path path = filename.empty() ? fs::path(DefaultFileName) : fs::path(filename);
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    filename_ = (ec ? path : full).lexically_normal().string();
    // The file utilities create the directories and report their own errors.
    // No lock here: they log, and the log may reach a file logger.
    if (overwrite && Utils::IOUtils::ExistFile(filename_)) Utils::IOUtils::DeleteFile(filename_);
    Utils::IOUtils::WriteFile(filename_, {});
}

void FileLogger::Record(VeskLogType type, std::string_view msg, const std::exception_ptr& ex) {
    std::string text = LoggerUtils::FormatLog(type, msg, ex, true, true);
    text.insert(0, LoggerUtils::LevelPrefix(type));
    text += '\n';
    std::lock_guard guard(fileLock());
    std::ofstream out(filename_, std::ios::binary | std::ios::app);
    if (!out) throw VeskException("Cannot open log file : " + filename_);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) throw VeskException("Cannot write log file : " + filename_);
}

} // namespace Tech::Vesk::Logger
