#pragma once
// RawZip: archives built and read with libzip directly, beside the code
// under test, so that tests can make hostile archives (names leading out,
// symbolic links, damaged data) and check results independently.

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Tech::Vesk::Testing {

/// One entry to write: a name ending in "/" is a directory entry.
struct RawEntry {
    std::string name;
    std::string content;
    bool symlink = false; ///< Unix mode S_IFLNK, the content being the link target
    bool stored = false;  ///< kept uncompressed, so its bytes stand in the archive as they are
};

/// The zip bytes holding `entries` in order.
inline std::vector<std::uint8_t> MakeRawZip(const std::vector<RawEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* za = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za) throw std::runtime_error("zip_open_from_source failed");
    zip_source_keep(source);
    for (const RawEntry& e : entries) {
        zip_int64_t index = -1;
        if (!e.name.empty() && e.name.back() == '/') {
            index = zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // The library takes the copy over (and ignores an empty one).
            void* copy = e.content.empty() ? nullptr : std::malloc(e.content.size());
            if (copy) std::memcpy(copy, e.content.data(), e.content.size());
            zip_source_t* data = zip_source_buffer(za, copy, e.content.size(), copy ? 1 : 0);
            index = zip_file_add(za, e.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        }
        if (index < 0) throw std::runtime_error("cannot add " + e.name + ": " + zip_strerror(za));
        if (e.stored) zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        if (e.symlink)
            zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    if (zip_close(za) < 0) throw std::runtime_error("zip_close failed");
    std::vector<std::uint8_t> bytes;
    if (!zip_source_is_deleted(source)) {
        zip_source_open(source);
        std::uint8_t chunk[4096];
        zip_int64_t n = 0;
        while ((n = zip_source_read(source, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
        zip_source_close(source);
    }
    zip_source_free(source);
    return bytes;
}

/// `zip` with the first byte of `content` (the data of a stored entry)
/// changed, so the entry no longer matches its checksum.
inline std::vector<std::uint8_t> DamagedRawZip(std::vector<std::uint8_t> zip, const std::string& content) {
    const auto at = std::search(zip.begin(), zip.end(), content.begin(), content.end());
    if (content.empty() || at == zip.end()) throw std::runtime_error("the content is not stored in the archive");
    *at ^= 0x20;
    return zip;
}

/// (full name, content) of every entry of zip bytes, in archive order;
/// with `deflated` a non-empty entry stored otherwise than deflated throws.
inline std::vector<std::pair<std::string, std::string>> ReadRawZip(const std::vector<std::uint8_t>& bytes,
                                                                   bool deflated = false) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* za = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!za) {
        zip_source_free(source);
        throw std::runtime_error(std::string("not a zip: ") + zip_error_strerror(&error));
    }
    std::vector<std::pair<std::string, std::string>> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_index(za, index, 0, &stat);
        std::string content(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(za, index, 0);
        if (!file || zip_fread(file, content.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
            throw std::runtime_error("cannot read entry");
        zip_fclose(file);
        if (deflated && stat.comp_method != ZIP_CM_DEFLATE && stat.size > 0) throw std::runtime_error("entry not deflated");
        entries.emplace_back(zip_get_name(za, index, 0), content);
    }
    zip_discard(za);
    return entries;
}

} // namespace Tech::Vesk::Testing
