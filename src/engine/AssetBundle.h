#pragma once
// Asset bundles: archives of named assets in the engine's own format (a zip
// container with an index; docs/BUNDLE_FORMAT.md), loaded synchronously from
// a file or from bytes. Main thread only.
//
// Loading reads and checks the index and that every asset's data entry is
// there; a file that is not a bundle, is truncated or damaged, or names a
// bundle that is already loaded, is refused with an engine error and null.
// Assets are decoded on first load and then kept, so a name loads as the
// same object until the asset or the bundle is unloaded. An image asset of
// type Sprite holds two objects of its name: the sprite and its texture.
// A streamed-scene bundle holds scenes, not loadable assets.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Asset.h"

namespace Engine {

namespace detail {
class ZipReader;
}

class AssetBundle final : public Object {
public:
    /// The bundle in the file at `path` (a path, or a "jar:file://<archive>!/<entry>"
    /// path into a package archive, engine/PackageFile.h), or null (engine error logged).
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& path);
    /// The bundle in `bytes` (copied), or null (engine error logged).
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::span<const uint8_t> bytes);
    /// Every loaded bundle, in load order.
    static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
    /// Unloads every loaded bundle (see Unload).
    static void UnloadAllAssetBundles(bool unloadAllObjects);

    ~AssetBundle() override;

    /// True for a bundle of scenes.
    bool isStreamedSceneAssetBundle() const noexcept { return streamedScenes_; }
    /// Names of the bundles this one was built to depend on.
    const std::vector<std::string>& dependencies() const noexcept { return dependencies_; }
    /// One asset as the index lists it.
    struct AssetInfo {
        std::string name;
        std::string type;   ///< "Sprite", "AudioClip", ...
        std::string entry;  ///< the zip entry of its data
    };
    /// The index's assets, in index order.
    std::vector<AssetInfo> GetAllAssets() const;
    /// The asset names, in index order (scene names for a scene bundle).
    std::vector<std::string> GetAllAssetNames() const;
    bool Contains(std::string_view name) const;

    /// The asset named `name` that is a `type` (null: any), or null: the
    /// name is unknown, no object of that name is of that type, its data does
    /// not decode (engine error), or the bundle is unloaded or holds scenes.
    std::shared_ptr<Object> LoadAsset(std::string_view name, const AssetType* type = nullptr);
    template <class T>
    std::shared_ptr<T> LoadAsset(std::string_view name) {
        return std::dynamic_pointer_cast<T>(LoadAsset(name, AssetType::Of<T>()));
    }

    /// Unloads the bundle: with `unloadAllLoadedObjects` every object loaded
    /// from it is destroyed too, otherwise they stay. The bundle is
    /// destroyed either way; a second call does nothing.
    void Unload(bool unloadAllLoadedObjects);

    /// Forgets `object` if this bundle loaded it (so a later load decodes
    /// the asset anew); true when it did.
    bool ForgetLoaded(const Object& object);

private:
    struct Entry {
        std::string name;
        std::string type;
        std::string data;           // zip entry of the asset's data
        std::vector<float> pivot;   // sprites
        std::vector<float> rect;    // sprites, empty: the whole texture
        float pixelsPerUnit = 100;  // sprites
        std::vector<std::shared_ptr<Object>> loaded;  // main object first
    };

    AssetBundle(std::string name, std::unique_ptr<detail::ZipReader> zip);
    static std::shared_ptr<AssetBundle> open(std::unique_ptr<detail::ZipReader> zip, const std::string& where);
    bool decode(Entry& entry);
    bool decodeTemplate(Entry& entry, const std::vector<uint8_t>& bytes, std::string& error);
    bool decodeMaterial(Entry& entry, const std::vector<uint8_t>& bytes, std::string& error);
    std::shared_ptr<Object> lookup(std::string_view name, const AssetType* type);
    void fail(const Entry& entry, const std::string& why) const;

    std::unique_ptr<detail::ZipReader> zip_;
    bool streamedScenes_ = false;
    std::vector<std::string> dependencies_;
    std::vector<Entry> entries_;
    std::set<std::string, std::less<>> decoding_;  // entries being decoded (asset fields can refer back)
};

/// Static facade over asset memory.
class Resources {
public:
    /// Unloads one asset from memory: it is destroyed, and the bundle that
    /// loaded it decodes it anew on its next load. Scene objects and
    /// components cannot be unloaded one by one (std::invalid_argument:
    /// unload their bundle instead); null or destroyed objects are ignored.
    static void UnloadAsset(const std::shared_ptr<Object>& asset);
};

} // namespace Engine
