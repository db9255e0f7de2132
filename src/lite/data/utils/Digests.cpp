// Digests: CRC-32 over libdeflate, SHA-256 over OpenSSL's EVP interface.
#include "lite/data/utils/Digests.h"

#include <libdeflate.h>
#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace Tech::Vesk::Utils {

namespace {

/// SHA-256, fetched once: OpenSSL 3 would otherwise look the algorithm up
/// again at every digest set-up, which costs more than hashing a small file.
const EVP_MD* sha256() {
    // A function-local static is initialised once even when threads race here; the fetched object
    // is kept for the life of the process.
    static const EVP_MD* md = [] {
        const EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        // A failed fetch falls back to the library's built-in SHA-256 object.
        return fetched ? fetched : EVP_sha256();
    }();
    return md;
}

void begin(EVP_MD_CTX* ctx) {
    if (EVP_DigestInit_ex(ctx, sha256(), nullptr) != 1) throw std::runtime_error("SHA-256 digest failed");
}

} // namespace

// An empty span may hold a null pointer, for which libdeflate returns the initial value 0; the
// guard keeps the running CRC instead.
std::uint32_t Crc32Stream::Update(std::uint32_t crc, std::span<const std::uint8_t> data) noexcept {
    return data.empty() ? crc : libdeflate_crc32(crc, data.data(), data.size());
}

void Crc32Stream::Update(std::span<const std::uint8_t> data) noexcept {
    crc_ = Update(crc_, data);
    size_ += data.size();
}

std::uint32_t Crc32Stream::Value() const noexcept {
    // The byte count, not the CRC, tells an empty stream from data whose CRC is 0.
    if (size_ == 0) return 0;
    return crc_ == 0 ? 1 : crc_;
}

void Sha256Stream::Free::operator()(evp_md_ctx_st* ctx) const noexcept { EVP_MD_CTX_free(ctx); }

Sha256Stream::Sha256Stream() : ctx_(EVP_MD_CTX_new()) {
    if (!ctx_) throw std::runtime_error("SHA-256 digest failed");
    begin(ctx_.get());
}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::Update(std::span<const std::uint8_t> data) {
    if (data.empty()) return;
    if (EVP_DigestUpdate(ctx_.get(), data.data(), data.size()) != 1) throw std::runtime_error("SHA-256 digest failed");
}

std::string Sha256Stream::Finish() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx_.get(), digest.data(), &length) != 1) throw std::runtime_error("SHA-256 digest failed");
    // A finalised context takes no more data until it is initialised again, so the next digest is
    // set up here.
    begin(ctx_.get());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(static_cast<std::size_t>(length) * 2, '0');
    for (unsigned int i = 0; i < length; ++i) {
        // The high half comes first: byte 0xA3 becomes "a3", and 32 digest bytes fill 64
        // characters.
        text[2 * i] = kHex[digest[i] >> 4];
        text[2 * i + 1] = kHex[digest[i] & 0x0F];
    }
    return text;
}

} // namespace Tech::Vesk::Utils
