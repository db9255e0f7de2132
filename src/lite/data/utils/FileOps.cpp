/*
 * Replaces, copies and moves files by way of a temporary file and a rename, and answers small
 * questions about paths and names. ReplaceFile and CopyFileAtomically fill a TempFile beside the
 * target; its Commit flushes, closes and renames it, then flushes the directory at once or hands
 * that to the thread's innermost DirectoryFlushBatch. Batches form a per-thread stack, while the
 * temporary-name counter and the flush function are shared by all threads. The temporary name
 * carries the process id, from which leftovers of ended processes are recognised later.
 */
#include "lite/data/utils/FileOps.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "lite/data/utils/TextEncoding.h"

namespace fs = std::filesystem;

namespace Tech::Vesk::Utils::detail {

namespace {

std::atomic<std::uint64_t> tempCounter{0};
std::atomic<DirectoryFlush> directoryFlush{&::fsync};
thread_local DirectoryFlushBatch* currentBatch = nullptr;

bool isDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

void writeAll(int fd, std::span<const std::uint8_t> bytes, const fs::path& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered, so the loop goes on from what was accepted; a
        // signal before any byte just repeats the call.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowError("Cannot write file", path, errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

[[noreturn]] void throwFlushError(const char* what, const fs::path& dir, int error) {
    throw DirectoryFlushError(what, dir, std::error_code(error, std::system_category()));
}

} // namespace

void SyncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throwFlushError("Cannot open directory", dir, errno);
    const int rc = directoryFlush.load()(fd);
    // close may overwrite errno, so it is kept first.
    const int error = errno;
    ::close(fd);
    // Some file systems cannot flush a directory; the rename has happened.
    if (rc != 0 && error != EINVAL && error != ENOTSUP) throwFlushError("Cannot flush directory", dir, error);
}

void SyncFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowError("Cannot open file", path, errno);
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (rc != 0) ThrowError("Cannot flush file", path, error);
}

namespace {

// The pid in a temporary file's name ".<target>.<pid>.<n>.tmp"; none when
// the name has another form.
std::optional<std::uint64_t> leftoverPid(std::string_view name) {
    constexpr std::string_view suffix = ".tmp";
    if (name.size() <= suffix.size() + 1 || name.front() != '.' || !name.ends_with(suffix)) return std::nullopt;
    std::string_view rest = name.substr(1, name.size() - 1 - suffix.size());  // <target>.<pid>.<n>
    // Read from the right because the target may hold dots itself: ".a.txt.812.3.tmp" gives
    // counter 3, then pid 812, leaving "a.txt".
    const auto counterDot = rest.rfind('.');
    if (counterDot == std::string_view::npos || !isDigits(rest.substr(counterDot + 1))) return std::nullopt;
    rest = rest.substr(0, counterDot);
    const auto pidDot = rest.rfind('.');
    if (pidDot == std::string_view::npos || pidDot == 0) return std::nullopt;
    const std::string_view digits = rest.substr(pidDot + 1);
    if (!isDigits(digits)) return std::nullopt;
    std::uint64_t pid = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    // Too many digits for any pid: still the form, of no process.
    return ec == std::errc() ? pid : std::numeric_limits<std::uint64_t>::max();
}

// The file a write to `target` lands in: a link is followed, as opening it would.
fs::path resolveTarget(const fs::path& target) {
    std::error_code ec;
    // A rename over a link would replace the link itself, so the real file is used. A link to
    // nothing is returned unchanged.
    if (fs::is_symlink(target, ec) && fs::exists(target, ec)) {
        fs::path real = fs::canonical(target, ec);
        if (!ec) return real;
    }
    return target;
}

// A new file beside the target that becomes the target in one rename.
class TempFile {
public:
    explicit TempFile(const fs::path& target) : target_(resolveTarget(target)) {
        // rename works only within one file system, hence the target's own directory.
        dir_ = target_.parent_path();
        if (dir_.empty()) dir_ = ".";
        // With 200 bytes of the target's name, a 10-digit pid, a 20-digit counter and 7 for dots
        // and suffix, the name has at most 237 bytes, under the usual limit of 255.
        std::string base = target_.filename().string().substr(0, 200);
        path_ = dir_ / ("." + base + "." + std::to_string(::getpid()) + "." +
                        std::to_string(tempCounter.fetch_add(1)) + ".tmp");
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0) ThrowError("Cannot create file", path_, errno);
    }
    // An exit without a completed rename removes the temporary file, also when Write or Commit
    // throws.
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_) ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const fs::path& Target() const { return target_; }
    void Write(std::span<const std::uint8_t> bytes) { writeAll(fd_, bytes, path_); }
    int Fd() const { return fd_; }
    // fchmod ignores the umask, unlike the mode given to open; the mask drops the file type bits
    // of st_mode.
    void Mode(mode_t mode) { ::fchmod(fd_, mode & 07777); }

    void Commit() {
        // The content must reach the device before the rename, or a crash could leave the new name
        // on incomplete data.
        if (::fsync(fd_) != 0) ThrowError("Cannot flush file", path_, errno);
        const int fd = fd_;
        // Cleared before close so that the destructor cannot close the same descriptor twice, even
        // if close reports an error.
        fd_ = -1;
        if (::close(fd) != 0) ThrowError("Cannot close file", path_, errno);
        if (::rename(path_.c_str(), target_.c_str()) != 0) ThrowError("Cannot replace file", target_, errno);
        // Set before the directory flush: if that throws, the new content is already in place and
        // there is no temporary file left to unlink.
        committed_ = true;
        if (DirectoryFlushBatch* batch = DirectoryFlushBatch::Current())
            batch->Add(dir_);
        else
            SyncDirectory(dir_);
    }

private:
    fs::path target_;
    fs::path dir_;
    fs::path path_;
    int fd_ = -1;
    bool committed_ = false;
};

} // namespace

bool IsReplaceLeftover(std::string_view name) { return leftoverPid(name).has_value(); }

bool IsLeftoverOfEndedProcess(std::string_view name) {
    const std::optional<std::uint64_t> pid = leftoverPid(name);
    if (!pid) return false;
    // These cannot be real processes here; 0 would also make kill address the caller's own process
    // group.
    if (*pid == 0 || *pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) return true;
    // Our own pid may be a write in flight on another thread; a process
    // that we may not signal (EPERM) is alive.
    if (static_cast<pid_t>(*pid) == ::getpid()) return false;
    // Signal 0 only asks whether the process exists; ESRCH alone counts as ended.
    return ::kill(static_cast<pid_t>(*pid), 0) != 0 && errno == ESRCH;
}

DirectoryFlushBatch::DirectoryFlushBatch() : outer_(currentBatch) { currentBatch = this; }

// Batches must end in reverse order of creation on the thread that made them, as each restores the
// one it found.
DirectoryFlushBatch::~DirectoryFlushBatch() {
    Flush();
    currentBatch = outer_;
}

DirectoryFlushBatch* DirectoryFlushBatch::Current() { return currentBatch; }

void DirectoryFlushBatch::Add(const fs::path& dir) {
    // Paths are compared as written, so "a" and "./a" are flushed separately.
    for (const fs::path& known : dirs_)
        if (known == dir) return;
    dirs_.push_back(dir);
}

std::vector<DirectoryFlushError> DirectoryFlushBatch::Flush() {
    std::vector<DirectoryFlushError> failures;
    std::vector<fs::path> dirs;
    dirs.swap(dirs_);
    for (const fs::path& dir : dirs) {
        try {
            SyncDirectory(dir);
        } catch (const DirectoryFlushError& e) {
            failures.push_back(e);
        }
    }
    return failures;
}

DirectoryFlush SetDirectoryFlush(DirectoryFlush flush) { return directoryFlush.exchange(flush ? flush : &::fsync); }

void ThrowError(const char* what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::system_category()));
}

std::string FullName(std::string_view path) {
    if (path.empty()) return fs::current_path().string();
    // Works on the text alone: with working directory /x, "a/../b" becomes /x/b, and links are not
    // resolved.
    return fs::absolute(fs::path(path)).lexically_normal().string();
}

fs::path DirectoryOf(std::string_view filename) {
    // Without the trimming, parent_path of "/a/b/" would be "/a/b" instead of "/a". A lone "/" is
    // kept.
    std::string_view name = filename;
    while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
    fs::path dir = fs::path(name).parent_path();
    return dir.empty() ? fs::current_path() : dir;
}

bool IsFile(const fs::path& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    return !ec && fs::exists(st) && !fs::is_directory(st);
}

bool IsDir(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Matches greedily with one fallback point: on a mismatch the latest "*" takes one more unit and
// matching resumes after it. Name "abcbc" against "*bc" first matches "bc" at index 1, finds text
// left over, and then succeeds at index 3.
bool MatchesWildcard(std::string_view name, std::string_view pattern) {
    const std::u16string n = TextEncoding::ToUtf16(name);
    const std::u16string p = TextEncoding::ToUtf16(pattern);
    std::size_t i = 0, j = 0;
    std::size_t starAt = std::u16string::npos, resumeAt = 0;
    while (i < n.size()) {
        // A "*" of the pattern is always a wildcard, also where the name holds a "*".
        if (j < p.size() && p[j] == u'*') {
            starAt = j++;
            resumeAt = i;
        } else if (j < p.size() && (p[j] == u'?' || p[j] == n[i])) {
            ++i;
            ++j;
        } else if (starAt != std::u16string::npos) {
            j = starAt + 1;
            i = ++resumeAt;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == u'*') ++j;
    // Trailing stars match the empty run; any other pattern left over means the name was too
    // short.
    return j == p.size();
}

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowError("Cannot open file", path, errno);
    std::vector<std::uint8_t> bytes;
    struct stat st {};
    // Opening a directory for reading succeeds, so it is caught here.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        ThrowError("Cannot read file", path, EISDIR);
    }
    // The size is only a hint for the allocation; reading goes on to the end of the file, whatever
    // was reported.
    if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            ThrowError("Cannot read file", path, error);
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

void ReplaceFile(const fs::path& target, std::span<const std::uint8_t> prefix, std::span<const std::uint8_t> data) {
    TempFile temp(target);
    struct stat st {};
    // A new target keeps the mode from its creation, 0666 less the umask.
    if (::stat(temp.Target().c_str(), &st) == 0 && S_ISREG(st.st_mode)) temp.Mode(st.st_mode);
    temp.Write(prefix);
    temp.Write(data);
    temp.Commit();
}

void CopyFileAtomically(const fs::path& source, const fs::path& target, bool overwrite) {
    std::error_code ec;
    // symlink_status does not follow links, so even a link to nothing counts as existing.
    if (!overwrite && fs::exists(fs::symlink_status(target, ec))) ThrowError("Cannot copy file", target, EEXIST);
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) ThrowError("Cannot open file", source, errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{in};
    struct stat st {};
    if (::fstat(in, &st) != 0) ThrowError("Cannot read file", source, errno);
    if (S_ISDIR(st.st_mode)) ThrowError("Cannot read file", source, EISDIR);
    TempFile temp(target);
    temp.Mode(st.st_mode);
    std::uint8_t buffer[65536];
    while (true) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowError("Cannot read file", source, errno);
        }
        temp.Write({buffer, static_cast<std::size_t>(n)});
    }
    temp.Commit();
}

void MoveFileOnce(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec))) ThrowError("Cannot move file", target, EEXIST);
    if (::rename(source.c_str(), target.c_str()) == 0) return;
    // Only a move across file systems falls back to copying; other errors end here with the source
    // in place.
    if (errno != EXDEV) ThrowError("Cannot move file", source, errno);
    CopyFileAtomically(source, target, false);
    // Reached only when the copy has not thrown, so a failed copy keeps the source.
    fs::remove(source);
}

} // namespace Tech::Vesk::Utils::detail
