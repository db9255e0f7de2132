#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Ed25519.h"

namespace Runtime {
namespace {

TEST(Ed25519Test, KeyWrittenAsPemReadsBackAsTheSameKey) {
    const auto key = Ed25519SigningKey::Generate();
    const std::string pem = key.ToPem();
    EXPECT_TRUE(pem.starts_with("-----BEGIN PRIVATE KEY-----")) << pem;
    std::string error;
    const auto read = Ed25519SigningKey::FromPem(pem, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->publicKey(), key.publicKey());
}

TEST(Ed25519Test, SignatureHoldsForItsMessageAndKeyOnly) {
    const auto key = Ed25519SigningKey::Generate();
    const std::vector<uint8_t> message{'m', 'o', 'v', 'e'};
    const auto signature = key.Sign(message);
    EXPECT_TRUE(VerifyEd25519(key.publicKey(), message, signature));
    EXPECT_FALSE(VerifyEd25519(Ed25519SigningKey::Generate().publicKey(), message, signature));
    auto changed = message;
    changed[0] ^= 1;
    EXPECT_FALSE(VerifyEd25519(key.publicKey(), changed, signature));
}

TEST(Ed25519Test, PublicKeyHexRoundTripsInEitherCase) {
    const auto key = Ed25519SigningKey::Generate().publicKey();
    const std::string hex = key.ToHex();
    ASSERT_EQ(hex.size(), 64u);
    std::string upper = hex;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(Ed25519PublicKey::FromHex(hex), key);
    EXPECT_EQ(Ed25519PublicKey::FromHex(upper), key);
}

TEST(Ed25519Test, BadPublicKeyTextsAreRefused) {
    for (const std::string& bad : {std::string(), std::string(63, 'a'), std::string(65, 'a'), std::string(63, 'a') + "g"})
        EXPECT_FALSE(Ed25519PublicKey::FromHex(bad)) << bad;
}

TEST(Ed25519Test, PemWithoutAnEd25519KeyIsRefused) {
    std::string error;
    EXPECT_FALSE(Ed25519SigningKey::FromPem("not a key", error));
    EXPECT_NE(error.find("it holds no readable private key"), std::string::npos) << error;
}

TEST(Ed25519Test, KeyIdIsStablePerKeyAndDiffersBetweenKeys) {
    const auto a = Ed25519SigningKey::Generate().publicKey();
    const auto b = Ed25519SigningKey::Generate().publicKey();
    EXPECT_EQ(a.Id(), a.Id());
    EXPECT_NE(a.Id(), b.Id());
}

} // namespace
} // namespace Runtime
