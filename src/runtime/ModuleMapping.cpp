#include "runtime/ModuleMapping.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <exception>
#include <stdexcept>

#include "runtime/ModuleExport.h"

namespace Runtime::detail {

namespace {

// Never shrinks: mapped modules cannot be unmapped safely.
std::deque<MappedModule>& table() {
    static auto* modules = new std::deque<MappedModule>();
    return *modules;
}

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

std::string systemError(const char* call) { return std::string(call) + " failed: " + std::strerror(errno); }

// A memfd holding `image`, sealed so nothing can change it after the check.
// It stays open for the life of the process: dlopen knows objects by path,
// and a closed descriptor's number, and so its /proc path, would be reused
// by the next module.
int sealedCopy(const std::string& name, std::span<const uint8_t> image) {
    const int fd = memfd_create(("vesk-module:" + name).c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) fail(systemError("memfd_create"));
    for (std::size_t written = 0; written < image.size();) {
        const ssize_t n = write(fd, image.data() + written, image.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const std::string why = systemError("write to memfd");
            close(fd);
            fail(why);
        }
        written += static_cast<std::size_t>(n);
    }
    if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        const std::string why = systemError("sealing the memfd");
        close(fd);
        fail(why);
    }
    return fd;
}

} // namespace

const MappedModule* FindMappedModule(std::string_view name) {
    for (const auto& module : table())
        if (module.name == name) return &module;
    return nullptr;
}

const MappedModule& MapModule(const std::string& name, const std::string& sha256, std::span<const uint8_t> image) {
    const int fd = sealedCopy(name, image);
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    // Every symbol is bound now, so a module built against a function the
    // host lacks fails here rather than at its first call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        close(fd);
        fail(std::string("the dynamic loader refused it: ") + (why ? why : "unknown reason"));
    }
    MappedModule& module = table().emplace_back(MappedModule{name, sha256, handle, {}});
    auto* entry = reinterpret_cast<void (*)()>(dlsym(handle, VESK_MODULE_ENTRY_NAME));
    if (!entry) {
        module.failure = "it has no entry point " VESK_MODULE_ENTRY_NAME ": declare the module with VESK_CODE_MODULE";
        fail(module.failure);
    }
    try {
        entry();
    } catch (const std::exception& e) {
        module.failure = std::string("its entry point failed: ") + e.what();
        fail(module.failure);
    } catch (...) {
        module.failure = "its entry point failed with an exception that is not a std::exception";
        fail(module.failure);
    }
    return module;
}

} // namespace Runtime::detail
