#pragma once
// A text or binary file as an asset.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Asset.h"

namespace Engine {

/// The bytes of a file; `text()` reads them as UTF-8.
class TextAsset final : public Asset {
public:
    static std::shared_ptr<TextAsset> Create(std::string name, std::string content) {
        return std::shared_ptr<TextAsset>(new TextAsset(std::move(name), std::move(content)));
    }

    /// The content as text (the bytes as they are).
    const std::string& text() const noexcept { return content_; }
    /// The content as bytes.
    std::vector<uint8_t> bytes() const { return {content_.begin(), content_.end()}; }
    std::size_t size() const noexcept { return content_.size(); }

private:
    TextAsset(std::string name, std::string content) : Asset(std::move(name)), content_(std::move(content)) {}
    std::string content_;
};

} // namespace Engine
