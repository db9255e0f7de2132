/*
 * Replaces a file's contents in one step: the bytes go to a sibling with .tmp added to its name,
 * which is then renamed over the target. The order protects the old contents: fsync comes before
 * the rename, so the target's name is not moved to data still waiting to be written. Until the
 * rename succeeds, a failure leaves the target as it was.
 */
#include "engine/internal/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace Engine::detail {
namespace {

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// write may take only part of the bytes, so each call goes on from done, and one interrupted by a
// signal is repeated.
bool writeAll(int fd, std::span<const char> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::span<const char> bytes, std::string& error) {
    auto fail = [&](const std::string& what) {
        error = what + " '" + path.string() + "': " + std::strerror(errno);
        return false;
    };
    const std::filesystem::path temp = path.string() + ".tmp";
    {
        Fd out{::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
        if (out.fd < 0) return fail("cannot create the temporary file for");
        if (!writeAll(out.fd, bytes) || ::fsync(out.fd) != 0) {
            // unlink may overwrite errno, which fail reads for its message.
            const int saved = errno;
            ::unlink(temp.c_str());
            errno = saved;
            return fail("cannot write");
        }
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail("cannot replace");
    }
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) ::fsync(dir.fd);  // the rename itself reaches the device
    return true;
}

} // namespace Engine::detail
