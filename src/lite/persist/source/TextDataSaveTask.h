#pragma once
// The save-queue task that writes one data file.

#include <string>

#include "lite/persist/IPersistTask.h"
#include "lite/persist/PersistUtils.h"

namespace Tech::Vesk::Persist::Source {

/// Writes `text` as the data file `name` in `path` (PersistUtils::WriteDataFile,
/// which logs its own failures). Holds copies of everything it needs.
class TextDataSaveTask : public IPersistTask {
public:
    TextDataSaveTask(std::string path, std::string name, std::string text, Utils::DataKey key);

    std::string Name() const override { return name_; }
    void Execute() override;

    /// The directory of the data file.
    const std::string& Path() const { return path_; }
    /// The full text to store.
    const std::string& Text() const { return text_; }

private:
    std::string path_;
    std::string name_;
    std::string text_;
    Utils::DataKey key_;
};

} // namespace Tech::Vesk::Persist::Source
