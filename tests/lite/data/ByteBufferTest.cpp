/*
 * Pins down how ByteBuffer stores, grows, shrinks and refuses bytes. Inputs come from counting(),
 * whose values give away their position, and valid() cuts the stored part back out for comparison.
 * Refused calls are checked through LogCapture, which has to exist before the call whose message
 * it should hold. A randomised run at the end drives the buffer and a plain vector with the same
 * operations and compares them after each step.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "lite/data/ByteBuffer.h"

namespace Tech::Vesk::Data {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Logger::VeskLogType;
using Strings = std::vector<std::string>;
using Testing::LogCapture;

// Values wrap at 256, so counting(25, 232) gives 232 to 255 and then 0.
Bytes counting(std::size_t n, std::uint8_t from = 0) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(from + i);
    return b;
}

// Buffer() exposes the whole storage, including the part past Size() that holds no valid data, so
// the tests compare this prefix instead.
Bytes valid(const ByteBuffer& buffer) {
    const Bytes& all = buffer.Buffer();
    return Bytes(all.begin(), all.begin() + buffer.Size());
}

TEST(ByteBuffer, StartsWith1024BytesAndNothingValid) {
    const ByteBuffer buffer;
    EXPECT_EQ(buffer.Size(), 0);
    EXPECT_EQ(buffer.Capacity(), 1024);
    EXPECT_EQ(buffer.Buffer().size(), 1024u);
    const ByteBuffer filled(counting(5));
    EXPECT_EQ(valid(filled), counting(5));
}

TEST(ByteBuffer, GrowsByDoublingAndShrinksByHalving) {
    ByteBuffer buffer;
    // One byte more than 1024 forces a single doubling.
    buffer.Write(counting(1025));
    EXPECT_EQ(buffer.Capacity(), 2048);
    // 25 bytes remain, yet the capacity stops at 1024 because it does not shrink below its
    // starting value. The first byte left was at index 1000, and 1000 % 256 is 232.
    buffer.Remove(1000);
    EXPECT_EQ(buffer.Capacity(), 1024);
    EXPECT_EQ(valid(buffer), counting(25, 1000 % 256));
    // 25 + 5000 = 5025 bytes do not fit 4096, so the capacity goes from 1024 straight to 8192 in
    // one write.
    buffer.Write(counting(5000));
    EXPECT_EQ(buffer.Capacity(), 8192);
    buffer.Remove(2000); // 3025 left: more than half of 4096
    EXPECT_EQ(buffer.Capacity(), 4096);
    buffer.Clear();
    EXPECT_EQ(buffer.Size(), 0);
    EXPECT_EQ(buffer.Capacity(), 1024);
}

TEST(ByteBuffer, WritesAPartOfAnArray) {
    ByteBuffer buffer;
    buffer.Write(counting(10), 3, 4);
    buffer.Write(counting(10), 9, 1);
    // A length of 0 is accepted as long as pos lies inside the array, and it adds nothing.
    buffer.Write(counting(10), 2, 0);
    EXPECT_EQ(valid(buffer), (Bytes{3, 4, 5, 6, 9}));
}

// One refused call of Write(data, pos, length). The array needs at least one byte and pos must be
// below its length, even when length is 0.
struct BadWrite {
    const char* name;
    std::size_t dataLength;
    std::int32_t pos, length;
    std::string error;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadWrite. It makes failures show the case name.
void PrintTo(const BadWrite& c, std::ostream* os) { *os << c.name; }

class ByteBufferBadWrite : public ::testing::TestWithParam<BadWrite> {};

TEST_P(ByteBufferBadWrite, IsLoggedAndChangesNothing) {
    ByteBuffer buffer(counting(3));
    LogCapture log;
    buffer.Write(counting(GetParam().dataLength), GetParam().pos, GetParam().length);
    EXPECT_EQ(valid(buffer), counting(3));
    EXPECT_EQ(log.messages(VeskLogType::Error), Strings{GetParam().error});
}

// HugeLength guards the range check against overflow, since 1 + 2147483647 does not fit 32 bits.
// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, ByteBufferBadWrite,
                         ::testing::Values(BadWrite{"EmptyArray", 0, 0, 0, "Bad pos or length, data:0 pos:0 length:0"},
                                           BadWrite{"NegativePos", 4, -1, 1, "Bad pos or length, data:4 pos:-1 length:1"},
                                           BadWrite{"PosAtEnd", 4, 4, 0, "Bad pos or length, data:4 pos:4 length:0"},
                                           BadWrite{"NegativeLength", 4, 0, -1, "Bad pos or length, data:4 pos:0 length:-1"},
                                           BadWrite{"PastTheEnd", 4, 2, 3, "Bad pos or length, data:4 pos:2 length:3"},
                                           BadWrite{"HugeLength", 4, 1, 2147483647,
                                                    "Bad pos or length, data:4 pos:1 length:2147483647"}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(ByteBuffer, NullDataIsLogged) {
    // The capture comes before the buffer because the constructor logs the first of the three
    // messages.
    LogCapture log;
    ByteBuffer buffer{std::optional<Bytes>()};
    buffer.Write(std::optional<Bytes>());
    buffer.Write(std::optional<Bytes>(), 0, 0);
    EXPECT_EQ(buffer.Size(), 0);
    EXPECT_EQ(log.messages(VeskLogType::Error), (Strings{"Data is null", "Data is null", "Data is null"}));
}

TEST(ByteBuffer, BadRemoveIsLoggedAndChangesNothing) {
    ByteBuffer buffer(counting(5));
    LogCapture log;
    buffer.Remove(0);
    buffer.Remove(6);
    buffer.Remove(-1);
    EXPECT_EQ(valid(buffer), counting(5));
    EXPECT_EQ(log.messages(VeskLogType::Error),
              (Strings{"Bad remove size : 0/5", "Bad remove size : 6/5", "Bad remove size : -1/5"}));
}

TEST(ByteBuffer, RefusesToGrowPastItsLargestCapacity) {
    // Address space only: pages that are never touched are never allocated,
    // and the refused write reads none of them.
    const auto n = static_cast<std::size_t>(ByteBuffer::MAX_CAPACITY);
    // The mapping is read-only, and MAP_NORESERVE asks for no swap space to back it.
    void* raw = ::mmap(nullptr, n, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(raw, MAP_FAILED);
    const std::span<const std::uint8_t> huge(static_cast<const std::uint8_t*>(raw), n);
    ByteBuffer buffer(counting(10));
    LogCapture log;
    buffer.Write(huge);
    // Position and length are valid for the array, so the refusal comes from the capacity: 10 +
    // 1073741815 = 1073741825, one above the maximum.
    buffer.Write(huge, 1, static_cast<std::int32_t>(n - 9)); // one byte too many
    EXPECT_EQ(valid(buffer), counting(10));
    EXPECT_EQ(buffer.Capacity(), 1024);
    EXPECT_EQ(log.messages(VeskLogType::Error), (Strings{"Byte buffer full, size:10 length:1073741824 max:1073741824",
                                                         "Byte buffer full, size:10 length:1073741815 max:1073741824"}));
    ::munmap(raw, n);
}

// Any mix of writes and removals keeps exactly the bytes a plain array
// would, at index 0, with the capacity of the doubling and halving rule.
TEST(ByteBuffer, AgreesWithAPlainArrayOverManyOperations) {
    // The fixed seed and the plain % draws repeat the same sequence on each run, so the step
    // number in a failure is enough to reproduce it.
    std::mt19937 random(20240601);
    ByteBuffer buffer;
    Bytes model;
    std::size_t capacity = 1024;
    std::uint8_t next = 0;
    for (int step = 0; step < 3000; ++step) {
        // An empty model forces a write, because there is nothing to remove and the % model.size()
        // below would divide by zero.
        if (model.empty() || random() % 2 == 0) {
            const std::size_t n = random() % 3000 + 1;
            const std::size_t pos = random() % n;
            // The range is 0 to n - pos inclusive, so empty writes and writes up to the end of the
            // array both occur.
            const std::size_t length = random() % (n - pos + 1);
            const Bytes data = counting(n, next);
            // Shifting the start value makes neighbouring writes differ, so bytes kept from the
            // wrong write show up.
            next = static_cast<std::uint8_t>(next + 7);
            buffer.Write(data, static_cast<std::int32_t>(pos), static_cast<std::int32_t>(length));
            model.insert(model.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
                         data.begin() + static_cast<std::ptrdiff_t>(pos + length));
            while (capacity < model.size()) capacity *= 2;
        } else {
            // At least 1 and at most the whole content, because other sizes are refused and would
            // leave buffer and model apart.
            const std::size_t length = random() % model.size() + 1;
            buffer.Remove(static_cast<std::int32_t>(length));
            model.erase(model.begin(), model.begin() + static_cast<std::ptrdiff_t>(length));
            while (capacity > 1024 && capacity > 2 * model.size()) capacity /= 2;
        }
        ASSERT_EQ(buffer.Size(), static_cast<std::int32_t>(model.size())) << "step " << step;
        ASSERT_EQ(buffer.Capacity(), static_cast<std::int32_t>(capacity)) << "step " << step;
        // Bytes() must span exactly the valid part. Every fifth step also checks through Buffer()
        // that this part begins at index 0 of the storage.
        ASSERT_TRUE(std::equal(model.begin(), model.end(), buffer.Bytes().begin(), buffer.Bytes().end())) << "step " << step;
        if (step % 5 == 0) {
            ASSERT_EQ(valid(buffer), model) << "step " << step;
        }
    }
}

} // namespace
} // namespace Tech::Vesk::Data
