// IOUtils: object serialisation through nlohmann::json, the one compile unit
// of the file helpers that compiles it (it is slow to compile).
#include <nlohmann/json.hpp>

#include "lite/data/utils/FileOps.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/log/Log.h"

namespace fs = std::filesystem;

namespace Tech::Vesk::Utils {

using Logger::Log;

void IOUtils::SerializeMethod(const std::string& filename, const nlohmann::json& graph) {
    if (Log::DebugEnabled()) Log::Debug("[SErialize] " + filename);
    fs::create_directories(detail::DirectoryOf(filename));
    const std::string text = graph.dump();
    detail::ReplaceFile(filename, {}, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::optional<nlohmann::json> IOUtils::ReserializeMethod(const std::string& filename) {
    if (filename.empty() || !detail::IsFile(filename)) return std::nullopt;
    if (Log::DebugEnabled()) Log::Debug("[Reserialize] " + detail::FullName(filename));
    const std::vector<std::uint8_t> bytes = detail::ReadAll(filename);
    return nlohmann::json::parse(bytes.begin(), bytes.end());
}

} // namespace Tech::Vesk::Utils
