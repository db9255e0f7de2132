/*
 * Joins the in-memory map with the save queue. The constructor fills cache_ from the directory;
 * after that each accepted change updates the map first and then appends a task holding its own
 * copies, so the worker does not read the map. Tasks for one name share a NameWriteState through
 * their tickets, which lets older tasks step aside and lets SetText learn of failed writes.
 */
#include "lite/persist/source/TextFilesSource.h"

#include <filesystem>
#include <memory>

#include "lite/data/utils/FileOps.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/log/Log.h"
#include "lite/persist/DataPersistManager.h"
#include "lite/persist/SaveFileNames.h"
#include "lite/persist/source/TextDataSaveTask.h"
#include "lite/persist/source/TextFileDeleteTask.h"

namespace Tech::Vesk::Persist::Source {

using Logger::Log;
using Utils::IOUtils;
using Utils::PersistUtils;

namespace {

// A write that was interrupted with its process holds no save data; one of
// a process that still runs may still be renamed into place.
void removeLeftover(const std::string& file, const std::string& name) {
    if (!Utils::detail::IsLeftoverOfEndedProcess(name)) return;
    std::error_code ec;
    // The error_code form does not throw for file system errors, so a leftover that cannot be
    // removed costs a warning and loading goes on.
    std::filesystem::remove(file, ec);
    if (ec)
        Log::Warn("Cannot remove the leftover of an interrupted save : " + file + ", " + ec.message());
    else if (Log::DebugEnabled())
        Log::Debug("X -> " + file);
}

} // namespace

TextFilesSource::TextFilesSource(std::string path, Utils::DataKey key)
    : target_(std::make_shared<const TextDataSaveTask::Target>(
          TextDataSaveTask::Target{std::move(path), std::move(key)})) {
    // Runs in the body because it reads the path and key through target_, which must be set first.
    load();
}

void TextFilesSource::load() {
    IOUtils::CreateDir(SavePath());
    // Without a directory the source starts empty, and its entries still work in memory.
    if (!IOUtils::ExistDir(SavePath())) return;
    for (const std::string& file : IOUtils::FindFiles(SavePath(), false, "*")) {
        const std::string name = std::filesystem::path(file).filename().string();
        if (detail::IsWriteLeftover(name)) {
            removeLeftover(file, name);
            continue;
        }
        std::optional<std::string> text = PersistUtils::ReadDataFile(SavePath(), name, Key());
        if (text) cache_.insert_or_assign(name, std::move(*text));
    }
}

bool TextFilesSource::acceptsName(const std::string& name) const {
    if (!detail::IsPlainFileName(name)) {
        Log::Error("Save data name is not a plain file name : \"" + detail::NameText(name) + "\"");
        return false;
    }
    if (detail::IsWriteLeftover(name)) {
        // The name can be logged as it is, since the check above has already ruled out NUL.
        Log::Error("Save data name has the form of a temporary file : \"" + name + "\"");
        return false;
    }
    return true;
}

// Creates the state at the first change of a name and reuses it from then on; a fresh state per
// call would hide newer tasks from older ones. Shared ownership keeps it alive for tasks that
// outlast the source.
WriteTicket TextFilesSource::ticketFor(const std::string& name) {
    auto it = writes_.find(name);
    if (it == writes_.end()) it = writes_.emplace(name, std::make_shared<NameWriteState>()).first;
    return WriteTicket(it->second);
}

// A name without a state was at most loaded, not changed, so nothing of it is waiting to be
// stored.
bool TextFilesSource::IsUnwritten(std::string_view name) const {
    const auto it = writes_.find(name);
    return it != writes_.end() && it->second->IsUnwritten();
}

void TextFilesSource::Create(const std::string& name, const std::optional<std::string>& text) {
    if (!acceptsName(name)) return;
    if (!text) {
        Log::Error("Save data is null :\u3000" + name);
        return;
    }
    cache_.insert_or_assign(name, *text);
    queueWrite(name, *text);
}

void TextFilesSource::SetText(const std::string& name, std::string_view text) {
    // One search serves both cases: it finds the entry or the place to insert it. With "a" and "c"
    // present, "b" yields "c", which fails the comparison below and becomes the hint for
    // emplace_hint.
    auto it = cache_.lower_bound(name);
    if (it != cache_.end() && it->first == name) {
        // Every name in the map was accepted when it came in (loading reads
        // only plain file names and skips temporary ones), so it is not
        // checked again. An equal value whose last write failed is written again.
        if (it->second == text && !IsUnwritten(name)) return;
        it->second.assign(text);
    } else {
        if (!acceptsName(name)) return;
        it = cache_.emplace_hint(it, name, text);
    }
    queueWrite(name, it->second);
}

// The allocator inside the shared count holds taskBlocks_ too, so the recycler lives until the
// last task has returned its block, even after the source is gone.
void TextFilesSource::queueWrite(const std::string& name, const std::string& text) {
    DataPersistManager::Append(std::allocate_shared<TextDataSaveTask>(
        RecyclingAllocator<TextDataSaveTask>(taskBlocks_), target_, name, text, ticketFor(name)));
}

void TextFilesSource::Update(const std::string& name, const std::optional<std::string>& text) {
    if (!acceptsName(name)) return;
    if (!text) {
        Log::Error("Save data is null :\u3000" + name);
        return;
    }
    // Create would add a missing name, so it is stopped here.
    if (cache_.find(name) == cache_.end()) return;
    Create(name, text);
}

void TextFilesSource::Delete(const std::string& name) {
    if (!acceptsName(name)) return;
    cache_.erase(name);
    // Queued even when the map had no such entry, since a file that failed to decode at loading
    // may still exist. The new ticket also outdates a write of this name still waiting in the
    // queue.
    DataPersistManager::Append(std::make_shared<TextFileDeleteTask>(*this, name, ticketFor(name)));
}

} // namespace Tech::Vesk::Persist::Source
