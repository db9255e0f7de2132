#pragma once
// ImageUtils: cropping, scaling and decoding textures, pictures taken with
// a camera, textures as sprites, and centred crop rectangles. Main thread
// only. A null or destroyed texture or camera gives null.

#include <cstdint>
#include <memory>
#include <span>

#include "engine/Camera.h"
#include "engine/Rect.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

namespace Tech::Vesk::Client::Utils {

class ImageUtils {
public:
    ImageUtils() = delete;

    /// The pixels of `srcRect` (cut to whole pixels) as a new texture in
    /// the source's format, scaled to width x height; a width or height of
    /// 0 or less takes the rectangle's. Null, with the error "Cut and
    /// resize image error : " + the reason, for a block that leaves the
    /// source or a size no texture can have.
    static std::shared_ptr<Engine::Texture2D> CutAndResizeImg(const std::shared_ptr<Engine::Texture2D>& srcImg,
                                                              const Engine::Rect& srcRect, int width, int height);
    /// `src` scaled to width x height by a bilinear blit through a
    /// temporary render target, as a new RGBA32 texture. Null, with the
    /// error "Resize image error : " + the reason, for a size outside
    /// 1..16384.
    static std::shared_ptr<Engine::Texture2D> Resize(const std::shared_ptr<Engine::Texture2D>& src, int width, int height);
    /// What `camera` sees, rendered once into a width x height ARGB32
    /// texture. The camera's own target and the active render target are
    /// as they were afterwards. Null, with the error "Camera picture error
    /// : " + the reason, for a size outside 1..16384.
    static std::shared_ptr<Engine::Texture2D> CameraPicture(const std::shared_ptr<Engine::Camera>& camera, int width,
                                                            int height);
    /// The largest rectangle of aspect `ratio` (width / height) centred in a
    /// width x height image.
    static Engine::Rect MakeImageCropRect(float width, float height, float ratio);
    /// A new ARGB32 texture of a PNG or JPEG image; null for no data, and
    /// null with the error "Load image error : " + the reason for data that
    /// is not such an image.
    static std::shared_ptr<Engine::Texture2D> LoadImage(std::span<const std::uint8_t> data);
    /// A sprite over the whole texture, its pivot at the centre.
    static std::shared_ptr<Engine::Sprite> TextureToSprite(const std::shared_ptr<Engine::Texture2D>& texture);
};

} // namespace Tech::Vesk::Client::Utils
