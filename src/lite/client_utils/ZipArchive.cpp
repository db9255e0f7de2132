// ZipArchive: the open libzip handle and the entries written since opening.
#include "lite/client_utils/internal/ZipArchiveImpl.h"

#include "lite/core/Exception.h"

namespace Tech::Vesk::Utils {

ZipArchive::ZipArchive(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here, where Impl is a complete type, as the unique_ptr needs to delete it.
ZipArchive::~ZipArchive() = default;

ZipArchive::Mode ZipArchive::GetMode() const noexcept { return impl_->mode; }

ZipArchive::Impl::~Impl() {
    // An archive that was not closed (a failure on the way) is dropped unwritten.
    if (za) zip_discard(za);
    // A separate hold on a source, given back after the archive is gone.
    if (memory) zip_source_free(memory);
}

std::optional<zip_uint64_t> ZipArchive::Impl::find(std::string_view name) const {
    if (name.empty()) return std::nullopt;
    // The view need not end in a null character, which libzip expects.
    const std::string n(name);
    const zip_int64_t index = zip_name_locate(za, n.c_str(), 0);
    if (index < 0) return std::nullopt;
    return static_cast<zip_uint64_t>(index);
}

const char* ZipArchive::Impl::nameAt(zip_uint64_t index) const { return zip_get_name(za, index, 0); }

// Entries added since opening come from memory, because libzip does not open an entry whose new
// data is still unwritten. Others are read in pieces of chunk bytes until a read returns 0, so
// chunk must be above zero.
std::vector<std::uint8_t> ZipArchive::Impl::read(zip_uint64_t index, std::size_t chunk) const {
    if (const auto it = added.find(index); it != added.end()) return *it->second;
    zip_file_t* file = zip_fopen_index(za, index, 0);
    if (!file) throw VeskException("Cannot open zip entry " + std::string(nameAt(index) ? nameAt(index) : "") + " : " + errorText());
    std::vector<std::uint8_t> content;
    std::vector<std::uint8_t> buffer(chunk);
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
        if (n < 0) {
            // Built before the close, which frees the file's error text.
            std::string message = "Cannot read zip entry " + std::string(nameAt(index) ? nameAt(index) : "") + " : " +
                                  zip_file_strerror(file);
            zip_fclose(file);
            throw VeskException(message);
        }
        if (n == 0) break;
        content.insert(content.end(), buffer.begin(), buffer.begin() + n);
    }
    zip_fclose(file);
    return content;
}

std::optional<zip_uint64_t> ZipArchive::Impl::add(const std::string& name,
                                                  std::shared_ptr<const std::vector<std::uint8_t>> content) {
    // The source points into content without copying, so those bytes must live until the archive
    // is closed or discarded.
    zip_source_t* source = zip_source_buffer(za, content->data(), content->size(), 0);
    if (!source) return std::nullopt;
    const zip_int64_t index = zip_file_add(za, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // The archive owns the source only after a successful add.
        zip_source_free(source);
        return std::nullopt;
    }
    const auto i = static_cast<zip_uint64_t>(index);
    zip_set_file_compression(za, i, ZIP_CM_DEFLATE, 0);
    added[i] = content;
    // This second hold keeps the bytes alive even after remove() has dropped the entry from added.
    keep.push_back(std::move(content));
    return i;
}

// Deletion only marks the entry, so other indices stay valid. Erasing it from added stops read()
// from serving the old content.
void ZipArchive::Impl::remove(zip_uint64_t index) {
    zip_delete(za, index);
    added.erase(index);
}

std::string ZipArchive::Impl::errorText() const { return zip_strerror(za); }

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied out before the error that may own the text is finalised.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

} // namespace Tech::Vesk::Utils
