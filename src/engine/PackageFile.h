#pragma once
// Files of the application package by path: a plain path or a "file://"
// URL names a file on disk, "jar:file://<archive>!/<entry>" an entry of a
// package archive (an apk-like zip file), which is how a packaged Android
// application's files are named.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// Largest package file read whole, in bytes.
inline constexpr std::uint64_t kMaxPackageFileBytes = std::uint64_t{1} << 30;

/// The archive and the entry of a "jar:file://<archive>!/<entry>" path, or none for any other text.
struct JarPath {
    std::string archive;
    std::string entry;
};
std::optional<JarPath> ParseJarPath(std::string_view path);

/// True when the file or archive entry exists.
bool PackageFileExists(std::string_view path);

/// The whole file or archive entry at `path`. None when it does not exist
/// (`error` left empty) or cannot be read (`error` says why).
std::optional<std::vector<uint8_t>> ReadPackageFile(std::string_view path, std::string& error);

} // namespace Engine
