/*
 * Wraps OpenSSL's EVP calls to make, read, store and use Ed25519 keys, with owning pointers that
 * free the OpenSSL objects on early returns and exceptions too. Verification needs just the raw
 * public key bytes, while signing, PEM output and the public half all work from the private key
 * held behind key_. Failures surface as exceptions, empty optionals or false, depending on the
 * function.
 */
#include "runtime/Ed25519.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace Runtime {

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

// OpenSSL's most recent error text, and the queue cleared for the next caller.
std::string openSslError() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "unknown OpenSSL failure";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string ToHex(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 15]);
    }
    return text;
}

std::optional<Ed25519PublicKey> Ed25519PublicKey::FromHex(std::string_view hex) {
    Ed25519PublicKey key;
    // Checking for exactly 64 digits first keeps both indexes in the loop, which reach 63, inside
    // hex.
    if (hex.size() != key.bytes.size() * 2) return std::nullopt;
    for (std::size_t i = 0; i < key.bytes.size(); ++i) {
        const int high = hexDigit(hex[2 * i]), low = hexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // For "a7", high is 10 and low is 7, so the byte is 160 + 7 = 167.
        key.bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return key;
}

std::string Ed25519PublicKey::ToHex() const { return Runtime::ToHex(bytes); }

KeyId Ed25519PublicKey::Id() const {
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 of a public key failed: " + openSslError());
    KeyId id;
    std::copy(digest, digest + id.size(), id.begin());
    return id;
}

bool VerifyEd25519(const Ed25519PublicKey& key, std::span<const uint8_t> message, const Ed25519Signature& signature) {
    PkeyPtr pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.bytes.data(), key.bytes.size()));
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // The digest argument is null because Ed25519 hashes the message itself, which is also why the
    // message goes through in a single EVP_DigestVerify call.
    if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
        // Leftover errors would otherwise turn up in the text of a later openSslError call.
        ERR_clear_error();
        return false;
    }
    const int verdict = EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size());
    ERR_clear_error();
    // EVP_DigestVerify returns 0 for a mismatch and may return a negative value for other errors,
    // so a plain truth test would accept a failure.
    return verdict == 1;
}

// Defined here so that the header needs no OpenSSL types; the destructor and moves are defaulted
// below it because unique_ptr needs the complete Key to delete it.
struct Ed25519SigningKey::Key {
    PkeyPtr pkey;
};

Ed25519SigningKey::Ed25519SigningKey(std::unique_ptr<Key> key) : key_(std::move(key)) {}
// A moved-from key holds a null key_, which ToPem, publicKey and Sign dereference unchecked, so it
// may only be destroyed or assigned to.
Ed25519SigningKey::Ed25519SigningKey(Ed25519SigningKey&&) noexcept = default;
Ed25519SigningKey& Ed25519SigningKey::operator=(Ed25519SigningKey&&) noexcept = default;
Ed25519SigningKey::~Ed25519SigningKey() = default;

Ed25519SigningKey Ed25519SigningKey::Generate() {
    PkeyPtr pkey(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!pkey) throw std::runtime_error("cannot make an Ed25519 key: " + openSslError());
    return Ed25519SigningKey(std::make_unique<Key>(Key{std::move(pkey)}));
}

std::optional<Ed25519SigningKey> Ed25519SigningKey::FromPem(std::string_view pem, std::string& error) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    // No password callback and no password: an encrypted key is refused rather than prompted for.
    PkeyPtr pkey(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, const_cast<char*>("")) : nullptr);
    if (!pkey) {
        error = "it holds no readable private key (" + openSslError() + ")";
        return std::nullopt;
    }
    // PEM_read_bio_PrivateKey accepts other kinds too, such as RSA, so the type is checked here.
    if (EVP_PKEY_get_id(pkey.get()) != EVP_PKEY_ED25519) {
        error = "it holds a private key of another kind than Ed25519";
        return std::nullopt;
    }
    return Ed25519SigningKey(std::make_unique<Key>(Key{std::move(pkey)}));
}

std::string Ed25519SigningKey::ToPem() const {
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PKCS8PrivateKey(bio.get(), key_->pkey.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw std::runtime_error("cannot write the key as PEM: " + openSslError());
    char* data = nullptr;
    // data points into the BIO's own buffer, so the string copies it before bio is freed on
    // return.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

bool Ed25519SigningKey::SaveNewKeyFile(const std::string& path, std::string& error) const {
    const std::string pem = ToPem();
    // Made exclusively with the owner's rights only, so the key is never readable by others, not even briefly.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno == EEXIST ? "the file exists already (a key is never overwritten)" : std::strerror(errno);
        return false;
    }
    std::size_t written = 0;
    // write may take just part of the data: if 60 of 100 bytes go through, the next call starts at
    // byte 60 with 40 left.
    while (written < pem.size()) {
        const ssize_t n = ::write(fd, pem.data() + written, pem.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    const bool ok = written == pem.size() && ::fsync(fd) == 0;
    // errno is read before close and unlink can change it.
    if (!ok) error = std::strerror(errno);
    ::close(fd);
    // A partial file left behind would make the next attempt fail with EEXIST, since O_EXCL
    // refuses an existing path.
    if (!ok) ::unlink(path.c_str());
    return ok;
}

Ed25519PublicKey Ed25519SigningKey::publicKey() const {
    Ed25519PublicKey key;
    std::size_t size = key.bytes.size();
    // size goes in as the room available and comes back as the bytes written, so it is compared
    // again.
    if (EVP_PKEY_get_raw_public_key(key_->pkey.get(), key.bytes.data(), &size) != 1 || size != key.bytes.size())
        throw std::runtime_error("cannot read the public half of the key: " + openSslError());
    return key;
}

Ed25519Signature Ed25519SigningKey::Sign(std::span<const uint8_t> message) const {
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    Ed25519Signature signature{};
    std::size_t size = signature.size();
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_->pkey.get()) != 1 ||
        EVP_DigestSign(ctx.get(), signature.data(), &size, message.data(), message.size()) != 1 ||
        size != signature.size())
        throw std::runtime_error("Ed25519 signing failed: " + openSslError());
    return signature;
}

} // namespace Runtime
