/*
 * Builds new textures from existing ones, from a camera's view or from encoded bytes. Cropping
 * copies a pixel block into an intermediate texture and hands that to the scaler. Scaling and
 * camera pictures share one pattern: fill a temporary render target, make it active, read it back
 * into a texture. Scope guards put the global render state back on every exit, and the try blocks
 * turn a standard exception into a log entry and a null result.
 */
#include "client/client_utils/ImageUtils.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

#include "client/core/IsAlive.h"
#include "engine/Graphics.h"
#include "engine/RenderTexture.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Utils {

using Logger::Log;

namespace {

// Restores the active render target however the work ends.
struct ActiveTarget {
    // Read when the guard is built, so the guard has to be declared before the setActive call that
    // it undoes.
    std::shared_ptr<Engine::RenderTexture> previous = Engine::RenderTexture::active();
    ~ActiveTarget() { Engine::RenderTexture::setActive(previous); }
};

// Gives a temporary target back however the work ends.
struct Temporary {
    std::shared_ptr<Engine::RenderTexture> target;
    ~Temporary() { Engine::RenderTexture::ReleaseTemporary(target); }
};

std::string describe(const std::exception& e) { return e.what(); }

} // namespace

std::shared_ptr<Engine::Texture2D> ImageUtils::CutAndResizeImg(const std::shared_ptr<Engine::Texture2D>& srcImg,
                                                               const Engine::Rect& srcRect, int width, int height) {
    if (!IsAlive(srcImg)) return nullptr;
    // The rectangle's float side is cut to whole pixels: a side of 100.7 gives 100.
    if (width <= 0) width = static_cast<int>(srcRect.width);
    if (height <= 0) height = static_cast<int>(srcRect.height);
    try {
        const int x = static_cast<int>(srcRect.x), y = static_cast<int>(srcRect.y);
        const int w = static_cast<int>(srcRect.width), h = static_cast<int>(srcRect.height);
        const auto block = srcImg->GetPixels32(x, y, w, h);
        auto cut = Engine::Texture2D::Create(w, h, srcImg->format(), false);
        cut->SetPixels32(block);
        cut->Apply();
        // Resize handles standard exceptions itself, so a failed scaling comes back as null,
        // logged under its own message, and the intermediate texture is still destroyed below. A
        // successful result is a separate texture that no longer needs `cut`.
        auto resized = Resize(cut, width, height);
        Engine::DestroyImmediate(cut);
        return resized;
    } catch (const std::exception& e) {
        Log::Error("Cut and resize image error : " + describe(e), std::current_exception());
        return nullptr;
    }
}

std::shared_ptr<Engine::Texture2D> ImageUtils::Resize(const std::shared_ptr<Engine::Texture2D>& src, int width, int height) {
    if (!IsAlive(src)) return nullptr;
    try {
        Temporary temporary{Engine::RenderTexture::GetTemporary(width, height, 24, Engine::RenderTextureFormat::ARGB32)};
        // Declared after the temporary target and so destroyed before it: the previous target is
        // active again by the time the temporary one is released.
        ActiveTarget active;
        Engine::RenderTexture::setActive(temporary.target);
        Engine::Graphics::Blit(src, temporary.target);
        auto texture = Engine::Texture2D::Create(width, height);
        // ReadPixels takes its pixels from the active render target, which is why setActive and
        // the blit have to come first.
        texture->ReadPixels(Engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), 0, 0);
        texture->Apply();
        return texture;
    } catch (const std::exception& e) {
        Log::Error("Resize image error : " + describe(e), std::current_exception());
        return nullptr;
    }
}

std::shared_ptr<Engine::Texture2D> ImageUtils::CameraPicture(const std::shared_ptr<Engine::Camera>& camera, int width,
                                                             int height) {
    if (!IsAlive(camera)) return nullptr;
    // The camera goes back to the target it had, which may be none.
    struct CameraTarget {
        Engine::Camera& camera;
        // Members are initialised in the order they are declared, so `camera` has to stay above
        // this line, which already uses it.
        std::shared_ptr<Engine::RenderTexture> previous = camera.targetTexture();
        ~CameraTarget() { camera.setTargetTexture(previous); }
    };
    try {
        Temporary temporary{Engine::RenderTexture::GetTemporary(width, height, 24, Engine::RenderTextureFormat::ARGB32)};
        // Built before setTargetTexture so that it records the camera's own target. On leaving,
        // the guards unwind in reverse: the active target first, then the camera's, and the
        // temporary target last, when neither setting points to it any more.
        CameraTarget target{*camera};
        camera->setTargetTexture(temporary.target);
        ActiveTarget active;
        Engine::RenderTexture::setActive(temporary.target);
        // Drawing goes to the camera's target while the read back takes the active one, so both
        // have to be the temporary target, and the render has to come before ReadPixels.
        camera->Render();
        auto texture = Engine::Texture2D::Create(width, height, Engine::TextureFormat::ARGB32, false);
        texture->ReadPixels(Engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), 0, 0);
        texture->Apply();
        return texture;
    } catch (const std::exception& e) {
        Log::Error("Camera picture error : " + describe(e), std::current_exception());
        return nullptr;
    }
}

Engine::Rect ImageUtils::MakeImageCropRect(float width, float height, float ratio) {
    // An image wider than `ratio` keeps its full height and loses equal strips left and right: 200
    // x 100 at ratio 1 gives (50, 0, 100, 100). Otherwise the full width stays and the strips go
    // above and below: 200 x 100 at ratio 4 gives (0, 25, 200, 50).
    if (ratio <= width / height) return {(width - height * ratio) * 0.5f, 0.0f, height * ratio, height};
    return {0.0f, (height - width / ratio) * 0.5f, width, width / ratio};
}

std::shared_ptr<Engine::Texture2D> ImageUtils::LoadImage(std::span<const std::uint8_t> data) {
    if (data.empty()) return nullptr;
    try {
        auto texture = Engine::Texture2D::Create(2, 2, Engine::TextureFormat::ARGB32, false);
        std::string error;
        // Rejected data is reported by a false result and `error` rather than by an exception, so
        // this branch logs the text without an exception to attach.
        if (!texture->LoadImage(data, &error)) {
            // Data that is no image gives none: a 2 x 2 blank would pass for a picture.
            Engine::DestroyImmediate(texture);
            Log::Error("Load image error : " + error);
            return nullptr;
        }
        return texture;
    } catch (const std::exception& e) {
        Log::Error("Load image error : " + describe(e), std::current_exception());
        return nullptr;
    }
}

std::shared_ptr<Engine::Sprite> ImageUtils::TextureToSprite(const std::shared_ptr<Engine::Texture2D>& texture) {
    if (!IsAlive(texture)) return nullptr;
    return Engine::Sprite::Create(
        texture, Engine::Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())), {0.5f, 0.5f});
}

} // namespace Tech::Vesk::Client::Utils
