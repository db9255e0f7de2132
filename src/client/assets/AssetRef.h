#pragma once
// AssetRef: one counted reference to a loaded asset. Game code gets every
// asset as an AssetRef and gives it back with Dispose; the instance that made
// it (AssetInstance) frees the asset when its last reference is disposed.
//
//   auto icon = AssetBus::LoadSprite("icon");
//   renderer->setSprite(icon->AsSprite());
//   ...
//   icon->Dispose();
//
// References are held by std::shared_ptr (Dispose hands the reference itself
// to its callback). After Dispose, Asset() still names the engine object,
// but AsType treats the reference as empty.

#include <memory>
#include <string>

#include "client/core/IsAlive.h"
#include "engine/Asset.h"
#include "lite/core/Delegate.h"

namespace Engine {
class AudioClip;
class Font;
class GameObject;
class Material;
class Sprite;
} // namespace Engine

namespace Tech::Vesk::Client::Assets {

class AssetRef : public std::enable_shared_from_this<AssetRef> {
public:
    using DisposeCallback = Delegate<void(const std::shared_ptr<AssetRef>&)>;

    AssetRef(std::string resName, std::shared_ptr<Engine::Object> asset, DisposeCallback onDispose = {});
    AssetRef(const AssetRef&) = delete;
    AssetRef& operator=(const AssetRef&) = delete;

    /// The asset name (the instance's Name).
    const std::string& ResName() const noexcept { return resName_; }
    /// The engine object, the same for all references of one instance.
    const std::shared_ptr<Engine::Object>& Asset() const noexcept { return asset_; }
    bool IsDisposed() const noexcept { return isDisposed_; }

    /// Once: marks the reference disposed and calls its dispose callback
    /// (guarded: a failure is logged, and the reference counts as disposed).
    void Dispose();
    /// Disposes the reference after `time` seconds of game time, then calls
    /// `callback` (guarded) when it is set. Needs the engine driver.
    void DelayDispose(float time, Delegate<void()> callback = {});

    /// The asset as a T, or null: logged when the reference is disposed, the
    /// asset is gone, or it is not a T.
    template <class T>
    std::shared_ptr<T> AsType() const {
        if (!usable()) {
            logNullCast(Engine::AssetType::Of<T>()->name());
            return nullptr;
        }
        if (auto typed = std::dynamic_pointer_cast<T>(asset_)) return typed;
        logWrongCast(Engine::AssetType::Of<T>()->name());
        return nullptr;
    }
    std::shared_ptr<Engine::GameObject> AsSceneObject() const;
    std::shared_ptr<Engine::Sprite> AsSprite() const;
    std::shared_ptr<Engine::Font> AsFont() const;
    std::shared_ptr<Engine::AudioClip> AsAudioClip() const;
    std::shared_ptr<Engine::Material> AsMaterial() const;

    /// "AssetRef(<name>)", with ",disposed" once disposed.
    std::string ToString() const;

private:
    bool usable() const { return !isDisposed_ && IsAlive(asset_); }
    void logNullCast(const std::string& typeName) const;
    void logWrongCast(const std::string& typeName) const;

    std::string resName_;
    std::shared_ptr<Engine::Object> asset_;
    DisposeCallback onDispose_;
    bool isDisposed_ = false;
};

} // namespace Tech::Vesk::Client::Assets
