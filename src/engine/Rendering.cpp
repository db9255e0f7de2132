/*
 * Turns the scene into pixels: a camera becomes a PixelProjection, each sprite a flat quad carried
 * through it, and the sorted quads go to the rasteriser in one batch. RenderScreen clears the
 * screen, lets each camera without a target render itself, then draws the overlay canvases on top.
 * Camera::Render clears its own part of the surface, draws sprites, then the canvases seen through
 * it. The sprite passes share one static state, which holds reused buffers and the counts that
 * lastStats returns, so passes must not overlap.
 */
#include "engine/Rendering.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/SpriteRenderer.h"
#include "engine/internal/CanvasSet.h"
#include "engine/internal/PlaneQuad.h"
#include "engine/internal/RenderTargets.h"
#include "engine/internal/UIPass.h"

namespace Engine {
namespace {

// One sprite that survived culling, with its sort keys in the order they are compared.
struct Item {
    int layerValue;
    int order;
    double depth;
    int sequence;
    detail::QuadDraw quad;
};

struct PassState {
    std::vector<Item> items;  // kept between passes, so a pass allocates nothing once warm
    std::vector<detail::QuadDraw> quads;  // the items' quads in drawing order
    RenderStats stats;
};

PassState& pass() {
    static PassState state;
    return state;
}

// How sprites of equal sorting layer and order are ordered: larger first.
struct DepthRule {
    enum class Kind { ViewDistance, DistanceFrom, AlongAxis } kind = Kind::ViewDistance;
    Vector3 point;  // the camera's position, or the axis

    // Only differences matter to the sort, so the three measures need not share a scale or an
    // origin.
    double Of(Vector3 p, const PixelProjection& view) const {
        switch (kind) {
        case Kind::DistanceFrom: return Vector3::Distance(p, point);
        case Kind::AlongAxis: return Vector3::Dot(p, point);
        case Kind::ViewDistance: break;
        }
        return view.Row(2, p);
    }
};

// Default becomes Perspective or Orthographic by the camera's projection. Orthographic then takes
// the default case, distance along the view. The two differ off centre: a sprite 3 to the side and
// 4 ahead has view distance 4 but eye distance 5.
DepthRule depthRuleOf(const Camera& camera) {
    auto mode = camera.transparencySortMode();
    if (mode == TransparencySortMode::Default)
        mode = camera.orthographic() ? TransparencySortMode::Orthographic : TransparencySortMode::Perspective;
    auto object = camera.gameObject();
    const Vector3 eye = object ? object->transform().position() : Vector3{};
    switch (mode) {
    case TransparencySortMode::Perspective: return {DepthRule::Kind::DistanceFrom, eye};
    case TransparencySortMode::CustomAxis: return {DepthRule::Kind::AlongAxis, camera.transparencySortAxis()};
    default: return {};
    }
}

// The sprite's rectangle around its pivot in world units, mirrored about
// the pivot by the flips.
detail::PlaneQuad spriteQuad(const SpriteRenderer& renderer, const GameObject& object) {
    const Sprite& sprite = *renderer.sprite();
    const Rect r = sprite.textureRect();
    const double ppu = sprite.pixelsPerUnit();
    const double px = sprite.pivot().x, py = sprite.pivot().y;
    detail::PlaneQuad q;
    q.world = detail::worldOf(object);
    // The pivot is a fraction of the rectangle and becomes the local origin. For 32 texels at 16
    // per unit and a pivot of 0.25, x runs from -0.5 to 1.5.
    q.x0 = -px * r.width / ppu;
    q.x1 = (1 - px) * r.width / ppu;
    q.y0 = -py * r.height / ppu;
    q.y1 = (1 - py) * r.height / ppu;
    // Swapping and negating mirrors the span about the pivot and keeps x0 below x1, which
    // BuildQuad demands: -0.5..1.5 becomes -1.5..0.5. The flag is still needed to reverse the
    // texels inside that span.
    if (renderer.flipX()) std::swap(q.x0, q.x1), q.x0 = -q.x0, q.x1 = -q.x1, q.flipX = true;
    if (renderer.flipY()) std::swap(q.y0, q.y1), q.y0 = -q.y0, q.y1 = -q.y1, q.flipY = true;
    q.source = detail::TexelsOf(*sprite.texture());
    q.rectX = static_cast<int>(std::lround(r.x));
    q.rectY = static_cast<int>(std::lround(r.y));
    q.rectWidth = static_cast<int>(std::lround(r.width));
    q.rectHeight = static_cast<int>(std::lround(r.height));
    q.tint = detail::TintBytes(renderer.color());
    q.filter = sprite.texture()->filterMode();
    return q;
}

// Culls, projects, sorts and draws in that order. Sprites dropped by the enabled, layer or
// live-texture checks are not counted; spritesSkipped counts only those BuildQuad refuses.
void drawSprites(const detail::Surface& surface, const PixelProjection& view, int cullingMask,
                 const detail::PixelBounds& clip, const DepthRule& rule) {
    auto& state = pass();
    state.stats = {};
    state.items.clear();
    if (clip.empty()) return;
    int sequence = 0;
    for (const auto& renderer : Object::FindObjectsOfType<SpriteRenderer>(false)) {
        if (!renderer->enabled()) continue;
        const auto object = renderer->gameObject();
        // Masking with 31 keeps the shift within an int's bits. Layer 5 tests bit value 32, and a
        // mask of -1 lets every layer through.
        if (!object || (cullingMask & (1 << (object->layer() & 31))) == 0) continue;
        const auto& sprite = renderer->sprite();
        if (!sprite || sprite->isDestroyed() || !sprite->texture() || sprite->texture()->isDestroyed()) continue;
        // The item is added first so that BuildQuad writes straight into the reused storage; a
        // refused quad takes it off again.
        Item& item = state.items.emplace_back();
        const detail::PlaneQuad quad = spriteQuad(*renderer, *object);
        if (!detail::BuildQuad(quad, view, clip, item.quad)) {
            state.items.pop_back();
            ++state.stats.spritesSkipped;
            continue;
        }
        item.layerValue = SortingLayer::GetLayerValueFromID(renderer->sortingLayerID());
        item.order = renderer->sortingOrder();
        // Measured at the object's origin, where the pivot lies, not at the middle of the picture.
        item.depth = rule.Of(quad.world.t, view);
        item.sequence = sequence++;
    }
    // std::sort does not keep equal items in place, so the sequence number settles ties and the
    // order stays the same from frame to frame.
    std::sort(state.items.begin(), state.items.end(), [](const Item& a, const Item& b) {
        if (a.layerValue != b.layerValue) return a.layerValue < b.layerValue;
        if (a.order != b.order) return a.order < b.order;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.sequence < b.sequence;
    });
    state.quads.clear();
    for (const Item& item : state.items) state.quads.push_back(item.quad);
    // One batch, so that pieces hidden under opaque ones are not drawn.
    detail::DrawQuads(surface, state.quads);
    state.stats.spritesDrawn = static_cast<int>(state.items.size());
}

// Whole pixels of `rect` inside the surface.
detail::PixelBounds boundsOf(const Rect& rect, const detail::Surface& surface) {
    // Edges are rounded rather than sizes, so two rectangles sharing an edge value meet without a
    // gap or an overlap. A rectangle wholly off the surface gives bounds whose start is not below
    // their end, which callers test with empty().
    return {std::max(0, static_cast<int>(std::lround(rect.xMin()))), std::max(0, static_cast<int>(std::lround(rect.yMin()))),
            std::min(surface.width, static_cast<int>(std::lround(rect.xMax()))),
            std::min(surface.height, static_cast<int>(std::lround(rect.yMax())))};
}

// The root canvases that are shown, in drawing order (engine/Canvas.h):
// overlays when `camera` is null, else those seen through it.
std::vector<std::shared_ptr<Canvas>> canvasesOf(const Camera* camera) {
    std::vector<std::shared_ptr<Canvas>> found;
    for (Canvas* raw : detail::enabledCanvases().items()) {
        if (!raw->isActiveAndEnabled() || !raw->isRootCanvas()) continue;
        // An overlay canvas has no render camera, so a null `camera` matches exactly those.
        if (raw->renderCamera().get() != camera) continue;
        // The list holds owning pointers, so a canvas stays alive until it has been drawn.
        found.push_back(std::static_pointer_cast<Canvas>(raw->shared_from_this()));
    }
    // Overlays compare by sorting order alone. Through a camera the sorting layer comes first, and
    // a larger plane distance is drawn earlier, so nearer canvases end up above.
    std::stable_sort(found.begin(), found.end(), [camera](const auto& a, const auto& b) {
        if (camera) {
            const int la = SortingLayer::GetLayerValueFromID(a->sortingLayerID());
            const int lb = SortingLayer::GetLayerValueFromID(b->sortingLayerID());
            if (la != lb) return la < lb;
        }
        if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
        if (camera && a->planeDistance() != b->planeDistance()) return a->planeDistance() > b->planeDistance();
        return false;  // creation order stays
    });
    return found;
}

} // namespace

namespace detail {

// Builds the matrix from the quad's plane to pixels, tests the four corners, then inverts the
// matrix so that the rasteriser can go from a pixel back to a texel. Returns false when there is
// nothing to draw, and `out` is then left untouched.
bool BuildQuad(const PlaneQuad& quad, const PixelProjection& view, const PixelBounds& clip, QuadDraw& out) {
    // Written as negated comparisons so that NaN extents are refused as well. A positive span also
    // keeps the texel scale below from dividing by zero.
    if (quad.rectWidth <= 0 || quad.rectHeight <= 0 || !(quad.x1 > quad.x0) || !(quad.y1 > quad.y0)) return false;
    const Vector3 ex = quad.world.column(0), ey = quad.world.column(1), o = quad.world.t;
    // (s, t, 1) in the local plane -> (X, Y, W): rows 0, 1 and 3 of the view
    // applied to o + s * ex + t * ey; the distance Z by row 2.
    Matrix3 toPixel;
    double depth[3];
    const int rows[3] = {0, 1, 3};
    for (int i = 0; i < 3; ++i) {
        const auto& m = view.m[rows[i]];
        toPixel.m[i][0] = m[0] * ex.x + m[1] * ex.y + m[2] * ex.z;
        toPixel.m[i][1] = m[0] * ey.x + m[1] * ey.y + m[2] * ey.z;
        toPixel.m[i][2] = view.Row(rows[i], o);
    }
    if (toPixel.m[2][0] == 0 && toPixel.m[2][1] == 0 && toPixel.m[2][2] > 0) {
        // A quad seen face on is placed to 1/256 of a pixel, as GPU
        // rasterisers place vertices: a sprite put at a whole pixel is drawn
        // exactly there however its float position rounds, and pieces that
        // look alike whole pixels apart are drawn alike.
        const double w = toPixel.m[2][2];
        // The offset is divided by W to get pixels, rounded, and multiplied back. With W 2 and a
        // stored 200.002, pixel 100.001 rounds to 100 and 200 is stored.
        for (int i = 0; i < 2; ++i) toPixel.m[i][2] = std::round(toPixel.m[i][2] / w * 256.0) / 256.0 * w;
    }
    {
        const auto& m = view.m[2];
        depth[0] = m[0] * ex.x + m[1] * ex.y + m[2] * ex.z;
        depth[1] = m[0] * ey.x + m[1] * ey.y + m[2] * ey.z;
        depth[2] = view.Row(2, o);
    }
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    bool beyondFar = true;
    for (double s : {quad.x0, quad.x1})
        for (double t : {quad.y0, quad.y1}) {
            const double X = toPixel.m[0][0] * s + toPixel.m[0][1] * t + toPixel.m[0][2];
            const double Y = toPixel.m[1][0] * s + toPixel.m[1][1] * t + toPixel.m[1][2];
            const double W = toPixel.m[2][0] * s + toPixel.m[2][1] * t + toPixel.m[2][2];
            const double Z = depth[0] * s + depth[1] * t + depth[2];
            // One corner too near or behind the eye drops the whole quad, as nothing here cuts a
            // quad at the near plane. The W test also protects the divisions below.
            if (!(W > 1e-9) || Z < view.nearDistance) return false;
            // Stays true only while every corner is past the far plane, so a quad that crosses it
            // is drawn whole.
            beyondFar = beyondFar && Z > view.farDistance;
            minX = std::min(minX, X / W), maxX = std::max(maxX, X / W);
            minY = std::min(minY, Y / W), maxY = std::max(maxY, Y / W);
        }
    // Merely touching the clip edge counts as outside, since no pixel would be covered.
    if (beyondFar || maxX <= clip.x0 || maxY <= clip.y0 || minX >= clip.x1 || minY >= clip.y1) return false;

    Matrix3 fromPixel;
    // A quad seen edge-on collapses to a line, so its matrix has no inverse.
    if (!toPixel.Invert(fromPixel)) return false;
    // (s, t) -> texel point: the local rectangle stretched over the texels.
    Matrix3 toTexel;
    // For x from -0.5 to 1.5 over 32 texels starting at 64, sx is 16 and the offset 72, so the
    // ends map to 64 and 96. With flipX and the mirrored span -1.5..0.5, the scale is -16 and the
    // offset 72, so the left end maps to 96 and the right to 64.
    const double sx = quad.rectWidth / (quad.x1 - quad.x0), sy = quad.rectHeight / (quad.y1 - quad.y0);
    toTexel.m[0][0] = quad.flipX ? -sx : sx;
    toTexel.m[0][2] = quad.flipX ? quad.rectX + quad.x1 * sx : quad.rectX - quad.x0 * sx;
    toTexel.m[1][1] = quad.flipY ? -sy : sy;
    toTexel.m[1][2] = quad.flipY ? quad.rectY + quad.y1 * sy : quad.rectY - quad.y0 * sy;

    out.source = quad.source;
    out.rectX = quad.rectX;
    out.rectY = quad.rectY;
    out.rectWidth = quad.rectWidth;
    out.rectHeight = quad.rectHeight;
    // Applied right to left: pixel to plane first, then plane to texels.
    out.toTexel = toTexel * fromPixel;
    // Rounded outwards so that partly covered pixels are included: 10.3 to 20.1 becomes 10 up to,
    // but not including, 21.
    out.bounds = {std::max(static_cast<int>(std::floor(minX)), clip.x0), std::max(static_cast<int>(std::floor(minY)), clip.y0),
                  std::min(static_cast<int>(std::ceil(maxX)), clip.x1), std::min(static_cast<int>(std::ceil(maxY)), clip.y1)};
    out.tint = quad.tint;
    out.filter = quad.filter;
    out.blend = BlendMode::Alpha;
    return true;
}

} // namespace detail

// Moves world points into the camera's axes, then scales and shifts them so that the view's centre
// lands on the middle of `pixelRect`. A camera without an object looks from the origin, unrotated.
PixelProjection PixelProjection::Of(const Camera& camera, const Rect& pixelRect) {
    PixelProjection view;
    auto object = camera.gameObject();
    const Vector3 eye = object ? object->transform().position() : Vector3{};
    const detail::Affine rotation = object ? detail::worldRotationOf(*object) : detail::Affine{};
    // The camera's local axes: local = (right · d, up · d, forward · d) for d = p - eye.
    const Vector3 axes[3] = {rotation.column(0), rotation.column(1), rotation.column(2)};
    double local[3][4];
    for (int i = 0; i < 3; ++i) {
        local[i][0] = axes[i].x, local[i][1] = axes[i].y, local[i][2] = axes[i].z;
        // Folds the eye position into the constant term. With the eye at z -10 looking along +z
        // this is 10, so a point at z 0 gets distance 10.
        local[i][3] = -Vector3::Dot(axes[i], eye);
    }
    const double cx = pixelRect.x + pixelRect.width / 2.0, cy = pixelRect.y + pixelRect.height / 2.0;
    const double aspect = pixelRect.height > 0 && pixelRect.width > 0 ? double(pixelRect.width) / pixelRect.height : 1.0;
    // Pixels per unit of local x and y at distance 1 (perspective) or anywhere (orthographic).
    double halfHeight = camera.orthographic() ? camera.orthographicSize()
                                              : std::tan(camera.fieldOfView() * 0.5 * 3.14159265358979323846 / 180.0);
    // Keeps the divisions below finite when the size or angle gives zero, a negative number or
    // NaN.
    if (!(halfHeight > 0)) halfHeight = 1e-9;
    // For an orthographic size of 5 on 800x600 pixels, ky is 300 / 5 = 60 and kx is 400 / (5 *
    // 4/3) = 60, so a world unit is square on screen.
    const double kx = pixelRect.width / 2.0 / (halfHeight * aspect), ky = pixelRect.height / 2.0 / halfHeight;
    for (int j = 0; j < 4; ++j) {
        view.m[2][j] = local[2][j];
        if (camera.orthographic()) {
            view.m[0][j] = kx * local[0][j];
            view.m[1][j] = ky * local[1][j];
            view.m[3][j] = j == 3 ? 1 : 0;
        } else {
            // W is the distance along the view, so the centre is multiplied by that same distance
            // here and comes out as plain cx after the division by W.
            view.m[0][j] = kx * local[0][j] + cx * local[2][j];
            view.m[1][j] = ky * local[1][j] + cy * local[2][j];
            view.m[3][j] = local[2][j];
        }
    }
    // W is 1 here, so the centre is simply added to the constant column.
    if (camera.orthographic()) view.m[0][3] += cx, view.m[1][3] += cy;
    view.nearDistance = camera.nearClipPlane();
    view.farDistance = camera.farClipPlane();
    return view;
}

void Rendering::DrawSprites(const std::shared_ptr<RenderTexture>& target, const PixelProjection& view,
                            int cullingMask) {
    const detail::Surface surface = detail::TargetSurface(target.get());
    // The empty rule means distance along the view, and the clip is the whole target.
    drawSprites(surface, view, cullingMask, {0, 0, surface.width, surface.height}, {});
}

void Rendering::Clear(const std::shared_ptr<RenderTexture>& target, Color color) {
    detail::Clear(detail::TargetSurface(target.get()), detail::TintBytes(color));
}

void Rendering::RenderScreen() {
    const detail::Surface screen = detail::ScreenSurface();
    detail::Clear(screen, {0, 0, 0, 255});
    // Overlay canvases are drawn even when no camera renders, so their update cannot be left to
    // Camera::Render.
    Canvas::ForceUpdateCanvases();
    std::vector<std::shared_ptr<Camera>> cameras;
    for (auto& camera : Object::FindObjectsOfType<Camera>(false))
        if (camera->isActiveAndEnabled() && !camera->targetTexture()) cameras.push_back(camera);
    // Stable, so cameras of equal depth keep the order in which they were found.
    std::stable_sort(cameras.begin(), cameras.end(), [](const auto& a, const auto& b) { return a->depth() < b->depth(); });
    for (auto& camera : cameras) camera->Render();
    PixelProjection pixels;  // an overlay's world units are the screen's pixels
    for (const auto& canvas : canvasesOf(nullptr))
        detail::DrawCanvas(*canvas, screen, pixels, {0, 0, screen.width, screen.height}, nullptr);
}

// Each sprite pass restarts the counts, so after RenderScreen they describe the last camera that
// drew sprites, not a sum over cameras.
RenderStats Rendering::lastStats() { return pass().stats; }

void Camera::Render() {
    const auto target = targetTexture();
    const detail::Surface surface = detail::TargetSurface(target.get());
    const Rect pixels = pixelRect();
    const detail::PixelBounds clip = boundsOf(pixels, surface);
    // Returns before the sprite pass, so lastStats keeps the counts of the pass before.
    if (clip.empty()) return;
    // With other clear flags the earlier pixels stay, which lets a later camera draw over an
    // earlier one. The fill covers only the clip, leaving the rest of a shared surface alone.
    if (clearFlags() == CameraClearFlags::SolidColor) {
        const Color32 fill = detail::TintBytes(backgroundColor());
        for (int y = clip.y0; y < clip.y1; ++y)
            std::fill_n(surface.pixels + static_cast<ptrdiff_t>(y) * surface.width + clip.x0, clip.x1 - clip.x0, fill);
    }
    Canvas::ForceUpdateCanvases();
    // Uses the full pixel rectangle, not the clipped one, so a view partly off the surface is cut
    // off rather than squeezed.
    const PixelProjection view = PixelProjection::Of(*this, pixels);
    drawSprites(surface, view, cullingMask(), clip, depthRuleOf(*this));
    for (const auto& canvas : canvasesOf(this)) detail::DrawCanvas(*canvas, surface, view, clip, this);
}

std::shared_ptr<Texture2D> ScreenCapture::CaptureScreenshotAsTexture() {
    if (Screen::width() < 1 || Screen::height() < 1) {
        Debug::LogError("ScreenCapture: the screen has no size (" + std::to_string(Screen::width()) + "x" +
                        std::to_string(Screen::height()) + ")");
        return nullptr;
    }
    Rendering::RenderScreen();
    const auto previous = RenderTexture::active();
    // ReadPixels reads the active target, so the screen is made active for the copy and the
    // caller's target is put back afterwards.
    RenderTexture::setActive(nullptr);
    auto texture = Texture2D::Create(Screen::width(), Screen::height(), TextureFormat::RGBA32, false, "Screenshot");
    texture->ReadPixels(Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())), 0, 0);
    texture->Apply();
    RenderTexture::setActive(previous);
    return texture;
}

} // namespace Engine
