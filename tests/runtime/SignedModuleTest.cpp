#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestModules.h"
#include "runtime/SignedModule.h"

namespace Runtime {
namespace {

using Testing::ReadFileBytes;
using Testing::TestKey;

std::vector<uint8_t> image() { return ReadFileBytes(TEST_MODULE); }

TEST(SignedModuleTest, SignedImageOpensWithItsKeyAsTheSameBytes) {
    const auto original = image();
    const auto bytes = SignModule(original, TestKey());
    ASSERT_EQ(bytes.size(), kSignedModuleHeaderBytes + original.size() + kEd25519SignatureBytes);
    std::string error;
    const auto opened = OpenSignedModule(bytes, TestKey().publicKey(), error);
    ASSERT_TRUE(opened) << error;
    EXPECT_EQ(std::vector<uint8_t>(opened->begin(), opened->end()), original);
}

TEST(SignedModuleTest, EmptyImageSignsAndOpens) {
    const auto bytes = SignModule({}, TestKey());
    std::string error;
    const auto opened = OpenSignedModule(bytes, TestKey().publicKey(), error);
    ASSERT_TRUE(opened) << error;
    EXPECT_TRUE(opened->empty());
}

struct Damage {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> apply;
    std::string error;  // a part of the refusal's text
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class SignedModuleDamageTest : public ::testing::TestWithParam<Damage> {};

TEST_P(SignedModuleDamageTest, IsRefusedWithItsReason) {
    auto bytes = SignModule(image(), TestKey());
    GetParam().apply(bytes);
    std::string error;
    EXPECT_FALSE(OpenSignedModule(bytes, TestKey().publicKey(), error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

const auto kSignatureMismatch = "its signature does not match its bytes: the file was changed or damaged after it was signed";

INSTANTIATE_TEST_SUITE_P(
    Cases, SignedModuleDamageTest,
    ::testing::Values(
        Damage{"Empty", [](auto& b) { b.clear(); }, "the module file is empty or missing"},
        Damage{"Unsigned", [](auto& b) { b = image(); }, "it is not a signed module (it does not start with VESKMOD1): sign it with 'vesk module sign'"},
        Damage{"HeaderOnly", [](auto& b) { b.resize(kSignedModuleHeaderBytes); }, "it is truncated"},
        Damage{"LastByteCut", [](auto& b) { b.pop_back(); }, "it is truncated: "},
        Damage{"HalfCut", [](auto& b) { b.resize(b.size() / 2); }, "its header announces"},
        Damage{"ByteAppended", [](auto& b) { b.push_back(0); }, "it has 1 bytes more than its header announces"},
        Damage{"ImageByteChanged", [](auto& b) { b[kSignedModuleHeaderBytes + 100] ^= 1; }, kSignatureMismatch},
        Damage{"SignatureByteChanged", [](auto& b) { b.back() ^= 0x80; }, kSignatureMismatch},
        Damage{"HugeSizeClaimed", [](auto& b) { b[23] = 0x7f; }, "more than a module may hold"},
        Damage{"KeyIdChanged", [](auto& b) { b[8] ^= 1; }, "it is signed with the key "},
        Damage{"SignedWithAnotherKey",
               [](auto& b) { b = SignModule(image(), Ed25519SigningKey::Generate()); },
               ", but this build trusts only the key " + ToHex(TestKey().publicKey().Id()) +
                   ": sign it with the key of VESK_MODULE_SIGNING_KEY"}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(SignedModuleTest, ImageMovedUnderAnotherSignedHeaderIsRefused) {
    // A valid envelope of one image with another image of the same size put in.
    auto first = SignModule(std::vector<uint8_t>(64, 1), TestKey());
    const auto second = SignModule(std::vector<uint8_t>(64, 2), TestKey());
    std::copy(second.end() - kEd25519SignatureBytes, second.end(), first.end() - kEd25519SignatureBytes);
    std::string error;
    EXPECT_FALSE(OpenSignedModule(first, TestKey().publicKey(), error));
    EXPECT_EQ(error, kSignatureMismatch);
}

} // namespace
} // namespace Runtime
