/*
 * Gives a holder one claim on an asset, given up at most once by Dispose, at once or after a
 * delay. Dispose passes the reference to the callback it was made with, which lets the maker count
 * it out. The asset pointer is not cleared by this, and the As methods give typed views of it.
 */
#include "client/assets/AssetRef.h"

#include <exception>

#include "client/core/VeskEngine.h"
#include "engine/AudioClip.h"
#include "engine/Font.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Sprite.h"
#include "lite/core/Exception.h"
#include "lite/core/TypeName.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Assets {

using Logger::Log;

AssetRef::AssetRef(std::string resName, std::shared_ptr<Engine::Object> asset, DisposeCallback onDispose)
    : resName_(std::move(resName)), asset_(std::move(asset)), onDispose_(std::move(onDispose)) {}

void AssetRef::Dispose() {
    if (isDisposed_) return;
    // Set before the callback, so a nested call returns at once, and it stays set if the callback
    // throws.
    isDisposed_ = true;
    if (!onDispose_) return;
    try {
        // Throws when no std::shared_ptr holds this object; being inside the try, that is logged
        // as well.
        onDispose_(shared_from_this());
    } catch (...) {
        auto ex = std::current_exception();
        Log::Error("Dispose " + ShortTypeNameOf(*this) + " error : " + ExceptionMessage(ex), ex);
    }
}

void AssetRef::DelayDispose(float time, Delegate<void()> callback) {
    std::weak_ptr<AssetRef> weak = weak_from_this();
    // The reference itself is kept until the call: a caller that drops it
    // right after asking still has it disposed.
    std::shared_ptr<AssetRef> self = weak.lock();
    // Disposes first, then runs the callback, which therefore sees the reference already disposed.
    // Without a holding std::shared_ptr `self` is null, and only the callback runs.
    VeskEngine::DelayInvoke(time, Delegate<void()>([self, callback = std::move(callback)] {
        if (self) self->Dispose();
        if (!callback) return;
        try {
            callback();
        } catch (...) {
            // Logged and dropped here, so that it does not pass into the code that runs delayed
            // calls.
            auto ex = std::current_exception();
            Log::Error("Delay dispose asset callback error : " + ExceptionMessage(ex), ex);
        }
    }));
}

std::shared_ptr<Engine::GameObject> AssetRef::AsSceneObject() const { return AsType<Engine::GameObject>(); }
std::shared_ptr<Engine::Sprite> AssetRef::AsSprite() const { return AsType<Engine::Sprite>(); }
std::shared_ptr<Engine::Font> AssetRef::AsFont() const { return AsType<Engine::Font>(); }
std::shared_ptr<Engine::AudioClip> AssetRef::AsAudioClip() const { return AsType<Engine::AudioClip>(); }
std::shared_ptr<Engine::Material> AssetRef::AsMaterial() const { return AsType<Engine::Material>(); }

void AssetRef::logNullCast(const std::string& typeName) const {
    Log::Error(fmt::format("Cannot cast asset {0} from null to {1}", resName_, typeName));
}

void AssetRef::logWrongCast(const std::string& typeName) const {
    Log::Error(fmt::format("Cannot cast asset {0} from {1} to {2}", resName_, Engine::AssetClassName(asset_.get()),
                           typeName));
}

std::string AssetRef::ToString() const {
    return "AssetRef(" + resName_ + (isDisposed_ ? ",disposed)" : ")");
}

} // namespace Tech::Vesk::Client::Assets
