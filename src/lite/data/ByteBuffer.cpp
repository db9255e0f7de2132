// ByteBuffer: growth, front removal and shrinking.
#include "lite/data/ByteBuffer.h"

#include <fmt/format.h>

#include <cstring>

#include "lite/log/Log.h"

namespace Tech::Vesk::Data {

using Logger::Log;

ByteBuffer::ByteBuffer() : buffer_(MIN_CAPACITY) {}

ByteBuffer::ByteBuffer(std::span<const std::uint8_t> buffer) : ByteBuffer() { Write(buffer); }

ByteBuffer::ByteBuffer(const std::optional<std::vector<std::uint8_t>>& buffer) : ByteBuffer() { Write(buffer); }

// Delegates to the ranged overload, which refuses pos 0 of an empty span, so an empty write is
// logged as an error.
void ByteBuffer::Write(std::span<const std::uint8_t> data) {
    Write(data, 0, static_cast<std::int32_t>(data.size()));
}

void ByteBuffer::Write(const std::optional<std::vector<std::uint8_t>>& data) {
    if (!data) {
        Log::Error("Data is null");
        return;
    }
    Write(std::span(*data));
}

void ByteBuffer::Write(const std::optional<std::vector<std::uint8_t>>& data, std::int32_t pos, std::int32_t length) {
    if (!data) {
        Log::Error("Data is null");
        return;
    }
    Write(std::span(*data), pos, length);
}

void ByteBuffer::Write(std::span<const std::uint8_t> data, std::int32_t pos, std::int32_t length) {
    const auto n = static_cast<std::int64_t>(data.size());
    // The sum is taken in 64 bits because pos + length could overflow 32 bits. Since pos must lie
    // inside the data, a zero length at pos == n is refused, while a zero length at a smaller pos
    // passes and appends nothing.
    if (pos < 0 || pos >= n || length < 0 || pos + static_cast<std::int64_t>(length) > n) {
        Log::Error(fmt::format("Bad pos or length, data:{0} pos:{1} length:{2}", n, pos, length));
        return;
    }
    const std::size_t needed = static_cast<std::size_t>(size_) + static_cast<std::size_t>(length);
    if (needed > static_cast<std::size_t>(MAX_CAPACITY)) {
        Log::Error(fmt::format("Byte buffer full, size:{0} length:{1} max:{2}", size_, length, MAX_CAPACITY));
        return;
    }
    if (needed > buffer_.size()) {
        // Doubling keeps the capacity at 1024 * 2^k: with 1024 held and 3000 needed it goes to
        // 2048, then 4096. The limit check above ends the loop at MAX_CAPACITY at the latest.
        std::size_t capacity = buffer_.size();
        while (capacity < needed) capacity *= 2;
        resize(capacity);
    } else if (static_cast<std::size_t>(start_) + needed > buffer_.size()) {
        // The total fits, but not behind the start mark: with capacity 1024, start 600, size 300
        // and length 200, 500 bytes fit while 600 + 500 runs past the end.
        compact();
    }
    if (length > 0)
        std::memcpy(buffer_.data() + start_ + size_, data.data() + pos, static_cast<std::size_t>(length));
    size_ += length;
}

void ByteBuffer::Remove(std::int32_t length) {
    if (length <= 0 || length > size_) {
        Log::Error(fmt::format("Bad remove size : {0}/{1}", length, size_));
        return;
    }
    const std::int32_t newSize = size_ - length;
    std::size_t capacity = buffer_.size();
    // Halves while less than half would be used: going from 4096 to 900 valid bytes passes 2048
    // and stops at 1024. Exactly half used keeps the capacity.
    while (capacity > static_cast<std::size_t>(MIN_CAPACITY) && capacity > 2 * static_cast<std::size_t>(newSize))
        capacity /= 2;
    // Both marks must be updated before resize, which copies size_ bytes from start_.
    start_ += length;
    size_ = newSize;
    if (size_ == 0) start_ = 0;
    if (capacity != buffer_.size()) resize(capacity);
}

void ByteBuffer::Clear() {
    size_ = 0;
    start_ = 0;
    if (buffer_.size() > static_cast<std::size_t>(MIN_CAPACITY)) buffer_ = std::vector<std::uint8_t>(MIN_CAPACITY);
}

const std::vector<std::uint8_t>& ByteBuffer::Buffer() const {
    // Although const, this may move bytes within the array, so a span taken earlier from Bytes()
    // can then show different content.
    compact();
    return buffer_;
}

// Precondition: capacity is at least size_. The valid bytes land at index 0, so growing also does
// the work of compact.
void ByteBuffer::resize(std::size_t capacity) {
    std::vector<std::uint8_t> fresh(capacity);
    if (size_ > 0) std::memcpy(fresh.data(), buffer_.data() + start_, static_cast<std::size_t>(size_));
    buffer_ = std::move(fresh);
    start_ = 0;
}

void ByteBuffer::compact() const {
    if (start_ == 0) return;
    // Source and target can overlap, which memmove allows and memcpy does not.
    if (size_ > 0) std::memmove(buffer_.data(), buffer_.data() + start_, static_cast<std::size_t>(size_));
    start_ = 0;
}

} // namespace Tech::Vesk::Data
