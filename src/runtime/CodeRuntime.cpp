/*
 * Keeps the metadata and code modules accepted during one run and decides whether another may join
 * them. LoadMetadata fills metadata_ or may note a refusal in refusedMetadata_, and LoadModule
 * reads both, so metadata of every host module in a code module's uses list has to be accepted
 * first. LoadModule checks signature, section, description, ABI and dependencies in turn before it
 * maps anything, and records the module in modules_ only once mapping has succeeded.
 */
#include "runtime/CodeRuntime.h"

#include <openssl/evp.h>

#include <algorithm>

#include "runtime/ElfImage.h"
#include "runtime/ModuleDescription.h"
#include "runtime/ModuleExport.h"
#include "runtime/ModuleMapping.h"
#include "runtime/SignedModule.h"

namespace Runtime {

namespace {

// Module names show in file names, descriptors and log lines.
bool isPlainName(std::string_view name) {
    // Sizes from 1 to 128 made of ASCII letters, digits, '.', '-' and '_' pass:
    // "Assembly-Update.dll" is accepted, while "a/b", "a b" and an empty name are not.
    return !name.empty() && name.size() <= 128 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == '_';
    });
}

// Being noreturn, it lets LoadModule use its optionals straight after a failed check without an
// else branch. Callers pass an empty module until the name has passed isPlainName, so an unchecked
// name stays out of the message.
[[noreturn]] void refuse(std::string_view module, const std::string& why) {
    throw ModuleLoadError(module.empty() ? "Cannot load the code module: " + why
                                         : "Cannot load the code module " + std::string(module) + ": " + why);
}

} // namespace

std::string Sha256Hex(std::span<const uint8_t> bytes) {
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return ToHex(std::span(digest, length));
}

CodeRuntime::CodeRuntime(Ed25519PublicKey trustedKey) : trustedKey_(trustedKey) {}

// The pointer refers into metadata_, so it may dangle once LoadMetadata accepts another text and
// the vector grows.
const AotMetadata* CodeRuntime::FindMetadata(std::string_view module) const {
    for (const auto& m : metadata_)
        if (m.module == module) return &m;
    return nullptr;
}

MetadataResult CodeRuntime::LoadMetadata(std::span<const uint8_t> bytes, MetadataMode mode) {
    AotMetadata metadata;
    std::string error;
    MetadataResult result = ReadAotMetadata(bytes, mode, metadata, error);
    // Each check runs only while result is still Ok, so the first failure decides both the code
    // and the error text.
    if (result == MetadataResult::Ok && !isPlainName(metadata.module)) {
        error = "its module name is not a plain file name";
        result = MetadataResult::BadFormat;
    }
    if (result == MetadataResult::Ok && metadata.abi != HostAbi()) {
        error = "it describes " + metadata.module + " built for " + metadata.abi.ToString() + ", but this host is " +
                HostAbi().ToString();
        result = MetadataResult::AbiMismatch;
    }
    if (result == MetadataResult::Ok && FindMetadata(metadata.module)) {
        error = "metadata of " + metadata.module + " was loaded before";
        result = MetadataResult::AlreadyLoaded;
    }
    if (result != MetadataResult::Ok) {
        lastMetadataError_ = error;
        // Metadata that names its module but was refused tells a later module load why.
        if (!metadata.module.empty() && result != MetadataResult::AlreadyLoaded)
            refusedMetadata_[metadata.module] = std::string(MetadataResultName(result)) + ": " + error;
        return result;
    }
    // An accepted text clears an earlier refusal of the same module; this has to happen before the
    // move below, which may empty metadata.module.
    refusedMetadata_.erase(metadata.module);
    metadata_.push_back(std::move(metadata));
    return MetadataResult::Ok;
}

bool CodeRuntime::IsLoaded(std::string_view module) const {
    return std::any_of(modules_.begin(), modules_.end(), [&](const LoadedModule& m) { return m.name == module; });
}

const LoadedModule& CodeRuntime::LoadModule(std::span<const uint8_t> bytes) {
    std::string error;
    const auto image = OpenSignedModule(bytes, trustedKey_, error);
    if (!image) refuse({}, error);

    const auto section = detail::FindElfSection(*image, VESK_MODULE_SECTION, error);
    if (!section) {
        // The hint depends on the opening words of FindElfSection's error, so the two texts have
        // to change together.
        if (error.starts_with("it has no section")) error += " (a code module declares itself with VESK_CODE_MODULE)";
        refuse({}, error);
    }
    const std::string_view text(reinterpret_cast<const char*>(section->data()), section->size());
    auto description = ReadModuleDescription(text, error);
    if (!description) refuse({}, error);
    const std::string& name = description->name;
    if (!isPlainName(name)) refuse({}, "its name is not a plain file name");

    if (description->abi != HostAbi())
        refuse(name, "it is built for " + description->abi.ToString() + ", but this host is " + HostAbi().ToString() +
                         ": build it with the host's compiler, standard library and framework headers");
    for (const auto& used : description->uses) {
        if (FindMetadata(used)) continue;
        const auto refused = refusedMetadata_.find(used);
        if (refused != refusedMetadata_.end())
            refuse(name, "it is built against " + used + ", whose metadata was refused (" + refused->second + ")");
        refuse(name, "it is built against " + used + ", whose metadata is not loaded: load it first");
    }
    // IsLoaded covers this runtime only; a module mapped by an earlier runtime of the process gets
    // past it and is looked up with FindMappedModule below.
    if (IsLoaded(name)) refuse(name, "it is loaded already, and a module loads once per process");

    const std::string sha256 = Sha256Hex(*image);
    if (const auto* mapped = detail::FindMappedModule(name)) {
        // An earlier run of this process mapped it; the same bytes are taken up again.
        if (mapped->sha256 != sha256)
            refuse(name, "another build of it is mapped in this process already: restart the program to load this one");
        // The recorded failure is raised again instead of mapping the module a second time.
        if (!mapped->failure.empty()) refuse(name, mapped->failure + " (when it was first loaded in this process)");
    } else {
        try {
            detail::MapModule(name, sha256, *image);
        } catch (const std::exception& e) {
            refuse(name, e.what());
        }
    }
    // The returned reference points into modules_, so a later successful LoadModule may invalidate
    // it.
    modules_.push_back(LoadedModule{name, description->abi, description->uses, sha256});
    return modules_.back();
}

} // namespace Runtime
