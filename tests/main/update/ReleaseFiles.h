#pragma once
// Releases for the update tests: folders of files with their signed
// manifest, as `vesk publish` writes them, made from a map of paths to
// contents, and a check that a folder holds one release whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "lite/data/ResInfo.h"
#include "lite/data/ResInfoSet.h"
#include "main/update/ReleaseManifest.h"
#include "main/update/ReleasePath.h"
#include "runtime/Ed25519.h"

namespace Tech::Vesk::Testing {

using ReleaseContent = std::map<std::string, std::string>;

inline void WriteFile(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(content.data(), static_cast<std::streamsize>(content.size()));
}

inline std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The signed manifest text of `files` as release `release`.
inline std::string SignRelease(int release, const ReleaseContent& files, const ::Runtime::Ed25519SigningKey& key) {
    Data::ResInfoSet set;
    for (const auto& [path, content] : files) {
        auto res = std::make_shared<Data::ResInfo>(
            Data::ResInfo::FromData(path, std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size())));
        res->Name = path;
        res->Time = 1'700'000'000;
        set.Add(std::move(res));
    }
    return Update::ReleaseManifest::Sign(release, set, key);
}

/// Writes the files and their manifest into `folder`, as `vesk publish` does.
inline std::string PublishRelease(const std::filesystem::path& folder, int release, const ReleaseContent& files,
                                  const ::Runtime::Ed25519SigningKey& key) {
    for (const auto& [path, content] : files) WriteFile(folder / path, content);
    const std::string text = SignRelease(release, files, key);
    WriteFile(folder / std::string(Update::ReleaseManifest::FileName), text);
    return text;
}

/// Opens a manifest text that a test made (fails the test if it cannot).
inline Update::ReleaseManifest OpenRelease(const std::string& text, const ::Runtime::Ed25519PublicKey& key) {
    std::string error;
    auto manifest = Update::ReleaseManifest::Open(text, key, error);
    EXPECT_TRUE(manifest) << error;
    return manifest ? std::move(*manifest) : Update::ReleaseManifest();
}

/// What a start would read for each path of `files`: the data folder's
/// copy, else the package's (FileManager's order).
inline ReleaseContent ReadAsStart(const std::filesystem::path& data, const std::filesystem::path& package,
                                  const ReleaseContent& files) {
    ReleaseContent seen;
    for (const auto& [path, content] : files) {
        auto bytes = ReadFile(data / path);
        if (!bytes) bytes = ReadFile(package / path);
        seen[path] = bytes.value_or("<missing>");
    }
    return seen;
}

} // namespace Tech::Vesk::Testing
