#pragma once
// The library side of ZipArchive, shared by the ZipUtils sources only.

#include <zip.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lite/client_utils/ZipArchive.h"

namespace Tech::Vesk::Utils {

struct ZipArchive::Impl {
    zip_t* za = nullptr;
    /// The kept memory source of an in-memory archive (null for a file).
    zip_source_t* memory = nullptr;
    Mode mode = Mode::Read;
    /// Content of the entries added since opening, by entry index. The
    /// library refuses to read an entry before the archive is written, and
    /// its buffer sources point into these arrays until the close.
    std::unordered_map<zip_uint64_t, std::shared_ptr<const std::vector<std::uint8_t>>> added;
    /// Every array handed to the library, alive until the archive is closed.
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> keep;

    ~Impl();

    /// The index of the live entry with that full name, or none.
    std::optional<zip_uint64_t> find(std::string_view name) const;
    /// The full name of entry `index`, or none for a deleted one.
    const char* nameAt(zip_uint64_t index) const;
    /// The uncompressed content of entry `index`; throws on a read failure.
    std::vector<std::uint8_t> read(zip_uint64_t index, std::size_t chunk) const;
    /// Adds the entry `name` holding `content` with deflate compression;
    /// none when the library yields no entry.
    std::optional<zip_uint64_t> add(const std::string& name, std::shared_ptr<const std::vector<std::uint8_t>> content);
    /// Removes entry `index`.
    void remove(zip_uint64_t index);
    /// The library's last error text for this archive.
    std::string errorText() const;
};

/// The library's text for `code`.
std::string ZipErrorText(int code);

} // namespace Tech::Vesk::Utils
