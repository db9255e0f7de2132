#pragma once
// ByteOutputStream: the growable in-memory byte stream that the DataUtils
// writers and packet serialisers append to.
//
//   ByteOutputStream out;
//   DataUtils::Write(out, 7, false);
//   std::vector<uint8_t> bytes = out.ToArray();

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Tech::Vesk::Utils {

/// A byte array that grows as it is written, with a write position.
class ByteOutputStream {
public:
    /// An empty stream; `capacity` bytes are reserved up front (default 0).
    explicit ByteOutputStream(std::size_t capacity = 0) { bytes_.reserve(capacity); }

    /// Writes `bytes` at the position, overwriting or extending the contents,
    /// and moves the position past them. A position beyond the end first
    /// fills the gap with zero bytes. Returns the number of bytes written.
    std::size_t Write(std::span<const std::uint8_t> bytes);
    /// Writes one byte (see Write).
    void WriteByte(std::uint8_t value);

    /// Where the next write goes, in bytes from the start (default 0).
    std::size_t Position() const noexcept { return position_; }
    /// Moves the write position; it may lie beyond the end.
    void Position(std::size_t position) noexcept { position_ = position; }
    /// Number of bytes held.
    std::size_t Length() const noexcept { return bytes_.size(); }

    /// The bytes held (valid until the next write).
    std::span<const std::uint8_t> Bytes() const noexcept { return bytes_; }
    /// A copy of the bytes held.
    std::vector<std::uint8_t> ToArray() const { return bytes_; }
    /// Hands the bytes over and leaves the stream empty at position 0.
    std::vector<std::uint8_t> Release();
    /// Drops all bytes and resets the position to 0.
    void Clear() noexcept;

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

} // namespace Tech::Vesk::Utils
