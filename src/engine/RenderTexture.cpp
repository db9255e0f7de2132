/*
 * Keeps one static record behind all the functions here: the free temporaries, the active target
 * and the screen's own pixels. GetTemporary takes a matching target off the free list and
 * ReleaseTemporary puts it back, with the target's temporary_ flag telling which side of that
 * exchange it is on. A target destroyed while listed or active is dropped when the record is next
 * used. Drawing code asks TargetSurface for pixels and gets the screen buffer when there is no
 * live target.
 */
#include "engine/RenderTexture.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/internal/RenderTargets.h"

namespace Engine {
namespace {

constexpr int kMaxSize = 16384;

struct Targets {
    std::vector<std::shared_ptr<RenderTexture>> pool;  // free temporaries, oldest first
    std::shared_ptr<RenderTexture> active;
    std::vector<Color32> screen;
    int screenWidth = 0;
    int screenHeight = 0;
};

Targets& targets() {
    static Targets state;
    return state;
}

RenderTextureFormat resolved(RenderTextureFormat format) {
    return format == RenderTextureFormat::Default ? RenderTextureFormat::ARGB32 : format;
}

void requireValid(int width, int height, int depth) {
    if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize)
        throw std::invalid_argument("render texture size " + std::to_string(width) + "x" + std::to_string(height) +
                                    " is outside 1.." + std::to_string(kMaxSize));
    if (depth != 0 && depth != 16 && depth != 24 && depth != 32)
        throw std::invalid_argument("render texture depth buffer of " + std::to_string(depth) +
                                    " bits (0, 16, 24 or 32)");
}

} // namespace

// Relies on Create having checked the size, as a negative one would turn into a huge size_t here.
// The format is stored resolved, so GetTemporary can compare it directly.
RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : Asset("RenderTexture"), width_(width), height_(height), depth_(depth), format_(resolved(format)),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height)) {}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, int depthBuffer,
                                                     RenderTextureFormat format) {
    requireValid(width, height, depthBuffer);
    return std::shared_ptr<RenderTexture>(new RenderTexture(width, height, depthBuffer, format));
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBuffer,
                                                           RenderTextureFormat format) {
    requireValid(width, height, depthBuffer);
    auto& pool = targets().pool;
    // Targets destroyed while they waited are dropped first, so the search cannot hand one out.
    std::erase_if(pool, [](const auto& t) { return t->isDestroyed(); });
    const auto wanted = resolved(format);
    for (auto it = pool.begin(); it != pool.end(); ++it) {
        auto& t = **it;
        if (t.width_ == width && t.height_ == height && t.depth_ == depthBuffer && t.format_ == wanted) {
            // Ownership moves out before the erase, which would otherwise drop the pool's
            // reference.
            auto found = std::move(*it);
            pool.erase(it);
            found->temporary_ = true;
            return found;
        }
    }
    auto made = Create(width, height, depthBuffer, format);
    made->temporary_ = true;
    return made;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& target) {
    if (!target) return;
    if (!target->temporary_) {
        Debug::LogError("RenderTexture::ReleaseTemporary: the target was not taken with GetTemporary, or was "
                        "given back already");
        return;
    }
    // Cleared even for a destroyed target, so that a second release of it is reported too.
    target->temporary_ = false;
    if (target->isDestroyed()) return;
    auto& pool = targets().pool;
    pool.push_back(target);
    // With a limit of 8, the ninth free target makes the size 9 and the front one, free the
    // longest, is destroyed.
    while (pool.size() > static_cast<size_t>(kPoolSize)) {
        auto oldest = std::move(pool.front());
        pool.erase(pool.begin());
        DestroyImmediate(oldest);
    }
}

int RenderTexture::pooledCount() {
    auto& pool = targets().pool;
    return static_cast<int>(std::count_if(pool.begin(), pool.end(), [](const auto& t) { return !t->isDestroyed(); }));
}

std::shared_ptr<RenderTexture> RenderTexture::active() {
    auto& active = targets().active;
    if (active && active->isDestroyed()) active.reset();
    return active;
}

void RenderTexture::setActive(std::shared_ptr<RenderTexture> target) {
    if (target && target->isDestroyed()) target.reset();
    targets().active = std::move(target);
}

void RenderTexture::destroyNow() {
    // The size goes to zero together with the pixels, so width times height still matches the
    // pixel count.
    pixels_ = {};
    width_ = height_ = 0;
    Asset::destroyNow();
}

namespace detail {

Surface ScreenSurface() {
    auto& state = targets();
    const int w = std::max(Screen::width(), 0), h = std::max(Screen::height(), 0);
    // The buffer keeps its contents between calls of equal size. A size change may move the
    // pixels, so a Surface taken earlier must not be used after it.
    if (w != state.screenWidth || h != state.screenHeight) {
        state.screen.assign(static_cast<size_t>(w) * static_cast<size_t>(h), Color32{});
        state.screenWidth = w;
        state.screenHeight = h;
    }
    return {state.screen.data(), w, h};
}

Surface TargetSurface(RenderTexture* target) {
    if (!target || target->isDestroyed()) return ScreenSurface();
    return RenderTargetAccess::SurfaceOf(*target);
}

// Zero sizes in the fresh record make the next ScreenSurface call build its buffer again if the
// screen has a size.
void ResetRenderTargets() { targets() = Targets{}; }

} // namespace detail
} // namespace Engine
