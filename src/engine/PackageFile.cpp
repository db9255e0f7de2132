#include "engine/PackageFile.h"

#include <filesystem>
#include <fstream>

#include "engine/internal/ZipReader.h"

namespace Engine {

namespace {

constexpr std::string_view kJarPrefix = "jar:file://";
constexpr std::string_view kFilePrefix = "file://";

std::string_view withoutFileScheme(std::string_view path) {
    return path.starts_with(kFilePrefix) ? path.substr(kFilePrefix.size()) : path;
}

} // namespace

std::optional<JarPath> ParseJarPath(std::string_view path) {
    if (!path.starts_with(kJarPrefix)) return std::nullopt;
    const std::string_view rest = path.substr(kJarPrefix.size());
    const auto bang = rest.find("!/");
    if (bang == std::string_view::npos || bang == 0) return std::nullopt;
    return JarPath{std::string(rest.substr(0, bang)), std::string(rest.substr(bang + 2))};
}

bool PackageFileExists(std::string_view path) {
    std::string error;
    if (auto jar = ParseJarPath(path)) {
        // The error text is dropped here, so an archive that can't be opened counts as a missing
        // file.
        auto zip = detail::ZipReader::Open(jar->archive, error);
        return zip && zip->Contains(jar->entry);
    }
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(withoutFileScheme(path)), ec);
}

std::optional<std::vector<uint8_t>> ReadPackageFile(std::string_view path, std::string& error) {
    error.clear();
    if (auto jar = ParseJarPath(path)) {
        std::error_code ec;
        // A missing archive must return before Open can fill in the error, because callers read an
        // empty error as "does not exist".
        if (!std::filesystem::is_regular_file(jar->archive, ec)) return std::nullopt;
        auto zip = detail::ZipReader::Open(jar->archive, error);
        if (!zip) return std::nullopt;
        if (!zip->Contains(jar->entry)) return std::nullopt;
        return zip->Read(jar->entry, kMaxPackageFileBytes, error);
    }
    const std::filesystem::path file(withoutFileScheme(path));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return error = ec.message(), std::nullopt;
    // Checked before the buffer is allocated; the shift turns bytes into MiB, 2^30 >> 20 = 1024.
    if (size > kMaxPackageFileBytes) return error = "larger than the " + std::to_string(kMaxPackageFileBytes >> 20) + " MiB a package file may have", std::nullopt;
    std::vector<uint8_t> bytes(size);
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return error = "cannot read it", std::nullopt;
    return bytes;
}

} // namespace Engine
