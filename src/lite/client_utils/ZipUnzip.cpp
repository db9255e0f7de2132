// ZipUtils: unpacking an archive into a directory, refusing every entry
// that would overwrite a file or land outside the target.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "lite/client_utils/internal/ZipArchiveImpl.h"
#include "lite/client_utils/ZipUtils.h"
#include "lite/core/Exception.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/log/Log.h"

namespace fs = std::filesystem;

namespace Tech::Vesk::Utils {

using Logger::Log;

namespace {

constexpr std::uint8_t kOpsysUnix = 3;

/// An absolute name, a drive name or a ".." part (either separator) leaves the target.
bool leavesTarget(std::string_view name) {
    // The first character decides for absolute names. Both separators count, because an archive
    // made on another system may use "\\".
    if (!name.empty() && (name.front() == '/' || name.front() == '\\')) return true;
    if (name.size() >= 2 && name[1] == ':') return true;
    std::size_t start = 0;
    // Whole parts are compared: "a/../b" gives "a", then ".." and is refused, while "a..b/c"
    // passes. After a trailing separator `start` equals the size, and the last, empty part ends
    // the loop.
    while (start <= name.size()) {
        const std::size_t end = name.find_first_of("/\\", start);
        const std::string_view part = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part == "..") return true;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return false;
}

bool isSymbolicLink(zip_t* za, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    // Attributes that cannot be read count as no link. The entry is then written as an ordinary
    // file, since writeEntry never creates links.
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) < 0) return false;
    // Unix entries keep their st_mode in the upper 16 bits: 0xA1FF0000 shifts down to 0xA1FF,
    // whose type bits 0xA000 equal S_IFLNK.
    return opsys == kOpsysUnix && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

[[noreturn]] void refuse(const std::string& what, const std::string& name) {
    throw VeskException(what + " : " + name);
}

/// Creates the directories of `parts` below `root` one by one, never
/// following a symbolic link met on the way (it could point anywhere).
fs::path makeDirs(const fs::path& root, const fs::path& relative, const std::string& name) {
    fs::path dir = root;
    for (const fs::path& part : relative) {
        // The path of a directory entry such as "a/" ends in an empty part, which names no further
        // directory.
        if (part.empty() || part == ".") continue;
        dir /= part;
        // symlink_status reports on the link itself; fs::status would follow it and show a linked
        // directory as a plain one.
        const fs::file_status status = fs::symlink_status(dir);
        if (fs::is_symlink(status)) refuse("Zip entry leads through a symbolic link", name);
        // One level is enough here, as the parent is either the root or was checked or created in
        // the previous round.
        if (!fs::exists(status)) fs::create_directory(dir);
        else if (!fs::is_directory(status)) refuse("Zip entry needs a directory where a file exists", name);
    }
    return dir;
}

/// Writes entry `index` to a new file `path`; an existing file (or link) fails.
void writeEntry(zip_t* za, zip_uint64_t index, const fs::path& path, const std::string& name) {
    // O_EXCL joins the existence check and the creation in one step, so no file can appear between
    // them. The umask still narrows the 0666.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Thrown before the clean-up code below, so the file that was already there is not
        // unlinked.
        if (errno == EEXIST) refuse("Zip entry would overwrite an existing file", path.string());
        refuse(fmt::format("Cannot create file for zip entry ({0})", std::strerror(errno)), name);
    }
    // Keeps the first error instead of throwing at once, so that the entry and the descriptor are
    // closed and the partial file removed first.
    std::string failure;
    if (zip_file_t* file = zip_fopen_index(za, index, 0)) {
        std::array<char, 65536> chunk;
        for (;;) {
            const zip_int64_t n = zip_fread(file, chunk.data(), chunk.size());
            if (n < 0) {
                failure = fmt::format("Cannot read zip entry ({0})", zip_file_strerror(file));
                break;
            }
            if (n == 0) break;
            // A write may take fewer bytes than asked: if 40000 of 65536 are taken, the next round
            // starts at 40000 and asks for 25536.
            for (zip_int64_t done = 0; done < n;) {
                const ssize_t w = ::write(fd, chunk.data() + done, static_cast<std::size_t>(n - done));
                // A signal interrupted the call before any byte was written, so the same range is
                // tried again.
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) {
                    failure = fmt::format("Cannot write zip entry ({0})", std::strerror(errno));
                    break;
                }
                done += w;
            }
            // The break after a failed write leaves only the inner loop; this one stops the
            // reading.
            if (!failure.empty()) break;
        }
        zip_fclose(file);
    } else {
        failure = fmt::format("Cannot read zip entry ({0})", zip_strerror(za));
    }
    zip_stat_t stat;
    // The time is set after the last write, which would otherwise replace it with the current
    // time. A failure to set it does not fail the entry.
    if (failure.empty() && zip_stat_index(za, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_MTIME)) {
        const std::array<timespec, 2> times{timespec{stat.mtime, 0}, timespec{stat.mtime, 0}};
        ::futimens(fd, times.data());
    }
    // Some file systems report a failed write only on close. An earlier failure keeps its own
    // text.
    if (::close(fd) != 0 && failure.empty()) failure = fmt::format("Cannot write zip entry ({0})", std::strerror(errno));
    if (!failure.empty()) {
        // The half-written file is ours (created above); a short copy is no entry.
        ::unlink(path.c_str());
        refuse(failure, name);
    }
}

} // namespace

// Handles the entries in archive order, checking each one just before it is written, so a refusal
// stops the run midway. Both Unzip forms end here.
void ZipUtils::extract(ZipArchive& zip, const std::string& targetPath) {
    zip_t* za = zip.impl_->za;
    const fs::path root = fs::path(IOUtils::FullPath(targetPath));
    fs::create_directories(root);
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* raw = zip.impl_->nameAt(index);
        if (!raw) continue;
        const std::string name = raw;
        if (leavesTarget(name)) refuse("Zip entry leads outside the target directory", name);
        if (isSymbolicLink(za, index)) refuse("Zip entry is a symbolic link", name);
        const fs::path relative(name);
        // A trailing "/" marks a directory entry: it has no content to write, and a directory that
        // already exists is accepted.
        if (!name.empty() && name.back() == '/') {
            makeDirs(root, relative, name);
            continue;
        }
        // For "a/b/c.txt" this creates "a" and "a/b", so files need no directory entries of their
        // own before them.
        const fs::path dir = makeDirs(root, relative.parent_path(), name);
        // A second entry with the same name fails here, as the first one's file already exists.
        writeEntry(za, index, dir / relative.filename(), name);
    }
}

void ZipUtils::Unzip(const std::string& filename, const std::string& targetPath) {
    if (!IOUtils::ExistFile(filename)) {
        Log::Error("Cannot find zip file : " + filename);
        return;
    }
    auto impl = std::make_unique<ZipArchive::Impl>();
    int code = 0;
    impl->za = zip_open(filename.c_str(), ZIP_RDONLY, &code);
    if (!impl->za) throw VeskException("Cannot open zip file : " + filename + " : " + ZipErrorText(code));
    ZipArchive zip(std::move(impl));
    if (Log::DebugEnabled()) Log::Debug("[Unzip] " + filename + " => " + targetPath);
    extract(zip, targetPath);
}

void ZipUtils::Unzip(const std::optional<std::vector<std::uint8_t>>& data, const std::string& targetPath) {
    if (!data || data->empty()) {
        // The array's type by the system's name for it, as its other texts name types.
        Log::Error(std::string("Bad zip data : ") + (data ? "Byte[]" : ""));
        return;
    }
    auto impl = std::make_unique<ZipArchive::Impl>();
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the bytes with the caller: the library reads them in place, so `data` must
    // outlive the archive, which is local to this call.
    zip_source_t* source = zip_source_buffer_create(data->data(), data->size(), 0, &error);
    if (source) {
        impl->za = zip_open_from_source(source, ZIP_RDONLY, &error);
        // An opened archive owns its source; after a failed open it still belongs to this
        // function.
        if (!impl->za) zip_source_free(source);
    }
    if (!impl->za) {
        // The text is copied first, because zip_error_fini may free the string it comes from.
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw VeskException("Cannot open zip data : " + text);
    }
    zip_error_fini(&error);
    ZipArchive zip(std::move(impl));
    if (Log::DebugEnabled()) Log::Debug(fmt::format("[Unzip] {0} bytes => {1}", data->size(), targetPath));
    extract(zip, targetPath);
}

} // namespace Tech::Vesk::Utils
