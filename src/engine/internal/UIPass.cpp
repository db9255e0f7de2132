/*
 * Walks the object tree under a canvas depth first and turns its images and texts into tinted,
 * textured quads. DrawCanvas starts a CanvasDraw at the canvas's own object; visit picks the
 * graphic of a node, a draw overload adds texels to the quad from quadOf, and emit passes it on to
 * the surface. A parent is drawn before its children and siblings go in child order. Text is first
 * rasterised into a texture that stays with the component and is reused until one of its inputs
 * changes.
 */
#include "engine/internal/UIPass.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasRenderer.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransformUtility.h"
#include "engine/Text.h"
#include "engine/internal/PlaneQuad.h"
#include "engine/internal/TextRaster.h"

namespace Engine {

namespace detail {

// The rasterised text of one Text component and what it was made from.
struct TextCache {
    std::string text;
    // Only compared, not followed, so the cache does not keep the font alive. The instance id is
    // compared too, because a new font can be allocated at the address of a freed one.
    const Font* font = nullptr;
    int fontId = 0;
    int fontSize = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 0;
    HorizontalWrapMode wrap = HorizontalWrapMode::Wrap;
    int width = 0;
    int height = 0;
    // Null until a render has succeeded. A null image fails the cache test, so a font without a
    // readable face is looked up again on the next call.
    std::shared_ptr<Texture2D> image;
};

struct TextAccess {
    // The text as a width x height coverage texture, made again only when
    // something it depends on changed; null when there is nothing to draw.
    static const Texture2D* ImageOf(Text& text, int width, int height) {
        const auto& font = text.font_;
        // Returns before the cache is touched, so a text that is emptied and then restored can
        // still reuse its old image.
        if (!font || font->isDestroyed() || text.text_.empty() || width < 1 || height < 1) return nullptr;
        auto& cache = text.cache_;
        if (!cache) cache = std::make_unique<TextCache>();
        TextCache& c = *cache;
        // Colour is not compared, since the tint is applied to the quad: recolouring costs no new
        // raster, while going from 100 to 101 pixels wide does.
        if (c.image && c.text == text.text_ && c.font == font.get() && c.fontId == font->instanceId() &&
            c.fontSize == text.fontSize_ && c.alignment == text.alignment_ && c.lineSpacing == text.lineSpacing_ &&
            c.wrap == text.wrap_ && c.width == width && c.height == height)
            return c.image.get();
        // The new key is stored with a null image before rendering, so a failure below cannot
        // leave the old image under the new key.
        c = TextCache{text.text_, font.get(), font->instanceId(), text.fontSize_, text.alignment_, text.lineSpacing_,
                      text.wrap_, width, height, nullptr};
        FontFace* face = FontFace::Of(*font);
        if (!face) return nullptr;
        TextStyle style;
        style.fontSize = static_cast<float>(text.fontSize_);
        style.lineSpacing = text.lineSpacing_;
        style.alignment = text.alignment_;
        style.wrap = text.wrap_ == HorizontalWrapMode::Wrap;
        const TextImage rendered = face->Render(text.text_, style, width, height);
        // Alpha alone is enough, as the rendered pixels are white with their coverage in the
        // alpha.
        c.image = Texture2D::Create(width, height, TextureFormat::Alpha8, false, "Text");
        c.image->SetPixels32(rendered.pixels);
        return c.image.get();
    }
};

} // namespace detail

namespace {

// A plain white texel for images without a sprite.
const Color32 kWhite{255, 255, 255, 255};

// Holds references to the arguments of DrawCanvas, so it must not outlive that call.
struct CanvasDraw {
    const Canvas& canvas;
    const detail::Surface& surface;
    const PixelProjection& view;
    const detail::PixelBounds& clip;
    const Camera* camera;

    // An inactive node ends its whole branch, but a node on a layer the camera does not see is
    // skipped alone and its children are still tested. With an active image and an active text on
    // one node, only the image is drawn.
    void visit(const GameObject& node) {
        if (!node.activeInHierarchy()) return;
        // A nested canvas that is switched off hides what it holds.
        if (auto nested = node.GetComponent<Canvas>(); nested && nested.get() != &canvas && !nested->enabled()) return;
        if (!camera || camera->SeesLayer(node.layer())) {
            if (auto image = node.GetComponent<Image>(); image && image->isActiveAndEnabled()) draw(node, *image);
            else if (auto text = node.GetComponent<Text>(); text && text->isActiveAndEnabled()) draw(node, *text);
        }
        for (int i = 0; i < node.childCount(); ++i) visit(*node.GetChild(i));
    }

    // Sets placement and tint; the texels, their rectangle and the filter are left to the draw
    // overloads.
    detail::PlaneQuad quadOf(const GameObject& node, const Graphic& graphic) const {
        detail::PlaneQuad q;
        const Rect r = RectTransformUtility::PixelAdjustRect(node, &canvas);
        q.world = detail::worldOf(node);
        q.x0 = r.xMin(), q.x1 = r.xMax(), q.y0 = r.yMin(), q.y1 = r.yMax();
        Color tint = graphic.color();
        // The two alphas multiply: 0.5 on the graphic and 0.5 on the renderer give 0.25.
        if (auto renderer = node.GetComponent<CanvasRenderer>()) tint.a *= renderer->alpha();
        q.tint = detail::TintBytes(tint);
        return q;
    }

    void emit(const detail::PlaneQuad& q) const {
        detail::QuadDraw draw;
        if (detail::BuildQuad(q, view, clip, draw)) detail::DrawQuad(surface, draw);
    }

    void draw(const GameObject& node, const Image& image) const {
        detail::PlaneQuad q = quadOf(node, image);
        const auto& sprite = image.sprite();
        if (sprite && !sprite->isDestroyed() && sprite->texture() && !sprite->texture()->isDestroyed()) {
            const Rect r = sprite->textureRect();
            q.source = detail::TexelsOf(*sprite->texture());
            // Rounded rather than truncated, so a stored 31.9999 becomes texel 32, not 31.
            q.rectX = static_cast<int>(std::lround(r.x));
            q.rectY = static_cast<int>(std::lround(r.y));
            q.rectWidth = static_cast<int>(std::lround(r.width));
            q.rectHeight = static_cast<int>(std::lround(r.height));
            q.filter = sprite->texture()->filterMode();
        } else {
            // The single texel is stretched over the whole rectangle, which therefore shows as the
            // plain tint.
            q.source = {&kWhite, 1, 1, nullptr};
            q.rectWidth = q.rectHeight = 1;
            q.filter = FilterMode::Point;
        }
        emit(q);
    }

    void draw(const GameObject& node, Text& text) const {
        detail::PlaneQuad q = quadOf(node, text);
        // Rounds up so that a partly covered pixel gets texels, after taking off a little for
        // float noise: 100.4 gives 101, but 100.0005 gives 100. An empty rectangle gives 0, which
        // ImageOf turns down.
        const int width = static_cast<int>(std::ceil(q.x1 - q.x0 - 1e-3));
        const int height = static_cast<int>(std::ceil(q.y1 - q.y0 - 1e-3));
        const Texture2D* image = detail::TextAccess::ImageOf(text, width, height);
        if (!image) return;
        q.source = detail::TexelsOf(*image);
        q.rectWidth = width;
        q.rectHeight = height;
        q.filter = FilterMode::Bilinear;
        emit(q);
    }
};

} // namespace

namespace detail {

void DrawCanvas(const Canvas& canvas, const Surface& surface, const PixelProjection& view, const PixelBounds& clip,
                const Camera* camera) {
    auto object = canvas.gameObject();
    if (!object) return;
    CanvasDraw{canvas, surface, view, clip, camera}.visit(*object);
}

} // namespace detail

// Components ---------------------------------------------------------------

void Image::Awake() {
    Graphic::Awake();
    // Added only when missing, so a renderer that is already there keeps its alpha.
    if (auto object = gameObject(); object && !object->GetComponent<CanvasRenderer>()) object->AddComponent<CanvasRenderer>();
}

// Constructor and destructor are defined here because deleting the cache needs TextCache as a
// complete type.
Text::Text() = default;
Text::~Text() = default;

void Text::Awake() {
    Graphic::Awake();
    if (auto object = gameObject(); object && !object->GetComponent<CanvasRenderer>()) object->AddComponent<CanvasRenderer>();
}

} // namespace Engine
