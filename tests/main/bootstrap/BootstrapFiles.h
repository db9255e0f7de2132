#pragma once
// Writing the files a bootstrap test reads: into the package, the data
// folder or its map cache, or into an apk-like package archive.

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace Tech::Vesk::Testing {

inline void WriteTestFile(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
}

} // namespace Tech::Vesk::Testing
