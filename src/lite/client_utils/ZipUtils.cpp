// ZipUtils: creating archives and editing their entries.
#include "lite/client_utils/ZipUtils.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "lite/client_utils/internal/ZipArchiveImpl.h"
#include "lite/core/Exception.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/data/utils/TextEncoding.h"
#include "lite/log/Log.h"

namespace fs = std::filesystem;

namespace Tech::Vesk::Utils {

using Logger::Log;

namespace {

// The end-of-central-directory record alone: a valid archive with no
// entries. The library writes nothing for an archive without entries.
constexpr std::array<std::uint8_t, 22> kEmptyZip{0x50, 0x4B, 0x05, 0x06};

std::unique_ptr<ZipArchive::Impl> newImpl(ZipArchive::Mode mode) {
    auto impl = std::make_unique<ZipArchive::Impl>();
    impl->mode = mode;
    return impl;
}

std::vector<std::uint8_t> readSource(zip_source_t* source) {
    std::vector<std::uint8_t> bytes;
    if (zip_source_is_deleted(source)) return bytes;
    if (zip_source_open(source) < 0)
        throw VeskException(std::string("Cannot read zip data : ") + zip_error_strerror(zip_source_error(source)));
    std::array<std::uint8_t, 65536> chunk;
    zip_int64_t n = 0;
    while ((n = zip_source_read(source, chunk.data(), chunk.size())) > 0) bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
    const bool failed = n < 0;
    std::string error = failed ? zip_error_strerror(zip_source_error(source)) : "";
    zip_source_close(source);
    if (failed) throw VeskException("Cannot read zip data : " + error);
    return bytes;
}

// Throws unless `bytes` open as an archive. A damaged archive can open and
// still be carried over into one that does not: when a close only appends,
// the library keeps the old bytes as they stand, and an entry whose stated
// size ran over the old directory then hides a stale end record.
void checkOpens(const std::vector<std::uint8_t>& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* za = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (za) {
        zip_discard(za); // frees the source too
        zip_error_fini(&error);
        return;
    }
    if (source) zip_source_free(source);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw VeskException("Cannot write zip data : the edited archive does not open again (" + text + ")");
}

std::string_view fileNameOf(std::string_view fullName) {
    const auto slash = fullName.rfind('/');
    return slash == std::string_view::npos ? fullName : fullName.substr(slash + 1);
}

} // namespace

void ZipUtils::runCallback(ZipArchive* zip, const EditCallback& callback, const std::string& errorText) {
    if (!callback) return;
    try {
        callback(zip);
    } catch (...) {
        Log::Error(errorText, std::current_exception());
    }
}

void ZipUtils::close(ZipArchive& zip) {
    ZipArchive::Impl& impl = *zip.impl_;
    if (zip_close(impl.za) < 0) throw VeskException("Cannot write zip data : " + impl.errorText());
    impl.za = nullptr;
}

std::vector<std::uint8_t> ZipUtils::Create(const std::optional<std::vector<std::uint8_t>>& data,
                                           const EditCallback& callback) {
    auto impl = newImpl(ZipArchive::Mode::Update);
    zip_error_t error;
    zip_error_init(&error);
    // The archive works on a copy that the library owns and frees: when a
    // close only appends entries, the library carries the old bytes over
    // into its new buffer and frees them with it, even bytes it was told it
    // does not own (libzip 1.7), so it must never be handed the caller's.
    void* copy = nullptr;
    if (data && !data->empty()) {
        copy = std::malloc(data->size());
        if (!copy) throw std::bad_alloc();
        std::memcpy(copy, data->data(), data->size());
    }
    zip_source_t* source = zip_source_buffer_create(copy, copy ? data->size() : 0, 1, &error);
    if (!source) {
        std::free(copy);
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw VeskException("Cannot open zip data : " + text);
    }
    // Empty bytes, like no bytes, start a new archive.
    impl->za = zip_open_from_source(source, ZIP_CREATE | (data && data->empty() ? ZIP_TRUNCATE : 0), &error);
    if (!impl->za) {
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        zip_source_free(source);
        throw VeskException("Cannot open zip data : " + text);
    }
    zip_error_fini(&error);
    zip_source_keep(source); // read back after the close
    impl->memory = source;
    ZipArchive zip(std::move(impl));

    if (Log::DebugEnabled())
        Log::Debug(data ? fmt::format("[Zip] Create zip from byte[], {0} bytes", data->size())
                        : std::string("[Zip] Create new zip data"));
    runCallback(&zip, callback, "An error occurred while processing the compressed data");
    if (Log::DebugEnabled()) Log::Debug("[Zip] Close zip data");
    close(zip);
    std::vector<std::uint8_t> bytes = readSource(zip.impl_->memory);
    if (bytes.empty()) bytes.assign(kEmptyZip.begin(), kEmptyZip.end());
    checkOpens(bytes);
    return bytes;
}

std::vector<std::uint8_t> ZipUtils::Create(const EditCallback& callback) { return Create(std::nullopt, callback); }

void ZipUtils::Create(const std::string& filename, const EditCallback& callback) {
    if (!IOUtils::ExistFile(filename)) {
        const std::string dir = fs::path(filename).parent_path().string();
        if (!dir.empty()) IOUtils::CreateDir(dir);
    }
    auto impl = newImpl(ZipArchive::Mode::Update);
    int code = 0;
    // An empty file is a new archive, as a missing one is.
    std::error_code ec;
    const bool empty = fs::is_regular_file(filename, ec) && fs::file_size(filename, ec) == 0 && !ec;
    impl->za = zip_open(filename.c_str(), ZIP_CREATE | (empty ? ZIP_TRUNCATE : 0), &code);
    if (!impl->za) throw VeskException("Cannot open zip file : " + filename + " : " + ZipErrorText(code));
    ZipArchive zip(std::move(impl));

    if (Log::DebugEnabled()) Log::Debug("[Zip] Open zip file : " + filename);
    runCallback(&zip, callback, "An error occurred while processing the compressed file : " + filename);
    if (Log::DebugEnabled()) Log::Debug("[Zip] Close zip file : " + filename);
    close(zip);
    // The library removes an archive left without entries, and leaves an
    // empty file it was given as it is; both must still be a valid archive.
    const auto size = fs::file_size(filename, ec);
    if (ec || size == 0) IOUtils::WriteFile(filename, kEmptyZip);
}

bool ZipUtils::HasEntry(ZipArchive* zip, std::string_view path) {
    return zip && !path.empty() && zip->impl_->find(path).has_value();
}

std::optional<std::vector<std::uint8_t>> ZipUtils::ReadBin(ZipArchive* zip, std::string_view path) {
    if (!zip || path.empty()) return std::nullopt;
    const auto index = zip->impl_->find(path);
    if (!index) return std::nullopt;
    if (Log::DebugEnabled()) Log::Debug("[Zip] Read bin entity " + std::string(path));
    return zip->impl_->read(*index, COPY_BUFFER_SIZE);
}

std::optional<std::string> ZipUtils::ReadText(ZipArchive* zip, std::string_view path) {
    if (!zip || path.empty()) return std::nullopt;
    const auto index = zip->impl_->find(path);
    if (!index) return std::nullopt;
    if (Log::DebugEnabled()) Log::Debug("[Zip] Read text entity " + std::string(path));
    return TextEncoding::DecodeMarked(zip->impl_->read(*index, COPY_BUFFER_SIZE), true);
}

std::optional<std::vector<std::string>> ZipUtils::GetFiles(ZipArchive* zip) {
    if (!zip) return std::nullopt;
    std::vector<std::string> files;
    const zip_int64_t count = zip_get_num_entries(zip->impl_->za, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name = zip->impl_->nameAt(static_cast<zip_uint64_t>(i))) files.emplace_back(fileNameOf(name));
    return files;
}

bool ZipUtils::addBytes(ZipArchive* zip, std::string_view path, std::vector<std::uint8_t> data) {
    auto content = std::make_shared<const std::vector<std::uint8_t>>(std::move(data));
    return zip->impl_->add(std::string(path), std::move(content)).has_value();
}

void ZipUtils::Add(ZipArchive* zip, std::string_view path, std::span<const std::uint8_t> data) {
    if (!zip || path.empty()) return;
    Delete(zip, path);
    if (!addBytes(zip, path, std::vector<std::uint8_t>(data.begin(), data.end()))) {
        Log::Error("Add zip entry error : " + std::string(path));
        return;
    }
    if (Log::DebugEnabled()) Log::Debug(fmt::format("[Zip] Add entity {0} {1} bytes", path, data.size()));
}

void ZipUtils::Add(ZipArchive* zip, std::string_view path, std::string_view text) {
    Add(zip, path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void ZipUtils::Add(ZipArchive* zip, std::string_view path, const char* text) {
    if (text) Add(zip, path, std::string_view(text));
}

void ZipUtils::AddFile(ZipArchive* zip, std::string_view path, const std::string& filename) {
    if (!zip || path.empty()) return;
    if (!IOUtils::ExistFile(filename)) {
        Log::Error("Cannot find filename : " + filename);
        return;
    }
    Delete(zip, path);
    if (!addBytes(zip, path, IOUtils::ReadFile(filename).value_or(std::vector<std::uint8_t>{}))) {
        Log::Error("[Zip] Add entry error : " + std::string(path));
        return;
    }
    if (Log::DebugEnabled()) Log::Debug("[Zip] Add entity " + std::string(path) + " from " + filename);
}

void ZipUtils::AddDir(ZipArchive* zip, const std::string& dir, std::string_view prefix) {
    if (!zip) return;
    if (!IOUtils::ExistDir(dir)) {
        Log::Error("Cannot find dir : " + dir);
        return;
    }
    // The listing names files by their normalised full names; so must the
    // folder they are taken relative to, or "./assets" would give "../assets/...".
    fs::path root = fs::path(IOUtils::FullPath(dir)).lexically_normal();
    if (!root.has_filename()) root = root.parent_path();
    for (const std::string& file : IOUtils::FindFiles(dir, true, "*")) {
        std::string relative = fs::path(file).lexically_relative(root).generic_string();
        std::replace(relative.begin(), relative.end(), '\\', '/');
        if (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
        const std::string name = std::string(prefix) + relative;
        Delete(zip, name);
        if (!addBytes(zip, name, IOUtils::ReadFile(file).value_or(std::vector<std::uint8_t>{})))
            Log::Error("[Zip] Add entry error : " + name);
    }
}

void ZipUtils::Delete(ZipArchive* zip, std::string_view path) {
    if (!zip || path.empty()) return;
    const auto index = zip->impl_->find(path);
    if (!index) return;
    if (Log::DebugEnabled()) Log::Debug("[Zip] Delete entity " + std::string(zip->impl_->nameAt(*index)));
    zip->impl_->remove(*index);
}

void ZipUtils::Move(ZipArchive* zip, std::string_view src, std::string_view dst) {
    // Moving an entry onto its own name would delete it as the target first.
    if (!zip || src.empty() || dst.empty() || src == dst) return;
    Delete(zip, dst);
    const auto index = zip->impl_->find(src);
    if (!index) {
        Log::Error("Cannot find filename in zip data : " + std::string(src));
        return;
    }
    const std::string srcName = zip->impl_->nameAt(*index);
    // Should the new entry fail, the source stays: its content is not lost.
    if (!addBytes(zip, dst, zip->impl_->read(*index, COPY_BUFFER_SIZE))) {
        Log::Error("Add zip entry error : " + std::string(dst));
        return;
    }
    if (Log::DebugEnabled()) {
        Log::Debug("[Zip] Copy entity " + srcName + " to " + std::string(dst));
        Log::Debug("[Zip] Delete entity " + srcName);
    }
    zip->impl_->remove(*index);
}

} // namespace Tech::Vesk::Utils
