/*
 * Unpacks archives built in memory and compares the resulting file tree, contents, exceptions and
 * log lines. Relative paths given to Unzip resolve below the fixture's root, so the target "out"
 * appears as root/out. An absent file or absent bytes are only logged, while data that does not
 * open and entries that must not be written throw VeskException. Entries are handled in archive
 * order, and those written before a failure stay on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lite/client_utils/RawZip.h"
#include "lite/client_utils/ZipUtils.h"
#include "common/DebugLogging.h"
#include "common/LogCapture.h"
#include "lite/core/Exception.h"
#include "lite/data/utils/IOTestDir.h"

namespace fs = std::filesystem;

namespace Tech::Vesk::Utils {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Logger::VeskLogType;
using Testing::LogCapture;
using Testing::MakeRawZip;
using Testing::RawEntry;

class ZipUnzip : public Testing::IOTestDir {
protected:
    /// Every path below the test directory, relative, sorted.
    std::vector<std::string> tree() const {
        std::vector<std::string> paths;
        // is_directory() follows links, so the is_symlink() test is needed to keep a link to a
        // directory from being listed like a real one, with a trailing slash.
        for (const auto& e : fs::recursive_directory_iterator(root))
            paths.push_back(e.path().lexically_relative(root).generic_string() + (e.is_directory() && !e.is_symlink() ? "/" : ""));
        // Directory iteration has no fixed order; sorting makes the result comparable with a
        // literal list.
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    void putZip(const std::string& relative, const Bytes& bytes) const { put(relative, std::string(bytes.begin(), bytes.end())); }
};

TEST_F(ZipUnzip, ExtractsFilesAndDirectoriesFromBytes) {
    // There are no entries for dir/, deep/ or deep/x/, so Unzip has to create these parents
    // itself, while empty/ has an entry of its own. The three zero bytes show that content is not
    // cut at a terminator.
    const Bytes bytes = MakeRawZip({{"empty/", ""}, {"dir/a.txt", "A"}, {"b.txt", "B"}, {"deep/x/y.bin", std::string(3, '\0')}});
    ZipUtils::Unzip(bytes, "out");
    EXPECT_EQ(tree(), (std::vector<std::string>{"out/", "out/b.txt", "out/deep/", "out/deep/x/", "out/deep/x/y.bin",
                                                "out/dir/", "out/dir/a.txt", "out/empty/"}));
    EXPECT_EQ(content("out/dir/a.txt"), "A");
    EXPECT_EQ(content("out/deep/x/y.bin"), std::string(3, '\0'));
}

TEST_F(ZipUnzip, ExtractsAFileIntoAnExistingTargetWithItsDebugLine) {
    Testing::DebugLogging debug;
    putZip("in.zip", ZipUtils::Create([](ZipArchive* zip) { ZipUtils::Add(zip, "d/a.txt", "A"); }));
    put("out/other.txt", "O");
    LogCapture log;
    ZipUtils::Unzip(std::string("in.zip"), "out");
    EXPECT_EQ(content("out/d/a.txt"), "A");
    EXPECT_EQ(content("out/other.txt"), "O");
    EXPECT_TRUE(log.Contains(VeskLogType::Debug, "[Unzip] in.zip => out"));
}

TEST_F(ZipUnzip, MissingFileOrNoBytesAreLoggedAndExtractNothing) {
    LogCapture log;
    // The explicit std::string selects the overload that takes a file name. An absent optional and
    // an empty vector give different texts, and neither throws, unlike the four bytes in the next
    // test.
    ZipUtils::Unzip(std::string("none.zip"), "out");
    ZipUtils::Unzip(std::optional<Bytes>(), "out");
    ZipUtils::Unzip(Bytes{}, "out");
    EXPECT_EQ(log.messages(VeskLogType::Error),
              (std::vector<std::string>{"Cannot find zip file : none.zip", "Bad zip data : ",
                                        "Bad zip data : Byte[]"}));
    EXPECT_FALSE(fs::exists(root / "out"));
}

TEST_F(ZipUnzip, BytesThatAreNoArchiveThrow) {
    EXPECT_THROW(ZipUtils::Unzip(Bytes{1, 2, 3, 4}, "out"), VeskException);
}

TEST_F(ZipUnzip, NeverOverwritesAndKeepsTheEntriesBeforeTheFailure) {
    // The name that collides is in the middle entry, so the result shows all three states: a.txt
    // is written, b.txt keeps its old content and c.txt is not reached. Nothing is rolled back.
    put("out/b.txt", "old");
    try {
        ZipUtils::Unzip(MakeRawZip({{"a.txt", "A"}, {"b.txt", "B"}, {"c.txt", "C"}}), "out");
        FAIL() << "no exception";
    } catch (const VeskException& e) {
        EXPECT_EQ(std::string(e.what()), "Zip entry would overwrite an existing file : " + at("out/b.txt"));
    }
    EXPECT_EQ(content("out/a.txt"), "A");
    EXPECT_EQ(content("out/b.txt"), "old");
    EXPECT_FALSE(fs::exists(root / "out/c.txt"));
}

struct HostileCase {
    const char* name;
    std::vector<RawEntry> entries; ///< "{root}" in a name stands for the test directory
    std::string message;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class ZipUnzipHostile : public ZipUnzip, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(ZipUnzipHostile, FailsAndLeavesNothingOutsideTheTarget) {
    std::vector<RawEntry> entries{{"first.txt", "F"}};
    std::string message = GetParam().message;
    for (RawEntry e : GetParam().entries) {
        // 6 is the length of "{root}". The name is completed here because the test directory is
        // not known where the cases are listed.
        if (const auto at = e.name.find("{root}"); at != std::string::npos) e.name.replace(at, 6, root.string());
        entries.push_back(e);
    }
    if (const auto at = message.find("{root}"); at != std::string::npos) message.replace(at, 6, root.string());
    // The target lies two levels down so that an escape would still land below root, where tree()
    // sees it: ../evil.txt would become safe/evil.txt, and a link to ../.. would lead to root
    // itself.
    fs::create_directories(root / "safe/out");
    try {
        ZipUtils::Unzip(MakeRawZip(entries), "safe/out");
        FAIL() << "no exception";
    } catch (const VeskException& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
    EXPECT_EQ(tree(), (std::vector<std::string>{"safe/", "safe/out/", "safe/out/first.txt"}));
}

// In the SymbolicLink case the third field marks the entry as a link and its content is the link's
// target. The link itself is refused, so link/evil.txt is not reached. The backslash and drive
// cases carry no platform condition: they must be refused even where such names are ordinary file
// names.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZipUnzipHostile,
    ::testing::Values(
        HostileCase{"ParentName", {{"../evil.txt", "E"}}, "Zip entry leads outside the target directory : ../evil.txt"},
        HostileCase{"ParentInTheMiddle", {{"a/../../evil.txt", "E"}}, "Zip entry leads outside the target directory : a/../../evil.txt"},
        HostileCase{"ParentWithBackslash", {{"..\\evil.txt", "E"}}, "Zip entry leads outside the target directory : ..\\evil.txt"},
        HostileCase{"AbsoluteName", {{"{root}/evil.txt", "E"}}, "Zip entry leads outside the target directory : {root}/evil.txt"},
        HostileCase{"DriveName", {{"C:/evil.txt", "E"}}, "Zip entry leads outside the target directory : C:/evil.txt"},
        HostileCase{"SymbolicLink", {{"link", "../..", true}, {"link/evil.txt", "E"}}, "Zip entry is a symbolic link : link"}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(ZipUnzip, NeverFollowsASymbolicLinkAlreadyInTheTarget) {
    fs::create_directories(root / "out");
    fs::create_directories(root / "outside");
    fs::create_directory_symlink(root / "outside", root / "out/dirlink");
    // fs::exists() follows links and returns false for this one, so such a check alone would let
    // the write go through and create outside/leaf.txt.
    fs::create_symlink(root / "outside/leaf.txt", root / "out/leaf.txt"); // dangling
    const auto failure = [](const std::vector<RawEntry>& entries) {
        try {
            ZipUtils::Unzip(MakeRawZip(entries), "out");
        } catch (const VeskException& e) {
            return std::string(e.what());
        }
        return std::string("no exception");
    };
    EXPECT_EQ(failure({{"dirlink/sub/evil.txt", "E"}}), "Zip entry leads through a symbolic link : dirlink/sub/evil.txt");
    EXPECT_EQ(failure({{"leaf.txt", "E"}}), "Zip entry would overwrite an existing file : " + at("out/leaf.txt"));
    EXPECT_TRUE(fs::is_empty(root / "outside"));
}

} // namespace
} // namespace Tech::Vesk::Utils
