/*
 * Tests IOUtils::ReadFileChunks, which hands a file to a callback piece by piece, and the file
 * digests of DataUtils, which must match the in-memory ones. The fixture makes its temporary
 * directory the working directory, so the tests can pass relative names.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/DebugLogging.h"
#include "common/LogCapture.h"
#include "lite/data/utils/DataUtils.h"
#include "lite/data/utils/IOTestDir.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Utils {
namespace {

using Logger::VeskLogType;

class IOUtilsChunks : public Testing::IOTestDir {
protected:
    /// The pieces `filename` comes in at `chunkSize`, or none.
    std::optional<std::vector<std::string>> pieces(const std::string& filename, std::size_t chunkSize) {
        std::vector<std::string> got;
        // The bytes are copied into a string inside the callback, so nothing depends on how long
        // the chunk stays valid.
        const auto total = IOUtils::ReadFileChunks(filename, chunkSize, [&got](std::span<const std::uint8_t> chunk) {
            got.emplace_back(chunk.begin(), chunk.end());
        });
        // An absent total means there was no file to read. An empty file has a total of 0 and
        // gives an empty list instead.
        if (!total) return std::nullopt;
        std::size_t sum = 0;
        for (const auto& p : got) sum += p.size();
        EXPECT_EQ(*total, sum);
        return got;
    }
};

// Ten bytes at a chunk size of 4 give 4, 4 and 2. At 5 they divide evenly, and no empty piece may
// follow.
TEST_F(IOUtilsChunks, HandsTheBytesOverInPiecesOfTheChunkSize) {
    put("ten.bin", "0123456789");
    EXPECT_EQ(pieces("ten.bin", 4), (std::vector<std::string>{"0123", "4567", "89"}));
    EXPECT_EQ(pieces("ten.bin", 5), (std::vector<std::string>{"01234", "56789"}));
    EXPECT_EQ(pieces("ten.bin", 1 << 20), (std::vector<std::string>{"0123456789"}));
    put("empty.bin", "");
    EXPECT_EQ(pieces("empty.bin", 4), std::vector<std::string>{});
}

// A missing file, an empty name and a directory all give none. A file that exists but cannot be
// opened throws instead.
TEST_F(IOUtilsChunks, AMissingFileIsNoneAndADirectoryThrows) {
    EXPECT_EQ(pieces("missing.bin", 4), std::nullopt);
    EXPECT_EQ(pieces("", 4), std::nullopt);
    std::filesystem::create_directory(root / "dir");
    EXPECT_EQ(pieces("dir", 4), std::nullopt) << "a directory is no file";
    std::filesystem::permissions(put("locked.bin", "x"), std::filesystem::perms::none);
    // Root may read a file whatever its mode is, so the check makes sense for other users alone.
    if (::geteuid() != 0) {
        EXPECT_THROW(pieces("locked.bin", 4), std::filesystem::filesystem_error);
    }
}

// The line contains the absolute path although the call was given a relative one.
TEST_F(IOUtilsChunks, WritesItsDebugLine) {
    put("a.bin", "a");
    Testing::LogCapture log;
    Testing::DebugLogging debug;
    pieces("a.bin", 4);
    EXPECT_EQ(log.messages(VeskLogType::Debug), std::vector<std::string>{"[read] " + at("a.bin")});
}

TEST_F(IOUtilsChunks, FileDigestsReadInChunksGiveTheOneShotValues) {
    // Larger than one digest chunk, and not a multiple of it.
    std::string text(DataUtils::DIGEST_CHUNK_SIZE * 2 + 12345, '\0');
    // i * 131 repeats after 256 bytes; i >> 11 shifts that pattern by one every 2048 bytes, so
    // that neighbouring blocks differ.
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 131 + (i >> 11));
    put("big.bin", text);
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    EXPECT_EQ(DataUtils::Crc32(at("big.bin")), DataUtils::Crc32(bytes, 0, -1));
    EXPECT_EQ(DataUtils::Sha256(at("big.bin")), DataUtils::Sha256(bytes));
    put("empty.bin", "");
    EXPECT_EQ(DataUtils::Crc32(at("empty.bin")), 0u);
    EXPECT_EQ(DataUtils::Sha256(at("empty.bin")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

} // namespace
} // namespace Tech::Vesk::Utils
