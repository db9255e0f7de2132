/*
 * Carries one text to its data file when the queue runs the task. Execute wraps a single attempt
 * in try3, reports each outcome to the ticket and turns a failed write into an exception, which
 * asks for the next attempt.
 */
#include "lite/persist/source/TextDataSaveTask.h"

#include <stdexcept>

#include "lite/data/utils/IORetry.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Persist::Source {

using Logger::Log;

TextDataSaveTask::TextDataSaveTask(std::string path, std::string name, std::string text, Utils::DataKey key)
    : TextDataSaveTask(std::make_shared<const Target>(Target{std::move(path), std::move(key)}), std::move(name),
                       std::move(text), {}) {}

TextDataSaveTask::TextDataSaveTask(std::shared_ptr<const Target> target, std::string name, std::string text,
                                   WriteTicket ticket)
    : target_(std::move(target)), name_(std::move(name)), text_(std::move(text)), ticket_(std::move(ticket)) {}

void TextDataSaveTask::Execute() {
    try {
        Utils::detail::try3([this] {
            // Asked again on each attempt, because a newer change may arrive during the pause
            // before a retry. Returning normally ends the retries without an error line.
            if (!ticket_.IsNewest()) return;
            if (Utils::PersistUtils::WriteDataFile(target_->path, name_, text_, target_->key)) {
                ticket_.Written();
                return;
            }
            // Reported before the throw, so a later attempt that succeeds has the last word with
            // Written.
            ticket_.Failed();
            throw std::runtime_error("the data file " + name_ + " was not written");
        });
    } catch (...) {
        // The source still holds the value; its next change writes it again.
        Log::Error("Save data not written after 3 attempts, kept in memory until it is set again : " +
                   Utils::IOUtils::Paths({target_->path, name_}));
    }
}

} // namespace Tech::Vesk::Persist::Source
