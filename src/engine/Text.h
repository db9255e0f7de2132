#pragma once
// A UI text: UTF-8 text set in its rectangle with a font asset, drawn in
// the Graphic's colour. Layout (engine/internal/TextRaster.h): lines break
// at "\n" and, when wrapping, at the last space that keeps a line inside
// the rectangle; characters the font has no glyph for take no room; lines
// are placed by the alignment, and what lies outside the rectangle is cut
// off. The rasterised text is kept until the text, font, size, layout or
// rectangle changes.

#include <memory>
#include <string>

#include "engine/Font.h"
#include "engine/Graphic.h"
#include "engine/TextAnchor.h"

namespace Engine {

namespace detail {
struct TextCache;
struct TextAccess;
}

/// Whether long lines break inside the rectangle.
enum class HorizontalWrapMode { Wrap, Overflow };

class Text : public Graphic {
public:
    Text();
    ~Text() override;

    /// Default empty.
    const std::string& text() const noexcept { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    /// Default none: nothing is drawn.
    const std::shared_ptr<Font>& font() const noexcept { return font_; }
    void setFont(std::shared_ptr<Font> font) { font_ = std::move(font); }
    /// Em size in canvas units (pixels on an overlay), default 14, at least 1.
    int fontSize() const noexcept { return fontSize_; }
    void setFontSize(int size) noexcept { fontSize_ = size < 1 ? 1 : size; }
    /// Default UpperLeft.
    TextAnchor alignment() const noexcept { return alignment_; }
    void setAlignment(TextAnchor anchor) noexcept { alignment_ = anchor; }
    /// Line height as a multiple of the font's, default 1.
    float lineSpacing() const noexcept { return lineSpacing_; }
    void setLineSpacing(float spacing) noexcept { lineSpacing_ = spacing; }
    /// Default Wrap.
    HorizontalWrapMode horizontalOverflow() const noexcept { return wrap_; }
    void setHorizontalOverflow(HorizontalWrapMode mode) noexcept { wrap_ = mode; }

protected:
    void Awake() override;

private:
    friend struct detail::TextAccess;
    std::string text_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 14;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    float lineSpacing_ = 1.0f;
    HorizontalWrapMode wrap_ = HorizontalWrapMode::Wrap;
    std::unique_ptr<detail::TextCache> cache_;
};

} // namespace Engine
