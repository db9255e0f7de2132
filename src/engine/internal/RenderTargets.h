#pragma once
// The pixels behind render targets and the screen, for the renderer, blits
// and ReadPixels. Not part of the public interface.

#include "engine/RenderTexture.h"
#include "engine/internal/Raster.h"

namespace Engine::detail {

struct RenderTargetAccess {
    static Surface SurfaceOf(RenderTexture& target) {
        return {target.pixels_.data(), target.width_, target.height_};
    }
};

/// The pixels of `target`, or of the screen for null or a destroyed target.
Surface TargetSurface(RenderTexture* target);
/// The screen's back buffer, sized to the screen now (empty for a zero size).
Surface ScreenSurface();
/// The pixels of the active target (or the screen).
inline Surface ActiveSurface() { return TargetSurface(RenderTexture::active().get()); }
/// Forgets the pool, the active target and the screen (for a new player).
void ResetRenderTargets();

} // namespace Engine::detail
