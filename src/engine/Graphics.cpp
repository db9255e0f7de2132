/*
 * Reduces both kinds of source image to a pointer, a width and a height, and passes them to one
 * shared copy routine that finds the destination's surface. A bad source is logged and leaves the
 * destination untouched.
 */
#include "engine/Graphics.h"

#include "engine/Debug.h"
#include "engine/internal/RenderTargets.h"

namespace Engine {
namespace {

void blit(const detail::TexelSource& source, FilterMode filter, const std::shared_ptr<RenderTexture>& dest) {
    const detail::Surface target = detail::TargetSurface(dest.get());
    if (target.width == 0 || target.height == 0) return;  // a screen of no size
    detail::Blit(source, target, filter);
}

} // namespace

void Graphics::Blit(const std::shared_ptr<Texture2D>& source, const std::shared_ptr<RenderTexture>& dest) {
    if (!source || source->isDestroyed()) {
        Debug::LogError("Graphics::Blit: the source texture is null or destroyed");
        return;
    }
    // The pixels live until this whole call ends, even if GetPixels32 returns a temporary.
    blit({source->GetPixels32().data(), source->width(), source->height()}, source->filterMode(), dest);
}

void Graphics::Blit(const std::shared_ptr<RenderTexture>& source, const std::shared_ptr<RenderTexture>& dest) {
    if (!source || source->isDestroyed()) {
        Debug::LogError("Graphics::Blit: the source render texture is null or destroyed");
        return;
    }
    // Copying a target onto itself would change nothing.
    if (source == dest) return;
    const detail::Surface from = detail::TargetSurface(source.get());
    blit({from.pixels, from.width, from.height}, source->filterMode(), dest);
}

} // namespace Engine
