#pragma once
// Writes asset bundles (docs/BUNDLE_FORMAT.md): the content pipeline's half
// of the format that AssetBundle reads. Every asset's data is checked as it
// is added (images and sounds decode, JSON parses), so a bundle that builds
// also loads.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/Rect.h"
#include "engine/Vectors.h"

namespace Engine {

/// One asset to pack.
struct BundleAsset {
    std::string name;                      ///< the name it loads by
    std::string type;                      ///< "TextAsset", "Texture2D", "Sprite", "AudioClip", "Font", "Material", "GameObject", "Scene"
    std::string sourcePath;                ///< its path in the source folder, "/"-separated (names the data entry)
    std::vector<uint8_t> data;             ///< the source file's bytes
    std::optional<Vector2> pivot;          ///< sprites: 0..1 of the rectangle (default the centre)
    std::optional<Rect> rect;              ///< sprites: pixels of the image (default all of it)
    std::optional<float> pixelsPerUnit;    ///< sprites (default 100)
};

class AssetBundleBuilder {
public:
    /// A builder of the bundle `name` (not empty).
    explicit AssetBundleBuilder(std::string name);

    const std::string& name() const noexcept { return name_; }
    /// A bundle of scenes: it holds only assets of type "Scene".
    void SetStreamedScenes(bool streamed) { streamedScenes_ = streamed; }
    void AddDependency(std::string bundleName);

    /// Checks and adds one asset; false, with the reason in `error`, when
    /// its type is unknown or wrong for the bundle, its name is taken for
    /// that type, or its data is not what the type needs.
    bool Add(BundleAsset asset, std::string& error);
    std::size_t size() const noexcept { return assets_.size(); }

    /// The index as it will be stored (JSON text).
    std::string IndexText() const;
    /// The ".manifest" text beside the bundle: its name, flags, the source
    /// path of each asset as "- Assets/<path>" and the dependencies.
    std::string ManifestText() const;
    /// The bundle's bytes; empty with the reason in `error` on failure.
    std::vector<uint8_t> Build(std::string& error) const;
    /// Writes the bundle to `path` (replacing it atomically) and its manifest
    /// to `path` + ".manifest"; false with the reason in `error`.
    bool Write(const std::filesystem::path& path, std::string& error) const;

private:
    std::string entryOf(const BundleAsset& asset) const { return "data/" + asset.sourcePath; }

    std::string name_;
    bool streamedScenes_ = false;
    std::vector<std::string> dependencies_;
    std::vector<BundleAsset> assets_;
};

} // namespace Engine
