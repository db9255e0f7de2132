#pragma once
// The save-queue task that writes one data file.

#include <memory>
#include <string>

#include "lite/persist/IPersistTask.h"
#include "lite/persist/PersistUtils.h"
#include "lite/persist/source/WriteTicket.h"

namespace Tech::Vesk::Persist::Source {

/// Writes `text` as the data file `name` in `path` (PersistUtils::WriteDataFile,
/// which logs its own failures). Holds copies of everything it needs.
///
/// A failed write is tried again, up to three attempts in all, with the
/// pauses of the file utilities' retries (100 ms, then 1 s) on the worker;
/// after the last one "Save data not written after 3 attempts, kept in
/// memory until it is set again : <file>" is logged and the ticket marks the
/// name unwritten. A task whose ticket is no longer the newest of its name
/// writes nothing: a newer one follows it in the queue.
class TextDataSaveTask : public IPersistTask {
public:
    /// Where the data files of one source go and their key; shared by its
    /// tasks, since each task would otherwise copy both.
    struct Target {
        std::string path;
        Utils::DataKey key;
    };

    TextDataSaveTask(std::string path, std::string name, std::string text, Utils::DataKey key);
    TextDataSaveTask(std::shared_ptr<const Target> target, std::string name, std::string text, WriteTicket ticket);

    std::string Name() const override { return name_; }
    void Execute() override;

    /// The directory of the data file.
    const std::string& Path() const { return target_->path; }
    /// The full text to store.
    const std::string& Text() const { return text_; }

private:
    std::shared_ptr<const Target> target_;
    std::string name_;
    std::string text_;
    WriteTicket ticket_;
};

} // namespace Tech::Vesk::Persist::Source
