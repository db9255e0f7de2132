/*
 * Keeps a byte vector and a write position; a write at the end appends, and one elsewhere
 * overwrites in place after growing the vector as needed.
 */
#include "lite/data/utils/ByteOutputStream.h"

#include <algorithm>
#include <utility>

namespace Tech::Vesk::Utils {

// `bytes` must not view this stream's own contents, as growing can move them.
std::size_t ByteOutputStream::Write(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return 0;
    const std::size_t end = position_ + bytes.size();
    if (position_ == bytes_.size()) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    } else {
        // With 2 bytes held and position 5, one new byte resizes to 6, and bytes 2 to 4 stay zero.
        if (end > bytes_.size()) bytes_.resize(end);
        std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(position_));
    }
    position_ = end;
    return bytes.size();
}

void ByteOutputStream::WriteByte(std::uint8_t value) {
    if (position_ == bytes_.size()) {
        bytes_.push_back(value);
    } else {
        if (position_ >= bytes_.size()) bytes_.resize(position_ + 1);
        bytes_[position_] = value;
    }
    ++position_;
}

// The buffer is moved out, so its capacity goes with it, whereas Clear keeps it for reuse.
std::vector<std::uint8_t> ByteOutputStream::Release() {
    std::vector<std::uint8_t> out = std::move(bytes_);
    bytes_.clear();
    position_ = 0;
    return out;
}

void ByteOutputStream::Clear() noexcept {
    bytes_.clear();
    position_ = 0;
}

} // namespace Tech::Vesk::Utils
