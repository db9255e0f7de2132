#pragma once
// The save-queue task that deletes one data file.

#include <string>

#include "lite/persist/IPersistTask.h"

namespace Tech::Vesk::Persist::Source {

class TextFilesSource;

/// Deletes the data file `name` of a source's save directory. A missing file
/// is no error; a failure is logged as "Delete save data error : " + the
/// file's full path and not thrown further.
class TextFileDeleteTask : public IPersistTask {
public:
    /// Takes the source's SavePath, which never changes, so the task does
    /// not depend on the source outliving it.
    TextFileDeleteTask(const TextFilesSource& source, std::string name);

    std::string Name() const override { return name_; }
    void Execute() override;

private:
    std::string savePath_;
    std::string name_;
};

} // namespace Tech::Vesk::Persist::Source
