#include "lite/persist/source/TextFilesSource.h"

#include <filesystem>
#include <memory>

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

TextFilesSource::TextFilesSource(std::string path, Utils::DataKey key)
    : savePath_(std::move(path)), key_(std::move(key)) {
    load();
}

void TextFilesSource::load() {
    IOUtils::CreateDir(savePath_);
    if (!IOUtils::ExistDir(savePath_)) return;
    for (const std::string& file : IOUtils::FindFiles(savePath_, false, "*")) {
        const std::string name = std::filesystem::path(file).filename().string();
        if (detail::IsWriteLeftover(name)) continue;
        std::optional<std::string> text = PersistUtils::ReadDataFile(savePath_, name, key_);
        if (text) cache_.insert_or_assign(name, std::move(*text));
    }
}

bool TextFilesSource::acceptsName(const std::string& name) const {
    if (detail::IsPlainFileName(name)) return true;
    Log::Error("Save data name is not a plain file name : \"" + detail::NameText(name) + "\"");
    return false;
}

void TextFilesSource::Create(const std::string& name, const std::optional<std::string>& text) {
    if (!acceptsName(name)) return;
    if (!text) {
        Log::Error("Save data is null :\u3000" + name);
        return;
    }
    cache_.insert_or_assign(name, *text);
    DataPersistManager::Append(std::make_shared<TextDataSaveTask>(savePath_, name, *text, key_));
}

void TextFilesSource::Update(const std::string& name, const std::optional<std::string>& text) {
    if (!acceptsName(name)) return;
    if (!text) {
        Log::Error("Save data is null :\u3000" + name);
        return;
    }
    if (cache_.find(name) == cache_.end()) return;
    Create(name, text);
}

void TextFilesSource::Delete(const std::string& name) {
    if (!acceptsName(name)) return;
    cache_.erase(name);
    DataPersistManager::Append(std::make_shared<TextFileDeleteTask>(*this, name));
}

} // namespace Tech::Vesk::Persist::Source
