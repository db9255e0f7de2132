#pragma once
// Draws a sprite at its scene object, tinted by a colour.

#include <memory>

#include "engine/Color.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

namespace Engine {

class SpriteRenderer : public Renderer {
public:
    /// The sprite shown (default none).
    const std::shared_ptr<Sprite>& sprite() const noexcept { return sprite_; }
    void setSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
    /// Tint and alpha (default opaque white).
    Color color() const noexcept { return color_; }
    void setColor(Color color) noexcept { color_ = color; }
    bool flipX() const noexcept { return flipX_; }
    void setFlipX(bool flip) noexcept { flipX_ = flip; }
    bool flipY() const noexcept { return flipY_; }
    void setFlipY(bool flip) noexcept { flipY_ = flip; }

private:
    std::shared_ptr<Sprite> sprite_;
    Color color_;
    bool flipX_ = false;
    bool flipY_ = false;
};

} // namespace Engine
