#pragma once
// Render targets: images that cameras draw into and blits copy into, and
// the pool of temporary ones. Main thread only.
//
// One target is the active one (none: the screen): Texture2D::ReadPixels
// reads it. Cameras without a target, and blits to none, draw on the
// screen, a back buffer of Screen::width() x Screen::height() pixels that
// the engine keeps (cleared to transparent black when the size changes).
// Pixels are kept bottom row first, as in textures.

#include <memory>

#include "engine/Asset.h"
#include "engine/Color.h"
#include "engine/Texture2D.h"

namespace Engine {

namespace detail {
struct RenderTargetAccess;
}

/// Colour formats of render targets.
enum class RenderTextureFormat {
    ARGB32,  ///< 8 bits per channel with alpha
    Default  ///< the device's usual format: ARGB32 here
};

class RenderTexture final : public Asset {
public:
    /// A new target of transparent black pixels, outside the pool. Throws
    /// std::invalid_argument for a size outside 1..16384 or a depth buffer
    /// other than 0, 16, 24 or 32 bits.
    static std::shared_ptr<RenderTexture> Create(int width, int height, int depthBuffer = 24,
                                                 RenderTextureFormat format = RenderTextureFormat::ARGB32);
    /// A target from the pool: a free one of the same size, depth and
    /// format when there is one (it keeps what was drawn into it last),
    /// else a new one. Give it back with ReleaseTemporary. Throws as Create.
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBuffer = 0,
                                                       RenderTextureFormat format = RenderTextureFormat::Default);
    /// Gives a temporary target back to the pool; null is ignored. A target
    /// that the pool did not hand out, or one already given back, is refused
    /// with an engine error. The pool keeps at most kPoolSize free targets
    /// and destroys the oldest beyond that.
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& target);
    static constexpr int kPoolSize = 8;
    /// Free targets waiting in the pool.
    static int pooledCount();

    /// The active target; null means the screen.
    static std::shared_ptr<RenderTexture> active();
    /// Makes `target` active (null or a destroyed target: the screen).
    static void setActive(std::shared_ptr<RenderTexture> target);

    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }
    /// Bits of the depth buffer: 0, 16, 24 or 32.
    int depth() const noexcept { return depth_; }
    RenderTextureFormat format() const noexcept { return format_; }
    /// Sampling when this target is the source of a blit (default Bilinear).
    FilterMode filterMode() const noexcept { return filterMode_; }
    void setFilterMode(FilterMode mode) noexcept { filterMode_ = mode; }

protected:
    void destroyNow() override;

private:
    friend struct detail::RenderTargetAccess;
    RenderTexture(int width, int height, int depth, RenderTextureFormat format);

    int width_;
    int height_;
    int depth_;
    RenderTextureFormat format_;
    FilterMode filterMode_ = FilterMode::Bilinear;
    bool temporary_ = false;  // handed out by the pool and not yet given back
    std::vector<Color32> pixels_;
};

} // namespace Engine
