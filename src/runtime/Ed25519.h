#pragma once
// Ed25519 keys and signatures, through OpenSSL's EVP interface.
//
// A public key is 32 bytes, written as 64 lower-case hex digits where a
// build setting or a tool takes it. A signing key is kept as PEM (PKCS #8),
// the form `openssl genpkey -algorithm ed25519` writes, so keys made with
// either tool work with both.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Runtime {

inline constexpr std::size_t kEd25519PublicKeyBytes = 32;
inline constexpr std::size_t kEd25519SignatureBytes = 64;
/// Bytes of a key id: the start of the SHA-256 of the public key.
inline constexpr std::size_t kKeyIdBytes = 8;

using Ed25519Signature = std::array<uint8_t, kEd25519SignatureBytes>;
using KeyId = std::array<uint8_t, kKeyIdBytes>;

/// An Ed25519 public key.
struct Ed25519PublicKey {
    std::array<uint8_t, kEd25519PublicKeyBytes> bytes{};

    /// The key from 64 hex digits (either case); nothing otherwise.
    static std::optional<Ed25519PublicKey> FromHex(std::string_view hex);
    /// 64 lower-case hex digits.
    std::string ToHex() const;
    /// The id that names this key in signed files and error texts.
    KeyId Id() const;

    friend bool operator==(const Ed25519PublicKey&, const Ed25519PublicKey&) = default;
};

/// True when `signature` is `key`'s signature of `message`.
bool VerifyEd25519(const Ed25519PublicKey& key, std::span<const uint8_t> message, const Ed25519Signature& signature);

/// An Ed25519 private key. Move-only.
class Ed25519SigningKey {
public:
    /// A new random key.
    static Ed25519SigningKey Generate();
    /// The key in a PEM text; nothing, with the reason in `error`, when the
    /// text holds no Ed25519 private key.
    static std::optional<Ed25519SigningKey> FromPem(std::string_view pem, std::string& error);

    Ed25519SigningKey(Ed25519SigningKey&&) noexcept;
    Ed25519SigningKey& operator=(Ed25519SigningKey&&) noexcept;
    ~Ed25519SigningKey();

    /// The key as PEM (PKCS #8, unencrypted): keep it private.
    std::string ToPem() const;
    /// Writes the PEM to a new file at `path` that only its owner may read;
    /// false, with the reason in `error`, when the file exists already or
    /// cannot be written.
    bool SaveNewKeyFile(const std::string& path, std::string& error) const;
    Ed25519PublicKey publicKey() const;
    Ed25519Signature Sign(std::span<const uint8_t> message) const;

private:
    struct Key;
    explicit Ed25519SigningKey(std::unique_ptr<Key> key);
    std::unique_ptr<Key> key_;
};

/// Lower-case hex digits of `bytes`.
std::string ToHex(std::span<const uint8_t> bytes);

} // namespace Runtime
