#include "engine/internal/ZipReader.h"

#include <libdeflate.h>
#include <zip.h>

#include <memory>

namespace Engine::detail {
namespace {

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Whether `stat` describes a plain deflated entry whose packed form is of a
// plausible size: those are inflated here, the rest by libzip.
bool inflatesHere(const zip_stat_t& stat) {
    constexpr zip_uint64_t needed = ZIP_STAT_INDEX | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD |
                                    ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
    return (stat.valid & needed) == needed && stat.comp_method == ZIP_CM_DEFLATE &&
           stat.encryption_method == ZIP_EM_NONE && stat.comp_size <= stat.size + stat.size / 8 + 1024;
}

std::string zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

} // namespace

std::unique_ptr<ZipReader> ZipReader::Open(const std::filesystem::path& path, std::string& error) {
    int code = 0;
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
    reader->bytes_ = std::move(bytes);
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* source = zip_source_buffer_create(reader->bytes_.data(), reader->bytes_.size(), 0, &zipError);
    if (source) reader->archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
    if (!reader->archive_) {
        error = zip_error_strerror(&zipError);
        if (source) zip_source_free(source);
        zip_error_fini(&zipError);
        return nullptr;
    }
    zip_error_fini(&zipError);
    return reader;
}

ZipReader::~ZipReader() {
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

std::unique_ptr<ZipReader::Entry> ZipReader::OpenEntry(const std::string& entry, std::string& error) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_file_t* file = zip_stat(archive_, entry.c_str(), 0, &stat) == 0 ? zip_fopen(archive_, entry.c_str(), 0) : nullptr;
    if (!file) {
        error = zip_strerror(archive_);
        return nullptr;
    }
    return std::unique_ptr<Entry>(new Entry(file, (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0));
}

ZipReader::Entry::~Entry() { zip_fclose(file_); }

std::optional<std::size_t> ZipReader::Entry::Read(std::span<uint8_t> into, std::string& error) {
    const auto failed = [&] {
        // libzip tests the checksum when it reads the end of the data.
        const bool checksum = zip_error_code_zip(zip_file_get_error(file_)) == ZIP_ER_CRC;
        error = checksum ? "its data does not match its checksum" : zip_file_strerror(file_);
        return std::nullopt;
    };
    const zip_int64_t n = zip_fread(file_, into.data(), into.size());
    if (n < 0) return failed();
    if (static_cast<std::size_t>(n) < into.size()) {
        // A short read reached the end, but libzip reports a damage found
        // there only at the next read: make it, so the end is a true one.
        uint8_t probe = 0;
        if (zip_fread(file_, &probe, 1) != 0) return failed();
        ended_ = true;
    }
    return static_cast<std::size_t>(n);
}

std::optional<std::vector<uint8_t>> ZipReader::Read(const std::string& entry, std::uint64_t maxBytes,
                                                    std::string& error) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive_, entry.c_str(), 0, &stat) != 0) {
        error = "no entry '" + entry + "'";
        return std::nullopt;
    }
    if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > maxBytes) {
        error = "entry '" + entry + "' is larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    auto bytes = inflatesHere(stat) ? inflate(stat, entry, error) : extract(entry, error);
    // libzip tests the checksum only when an entry is read past its end.
    if (bytes && (stat.valid & ZIP_STAT_CRC) && libdeflate_crc32(0, bytes->data(), bytes->size()) != stat.crc) {
        error = "cannot read entry '" + entry + "': its data does not match its checksum";
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::vector<uint8_t>> ZipReader::extract(const std::string& entry, std::string& error) const {
    std::string why;
    const std::unique_ptr<Entry> file = OpenEntry(entry, why);
    if (!file) {
        error = "cannot open entry '" + entry + "': " + why;
        return std::nullopt;
    }
    // One byte more than stated, so that the read meets the end.
    std::vector<uint8_t> bytes(static_cast<std::size_t>(file->size()) + 1);
    const auto read = file->Read(bytes, why);
    if (read && *read != file->size()) why = "damaged data";
    if (!read || *read != file->size()) {
        error = "cannot read entry '" + entry + "': " + why;
        return std::nullopt;
    }
    bytes.pop_back();
    return bytes;
}

// Deflated entries are inflated by libdeflate, over twice as fast as the
// zlib inside libzip; libzip hands over the packed bytes. A stream that does
// not inflate to the entry's size is reported in libzip's words.
std::optional<std::vector<uint8_t>> ZipReader::inflate(const zip_stat_t& stat, const std::string& entry,
                                                       std::string& error) const {
    const auto fail = [&](const std::string& why) {
        error = "cannot read entry '" + entry + "': " + why;
        return std::nullopt;
    };
    zip_file_t* file = zip_fopen_index(archive_, stat.index, ZIP_FL_COMPRESSED);
    if (!file) {
        error = "cannot open entry '" + entry + "': " + zip_strerror(archive_);
        return std::nullopt;
    }
    std::vector<uint8_t> packed(static_cast<size_t>(stat.comp_size));
    const zip_int64_t read = packed.empty() ? 0 : zip_fread(file, packed.data(), packed.size());
    const bool readAll = read == static_cast<zip_int64_t>(packed.size());
    const std::string why = readAll ? std::string() : zip_file_strerror(file);
    zip_fclose(file);
    if (!readAll) return fail(why);
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor) return fail("out of memory");
    std::vector<uint8_t> bytes(static_cast<size_t>(stat.size));
    // Without a place for the size it found, libdeflate requires exactly this size.
    if (libdeflate_deflate_decompress(decompressor.get(), packed.data(), packed.size(), bytes.data(), bytes.size(),
                                      nullptr) != LIBDEFLATE_SUCCESS)
        return fail("Zlib error: data error");
    return bytes;
}

} // namespace Engine::detail
