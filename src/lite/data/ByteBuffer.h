#pragma once
// ByteBuffer: the growable receive buffer that game data packets are cut
// from, front first. Valid bytes always start at index 0 of Buffer().
// Capacity starts at 1024 bytes and stays 1024 * 2^k: it doubles as writes
// need room and halves as removals leave it less than half used.
//
// Removing from the front only advances a start mark (unless the capacity
// changes); the bytes are moved to index 0 when Buffer() is read or a
// write needs the room, so draining many packets costs one pass over them.
// Misuse (null data, bad ranges, removing more than is held) is logged and
// ignored, and so is a write that would take the buffer past MAX_CAPACITY. Not safe for concurrent use: a buffer belongs to one reader.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Tech::Vesk::Data {

/// A front-consumed byte buffer.
class ByteBuffer {
public:
    /// Capacity of a new or cleared buffer, bytes.
    static constexpr std::int32_t MIN_CAPACITY = 1024;
    /// The largest capacity, bytes (1 GiB): the largest 1024 * 2^k that
    /// Capacity() and Size() can count.
    static constexpr std::int32_t MAX_CAPACITY = 1 << 30;

    /// Capacity 1024, size 0.
    ByteBuffer();
    /// Capacity 1024, then Write(buffer).
    explicit ByteBuffer(std::span<const std::uint8_t> buffer);
    explicit ByteBuffer(const std::vector<std::uint8_t>& buffer) : ByteBuffer(std::span(buffer)) {}
    /// As above; none logs "Data is null".
    explicit ByteBuffer(const std::optional<std::vector<std::uint8_t>>& buffer);

    /// Write(data, 0, length of data).
    void Write(std::span<const std::uint8_t> data);
    void Write(const std::vector<std::uint8_t>& data) { Write(std::span(data)); }
    void Write(const std::optional<std::vector<std::uint8_t>>& data);
    /// Appends data[pos, pos + length). Refused unless 0 <= pos < length of
    /// data and pos + length <= length of data, so an empty array is always
    /// refused; refused too when Size() + length would exceed MAX_CAPACITY.
    void Write(std::span<const std::uint8_t> data, std::int32_t pos, std::int32_t length);
    void Write(const std::vector<std::uint8_t>& data, std::int32_t pos, std::int32_t length) {
        Write(std::span(data), pos, length);
    }
    /// As above; none logs "Data is null".
    void Write(const std::optional<std::vector<std::uint8_t>>& data, std::int32_t pos, std::int32_t length);

    /// Drops `length` bytes from the front; refused unless 0 < length <= Size().
    void Remove(std::int32_t length);
    /// Size 0; a capacity above 1024 goes back to 1024.
    void Clear();

    /// Number of valid bytes.
    std::int32_t Size() const noexcept { return size_; }
    /// Current array length, bytes.
    std::int32_t Capacity() const noexcept { return static_cast<std::int32_t>(buffer_.size()); }
    /// The array itself (its length is the capacity); bytes 0 .. Size() - 1 are valid.
    const std::vector<std::uint8_t>& Buffer() const;
    /// The valid bytes, without moving them.
    std::span<const std::uint8_t> Bytes() const noexcept {
        return std::span(buffer_).subspan(static_cast<std::size_t>(start_), static_cast<std::size_t>(size_));
    }

private:
    void resize(std::size_t capacity);
    void compact() const;

    mutable std::vector<std::uint8_t> buffer_;
    mutable std::int32_t start_ = 0; ///< index of the first valid byte
    std::int32_t size_ = 0;
};

} // namespace Tech::Vesk::Data
