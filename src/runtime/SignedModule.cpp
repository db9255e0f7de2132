/*
 * Packs a shared library image and an Ed25519 signature into one byte vector, and gives the image
 * back only once that signature holds. Signing writes the header and the image first, since the
 * signature is computed over exactly those bytes, and then appends it. Opening goes through the
 * header reader, whose size checks make the later offsets valid, then compares key ids, then
 * verifies. When reading, a refusal leaves a sentence in `error` and returns nothing.
 */
#include "runtime/SignedModule.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Runtime {

namespace {

// Writes the lowest byte first, whatever the host's byte order: 258 becomes 02 01 and six zero
// bytes. `out` needs room for 8 bytes.
void putLittleEndian(uint64_t value, uint8_t* out) {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Starts at the last byte, the highest, and shifts it up as the lower ones come in: 02 01 and six
// zero bytes give 1 * 256 + 2 = 258.
uint64_t getLittleEndian(const uint8_t* in) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | in[i];
    return value;
}

} // namespace

std::vector<uint8_t> SignModule(std::span<const uint8_t> image, const Ed25519SigningKey& key) {
    if (image.size() > kMaxModuleImageBytes)
        throw std::invalid_argument("a module image may hold at most " + std::to_string(kMaxModuleImageBytes >> 20) +
                                    " MiB");
    // Allocated at its final size, so each part is copied to a known offset: a 1000-byte image
    // takes 24 + 1000 + 64 = 1088 bytes.
    std::vector<uint8_t> bytes(kSignedModuleHeaderBytes + image.size() + kEd25519SignatureBytes);
    std::memcpy(bytes.data(), kSignedModuleMagic.data(), kSignedModuleMagic.size());
    const KeyId id = key.publicKey().Id();
    std::copy(id.begin(), id.end(), bytes.begin() + 8);
    putLittleEndian(image.size(), bytes.data() + 16);
    std::copy(image.begin(), image.end(), bytes.begin() + kSignedModuleHeaderBytes);
    const std::size_t signedBytes = kSignedModuleHeaderBytes + image.size();
    const Ed25519Signature signature = key.Sign(std::span(bytes.data(), signedBytes));
    std::copy(signature.begin(), signature.end(), bytes.begin() + static_cast<std::ptrdiff_t>(signedBytes));
    return bytes;
}

std::optional<SignedModuleHeader> ReadSignedModuleHeader(std::span<const uint8_t> bytes, std::string& error) {
    if (bytes.empty()) return error = "the module file is empty or missing", std::nullopt;
    const bool magic = bytes.size() >= kSignedModuleMagic.size() &&
                       std::memcmp(bytes.data(), kSignedModuleMagic.data(), kSignedModuleMagic.size()) == 0;
    if (!magic)
        return error = "it is not a signed module (it does not start with VESKMOD1): sign it with 'vesk module sign'",
               std::nullopt;
    if (bytes.size() < kSignedModuleHeaderBytes + kEd25519SignatureBytes)
        return error = "it is truncated: " + std::to_string(bytes.size()) + " bytes are less than a signed module's header and signature",
               std::nullopt;
    SignedModuleHeader header;
    std::copy(bytes.begin() + 8, bytes.begin() + 16, header.keyId.begin());
    header.imageBytes = getLittleEndian(bytes.data() + 16);
    // Cannot wrap below zero, as the check above left at least 24 + 64 = 88 bytes. A file of 1088
    // bytes gives 1000, which has to equal the size in the header.
    const uint64_t rest = bytes.size() - kSignedModuleHeaderBytes - kEd25519SignatureBytes;
    // Bounding the claimed size first keeps the sum in the next message from overflowing.
    if (header.imageBytes > kMaxModuleImageBytes)
        return error = "its header claims an image of " + std::to_string(header.imageBytes) + " bytes, more than a module may hold",
               std::nullopt;
    if (rest < header.imageBytes)
        return error = "it is truncated: " + std::to_string(bytes.size()) + " bytes of the " +
                       std::to_string(header.imageBytes + kSignedModuleHeaderBytes + kEd25519SignatureBytes) +
                       " its header announces",
               std::nullopt;
    if (rest > header.imageBytes)
        return error = "it has " + std::to_string(rest - header.imageBytes) + " bytes more than its header announces",
               std::nullopt;
    return header;
}

std::optional<std::span<const uint8_t>> OpenSignedModule(std::span<const uint8_t> bytes, const Ed25519PublicKey& trusted,
                                                         std::string& error) {
    auto header = ReadSignedModuleHeader(bytes, error);
    if (!header) return std::nullopt;
    const KeyId trustedId = trusted.Id();
    // A matching id proves nothing yet, since anyone can write it; the signature check below
    // decides.
    if (header->keyId != trustedId)
        return error = "it is signed with the key " + ToHex(header->keyId) + ", but this build trusts only the key " +
                       ToHex(trustedId) + ": sign it with the key of VESK_MODULE_SIGNING_KEY",
               std::nullopt;
    // Within `bytes`, because the header reader matched the image size to the file's length.
    const std::size_t signedBytes = kSignedModuleHeaderBytes + header->imageBytes;
    Ed25519Signature signature;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(signedBytes), signature.size(), signature.begin());
    if (!VerifyEd25519(trusted, bytes.first(signedBytes), signature))
        return error = "its signature does not match its bytes: the file was changed or damaged after it was signed",
               std::nullopt;
    // A view into the caller's buffer, not a copy, so that buffer must outlive the result.
    return bytes.subspan(kSignedModuleHeaderBytes, header->imageBytes);
}

} // namespace Runtime
