/*
 * Calls the `vesk module` command function and checks its exit code, its output and the files it
 * leaves in a test directory. A key from keygen goes into sign, and the signed file is then judged
 * by verify and opened by the runtime, so the tool and the runtime have to agree on one file
 * format. Metadata takes the same route: the command writes it and a runtime loads it. Exit code 1
 * stands for an operation that was refused, 2 for arguments that are wrong.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CommandList.h"
#include "apps/CommandRun.h"
#include "lite/data/utils/IOTestDir.h"
#include "runtime/CodeRuntime.h"
#include "runtime/SignedModule.h"

namespace Tech::Vesk::Cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using Testing::Result;

class ModuleCommand : public Testing::IOTestDir {
protected:
    Result run(std::vector<std::string> args) { return Testing::RunCommand(RunModuleCommand, args); }

    // A new key in `file`; its public key's hex digits.
    std::string keygen(const std::string& file) {
        // The hex digits are the first line of stdout. EXPECT is used here because the ASSERT
        // macros return without a value and so cannot stand in a function that returns a string.
        const Result r = run({"keygen", file});
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out.substr(0, r.out.find('\n'));
    }

    // Turns the characters of a file into the unsigned bytes that the runtime's functions are
    // given in these tests.
    std::vector<uint8_t> bytes(const std::string& relative) {
        const std::string text = content(relative);
        return {text.begin(), text.end()};
    }
};

TEST_F(ModuleCommand, KeygenWritesAKeyOnlyItsOwnerReadsAndNeverOverwritesOne) {
    const std::string hex = keygen("dev.pem");
    EXPECT_TRUE(Runtime::Ed25519PublicKey::FromHex(hex)) << hex;
    // Masking with perms::all leaves the nine read, write and execute bits, so the comparison
    // demands exactly 0600: one extra bit for group or others fails it.
    EXPECT_EQ(fs::status(at("dev.pem")).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    const std::string before = content("dev.pem");

    // A second run on the same file has to fail with 1 and leave the first key byte for byte as it
    // was. Losing it would make it impossible to sign again with that key.
    const Result again = run({"keygen", "dev.pem"});
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(again.err, "vesk module: cannot write the key to 'dev.pem': the file exists already (a key is never overwritten)\n");
    EXPECT_EQ(content("dev.pem"), before);
}

TEST_F(ModuleCommand, SignedModuleVerifiesAndLoadsWithTheKeysPublicHalf) {
    const std::string hex = keygen("dev.pem");
    // Nothing in this test creates the directory `out` before sign writes into it.
    const Result signedRun = run({"sign", TEST_MODULE, "out/m.bytes", "--key", "dev.pem"});
    ASSERT_EQ(signedRun.code, 0) << signedRun.err;
    EXPECT_THAT(signedRun.out, StartsWith("signed TestModule ("));

    // The same signed file has to verify with the bare public key and with the key file, from
    // which verify must obtain the matching public half.
    for (const std::vector<std::string>& trust : {std::vector<std::string>{"--public-key", hex},
                                                  std::vector<std::string>{"--key", "dev.pem"}}) {
        std::vector<std::string> args{"verify", "out/m.bytes"};
        args.insert(args.end(), trust.begin(), trust.end());
        const Result verified = run(args);
        ASSERT_EQ(verified.code, 0) << verified.err;
        EXPECT_THAT(verified.out, HasSubstr("signature  good (key "));
        EXPECT_THAT(verified.out, HasSubstr("module     TestModule\n"));
        EXPECT_THAT(verified.out, HasSubstr("abi        " + Runtime::HostAbi().ToString() + "\n"));
        EXPECT_THAT(verified.out, HasSubstr("uses       Host.dll\n"));
    }

    // What the tool signs is what the runtime opens.
    std::string error;
    const auto file = bytes("out/m.bytes");
    EXPECT_TRUE(Runtime::OpenSignedModule(file, *Runtime::Ed25519PublicKey::FromHex(hex), error)) << error;
}

TEST_F(ModuleCommand, VerifyRefusesTamperedAndForeignModules) {
    const std::string hex = keygen("dev.pem");
    keygen("other.pem");
    ASSERT_EQ(run({"sign", TEST_MODULE, "m.bytes", "--key", "dev.pem"}).code, 0);
    ASSERT_EQ(run({"sign", TEST_MODULE, "foreign.bytes", "--key", "other.pem"}).code, 0);
    std::string tampered = content("m.bytes");
    // Flips the lowest bit of the middle byte. The size stays the same, so only a check of the
    // content can notice the change.
    tampered[tampered.size() / 2] ^= 1;
    put("tampered.bytes", tampered);

    const Result t = run({"verify", "tampered.bytes", "--public-key", hex});
    EXPECT_EQ(t.code, 1);
    EXPECT_EQ(t.err, "vesk module: tampered.bytes would be refused: its signature does not match its bytes: the file was "
                     "changed or damaged after it was signed\n");
    // This file is intact and properly signed, but with other.pem. The message therefore names the
    // signing key instead of reporting damage, and only its fixed part is compared because the key
    // is new in each run.
    const Result f = run({"verify", "foreign.bytes", "--public-key", hex});
    EXPECT_EQ(f.code, 1);
    EXPECT_THAT(f.err, HasSubstr("foreign.bytes would be refused: it is signed with the key "));
}

TEST_F(ModuleCommand, SignRefusesALibraryThatIsNotACodeModule) {
    keygen("dev.pem");
    const Result r = run({"sign", TEST_MODULE_PLAIN, "m.bytes", "--key", "dev.pem"});
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("is not a code module: it has no section vesk_module"));
    // A refused library must leave no output file behind that could be taken for a signed module.
    EXPECT_FALSE(fs::exists(at("m.bytes")));
}

TEST_F(ModuleCommand, MetadataTextIsAcceptedByTheRuntimeOfThisHost) {
    const Result r = run({"metadata", "VeskClient.dll", "meta/VeskClient.dll.bytes"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The runtime gets a fresh key that has signed nothing here, so the Ok below shows that
    // metadata loads without a signature from the runtime's key.
    Runtime::CodeRuntime runtime(Runtime::Ed25519SigningKey::Generate().publicKey());
    EXPECT_EQ(runtime.LoadMetadata(bytes("meta/VeskClient.dll.bytes"), Runtime::MetadataMode::Exact),
              Runtime::MetadataResult::Ok);
    // LoadMetadata was handed only bytes, so the name found here has to come from the content the
    // command wrote, not from the path of the file.
    ASSERT_NE(runtime.FindMetadata("VeskClient.dll"), nullptr);
}

TEST_F(ModuleCommand, BadUsageNamesTheProblem) {
    // The key exists so that the cases naming dev.pem fail for the reason they test. The files
    // a.so and m are never created: the arguments have to be refused before such files matter.
    keygen("dev.pem");
    const std::vector<Testing::Usage> cases{
        {"NoSubcommand", {}, "vesk module: missing subcommand"},
        {"UnknownSubcommand", {"pack"}, "vesk module: unknown subcommand 'pack'"},
        {"SignWithoutKey", {"sign", "a.so", "b"}, "vesk module: sign needs --key <key.pem>"},
        {"SignOneFile", {"sign", "a.so", "--key", "dev.pem"}, "vesk module: sign needs the library and the output file"},
        {"KeyWithoutValue", {"sign", "a.so", "b", "--key"}, "vesk module: --key needs a value"},
        {"UnknownOption", {"sign", "a.so", "b", "--force"}, "vesk module: unknown option '--force'"},
        {"VerifyBothKeys", {"verify", "m", "--key", "dev.pem", "--public-key", "00"},
         "vesk module: verify needs --public-key <hex> or --key <key.pem>"},
        {"VerifyNoKey", {"verify", "m"}, "vesk module: verify needs --public-key <hex> or --key <key.pem>"},
        {"VerifyBadHex", {"verify", "m", "--public-key", "xyz"}, "vesk module: --public-key needs 64 hex digits"},
        {"KeygenNoFile", {"keygen"}, "vesk module: keygen needs the file to write the key to"},
        {"MetadataBadName", {"metadata", "a/b.dll", "out"},
         "vesk module: 'a/b.dll' is not a module name the runtime accepts: its module name is not a plain file name"},
    };
    // Only the first line of stderr is compared. EXPECT lets the loop go on after a mismatch, and
    // the case name tells which entry failed. VerifyBothKeys also shows an order: "00" is too
    // short for a key, yet giving both options is what gets reported.
    for (const auto& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.name;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.firstLine) << c.name;
    }
}

} // namespace
} // namespace Tech::Vesk::Cli
