/*
 * Opens zip archives through libzip and copies entries out whole, reporting failures as text in an
 * error argument. Both Open overloads return a reader only once libzip has accepted the archive,
 * so the other methods use the handle without testing it.
 */
#include "engine/internal/ZipReader.h"

#include <zip.h>

namespace Engine::detail {
namespace {

std::string zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied into a string before the error is finalised, because the text can belong to it.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

} // namespace

std::unique_ptr<ZipReader> ZipReader::Open(const std::filesystem::path& path, std::string& error) {
    int code = 0;
    // The consistency flag makes libzip check the archive more strictly and refuse it here if its
    // headers disagree.
    zip* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        error = zipErrorText(code);
        return nullptr;
    }
    std::unique_ptr<ZipReader> reader(new ZipReader());
    reader->archive_ = archive;
    return reader;
}

std::unique_ptr<ZipReader> ZipReader::Open(std::vector<uint8_t> bytes, std::string& error) {
    std::unique_ptr<ZipReader> reader(new ZipReader());
    // The bytes move into the reader first: the source points into this buffer without copying it,
    // so the buffer must stay unchanged for as long as the archive is open.
    reader->bytes_ = std::move(bytes);
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* source = zip_source_buffer_create(reader->bytes_.data(), reader->bytes_.size(), 0, &zipError);
    if (source) reader->archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
    if (!reader->archive_) {
        error = zip_error_strerror(&zipError);
        // A successful open takes over the source; after a failed one it still belongs to the
        // caller.
        if (source) zip_source_free(source);
        zip_error_fini(&zipError);
        return nullptr;
    }
    zip_error_fini(&zipError);
    return reader;
}

ZipReader::~ZipReader() {
    // Closes without writing. The handle is null when Open failed, and bytes_ is freed only after
    // this body, once the archive has let go of it.
    if (archive_) zip_discard(archive_);
}

bool ZipReader::Contains(const std::string& entry) const { return zip_name_locate(archive_, entry.c_str(), 0) >= 0; }

std::vector<std::string> ZipReader::Names() const {
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0)) names.emplace_back(name);
    return names;
}

std::optional<std::vector<uint8_t>> ZipReader::Read(const std::string& entry, std::uint64_t maxBytes,
                                                    std::string& error) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive_, entry.c_str(), 0, &stat) != 0) {
        error = "no entry '" + entry + "'";
        return std::nullopt;
    }
    // Tested before the buffer is allocated, so the size an entry declares cannot force a huge
    // allocation. With a limit of 1000, 1000 bytes pass and 1001 do not; an unknown size is
    // refused as well.
    if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > maxBytes) {
        error = "entry '" + entry + "' is larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen(archive_, entry.c_str(), 0);
    if (!file) {
        error = "cannot open entry '" + entry + "': " + zip_strerror(archive_);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(stat.size));
    // An empty entry skips the read and counts as complete with 0 of 0 bytes. Otherwise one call
    // has to deliver everything, and a short count or -1 is a failure.
    const zip_int64_t read = bytes.empty() ? 0 : zip_fread(file, bytes.data(), bytes.size());
    // A damaged entry fails here or at close, when its checksum is tested.
    const bool readAll = read == static_cast<zip_int64_t>(bytes.size());
    // Fetched before the close, which frees the file and its error text.
    std::string why = readAll ? std::string() : zip_file_strerror(file);
    if (zip_fclose(file) != 0 && readAll) why = "its data does not match its checksum";
    if (!readAll || !why.empty()) {
        error = "cannot read entry '" + entry + "': " + (why.empty() ? "damaged data" : why);
        return std::nullopt;
    }
    return bytes;
}

} // namespace Engine::detail
