// IOUtils: reading a file in chunks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "lite/data/utils/FileOps.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Utils {

using Logger::Log;

std::optional<std::uint64_t> IOUtils::ReadFileChunks(const std::string& filename, std::size_t chunkSize,
                                                     const ChunkSink& sink) {
    // A missing file gives none before anything is logged or opened; later failures are thrown.
    if (filename.empty() || !detail::IsFile(filename)) return std::nullopt;
    if (Log::DebugEnabled()) Log::Debug("[read] " + detail::FullName(filename));
    const int fd = ::open(filename.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) detail::ThrowError("Cannot open file", filename, errno);
    // Closes the descriptor on every way out of the function, also when ThrowError or the sink
    // throws.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // open() with O_RDONLY succeeds on a directory, so one that took the file's place after the
    // IsFile check is turned away here.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) detail::ThrowError("Cannot read file", filename, EISDIR);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // No larger than the file: a small file needs no buffer of a whole chunk.
    const std::size_t size = chunkSize == 0 ? 1 : chunkSize;
    // A 10-byte file with 4096-byte chunks gets an 11-byte buffer. The extra byte gives an empty
    // file a capacity of 1, since read() with a count of 0 returns 0, which would look like the
    // end.
    const std::size_t capacity = st.st_size >= 0 && static_cast<std::uint64_t>(st.st_size) < size
                                     ? static_cast<std::size_t>(st.st_size) + 1
                                     : size;
    const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[capacity]);
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.get(), capacity);
        if (n == 0) break;
        if (n < 0) {
            // A signal came before any byte was read, so reading again loses nothing.
            if (errno == EINTR) continue;
            detail::ThrowError("Cannot read file", filename, errno);
        }
        total += static_cast<std::uint64_t>(n);
        // The span points into the reused buffer: a sink that keeps the data must copy it before
        // returning.
        if (sink) sink(std::span<const std::uint8_t>(buffer.get(), static_cast<std::size_t>(n)));
    }
    return total;
}

} // namespace Tech::Vesk::Utils
