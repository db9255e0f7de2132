/*
 * Loads assets by name through the one source kept in the shared state, which has to be set first.
 * The text, sprite and texture loaders all start from LoadAsset, so a missing source or asset is
 * logged there and reaches them as null. A caller that receives a reference must dispose it; where
 * only the content or a copy is handed out, the loaded reference is disposed here.
 */
#include "client/assets/AssetBus.h"

#include <fmt/format.h>

#include "client/assets/SceneObjectStore.h"
#include "client/core/IsAlive.h"
#include "engine/Sprite.h"
#include "engine/TextAsset.h"
#include "engine/Texture2D.h"
#include "lite/core/TypeName.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Assets {

using Logger::Log;

namespace {

// Runs a dispose when the scope ends, also when an exception passes.
struct DisposeAtEnd {
    std::shared_ptr<AssetRef> ref;
    ~DisposeAtEnd() {
        if (ref) ref->Dispose();
    }
};

std::string qualifiedTypeName(const std::shared_ptr<Engine::Object>& asset) {
    if (!asset) return {};
    // typeid needs the dereferenced object to give its dynamic class; on the pointer it would give
    // only the pointer's type.
    const Engine::Object& object = *asset;
    return QualifiedName(typeid(object));
}

// Whether `asset` is exactly of class T (not a class derived from it).
template <class T>
bool isExactly(const std::shared_ptr<Engine::Object>& asset) {
    if (!asset) return false;
    const Engine::Object& object = *asset;
    return typeid(object) == typeid(T);
}

} // namespace

AssetBus::State& AssetBus::state() {
    return FacadeContext<State>::Get();
}

std::shared_ptr<AssetRef> AssetBus::LoadAsset(std::string_view name, const Engine::AssetType* assetType) {
    auto& source = state().source;
    if (!source) {
        Log::Error("Tech.Vesk.Client.Assets.AssetBus.Source is null");
        return nullptr;
    }
    auto ref = source->Load(name, assetType);
    if (!ref) Log::Warn(fmt::format("Cannot find asset : {0} with {1}", name, Engine::AssetType::NameOf(assetType)));
    return ref;
}

std::optional<std::string> AssetBus::LoadText(std::string_view name) {
    // Held from the start so that each return below also disposes the reference. The text is
    // copied into the result before that happens.
    DisposeAtEnd ref{LoadAsset(name, Engine::AssetType::Of<Engine::TextAsset>())};
    if (!ref.ref) return std::nullopt;
    const auto& asset = ref.ref->Asset();
    if (!IsAlive(asset)) return std::nullopt;
    auto text = std::dynamic_pointer_cast<Engine::TextAsset>(asset);
    if (!text) {
        Log::Error("Asset type mismatch, " + qualifiedTypeName(asset) + " != TextAsset");
        return std::nullopt;
    }
    return text->text();
}

std::shared_ptr<AssetRef> AssetBus::LoadSprite(std::string_view name) {
    return LoadAsset(name, Engine::AssetType::Of<Engine::Sprite>());
}

std::shared_ptr<AssetRef> AssetBus::LoadTexture2DData(std::string_view name) {
    auto ref = LoadAsset(name, nullptr);
    if (!ref) return nullptr;
    const auto& asset = ref->Asset();
    // An exact match, so a class derived from Texture2D falls through to the error below.
    if (isExactly<Engine::Texture2D>(asset)) return ref;
    if (isExactly<Engine::Sprite>(asset)) {
        // The sprite is needed only until its pixels are copied. The guard disposes its reference
        // on both returns below and on an exception.
        DisposeAtEnd spriteRef{ref};
        const std::string key = "Texture2D:" + std::string(name);
        // A copy that is still in the store is shared and no pixels are read again. For "icon" the
        // key is "Texture2D:icon".
        if (auto found = SceneObjectStore::Find(key)) return found;
        auto sprite = std::static_pointer_cast<Engine::Sprite>(asset);
        const Engine::Rect rect = sprite->textureRect();
        // Fractions are cut off, so 12.7 becomes 12. The same w and h size the copy and the read,
        // which keeps the pixel counts equal.
        const int x = static_cast<int>(rect.x), y = static_cast<int>(rect.y);
        const int w = static_cast<int>(rect.width), h = static_cast<int>(rect.height);
        auto copy = Engine::Texture2D::Create(w, h, Engine::TextureFormat::BGRA32, false, key);
        copy->SetPixels32(sprite->texture()->GetPixels32(x, y, w, h));
        copy->Apply();
        return SceneObjectStore::NewAsset(key, copy);
    }
    Log::Error("Cannot convert " + qualifiedTypeName(asset) + " to Texture2D");
    // The caller gets null and could not release the reference itself.
    ref->Dispose();
    return nullptr;
}

std::string AssetBus::Dump() {
    auto& source = state().source;
    return source ? source->Dump() : std::string("Empty asset source");
}

} // namespace Tech::Vesk::Client::Assets
