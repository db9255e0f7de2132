#pragma once
// DataUtils: numbers, booleans, byte arrays and strings written into a
// ByteOutputStream and read back out of a byte array at a moving position;
// a keyed XOR codec and a positional XOR; CRC-32 and SHA-256 digests.
//
//   ByteOutputStream out;
//   DataUtils::Write(out, 42, false);           // 00 00 00 2A
//   DataUtils::Write(out, std::string_view("hi"));
//   int32_t pos = 0;
//   int32_t v = DataUtils::ReadInt32(out.Bytes(), pos, false);
//   auto s = DataUtils::ReadString(out.Bytes(), pos);
//   if (pos < 0) ...                            // any read failed
//
// `le` true is least significant byte first. A failed read logs an error,
// sets the position to -1 (where every later read fails too) and returns
// the neutral value. A span always refers to an array (possibly empty);
// callers holding a nullable array test it before reading. All operations
// are stateless and may be called from any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lite/data/utils/ByteOutputStream.h"

namespace Tech::Vesk::Utils {

/// Static binary readers and writers, codecs and digests.
class DataUtils {
public:
    // Writers: append at the stream's position, return the bytes written.

    /// 32-bit two's complement in the order of `le`; 4.
    static int Write(ByteOutputStream& stream, std::int32_t value, bool le);
    /// 32-bit unsigned in the order of `le`; 4.
    static int Write(ByteOutputStream& stream, std::uint32_t value, bool le);
    /// 64-bit two's complement in the order of `le`; 8.
    static int Write(ByteOutputStream& stream, std::int64_t value, bool le);
    /// IEEE 754 single, its bit pattern in the order of `le`; 4.
    static int Write(ByteOutputStream& stream, float value, bool le);
    /// IEEE 754 double, its bit pattern in the order of `le`; 8.
    static int Write(ByteOutputStream& stream, double value, bool le);
    /// The byte; 1.
    static int Write(ByteOutputStream& stream, std::uint8_t value);
    /// 1 for true, 0 for false; 1.
    static int Write(ByteOutputStream& stream, bool value);
    /// The bytes as they are; 0 (nothing written) for an empty array.
    static int Write(ByteOutputStream& stream, std::span<const std::uint8_t> value);
    /// Big-endian 32-bit byte length n, then the n UTF-8 bytes; 4 + n.
    static int Write(ByteOutputStream& stream, std::string_view value);
    /// As the string_view form; a null pointer is written as the empty string.
    static int Write(ByteOutputStream& stream, const char* value);

    // Readers: on failure log "<message><position>", set pos to -1 and
    // return the neutral value.

    /// One byte; "Read byte error : ", 0.
    static std::uint8_t ReadByte(std::span<const std::uint8_t> data, std::int32_t& pos);
    /// A copy of `length` bytes; "Read bytes error, data=byte[<data length>],
    /// length=<length>, pos=<pos>", none.
    static std::optional<std::vector<std::uint8_t>> ReadBytes(std::span<const std::uint8_t> data,
                                                              std::int32_t length, std::int32_t& pos);
    /// 32-bit signed; "Read int error : ", 0.
    static std::int32_t ReadInt32(std::span<const std::uint8_t> data, std::int32_t& pos, bool le);
    /// 32-bit unsigned; "Read uint error : ", 0.
    static std::uint32_t ReadUInt32(std::span<const std::uint8_t> data, std::int32_t& pos, bool le);
    /// 64-bit signed; "Read long error : ", 0.
    static std::int64_t ReadInt64(std::span<const std::uint8_t> data, std::int32_t& pos, bool le);
    /// IEEE single; "Read float error : ", 0.
    static float ReadSingle(std::span<const std::uint8_t> data, std::int32_t& pos, bool le);
    /// IEEE double; "Read double error : ", 0.
    static double ReadDouble(std::span<const std::uint8_t> data, std::int32_t& pos, bool le);
    /// True for any non-zero byte; "Read bool error : ", false.
    static bool ReadBoolean(std::span<const std::uint8_t> data, std::int32_t& pos);
    /// UTF-8 text after a big-endian 32-bit byte length (empty for 0);
    /// "Read string error : ", none. Invalid UTF-8 becomes U+FFFD.
    static std::optional<std::string> ReadString(std::span<const std::uint8_t> data, std::int32_t& pos);

    // Keyed XOR codec: every key's reversed ASCII bytes XORed over the data,
    // each key cycling from its first byte at index 0. Applying it twice
    // restores the data; Decode is the same mapping. An empty key string is
    // a caller error (std::out_of_range).

    /// Scrambles `data` in place and returns it.
    static std::vector<std::uint8_t>& Encode(std::vector<std::uint8_t>& data, const std::vector<std::string>& keys);
    /// Unscrambles `data` in place (keys in reverse order) and returns it.
    static std::vector<std::uint8_t>& Decode(std::vector<std::uint8_t>& data, const std::vector<std::string>& keys);
    /// The codec over the UTF-8 bytes of `data`, decoded back as UTF-8
    /// (invalid sequences become U+FFFD, so only ASCII round-trips surely).
    static std::string Encode(std::string_view data, const std::vector<std::string>& keys);
    /// The text form of Decode.
    static std::string Decode(std::string_view data, const std::vector<std::string>& keys);

    /// Positional XOR in place: data[i] ^= key[(n + i) mod m] for n data and
    /// m key bytes; returns `data`. An empty key is a caller error (std::out_of_range).
    static std::vector<std::uint8_t>& XorEncode(std::vector<std::uint8_t>& data, std::span<const std::uint8_t> key);
    /// The same for a nullable array; none stays none.
    static std::optional<std::vector<std::uint8_t>>& XorEncode(std::optional<std::vector<std::uint8_t>>& data,
                                                               std::span<const std::uint8_t> key);
    /// XorEncode (the mapping is its own inverse).
    static std::vector<std::uint8_t>& XorDecode(std::vector<std::uint8_t>& data, std::span<const std::uint8_t> key);
    /// XorEncode of a nullable array.
    static std::optional<std::vector<std::uint8_t>>& XorDecode(std::optional<std::vector<std::uint8_t>>& data,
                                                               std::span<const std::uint8_t> key);

    /// Bytes the file digests read at a time, their memory use whatever the
    /// file's size: small enough that a chunk is still in the core's cache
    /// when the digests read it after the copy from the file (1 MiB chunks
    /// make digesting a large file a third slower).
    static constexpr std::size_t DIGEST_CHUNK_SIZE = 64 << 10;

    /// The zlib CRC-32 of data[start, start + size) (to the end for a
    /// negative size, clipped at the end); 0 for empty data or a start outside
    /// it, and 1 when the CRC itself is 0, so 0 always means "no data".
    /// Crc32Stream (Digests.h) is the form for data fed in pieces.
    static std::uint32_t Crc32(std::span<const std::uint8_t> data, std::int32_t start, std::int32_t size);
    /// Crc32 of the whole file, read in chunks; 0 when it is missing or
    /// empty. A read error is thrown to the caller, as IOUtils::ReadFile throws it.
    static std::uint32_t Crc32(const std::string& filename);

    /// The SHA-256 digest as 64 lower-case hex digits.
    static std::string Sha256(std::span<const std::uint8_t> data);
    /// Sha256 of the whole file, read in chunks; none when it is missing. A
    /// read error is thrown to the caller. (A std::string argument is always
    /// a file name; pass binary data as bytes.)
    static std::optional<std::string> Sha256(const std::string& filename);

private:
    static std::vector<std::uint8_t> makeKey(std::string_view key);
    static void applyKeys(std::span<std::uint8_t> data, const std::vector<std::string>& keys, bool reverse);
};

} // namespace Tech::Vesk::Utils
