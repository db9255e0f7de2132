#include "lite/persist/source/TextDataSaveTask.h"

namespace Tech::Vesk::Persist::Source {

TextDataSaveTask::TextDataSaveTask(std::string path, std::string name, std::string text, Utils::DataKey key)
    : path_(std::move(path)), name_(std::move(name)), text_(std::move(text)), key_(std::move(key)) {}

void TextDataSaveTask::Execute() { Utils::PersistUtils::WriteDataFile(path_, name_, text_, key_); }

} // namespace Tech::Vesk::Persist::Source
