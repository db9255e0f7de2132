/*
 * Checks the text form of AOT metadata and how a CodeRuntime records it. The first tests write and
 * read the text directly, and a table of cases pairs each input and mode with one result code. The
 * CodeRuntimeMetadataTest cases then pass such text to LoadMetadata, which adds its own rules on
 * top of the parser: the ABI must equal the host's, a module is described once, and its name must
 * be a plain file name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/AotMetadata.h"
#include "runtime/CodeRuntime.h"
#include "runtime/Ed25519.h"

namespace Runtime {
namespace {

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Describes a module built exactly as this test program is, so LoadMetadata has no ABI to object
// to.
std::string hostMetadata(const std::string& module) { return WriteAotMetadata({module, HostAbi()}); }

TEST(AotMetadataTest, WrittenTextReadsBack) {
    const AotMetadata written{"VeskClient.dll", {"gcc 12", "libstdc++ 12 cxx11", 3}};
    AotMetadata read;
    std::string error;
    // Exact mode turns away keys it does not know, so this also shows that the writer emits
    // nothing the reader lacks.
    ASSERT_EQ(ReadAotMetadata(bytesOf(WriteAotMetadata(written)), MetadataMode::Exact, read, error), MetadataResult::Ok)
        << error;
    EXPECT_EQ(read.module, written.module);
    EXPECT_EQ(read.abi, written.abi);
}

TEST(AotMetadataTest, ResultCodesHaveTheirNames) {
    EXPECT_STREQ(MetadataResultName(MetadataResult::Ok), "Ok");
    EXPECT_STREQ(MetadataResultName(MetadataResult::AbiMismatch), "AbiMismatch");
    EXPECT_STREQ(MetadataResultName(MetadataResult::AlreadyLoaded), "AlreadyLoaded");
}

struct Text {
    const char* name;
    // Owns its characters, because the cases below join their text at run time.
    std::string text;
    MetadataMode mode;
    MetadataResult result;
};

void PrintTo(const Text& t, std::ostream* os) { *os << t.name; }

class AotMetadataTextTest : public ::testing::TestWithParam<Text> {};

TEST_P(AotMetadataTextTest, ReadsAsItsResult) {
    AotMetadata read;
    std::string error;
    EXPECT_EQ(ReadAotMetadata(bytesOf(GetParam().text), GetParam().mode, read, error), GetParam().result) << error;
    if (GetParam().result != MetadataResult::Ok) {
        // Each refusal must come with a reason, whichever code it has.
        EXPECT_FALSE(error.empty());
    }
}

// The three ABI lines that a complete text needs. It is defined above the table that uses it, and
// initialisation within one source file follows that order.
const std::string kAbi = "compiler gcc 12\nstdlib libstdc++ 12 cxx11\ninterface 1\n";

// Most rows spoil one thing in an otherwise complete text. The two ExtraLine rows hold the same
// text and differ only in mode: Superset skips the unknown key, Exact reports UnknownKey.
// Oversized also has an unknown key in Superset mode, which alone would pass, so its BadFormat
// comes from the 20000 characters. In Binary the literal is split after \x7f, since the E that
// follows is a hex digit and would join the escape. CarriageReturns mixes both line endings in one
// text.
INSTANTIATE_TEST_SUITE_P(
    Cases, AotMetadataTextTest,
    ::testing::Values(
        Text{"Empty", "", MetadataMode::Superset, MetadataResult::Empty},
        Text{"CarriageReturns", "vesk-aot-metadata 1\r\nmodule A.dll\r\n" + kAbi, MetadataMode::Exact, MetadataResult::Ok},
        Text{"OtherFormat", "vesk-module 1\nname A\n" + kAbi, MetadataMode::Superset, MetadataResult::BadFormat},
        Text{"Binary", std::string("\x7f" "ELF\x02\x01", 6), MetadataMode::Superset, MetadataResult::BadFormat},
        Text{"NoModule", "vesk-aot-metadata 1\n" + kAbi, MetadataMode::Superset, MetadataResult::BadFormat},
        Text{"NoInterface", "vesk-aot-metadata 1\nmodule A.dll\ncompiler gcc 12\nstdlib x\n", MetadataMode::Superset,
             MetadataResult::BadFormat},
        Text{"InterfaceNotANumber", "vesk-aot-metadata 1\nmodule A.dll\ncompiler gcc 12\nstdlib x\ninterface one\n",
             MetadataMode::Superset, MetadataResult::BadFormat},
        Text{"KeyTwice", "vesk-aot-metadata 1\nmodule A.dll\nmodule B.dll\n" + kAbi, MetadataMode::Superset,
             MetadataResult::BadFormat},
        Text{"LaterVersion", "vesk-aot-metadata 2\nmodule A.dll\n" + kAbi, MetadataMode::Superset,
             MetadataResult::UnsupportedVersion},
        Text{"ExtraLineSuperset", "vesk-aot-metadata 1\nmodule A.dll\n" + kAbi + "tool vesk 2\n", MetadataMode::Superset,
             MetadataResult::Ok},
        Text{"ExtraLineExact", "vesk-aot-metadata 1\nmodule A.dll\n" + kAbi + "tool vesk 2\n", MetadataMode::Exact,
             MetadataResult::UnknownKey},
        Text{"Oversized", "vesk-aot-metadata 1\nmodule A.dll\n" + kAbi + "pad " + std::string(20000, 'x') + "\n",
             MetadataMode::Superset, MetadataResult::BadFormat}),
    [](const auto& tp) { return std::string(tp.param.name); });

class CodeRuntimeMetadataTest : public ::testing::Test {
protected:
    // A throwaway key will do, as these tests load metadata only and no signed module.
    CodeRuntime runtime{Ed25519SigningKey::Generate().publicKey()};
};

TEST_F(CodeRuntimeMetadataTest, MetadataOfTheHostsAbiIsRecordedInOrder) {
    // Loaded as B, then A, so that a list sorted by name would fail the checks on the order.
    EXPECT_EQ(runtime.LoadMetadata(bytesOf(hostMetadata("B.dll")), MetadataMode::Superset), MetadataResult::Ok);
    EXPECT_EQ(runtime.LoadMetadata(bytesOf(hostMetadata("A.dll")), MetadataMode::Superset), MetadataResult::Ok);
    ASSERT_EQ(runtime.metadata().size(), 2u);
    EXPECT_EQ(runtime.metadata()[0].module, "B.dll");
    EXPECT_EQ(runtime.metadata()[1].module, "A.dll");
    ASSERT_NE(runtime.FindMetadata("A.dll"), nullptr);
    EXPECT_EQ(runtime.FindMetadata("A.dll")->abi, HostAbi());
}

TEST_F(CodeRuntimeMetadataTest, MetadataOfAnotherAbiIsRefusedAndNotRecorded) {
    AbiFingerprint other = HostAbi();
    // Compiler and standard library stay equal, so the interface number alone has to cause the
    // mismatch.
    other.interfaceVersion += 1;
    EXPECT_EQ(runtime.LoadMetadata(bytesOf(WriteAotMetadata({"A.dll", other})), MetadataMode::Superset),
              MetadataResult::AbiMismatch);
    EXPECT_EQ(runtime.FindMetadata("A.dll"), nullptr);
    EXPECT_NE(runtime.lastMetadataError().find("but this host is " + HostAbi().ToString()), std::string::npos)
        << runtime.lastMetadataError();
}

TEST_F(CodeRuntimeMetadataTest, SecondMetadataOfOneModuleIsRefused) {
    ASSERT_EQ(runtime.LoadMetadata(bytesOf(hostMetadata("A.dll")), MetadataMode::Superset), MetadataResult::Ok);
    EXPECT_EQ(runtime.LoadMetadata(bytesOf(hostMetadata("A.dll")), MetadataMode::Superset), MetadataResult::AlreadyLoaded);
    // The refused second text neither replaces the first nor adds an entry.
    EXPECT_EQ(runtime.metadata().size(), 1u);
}

TEST_F(CodeRuntimeMetadataTest, ModuleNamesThatAreNotPlainFileNamesAreRefused) {
    // The name carries a path, which WriteAotMetadata lets through; the runtime is the one to
    // reject it.
    EXPECT_EQ(runtime.LoadMetadata(bytesOf(hostMetadata("../A.dll")), MetadataMode::Superset), MetadataResult::BadFormat);
    EXPECT_TRUE(runtime.metadata().empty());
}

} // namespace
} // namespace Runtime
