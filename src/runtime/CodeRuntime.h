#pragma once
// The hot-update code runtime: supplementary metadata of the host's
// ahead-of-time compiled modules, and code modules loaded from bytes.
//
//   Runtime::CodeRuntime runtime(trustedKey);
//   runtime.LoadMetadata(bytesOf("VeskClient.dll.bytes"), Runtime::MetadataMode::Superset);  // -> Ok
//   runtime.LoadModule(bytesOf("Assembly-Update.dll.bytes"));  // throws ModuleLoadError
//
// A code module is loaded only when, in this order:
//   1. its bytes are a signed module (SignedModule.h) whose Ed25519
//      signature by the trusted key holds: nothing of an unchecked file is
//      mapped or run;
//   2. it is a shared library for this machine with a module description
//      (VESK_CODE_MODULE, ModuleExport.h);
//   3. its ABI is the host's, and every host module it was built against
//      has been described by metadata accepted earlier;
//   4. no module of its name is loaded yet.
// It is then mapped from memory and its entry point runs once, which
// registers its types. A refusal throws ModuleLoadError with a sentence that
// names the module, the reason and what to do.
//
// One CodeRuntime is the state of one run; a module mapped by an earlier
// runtime of the same process (tests make several) stays mapped, and the
// same bytes are taken up again without running their entry point twice.
// Main thread only.

#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/AotMetadata.h"
#include "runtime/Ed25519.h"

namespace Runtime {

/// A code module that could not be loaded; what() says why.
class ModuleLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A module this runtime has loaded.
struct LoadedModule {
    std::string name;    ///< e.g. "Assembly-Update"
    AbiFingerprint abi;
    std::vector<std::string> uses;
    std::string sha256;  ///< hex digest of the library inside the signed file
};

class CodeRuntime {
public:
    /// A runtime that loads modules signed with `trustedKey` only.
    explicit CodeRuntime(Ed25519PublicKey trustedKey);

    const Ed25519PublicKey& trustedKey() const noexcept { return trustedKey_; }

    /// Reads one metadata text and records it when it describes a module of
    /// this host's ABI that has no metadata yet. Never throws for bad bytes:
    /// the result code tells what happened.
    MetadataResult LoadMetadata(std::span<const uint8_t> bytes, MetadataMode mode);
    /// Why the last LoadMetadata that did not return Ok refused its text.
    const std::string& lastMetadataError() const noexcept { return lastMetadataError_; }
    /// The accepted metadata, in load order.
    const std::vector<AotMetadata>& metadata() const noexcept { return metadata_; }
    /// The accepted metadata of `module`, or null.
    const AotMetadata* FindMetadata(std::string_view module) const;

    /// Loads a signed code module (see the file comment); throws
    /// ModuleLoadError when it is refused or its entry point fails.
    const LoadedModule& LoadModule(std::span<const uint8_t> bytes);
    /// The modules loaded, in load order.
    const std::vector<LoadedModule>& modules() const noexcept { return modules_; }
    bool IsLoaded(std::string_view module) const;

private:
    Ed25519PublicKey trustedKey_;
    std::vector<AotMetadata> metadata_;
    // The result of the last refused metadata of each module, for the error
    // text of a code module that needs it.
    std::map<std::string, std::string, std::less<>> refusedMetadata_;
    std::string lastMetadataError_;
    std::vector<LoadedModule> modules_;
};

/// Hex SHA-256 of `bytes`.
std::string Sha256Hex(std::span<const uint8_t> bytes);

} // namespace Runtime
