#pragma once
// A sprite: a rectangle of a texture with a pivot.

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/Asset.h"
#include "engine/Rect.h"
#include "engine/Texture2D.h"

namespace Engine {

class Sprite final : public Asset {
public:
    /// A sprite of `rect` (pixels, from the texture's bottom-left corner) of
    /// `texture`, with `pivot` relative to the rectangle (0..1, default its
    /// centre). Throws std::invalid_argument for a dead texture or a
    /// rectangle outside it.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.0f, std::string name = {}) {
        if (!texture || texture->isDestroyed()) throw std::invalid_argument("a sprite needs a live texture");
        if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
            rect.x + rect.width > static_cast<float>(texture->width()) ||
            rect.y + rect.height > static_cast<float>(texture->height()))
            throw std::invalid_argument("sprite rectangle " + rect.ToString() + " leaves the texture '" +
                                        texture->name() + "'");
        if (!(pixelsPerUnit > 0)) throw std::invalid_argument("a sprite needs pixels per unit > 0");
        return std::shared_ptr<Sprite>(new Sprite(std::move(name), std::move(texture), rect, pivot, pixelsPerUnit));
    }

    /// The texture the sprite shows part of.
    const std::shared_ptr<Texture2D>& texture() const noexcept { return texture_; }
    /// The sprite's rectangle in texture pixels.
    Rect rect() const noexcept { return rect_; }
    /// The same rectangle (the stand-in never packs sprites into atlases).
    Rect textureRect() const noexcept { return rect_; }
    /// The pivot relative to the rectangle, 0..1.
    Vector2 pivot() const noexcept { return pivot_; }
    float pixelsPerUnit() const noexcept { return pixelsPerUnit_; }

private:
    Sprite(std::string name, std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
        : Asset(std::move(name)), texture_(std::move(texture)), rect_(rect), pivot_(pivot),
          pixelsPerUnit_(pixelsPerUnit) {}

    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_;
    float pixelsPerUnit_;
};

} // namespace Engine
