/*
 * Loads signed test modules into a CodeRuntime and checks each reason for which a load is refused.
 * The order is fixed: metadata of the host modules goes in through LoadMetadata first, then
 * LoadModule checks the signed bytes and the ABI, maps the library and runs its entry point. What
 * a runtime has loaded belongs to that object, while mapped libraries and entry point counts
 * belong to the process and outlast a test. That is why tests compare with a count taken earlier,
 * or create a second runtime to stand for a later run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestModules.h"
#include "runtime/CodeRuntime.h"
#include "runtime/SignedModule.h"

namespace Runtime {
namespace {

using Testing::EntryCount;
using Testing::MappedModuleLines;
using Testing::ReadFileBytes;
using Testing::Signed;
using Testing::TestKey;

// A runtime that trusts the test key and knows the host module the test modules use.
class CodeRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override { describeHost(runtime); }

    static void describeHost(CodeRuntime& r) {
        // Host.dll is the module TestModule declares that it uses; without this entry its load is
        // refused.
        const std::string text = WriteAotMetadata({"Host.dll", HostAbi()});
        ASSERT_EQ(r.LoadMetadata(std::vector<uint8_t>(text.begin(), text.end()), MetadataMode::Superset),
                  MetadataResult::Ok);
    }

    // The text of the ModuleLoadError that loading `bytes` throws; empty when it loads.
    std::string refusal(const std::vector<uint8_t>& bytes) {
        // Catches ModuleLoadError only, so an exception of another type still fails the test. A
        // successful load leaves the module in `runtime`, which matters to a test that goes on
        // using it.
        try {
            runtime.LoadModule(bytes);
        } catch (const ModuleLoadError& e) {
            return e.what();
        }
        return {};
    }

    CodeRuntime runtime{TestKey().publicKey()};
};

TEST_F(CodeRuntimeTest, SignedModuleLoadsAndRunsItsEntryPointOncePerProcess) {
    const LoadedModule& module = runtime.LoadModule(Signed(TEST_MODULE));
    EXPECT_EQ(module.name, "TestModule");
    EXPECT_EQ(module.abi, HostAbi());
    EXPECT_EQ(module.uses, std::vector<std::string>{"Host.dll"});
    // The hash covers the library's own bytes, without what signing adds around them.
    EXPECT_EQ(module.sha256, Sha256Hex(ReadFileBytes(TEST_MODULE)));
    EXPECT_TRUE(runtime.IsLoaded("TestModule"));
    // Earlier tests of this program may have mapped it; its entry point ran once all the same.
    EXPECT_EQ(EntryCount("TestModule#1"), 1);

    // A second runtime starts with no loaded modules, so it accepts the same build again. The
    // library is already mapped, and its entry point must not run twice: the count stays at 1.
    CodeRuntime nextRun(TestKey().publicKey());
    describeHost(nextRun);
    nextRun.LoadModule(Signed(TEST_MODULE));
    EXPECT_TRUE(nextRun.IsLoaded("TestModule"));
    EXPECT_EQ(EntryCount("TestModule#1"), 1);
}

TEST_F(CodeRuntimeTest, SecondLoadOfAModuleIsRefused) {
    runtime.LoadModule(Signed(TEST_MODULE));
    // Unlike a second runtime, the same runtime refuses even identical bytes.
    EXPECT_EQ(refusal(Signed(TEST_MODULE)),
              "Cannot load the code module TestModule: it is loaded already, and a module loads once per process");
    EXPECT_EQ(runtime.modules().size(), 1u);
}

TEST_F(CodeRuntimeTest, AnotherBuildOfAMappedModuleIsRefused) {
    runtime.LoadModule(Signed(TEST_MODULE));
    // A fresh runtime gets past the "loaded already" check, so the refusal has to come from the
    // build that is mapped in the process.
    CodeRuntime nextRun(TestKey().publicKey());
    describeHost(nextRun);
    try {
        nextRun.LoadModule(Signed(TEST_MODULE_BUILD2));
        FAIL() << "the second build loaded";
    } catch (const ModuleLoadError& e) {
        EXPECT_STREQ(e.what(), "Cannot load the code module TestModule: another build of it is mapped in this process "
                               "already: restart the program to load this one");
    }
    // Build 2 counts under its own name, so zero shows that none of its code ran.
    EXPECT_EQ(EntryCount("TestModule#2"), 0);
}

TEST_F(CodeRuntimeTest, TamperedUnsignedOrWronglySignedModulesAreRefusedBeforeAnythingIsMapped) {
    // Taken first because earlier tests may have left modules mapped; only a difference counts.
    const int mappedBefore = MappedModuleLines();
    auto tampered = Signed(TEST_MODULE_BUILD2);
    // Flips a single bit in the middle and keeps the length, so only the signature can tell.
    tampered[tampered.size() / 2] ^= 0x10;
    auto truncated = Signed(TEST_MODULE_BUILD2);
    // One missing byte is enough, and it is reported as truncation and not as a bad signature.
    truncated.resize(truncated.size() - 1);
    const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases{
        {tampered, "its signature does not match its bytes"},
        {truncated, "it is truncated"},
        {ReadFileBytes(TEST_MODULE_BUILD2), "it is not a signed module"},
        {Signed(TEST_MODULE_BUILD2, Ed25519SigningKey::Generate()), "but this build trusts only the key"},
        {{}, "the module file is empty or missing"},
    };
    for (const auto& [bytes, reason] : cases) {
        const std::string text = refusal(bytes);
        // The message names no module, since a name read from bytes that failed the check would
        // mean nothing.
        EXPECT_TRUE(text.starts_with("Cannot load the code module: ")) << text;
        EXPECT_NE(text.find(reason), std::string::npos) << text;
    }
    EXPECT_EQ(MappedModuleLines(), mappedBefore);
    EXPECT_EQ(EntryCount("TestModule#2"), 0);
    EXPECT_TRUE(runtime.modules().empty());
}

TEST_F(CodeRuntimeTest, ModuleNeedsTheMetadataOfTheHostModulesItUses) {
    // The fixture's own runtime already knows Host.dll, so the test needs one without it.
    CodeRuntime bare(TestKey().publicKey());
    try {
        bare.LoadModule(Signed(TEST_MODULE));
        FAIL() << "loaded without metadata";
    } catch (const ModuleLoadError& e) {
        EXPECT_STREQ(e.what(), "Cannot load the code module TestModule: it is built against Host.dll, whose metadata is "
                               "not loaded: load it first");
    }
}

TEST_F(CodeRuntimeTest, RefusedMetadataIsNamedWhenAModuleNeedsIt) {
    // A separate runtime again: in the fixture's one, Host.dll is described already. The refusal
    // is remembered, so the later module error can say why the metadata is missing instead of
    // asking to load it.
    CodeRuntime r(TestKey().publicKey());
    AbiFingerprint other = HostAbi();
    other.compiler = "gcc 1";
    const std::string text = WriteAotMetadata({"Host.dll", other});
    ASSERT_EQ(r.LoadMetadata(std::vector<uint8_t>(text.begin(), text.end()), MetadataMode::Superset),
              MetadataResult::AbiMismatch);
    try {
        r.LoadModule(Signed(TEST_MODULE));
        FAIL() << "loaded against refused metadata";
    } catch (const ModuleLoadError& e) {
        EXPECT_NE(std::string(e.what()).find("whose metadata was refused (AbiMismatch: it describes Host.dll built for gcc 1"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(CodeRuntimeTest, ModuleOfAnotherAbiIsRefusedBeforeItIsMapped) {
    const int mappedBefore = MappedModuleLines();
    // The module declares the compiler "gcc 1" and otherwise the host's own values, and the
    // message spells out both sides.
    EXPECT_EQ(refusal(Signed(TEST_MODULE_OTHER_ABI)),
              "Cannot load the code module OtherAbi: it is built for gcc 1, " VESK_ABI_STDLIB ", interface 1, but this "
              "host is " + HostAbi().ToString() +
                  ": build it with the host's compiler, standard library and framework headers");
    EXPECT_EQ(MappedModuleLines(), mappedBefore);
}

TEST_F(CodeRuntimeTest, SharedLibrariesThatAreNotProperModulesAreRefused) {
    struct Case {
        const char* path;
        std::string error;
    };
    // The three cases fail at successive stages: no declaring section, so there is no name to
    // report; a name but no entry point; and a failure in the dynamic loader. The loader's own
    // words follow the last prefix and differ between systems, so only the start of each text is
    // compared.
    const Case cases[] = {
        {TEST_MODULE_PLAIN, "Cannot load the code module: it has no section vesk_module (a code module declares itself "
                            "with VESK_CODE_MODULE)"},
        {TEST_MODULE_NO_ENTRY, "Cannot load the code module NoEntry: it has no entry point VeskModuleInit: declare the "
                               "module with VESK_CODE_MODULE"},
        {TEST_MODULE_MISSING_HOST, "Cannot load the code module MissingHost: the dynamic loader refused it: "},
    };
    for (const Case& c : cases) {
        const std::string text = refusal(Signed(c.path));
        EXPECT_TRUE(text.starts_with(c.error)) << text;
    }
    EXPECT_TRUE(runtime.modules().empty());
}

TEST_F(CodeRuntimeTest, FailingEntryPointFailsTheLoadEveryTime) {
    // The second try must fail with the entry point's own error again. If the first failure had
    // left the module marked as loaded, the text would differ.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string text = refusal(Signed(TEST_MODULE_FAILING));
        EXPECT_TRUE(text.starts_with("Cannot load the code module FailingModule: its entry point failed: the test "
                                     "module fails on purpose"))
            << text;
    }
    EXPECT_FALSE(runtime.IsLoaded("FailingModule"));
}

TEST_F(CodeRuntimeTest, ImageThatIsNotElfIsRefused) {
    const std::vector<uint8_t> text{'h', 'e', 'l', 'l', 'o'};
    // Signed with the right key, so the signature passes and the check of the image format is what
    // refuses it.
    EXPECT_EQ(refusal(SignModule(text, TestKey())), "Cannot load the code module: it is not an ELF shared object");
}

} // namespace
} // namespace Runtime
