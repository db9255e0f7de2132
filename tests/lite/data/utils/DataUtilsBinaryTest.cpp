/*
 * Pins down the byte layout and the error behaviour of the binary readers and writers in
 * DataUtils. Layout cases pair one write with its expected bytes and a matching read; failure
 * cases feed short data or bad positions and compare the logged text, the position and the neutral
 * result. The plain tests cover what a single call cannot show: how a failed read affects the next
 * one, mixed sequences, NaN and the repair of broken UTF-8. The position is passed by reference
 * and carries the state from one read to the next.
 */
#include "lite/data/utils/DataUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "common/LogCapture.h"

namespace Tech::Vesk::Utils {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Logger::VeskLogType;
using Testing::LogCapture;

// One writer call, the bytes it must append, and whether the matching reader
// gives the value back from those bytes.
struct LayoutCase {
    const char* name;
    // Returns the number of bytes written. It is compared with bytes.size(), so for a string it
    // has to include the length prefix: 7 for a text of three bytes.
    std::function<int(ByteOutputStream&)> write;
    // Holds the value's own bytes; the test puts its 0xEE byte in front by itself.
    Bytes bytes;
    // Receives the whole stream, leading byte included, with the position at 1, and has to move
    // the position past the value.
    std::function<bool(std::span<const std::uint8_t>, std::int32_t&)> readsBack;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on a failure. The
// std::function members have no readable form of their own.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class DataUtilsLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DataUtilsLayout, WritesTheLayoutAndReadsItBack) {
    const LayoutCase& c = GetParam();
    LogCapture log;
    ByteOutputStream out;
    // A reader or writer that ignored the current position would pass at 0 but fails here, as it
    // would hit the 0xEE byte.
    out.WriteByte(0xEE); // the value starts at position 1, not 0
    EXPECT_EQ(c.write(out), static_cast<int>(c.bytes.size()));
    Bytes expected{0xEE};
    expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(out.ToArray(), expected);

    std::int32_t pos = 1;
    EXPECT_TRUE(c.readsBack(out.Bytes(), pos));
    // The reader must stop right behind the value: for the four bytes of IntLe that is 1 + 4 = 5.
    EXPECT_EQ(pos, static_cast<std::int32_t>(expected.size()));
    // A round trip that works leaves the log empty.
    EXPECT_EQ(log.Count(), 0);
}

// Builds readsBack for a numeric type. The lambda copies the reader, the byte order and the
// expected value, so it depends on nothing that ends with this call. T is deduced from the reader
// and from the value, which must agree; that is why the cases spell out std::int32_t and the like.
// The comparison uses ==, so NaN cannot be tested this way.
template <class T>
std::function<bool(std::span<const std::uint8_t>, std::int32_t&)> reads(
    T (*reader)(std::span<const std::uint8_t>, std::int32_t&, bool), bool le, T value) {
    return [=](std::span<const std::uint8_t> data, std::int32_t& pos) { return reader(data, pos, le) == value; };
}

// The integers 0x01020304 and 0x0102030405060708 have a different value in each byte, so a swapped
// order shows at once. For the floats, 1.0f is 0x3F800000, which gives 00 00 80 3F in little
// endian, and -2.5f is 0xC0200000. A string gets a big-endian prefix of four bytes that counts
// bytes, not characters: "h\xC3\xA9" is two characters but has the length 3. A null pointer is
// written like an empty string and therefore comes back as "", not as an absent value.
INSTANTIATE_TEST_SUITE_P(
    EveryWidthAndOrder, DataUtilsLayout,
    ::testing::Values(
        LayoutCase{"IntLe", [](auto& s) { return DataUtils::Write(s, std::int32_t{0x01020304}, true); },
                   {0x04, 0x03, 0x02, 0x01}, reads(&DataUtils::ReadInt32, true, std::int32_t{0x01020304})},
        LayoutCase{"IntBe", [](auto& s) { return DataUtils::Write(s, std::int32_t{0x01020304}, false); },
                   {0x01, 0x02, 0x03, 0x04}, reads(&DataUtils::ReadInt32, false, std::int32_t{0x01020304})},
        LayoutCase{"NegativeIntLe", [](auto& s) { return DataUtils::Write(s, std::int32_t{-2}, true); },
                   {0xFE, 0xFF, 0xFF, 0xFF}, reads(&DataUtils::ReadInt32, true, std::int32_t{-2})},
        LayoutCase{"NegativeIntBe", [](auto& s) { return DataUtils::Write(s, std::int32_t{-2}, false); },
                   {0xFF, 0xFF, 0xFF, 0xFE}, reads(&DataUtils::ReadInt32, false, std::int32_t{-2})},
        LayoutCase{"UIntLe", [](auto& s) { return DataUtils::Write(s, std::uint32_t{0xF1020304}, true); },
                   {0x04, 0x03, 0x02, 0xF1}, reads(&DataUtils::ReadUInt32, true, std::uint32_t{0xF1020304})},
        LayoutCase{"UIntBe", [](auto& s) { return DataUtils::Write(s, std::uint32_t{0xF1020304}, false); },
                   {0xF1, 0x02, 0x03, 0x04}, reads(&DataUtils::ReadUInt32, false, std::uint32_t{0xF1020304})},
        LayoutCase{"LongLe", [](auto& s) { return DataUtils::Write(s, std::int64_t{0x0102030405060708}, true); },
                   {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01},
                   reads(&DataUtils::ReadInt64, true, std::int64_t{0x0102030405060708})},
        LayoutCase{"LongBe", [](auto& s) { return DataUtils::Write(s, std::int64_t{0x0102030405060708}, false); },
                   {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08},
                   reads(&DataUtils::ReadInt64, false, std::int64_t{0x0102030405060708})},
        LayoutCase{"NegativeLongBe", [](auto& s) { return DataUtils::Write(s, std::int64_t{-1}, false); },
                   Bytes(8, 0xFF), reads(&DataUtils::ReadInt64, false, std::int64_t{-1})},
        LayoutCase{"FloatLe", [](auto& s) { return DataUtils::Write(s, 1.0f, true); }, {0x00, 0x00, 0x80, 0x3F},
                   reads(&DataUtils::ReadSingle, true, 1.0f)},
        LayoutCase{"FloatBe", [](auto& s) { return DataUtils::Write(s, -2.5f, false); }, {0xC0, 0x20, 0x00, 0x00},
                   reads(&DataUtils::ReadSingle, false, -2.5f)},
        LayoutCase{"DoubleLe", [](auto& s) { return DataUtils::Write(s, 1.0, true); },
                   {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}, reads(&DataUtils::ReadDouble, true, 1.0)},
        LayoutCase{"DoubleBe", [](auto& s) { return DataUtils::Write(s, 0.1, false); },
                   {0x3F, 0xB9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A}, reads(&DataUtils::ReadDouble, false, 0.1)},
        LayoutCase{"Byte", [](auto& s) { return DataUtils::Write(s, std::uint8_t{0xAB}); }, {0xAB},
                   [](auto data, auto& pos) { return DataUtils::ReadByte(data, pos) == 0xAB; }},
        LayoutCase{"True", [](auto& s) { return DataUtils::Write(s, true); }, {0x01},
                   [](auto data, auto& pos) { return DataUtils::ReadBoolean(data, pos); }},
        LayoutCase{"False", [](auto& s) { return DataUtils::Write(s, false); }, {0x00},
                   [](auto data, auto& pos) { return !DataUtils::ReadBoolean(data, pos); }},
        LayoutCase{"ByteArray", [](auto& s) { return DataUtils::Write(s, Bytes{5, 6, 7}); }, {5, 6, 7},
                   [](auto data, auto& pos) { return DataUtils::ReadBytes(data, 3, pos) == Bytes{5, 6, 7}; }},
        LayoutCase{"String", [](auto& s) { return DataUtils::Write(s, std::string("h\xC3\xA9")); },
                   {0x00, 0x00, 0x00, 0x03, 'h', 0xC3, 0xA9},
                   [](auto data, auto& pos) { return DataUtils::ReadString(data, pos) == "h\xC3\xA9"; }},
        LayoutCase{"EmptyString", [](auto& s) { return DataUtils::Write(s, std::string_view()); },
                   {0x00, 0x00, 0x00, 0x00},
                   [](auto data, auto& pos) { return DataUtils::ReadString(data, pos) == ""; }},
        LayoutCase{"NullString", [](auto& s) { return DataUtils::Write(s, static_cast<const char*>(nullptr)); },
                   {0x00, 0x00, 0x00, 0x00},
                   [](auto data, auto& pos) { return DataUtils::ReadString(data, pos) == ""; }}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Unlike a string, an array gets no length prefix, so an empty one leaves no trace in the stream.
// Whoever reads an array back must know its length from elsewhere.
TEST(DataUtils, AnEmptyByteArrayWritesNothing) {
    ByteOutputStream out;
    EXPECT_EQ(DataUtils::Write(out, Bytes{}), 0);
    EXPECT_EQ(out.Length(), 0u);
}

// NaN is unequal to itself, so it is checked with isnan instead of EXPECT_EQ. The two reads share
// one position: the double takes it from 0 to 8, where the big-endian float starts.
TEST(DataUtils, NaNBitPatternsSurviveTheRoundTrip) {
    ByteOutputStream out;
    DataUtils::Write(out, std::numeric_limits<double>::quiet_NaN(), true);
    DataUtils::Write(out, -std::numeric_limits<float>::infinity(), false);
    std::int32_t pos = 0;
    EXPECT_TRUE(std::isnan(DataUtils::ReadDouble(out.Bytes(), pos, true)));
    EXPECT_EQ(DataUtils::ReadSingle(out.Bytes(), pos, false), -std::numeric_limits<float>::infinity());
}

// A read that cannot be served: the exact error text, position -1, neutral value.
struct FailureCase {
    const char* name;
    Bytes data;
    // Where the read starts. It may be negative, as in ByteAtNegative, which must fail like a
    // position past the end.
    std::int32_t pos;
    // Returns true if the reader gave its neutral result: 0 for numbers, false for a boolean, an
    // empty optional for arrays and strings. As 0 and false are also ordinary values, a caller has
    // to look at the position to tell a failure from data.
    std::function<bool(std::span<const std::uint8_t>, std::int32_t&)> readsNeutral;
    // The error lines in the order they are logged. A string read can log two, one for its length
    // and one for itself.
    std::vector<std::string> errors;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class DataUtilsReadFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DataUtilsReadFailure, LogsTheTextAndMarksThePosition) {
    const FailureCase& c = GetParam();
    LogCapture log;
    // A copy, because the parameter is const and the readers write to the position.
    std::int32_t pos = c.pos;
    EXPECT_TRUE(c.readsNeutral(c.data, pos));
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(log.messages(VeskLogType::Error), c.errors);
    // Compares the total with the number of errors, so an extra line of another type would fail
    // the test as well.
    EXPECT_EQ(log.Count(), static_cast<int>(c.errors.size()));
    // The text alone describes the failure; no exception may be attached to the record.
    for (const auto& r : log.records()) EXPECT_FALSE(r.exception);
}

// The position in the text is where the failing step began. StringLengthCut has three bytes for a
// prefix of four: the int read fails at 0 and sets the position to -1, which the string error then
// reports. StringNegativeLength reads its prefix, -1, without trouble, so its error shows 4.
// StringBodyCut starts at 4, reads the length 3 and needs the bytes 8 to 10, but the data ends
// with byte 9, so it shows 8. Double needs the bytes 1 to 8 of an array that ends with byte 7.
INSTANTIATE_TEST_SUITE_P(
    PastTheEndAndBadPositions, DataUtilsReadFailure,
    ::testing::Values(
        FailureCase{"Int", {1, 2, 3}, 0, [](auto d, auto& p) { return DataUtils::ReadInt32(d, p, true) == 0; },
                    {"Read int error : 0"}},
        FailureCase{"IntAtOffset", {1, 2, 3, 4, 5}, 2,
                    [](auto d, auto& p) { return DataUtils::ReadInt32(d, p, false) == 0; }, {"Read int error : 2"}},
        FailureCase{"UInt", {1, 2, 3}, 0, [](auto d, auto& p) { return DataUtils::ReadUInt32(d, p, true) == 0u; },
                    {"Read uint error : 0"}},
        FailureCase{"Long", Bytes(7, 1), 0, [](auto d, auto& p) { return DataUtils::ReadInt64(d, p, true) == 0; },
                    {"Read long error : 0"}},
        FailureCase{"Float", {1, 2, 3, 4}, 1,
                    [](auto d, auto& p) { return DataUtils::ReadSingle(d, p, true) == 0.0f; },
                    {"Read float error : 1"}},
        FailureCase{"Double", Bytes(8, 1), 1,
                    [](auto d, auto& p) { return DataUtils::ReadDouble(d, p, false) == 0.0; },
                    {"Read double error : 1"}},
        FailureCase{"Byte", {}, 0, [](auto d, auto& p) { return DataUtils::ReadByte(d, p) == 0; },
                    {"Read byte error : 0"}},
        FailureCase{"ByteAtNegative", {1, 2}, -1, [](auto d, auto& p) { return DataUtils::ReadByte(d, p) == 0; },
                    {"Read byte error : -1"}},
        FailureCase{"Bool", {1}, 1, [](auto d, auto& p) { return !DataUtils::ReadBoolean(d, p); },
                    {"Read bool error : 1"}},
        FailureCase{"BytesPastEnd", {1, 2, 3}, 1,
                    [](auto d, auto& p) { return !DataUtils::ReadBytes(d, 3, p); },
                    {"Read bytes error, data=byte[3], length=3, pos=1"}},
        FailureCase{"BytesNegativeLength", {1, 2, 3}, 0,
                    [](auto d, auto& p) { return !DataUtils::ReadBytes(d, -1, p); },
                    {"Read bytes error, data=byte[3], length=-1, pos=0"}},
        FailureCase{"StringLengthCut", {0, 0, 0}, 0, [](auto d, auto& p) { return !DataUtils::ReadString(d, p); },
                    {"Read int error : 0", "Read string error : -1"}},
        FailureCase{"StringNegativeLength", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, 0,
                    [](auto d, auto& p) { return !DataUtils::ReadString(d, p); }, {"Read string error : 4"}},
        FailureCase{"StringBodyCut", {0, 0, 0, 0, 0, 0, 0, 3, 'a', 'b'}, 4,
                    [](auto d, auto& p) { return !DataUtils::ReadString(d, p); }, {"Read string error : 8"}}),
    [](const auto& tp) { return std::string(tp.param.name); });

// The failed int read leaves -1 behind, and the byte read then fails too, although three bytes
// would be enough for it. A caller can therefore do a series of reads and check the position once
// at the end.
TEST(DataUtils, AFailedReadMakesEveryFollowingReadFail) {
    LogCapture log;
    const Bytes data{1, 2, 3};
    std::int32_t pos = 0;
    EXPECT_EQ(DataUtils::ReadInt32(data, pos, true), 0);
    EXPECT_EQ(DataUtils::ReadByte(data, pos), 0);
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(log.messages(VeskLogType::Error), (std::vector<std::string>{"Read int error : 0", "Read byte error : -1"}));
}

// Position 3 is one past the last byte. It is a valid start as long as nothing is requested, and
// the position stays where it is.
TEST(DataUtils, ZeroBytesAtTheEndIsAnEmptyArray) {
    LogCapture log;
    const Bytes data{1, 2, 3};
    std::int32_t pos = 3;
    const auto bytes = DataUtils::ReadBytes(data, 0, pos);
    // Present but empty, since an absent value means failure. ASSERT stops the test here, because
    // the next line dereferences the optional.
    ASSERT_TRUE(bytes.has_value());
    EXPECT_TRUE(bytes->empty());
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(log.Count(), 0);
}

// The reads take 0x00, 0x7F and 0x80 in turn. Both non-zero values count as true, so the reader
// compares neither with 1 nor with a single bit.
TEST(DataUtils, ReadBytesCopiesAndReadBooleanTakesAnyNonZeroByte) {
    Bytes data{0x00, 0x7F, 0x80, 0x01};
    std::int32_t pos = 0;
    EXPECT_FALSE(DataUtils::ReadBoolean(data, pos));
    EXPECT_TRUE(DataUtils::ReadBoolean(data, pos));
    EXPECT_TRUE(DataUtils::ReadBoolean(data, pos));
    pos = 1;
    auto copy = DataUtils::ReadBytes(data, 2, pos);
    // Changes the source after the read. If the result were a view into data, it would now be {0,
    // 0x80}.
    data[1] = 0;
    EXPECT_EQ(copy, (Bytes{0x7F, 0x80}));
}

// Four writes of different types and byte orders are read back through one position. The reads
// must follow the order of the writes, as the stream holds no type marks.
TEST(DataUtils, ASequenceOfMixedValuesRoundTrips) {
    ByteOutputStream out;
    int written = 0;
    written += DataUtils::Write(out, std::int32_t{-7}, false);
    written += DataUtils::Write(out, "\xE4\xB8\xAD\xF0\x9F\x98\x80"); // 中😀
    // The low 32 bits of this value are 0, so a version cut to 32 bits would come back as 0.
    written += DataUtils::Write(out, std::int64_t{1} << 40, true);
    written += DataUtils::Write(out, true);
    // The string takes 4 bytes for its length and 7 for its UTF-8 text, three for the first
    // character and four for the second.
    EXPECT_EQ(written, 4 + 4 + 7 + 8 + 1);
    std::int32_t pos = 0;
    EXPECT_EQ(DataUtils::ReadInt32(out.Bytes(), pos, false), -7);
    EXPECT_EQ(DataUtils::ReadString(out.Bytes(), pos), "\xE4\xB8\xAD\xF0\x9F\x98\x80");
    EXPECT_EQ(DataUtils::ReadInt64(out.Bytes(), pos, true), std::int64_t{1} << 40);
    EXPECT_TRUE(DataUtils::ReadBoolean(out.Bytes(), pos));
    // The sum of the returned counts is also the end position of the reads, here 24.
    EXPECT_EQ(pos, written);
}

// The byte 0xFF cannot occur in UTF-8. The read still succeeds and puts U+FFFD in its place, which
// takes the three bytes EF BF BD, so the text is longer than the stored length of 3.
TEST(DataUtils, ReadStringReplacesInvalidUtf8) {
    const Bytes data{0, 0, 0, 3, 'a', 0xFF, 'b'};
    std::int32_t pos = 0;
    // The literal is split in two because the letter b is a hex digit and would otherwise become
    // part of the escape before it.
    EXPECT_EQ(DataUtils::ReadString(data, pos), "a\xEF\xBF\xBD"
                                                "b");
}

} // namespace
} // namespace Tech::Vesk::Utils
