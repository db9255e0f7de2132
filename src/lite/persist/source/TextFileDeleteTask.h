#pragma once
// The save-queue task that deletes one data file.

#include <string>

#include "lite/persist/IPersistTask.h"
#include "lite/persist/source/WriteTicket.h"

namespace Tech::Vesk::Persist::Source {

class TextFilesSource;

/// Deletes the data file `name` of a source's save directory. A missing file
/// is no error; a failure is logged as "Delete save data error : " + the
/// file's full path and not thrown further. A task whose ticket is no longer
/// the newest of its name deletes nothing: a newer one follows it.
class TextFileDeleteTask : public IPersistTask {
public:
    /// Takes the source's SavePath, which never changes, so the task does
    /// not depend on the source outliving it.
    TextFileDeleteTask(const TextFilesSource& source, std::string name, WriteTicket ticket = {});

    std::string Name() const override { return name_; }
    void Execute() override;

private:
    std::string savePath_;
    std::string name_;
    WriteTicket ticket_;
};

} // namespace Tech::Vesk::Persist::Source
