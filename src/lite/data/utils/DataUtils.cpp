/*
 * Converts values to bytes and back with shifts, so the result does not depend on the host's byte
 * order. Signed and floating-point values pass through an unsigned integer of the same width,
 * which writeUnsigned and readUnsigned split and rebuild. Strings add a length prefix through the
 * 32-bit integer forms. Every reader checks the bounds before it touches the data, so a caller can
 * run a series of reads and test the position once at the end.
 */
#include "lite/data/utils/DataUtils.h"

#include <fmt/format.h>

#include <array>
#include <bit>
#include <cstring>

#include "lite/data/utils/TextEncoding.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Utils {

using Logger::Log;

namespace {

// Takes bytes from the least significant up, and `le` only picks the slot. For 0x01020304 the
// first byte is 04, stored at index 0 when `le` is true and at index 3 otherwise.
template <class U>
int writeUnsigned(ByteOutputStream& stream, U value, bool le) {
    std::array<std::uint8_t, sizeof(U)> bytes{};
    for (std::size_t i = 0; i < sizeof(U); ++i) {
        const auto b = static_cast<std::uint8_t>(value >> (8 * i));
        bytes[le ? i : sizeof(U) - 1 - i] = b;
    }
    stream.Write(bytes);
    return static_cast<int>(sizeof(U));
}

// The position is logged before it is overwritten, so the message shows where the read failed, or
// -1 after an earlier failure.
void fail(const char* message, std::int32_t& pos) {
    Log::Error(fmt::format("{}{}", message, pos));
    pos = -1;
}

// Whether `count` bytes can be read at `pos`.
bool available(std::span<const std::uint8_t> data, std::int32_t pos, std::int64_t count) {
    // The sum is done in 64 bits, so a position near the 32-bit maximum cannot overflow. Refusing
    // a negative position is what makes reads keep failing after the first error, and a negative
    // count can come from a length prefix with its high bit set.
    return pos >= 0 && count >= 0 && static_cast<std::int64_t>(pos) + count <= static_cast<std::int64_t>(data.size());
}

template <class U>
U readUnsigned(std::span<const std::uint8_t> data, std::int32_t& pos, bool le, const char* message) {
    if (!available(data, pos, sizeof(U))) {
        fail(message, pos);
        return 0;
    }
    U value = 0;
    const std::uint8_t* p = data.data() + pos;
    for (std::size_t i = 0; i < sizeof(U); ++i) {
        // Visits the most significant byte first in either order: little-endian 78 56 34 12 is
        // read from its end, building 0x12, 0x1234 and so on to 0x12345678.
        const U b = p[le ? sizeof(U) - 1 - i : i];
        value = static_cast<U>((value << 8) | b);
    }
    pos += static_cast<std::int32_t>(sizeof(U));
    return value;
}

} // namespace

int DataUtils::Write(ByteOutputStream& stream, std::int32_t value, bool le) {
    return writeUnsigned(stream, static_cast<std::uint32_t>(value), le);
}

int DataUtils::Write(ByteOutputStream& stream, std::uint32_t value, bool le) { return writeUnsigned(stream, value, le); }

int DataUtils::Write(ByteOutputStream& stream, std::int64_t value, bool le) {
    return writeUnsigned(stream, static_cast<std::uint64_t>(value), le);
}

int DataUtils::Write(ByteOutputStream& stream, float value, bool le) {
    // Copies the bit pattern instead of converting the number: 1.0f becomes 0x3F800000, not 1.
    return writeUnsigned(stream, std::bit_cast<std::uint32_t>(value), le);
}

int DataUtils::Write(ByteOutputStream& stream, double value, bool le) {
    return writeUnsigned(stream, std::bit_cast<std::uint64_t>(value), le);
}

int DataUtils::Write(ByteOutputStream& stream, std::uint8_t value) {
    stream.WriteByte(value);
    return 1;
}

int DataUtils::Write(ByteOutputStream& stream, bool value) {
    stream.WriteByte(value ? 1 : 0);
    return 1;
}

// No length is written, so the reader must know it and pass it to ReadBytes.
int DataUtils::Write(ByteOutputStream& stream, std::span<const std::uint8_t> value) {
    return static_cast<int>(stream.Write(value));
}

// The prefix is big-endian whatever order the other fields use, and ReadString relies on that.
// "hi" becomes 00 00 00 02 68 69 and returns 6.
int DataUtils::Write(ByteOutputStream& stream, std::string_view value) {
    const int n = static_cast<int>(value.size());
    Write(stream, static_cast<std::int32_t>(n), false);
    stream.Write({reinterpret_cast<const std::uint8_t*>(value.data()), value.size()});
    return 4 + n;
}

// Without this overload a text literal would pick the bool one, since pointer to bool is a
// built-in conversion and beats the one to string_view.
int DataUtils::Write(ByteOutputStream& stream, const char* value) {
    return Write(stream, value ? std::string_view(value) : std::string_view());
}

std::uint8_t DataUtils::ReadByte(std::span<const std::uint8_t> data, std::int32_t& pos) {
    return readUnsigned<std::uint8_t>(data, pos, true, "Read byte error : ");
}

std::optional<std::vector<std::uint8_t>> DataUtils::ReadBytes(std::span<const std::uint8_t> data, std::int32_t length,
                                                              std::int32_t& pos) {
    // A length of 0 passes even at the very end of the data and gives an empty array, not none.
    if (!available(data, pos, length)) {
        Log::Error(fmt::format("Read bytes error, data={0}, length={1}, pos={2}", fmt::format("byte[{}]", data.size()),
                               length, pos));
        pos = -1;
        return std::nullopt;
    }
    const auto first = data.begin() + pos;
    std::vector<std::uint8_t> out(first, first + length);
    pos += length;
    return out;
}

std::int32_t DataUtils::ReadInt32(std::span<const std::uint8_t> data, std::int32_t& pos, bool le) {
    return static_cast<std::int32_t>(readUnsigned<std::uint32_t>(data, pos, le, "Read int error : "));
}

std::uint32_t DataUtils::ReadUInt32(std::span<const std::uint8_t> data, std::int32_t& pos, bool le) {
    return readUnsigned<std::uint32_t>(data, pos, le, "Read uint error : ");
}

std::int64_t DataUtils::ReadInt64(std::span<const std::uint8_t> data, std::int32_t& pos, bool le) {
    return static_cast<std::int64_t>(readUnsigned<std::uint64_t>(data, pos, le, "Read long error : "));
}

float DataUtils::ReadSingle(std::span<const std::uint8_t> data, std::int32_t& pos, bool le) {
    // A failed read yields zero bits, which are 0.0f.
    return std::bit_cast<float>(readUnsigned<std::uint32_t>(data, pos, le, "Read float error : "));
}

double DataUtils::ReadDouble(std::span<const std::uint8_t> data, std::int32_t& pos, bool le) {
    return std::bit_cast<double>(readUnsigned<std::uint64_t>(data, pos, le, "Read double error : "));
}

bool DataUtils::ReadBoolean(std::span<const std::uint8_t> data, std::int32_t& pos) {
    return readUnsigned<std::uint8_t>(data, pos, true, "Read bool error : ") != 0;
}

std::optional<std::string> DataUtils::ReadString(std::span<const std::uint8_t> data, std::int32_t& pos) {
    const std::int32_t n = ReadInt32(data, pos, false);
    // If the prefix itself cannot be read, ReadInt32 has already logged and set -1, and a second
    // message follows. If only the text is too short, the position logged is the one after the
    // prefix: 4 for a string starting at 0.
    if (pos < 0 || !available(data, pos, n)) {
        fail("Read string error : ", pos);
        return std::nullopt;
    }
    std::string text = TextEncoding::DecodeUtf8(data.subspan(static_cast<std::size_t>(pos), static_cast<std::size_t>(n)));
    // Advances by the encoded length, as replacing invalid bytes can change the size of `text`.
    pos += n;
    return text;
}

} // namespace Tech::Vesk::Utils
