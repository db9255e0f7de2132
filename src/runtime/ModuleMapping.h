#pragma once
// Shared libraries mapped from memory, for the whole process: a module
// that has been mapped stays mapped (the types it registered live in it),
// so this table is the program's own and outlives every CodeRuntime. Main
// thread only. Not part of the public interface.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Runtime::detail {

/// One mapped module.
struct MappedModule {
    std::string name;
    std::string sha256;   ///< hex digest of the image
    void* handle = nullptr;
    std::string failure;  ///< why its entry point failed; empty when it ran
};

/// The module of this name mapped in this process, or null.
const MappedModule* FindMappedModule(std::string_view name);

/// Maps `image` from memory (a sealed memfd opened with dlopen) and runs
/// its entry point once. Throws std::runtime_error with a reason when it
/// cannot be mapped, has no entry point, or its entry point fails; a module
/// that was mapped stays in the table either way.
const MappedModule& MapModule(const std::string& name, const std::string& sha256, std::span<const uint8_t> image);

} // namespace Runtime::detail
