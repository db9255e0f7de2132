#include "engine/Rendering.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/SpriteRenderer.h"
#include "engine/internal/RenderTargets.h"

namespace Engine {
namespace {

struct Item {
    int layerValue;
    int order;
    double depth;
    int sequence;
    detail::QuadDraw quad;
};

struct PassState {
    std::vector<Item> items;  // kept between passes, so a pass allocates nothing once warm
    RenderStats stats;
};

PassState& pass() {
    static PassState state;
    return state;
}

// The sprite's quad in its own plane, in world units around the pivot:
// (s, t) -> texel point, and the corners.
struct SpriteQuad {
    detail::Matrix3 toTexel;  // (s, t, 1) -> (u, v, 1)
    double s0, s1, t0, t1;
};

SpriteQuad spriteQuad(const Sprite& sprite, bool flipX, bool flipY) {
    const Rect r = sprite.textureRect();
    const double ppu = sprite.pixelsPerUnit();
    const double w = r.width, h = r.height;
    const double px = sprite.pivot().x, py = sprite.pivot().y;
    SpriteQuad q;
    q.s0 = -px * w / ppu;
    q.s1 = (1 - px) * w / ppu;
    q.t0 = -py * h / ppu;
    q.t1 = (1 - py) * h / ppu;
    // Flipping mirrors the quad about the pivot: the texel at s shows at -s.
    q.toTexel.m[0][0] = flipX ? -ppu : ppu;
    q.toTexel.m[0][2] = r.x + px * w;
    q.toTexel.m[1][1] = flipY ? -ppu : ppu;
    q.toTexel.m[1][2] = r.y + py * h;
    if (flipX) std::swap(q.s0, q.s1), q.s0 = -q.s0, q.s1 = -q.s1;
    if (flipY) std::swap(q.t0, q.t1), q.t0 = -q.t0, q.t1 = -q.t1;
    return q;
}

// Fills `item` for one renderer; false when it cannot be drawn.
bool prepare(const SpriteRenderer& renderer, const GameObject& object, const PixelProjection& view,
             const detail::Surface& target, Item& item) {
    const Sprite& sprite = *renderer.sprite();
    const Texture2D& texture = *sprite.texture();
    const Transform& tf = object.transform();
    const Vector3 o = tf.TransformPoint({0, 0, 0});
    const Vector3 ex = tf.TransformPoint({1, 0, 0}) - o;
    const Vector3 ey = tf.TransformPoint({0, 1, 0}) - o;

    // (s, t, 1) -> (X, Y, W) in target pixels: the view's rows 0, 1 and 3
    // applied to o + s * ex + t * ey.
    detail::Matrix3 toPixel;
    const int rows[3] = {0, 1, 3};
    for (int i = 0; i < 3; ++i) {
        const auto& m = view.m[rows[i]];
        toPixel.m[i][0] = m[0] * ex.x + m[1] * ex.y + m[2] * ex.z;
        toPixel.m[i][1] = m[0] * ey.x + m[1] * ey.y + m[2] * ey.z;
        toPixel.m[i][2] = view.Row(rows[i], o);
    }
    const SpriteQuad q = spriteQuad(sprite, renderer.flipX(), renderer.flipY());

    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (double s : {q.s0, q.s1})
        for (double t : {q.t0, q.t1}) {
            const double X = toPixel.m[0][0] * s + toPixel.m[0][1] * t + toPixel.m[0][2];
            const double Y = toPixel.m[1][0] * s + toPixel.m[1][1] * t + toPixel.m[1][2];
            const double W = toPixel.m[2][0] * s + toPixel.m[2][1] * t + toPixel.m[2][2];
            if (!(W > 1e-9)) return false;
            minX = std::min(minX, X / W), maxX = std::max(maxX, X / W);
            minY = std::min(minY, Y / W), maxY = std::max(maxY, Y / W);
        }
    if (maxX <= 0 || maxY <= 0 || minX >= target.width || minY >= target.height) return false;

    detail::Matrix3 fromPixel;
    if (!toPixel.Invert(fromPixel)) return false;

    const Rect r = sprite.textureRect();
    auto& quad = item.quad;
    quad.source = detail::TexelsOf(texture);
    quad.rectX = static_cast<int>(std::lround(r.x));
    quad.rectY = static_cast<int>(std::lround(r.y));
    quad.rectWidth = static_cast<int>(std::lround(r.width));
    quad.rectHeight = static_cast<int>(std::lround(r.height));
    quad.toTexel = q.toTexel * fromPixel;
    quad.bounds = {static_cast<int>(std::floor(std::max(minX, 0.0))), static_cast<int>(std::floor(std::max(minY, 0.0))),
                   static_cast<int>(std::ceil(std::min(maxX, double(target.width)))),
                   static_cast<int>(std::ceil(std::min(maxY, double(target.height))))};
    quad.tint = detail::TintBytes(renderer.color());
    quad.filter = texture.filterMode();
    quad.blend = detail::BlendMode::Alpha;
    item.layerValue = SortingLayer::GetLayerValueFromID(renderer.sortingLayerID());
    item.order = renderer.sortingOrder();
    item.depth = view.Row(2, o);
    return true;
}

} // namespace

void Rendering::DrawSprites(const std::shared_ptr<RenderTexture>& target, const PixelProjection& view,
                            int cullingMask) {
    const detail::Surface surface = detail::TargetSurface(target.get());
    auto& state = pass();
    state.stats = {};
    state.items.clear();
    if (surface.width == 0 || surface.height == 0) return;

    int sequence = 0;
    for (const auto& renderer : Object::FindObjectsOfType<SpriteRenderer>(false)) {
        if (!renderer->enabled()) continue;
        const auto object = renderer->gameObject();
        if (!object || (cullingMask & (1 << (object->layer() & 31))) == 0) continue;
        const auto& sprite = renderer->sprite();
        if (!sprite || sprite->isDestroyed() || !sprite->texture() || sprite->texture()->isDestroyed()) continue;
        Item& item = state.items.emplace_back();
        if (!prepare(*renderer, *object, view, surface, item)) {
            state.items.pop_back();
            ++state.stats.spritesSkipped;
            continue;
        }
        item.sequence = sequence++;
    }
    std::sort(state.items.begin(), state.items.end(), [](const Item& a, const Item& b) {
        if (a.layerValue != b.layerValue) return a.layerValue < b.layerValue;
        if (a.order != b.order) return a.order < b.order;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.sequence < b.sequence;
    });
    for (const Item& item : state.items) detail::DrawQuad(surface, item.quad);
    state.stats.spritesDrawn = static_cast<int>(state.items.size());
}

void Rendering::Clear(const std::shared_ptr<RenderTexture>& target, Color color) {
    detail::Clear(detail::TargetSurface(target.get()), detail::TintBytes(color));
}

RenderStats Rendering::lastStats() { return pass().stats; }

} // namespace Engine
