#pragma once
// A font file (TrueType or OpenType) as an asset; the bytes are kept for a
// rasteriser to read.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Asset.h"

namespace Engine {

class Font final : public Asset {
public:
    static std::shared_ptr<Font> Create(std::string name, std::vector<uint8_t> data) {
        return std::shared_ptr<Font>(new Font(std::move(name), std::move(data)));
    }
    /// The font file's bytes.
    const std::vector<uint8_t>& data() const noexcept { return data_; }

private:
    Font(std::string name, std::vector<uint8_t> data) : Asset(std::move(name)), data_(std::move(data)) {}
    std::vector<uint8_t> data_;
};

} // namespace Engine
