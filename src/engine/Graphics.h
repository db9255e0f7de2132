#pragma once
// Copies between textures and render targets. Main thread only.

#include <memory>

#include "engine/RenderTexture.h"
#include "engine/Texture2D.h"

namespace Engine {

/// Static facade over image copies.
class Graphics {
public:
    /// Copies the whole of `source` onto the whole of `dest` (null: the
    /// screen), scaled with the source's filter mode (bilinear by default);
    /// same sizes copy exactly. The active target stays as it is. A null or
    /// destroyed source is refused with an engine error.
    static void Blit(const std::shared_ptr<Texture2D>& source, const std::shared_ptr<RenderTexture>& dest);
    static void Blit(const std::shared_ptr<RenderTexture>& source, const std::shared_ptr<RenderTexture>& dest);
};

} // namespace Engine
