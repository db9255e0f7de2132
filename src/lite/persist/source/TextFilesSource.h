#pragma once
// TextFilesSource: every name is one data file in a save directory. All
// files are loaded when the source is created; reads are answered from
// memory, and every change is sent to the save queue, which writes or
// deletes the file on its worker thread. A name must be a plain file name
// (no "/", "\" or NUL, not "." or ".."): anything else is refused, so no
// name reaches outside the save directory. Names of the form of the
// temporary files that atomic writes leave when interrupted
// (".<name>.<pid>.<n>.tmp") are refused too, so that the two never meet:
// loading removes such leftovers of processes that have ended.
//
//   auto source = std::make_shared<TextFilesSource>(dir, key);
//   source->Create("level", "5");          // visible to Get at once
//   while (!DataPersistManager::IsCompleted()) ...

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "lite/persist/PersistUtils.h"
#include "lite/persist/source/ATextSource.h"
#include "lite/persist/source/BlockRecycler.h"
#include "lite/persist/source/TextDataSaveTask.h"
#include "lite/persist/source/WriteTicket.h"

namespace Tech::Vesk::Persist::Source {

/// A text source backed by one data file per name.
class TextFilesSource : public ATextSource {
public:
    /// Creates the directory when missing and loads every file directly in
    /// it (a file that does not decode is left out, with its error line);
    /// removes the temporary files left there by interrupted writes of
    /// processes that have ended.
    TextFilesSource(std::string path, Utils::DataKey key);

    /// The save directory; fixed at construction.
    const std::string& SavePath() const { return target_->path; }
    /// The data key of every file; none stores plain text.
    const Utils::DataKey& Key() const { return target_->key; }

    /// None text logs "Save data is null :　" + name (U+3000 after the colon)
    /// and changes nothing; else sets the entry and queues its write.
    void Create(const std::string& name, const std::optional<std::string>& text) override;
    /// As Create for a name that is present; a missing name is ignored.
    void Update(const std::string& name, const std::optional<std::string>& text) override;
    /// Removes the entry and queues the deletion of its file (also when absent).
    void Delete(const std::string& name) override;
    /// As ATextSource::SetText, with one lookup of the map for a present
    /// name, whose text is replaced in place.
    void SetText(const std::string& name, std::string_view text) override;
    /// Whether the last write of `name` that ran failed (after its retries)
    /// and no write of it has succeeded since.
    bool IsUnwritten(std::string_view name) const override;

private:
    bool acceptsName(const std::string& name) const;
    void load();
    void queueWrite(const std::string& name, const std::string& text);
    WriteTicket ticketFor(const std::string& name);

    std::shared_ptr<const TextDataSaveTask::Target> target_;
    // Per name, shared with its queued tasks; kept for the source's life.
    std::map<std::string, std::shared_ptr<NameWriteState>, std::less<>> writes_;
    // The memory of the write tasks, reused once the queue releases them.
    std::shared_ptr<BlockRecycler> taskBlocks_ = std::make_shared<BlockRecycler>();
};

} // namespace Tech::Vesk::Persist::Source
