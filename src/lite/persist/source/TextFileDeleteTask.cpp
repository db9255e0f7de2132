/*
 * Removes one data file when the queue runs the task, unless a newer change of the same name has
 * taken over. A file that is already gone counts as success, and the ticket is told so.
 */
#include "lite/persist/source/TextFileDeleteTask.h"

#include <filesystem>

#include "lite/data/utils/FileOps.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/log/Log.h"
#include "lite/persist/source/TextFilesSource.h"

namespace Tech::Vesk::Persist::Source {

using Logger::Log;
using Utils::IOUtils;

TextFileDeleteTask::TextFileDeleteTask(const TextFilesSource& source, std::string name, WriteTicket ticket)
    : savePath_(source.SavePath()), name_(std::move(name)), ticket_(std::move(ticket)) {}

void TextFileDeleteTask::Execute() {
    if (!ticket_.IsNewest()) return;
    const std::string file = IOUtils::Paths({savePath_, name_});
    if (!Utils::detail::IsFile(file)) {
        ticket_.Written();
        return;
    }
    if (Log::DebugEnabled()) Log::Debug("X -> " + file);
    try {
        std::filesystem::remove(file);
        // Reached only when remove did not throw, so a failed deletion is not reported as done.
        ticket_.Written();
    } catch (...) {
        Log::Error("Delete save data error : " + Utils::detail::FullName(file), std::current_exception());
    }
}

} // namespace Tech::Vesk::Persist::Source
