#pragma once
// A UI image: a sprite stretched over its rectangle, tinted by the
// Graphic's colour; without a sprite, a plain rectangle of that colour.

#include <memory>

#include "engine/Graphic.h"
#include "engine/Sprite.h"

namespace Engine {

class Image : public Graphic {
public:
    /// Default none.
    const std::shared_ptr<Sprite>& sprite() const noexcept { return sprite_; }
    void setSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }

protected:
    void Awake() override;

private:
    std::shared_ptr<Sprite> sprite_;
};

} // namespace Engine
