#pragma once
// Signed code modules: the file a shared library travels in, so that no
// byte of downloaded code is mapped before its signature has been checked.
//
//   offset  size  field
//        0     8  "VESKMOD1"
//        8     8  id of the signing key (the start of SHA-256 of its public key)
//       16     8  image size N, little-endian
//       24     N  the shared library
//    24 + N   64  Ed25519 signature of bytes 0 .. 24 + N
//
// The signature covers the header too, so the key id and the size cannot
// be changed either. The key id lets a refusal tell "signed with another
// key" from "changed after signing".

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Ed25519.h"

namespace Runtime {

inline constexpr std::string_view kSignedModuleMagic = "VESKMOD1";
inline constexpr std::size_t kSignedModuleHeaderBytes = 24;
/// Largest image a signed module may carry.
inline constexpr uint64_t kMaxModuleImageBytes = uint64_t{512} << 20;

/// `image` in a signed module, signed with `key`.
std::vector<uint8_t> SignModule(std::span<const uint8_t> image, const Ed25519SigningKey& key);

/// What a signed module's header says, read without checking the signature.
struct SignedModuleHeader {
    KeyId keyId{};
    uint64_t imageBytes = 0;
};

/// The header of `bytes`; nothing, with the reason in `error`, when they are
/// not a whole signed module.
std::optional<SignedModuleHeader> ReadSignedModuleHeader(std::span<const uint8_t> bytes, std::string& error);

/// The image inside `bytes` once its signature by `trusted` holds; nothing,
/// with the reason in `error` (a sentence that names the fix), when the
/// bytes are empty, unsigned, truncated, signed with another key or
/// changed after signing.
std::optional<std::span<const uint8_t>> OpenSignedModule(std::span<const uint8_t> bytes, const Ed25519PublicKey& trusted,
                                                         std::string& error);

} // namespace Runtime
