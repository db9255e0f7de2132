/*
 * Collects assets with their raw bytes and packs them, with a JSON index, into a zip archive in
 * memory. Add checks each asset before storing it, and Build and IndexText rely on that without
 * checking again. Write puts the result of Build on disk next to a text manifest. The index keys,
 * format name, version and type names are the ones AssetBundle::open expects, so a change to the
 * format has to be made on both sides.
 */
#include "engine/AssetBundleBuilder.h"

#include <zip.h>

#include <cstring>
#include <fstream>
#include <set>
#include <stdexcept>
#include <system_error>

#include "engine/AudioClip.h"
#include "engine/Texture2D.h"
#include "engine/internal/BoundedJson.h"

namespace Engine {
namespace {

using json = nlohmann::json;

// Has to match the list in AssetBundle.cpp: a type known only here would produce bundles that the
// loader refuses.
const std::set<std::string>& knownTypes() {
    static const std::set<std::string> types{"TextAsset", "Texture2D", "Sprite",     "AudioClip",
                                             "Font",      "Material",  "GameObject", "Scene"};
    return types;
}

bool checkJsonObject(const std::vector<uint8_t>& data, const char* what, std::string& error) {
    std::string why;
    const json node = detail::ParseBoundedJson(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), why);
    if (node.is_discarded()) return error = std::string("the ") + what + " is not JSON (" + why + ")", false;
    if (!node.is_object()) return error = std::string("the ") + what + " must be a JSON object", false;
    // what is a label for the messages and also a switch: "template" adds the name check that the
    // loader makes on each scene object. Only the root is checked here, not its children or
    // components.
    if (std::string(what) == "template" && (!node.contains("name") || !node["name"].is_string()))
        return error = "the template's root object needs a \"name\" text", false;
    return true;
}

// The index and every data entry, in a deterministic archive: fixed times, sorted order as added.
bool fillArchive(zip_t* archive, const std::string& index, const std::vector<std::pair<std::string, const std::vector<uint8_t>*>>& entries,
                 std::string& error) {
    // Files that are compressed already are stored as they are: deflating
    // them again gains nothing and costs every load an inflate.
    auto compressed = [](const std::string& name) {
        // A case-sensitive match on the end of the name, which must be longer than the extension:
        // "a.png" (5 > 4) is stored as is, "a.PNG" is not.
        for (const char* ext : {".png", ".jpg", ".jpeg", ".ogg", ".flac"})
            if (name.size() > std::strlen(ext) && name.compare(name.size() - std::strlen(ext), std::string::npos, ext) == 0)
                return true;
        return false;
    };
    auto add = [&](const std::string& name, const void* data, size_t size) {
        // The final 0 leaves ownership of the memory with the caller, so the index text and the
        // asset data must live until zip_close has read them.
        zip_source_t* source = zip_source_buffer(archive, data, size, 0);
        if (!source) return false;
        const zip_int64_t at = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (at < 0) {
            // zip_file_add takes over the source only on success; after a failure it still has to
            // be freed here.
            zip_source_free(source);
            return false;
        }
        // A constant time keeps it from varying between builds of the same input. In the DOS date,
        // January 1 is (1 << 5) + 1 = 33 = 0x21, with 0 years after 1980.
        zip_file_set_dostime(archive, static_cast<zip_uint64_t>(at), 0, 0x21, 0);  // 1980-01-01
        if (compressed(name)) zip_set_file_compression(archive, static_cast<zip_uint64_t>(at), ZIP_CM_STORE, 0);
        return true;
    };
    if (!add("index.json", index.data(), index.size())) return error = zip_strerror(archive), false;
    for (const auto& [name, data] : entries)
        if (!add(name, data->data(), data->size())) return error = zip_strerror(archive), false;
    return true;
}

} // namespace

AssetBundleBuilder::AssetBundleBuilder(std::string name) : name_(std::move(name)) {
    // Tests the member because the parameter has been moved from.
    if (name_.empty()) throw std::invalid_argument("an asset bundle needs a name");
}

void AssetBundleBuilder::AddDependency(std::string bundleName) {
    // Empty names are dropped without an error.
    if (!bundleName.empty()) dependencies_.push_back(std::move(bundleName));
}

bool AssetBundleBuilder::Add(BundleAsset asset, std::string& error) {
    if (asset.name.empty()) return error = "an asset needs a name", false;
    if (!knownTypes().contains(asset.type)) return error = "unknown asset type '" + asset.type + "'", false;
    // Each asset is compared with the current value of streamedScenes_, so the flag has to be
    // settled before the first Add.
    if ((asset.type == "Scene") != streamedScenes_)
        return error = streamedScenes_ ? "a bundle of scenes holds only scenes" : "only a bundle of scenes holds scenes",
               false;
    // Source paths must be relative. The search for ".." covers the whole text, so "a..b.png" is
    // refused too. The empty test comes first because front() needs at least one character.
    if (asset.sourcePath.empty() || asset.sourcePath.find("..") != std::string::npos || asset.sourcePath.front() == '/')
        return error = "bad source path '" + asset.sourcePath + "'", false;
    for (const auto& other : assets_) {
        // The loader's rule of one name per type, applied early. The same name under another type
        // passes, but the same source path never does.
        if (other.name == asset.name && other.type == asset.type)
            return error = "the " + asset.type + " name '" + asset.name + "' is taken by " + other.sourcePath, false;
        if (other.sourcePath == asset.sourcePath) return error = "the file is added twice", false;
    }
    std::string why;
    if (asset.type == "Texture2D" || asset.type == "Sprite") {
        // Decoded only to prove that it can be and to learn its size; the bundle keeps the
        // original bytes.
        auto texture = Texture2D::Decode(asset.data, asset.name, &why);
        if (!texture) return error = "not a PNG or JPEG image (" + why + ")", false;
        if (asset.rect) {
            const Rect r = *asset.rect;
            // The rectangle may touch the edges: in an image 64 wide, x = 32 with width 32 gives
            // 64 and passes, while x = 33 gives 65 and fails.
            if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 || r.x + r.width > texture->width() ||
                r.y + r.height > texture->height())
                return error = "the sprite rectangle " + r.ToString() + " leaves the image", false;
        }
    } else if (asset.type == "AudioClip") {
        if (!AudioClip::Decode(asset.data, asset.name, &why)) return error = "not a WAV, OGG or FLAC sound (" + why + ")", false;
    } else if (asset.type == "GameObject") {
        if (!checkJsonObject(asset.data, "template", error)) return false;
    } else if (asset.type == "Material") {
        if (!checkJsonObject(asset.data, "material", error)) return false;
    }
    assets_.push_back(std::move(asset));
    return true;
}

std::string AssetBundleBuilder::IndexText() const {
    json index = {{"format", "vesk-bundle"}, {"version", 1}, {"name", name_}, {"streamedScenes", streamedScenes_},
                  {"dependencies", dependencies_}, {"assets", json::array()}};
    for (const auto& a : assets_) {
        json entry = {{"name", a.name}, {"type", a.type}, {"entry", entryOf(a)}};
        // Optional values are written only when set, so the loader's defaults apply to the rest.
        if (a.pivot) entry["pivot"] = {a.pivot->x, a.pivot->y};
        if (a.rect) entry["rect"] = {a.rect->x, a.rect->y, a.rect->width, a.rect->height};
        if (a.pixelsPerUnit) entry["pixelsPerUnit"] = *a.pixelsPerUnit;
        index["assets"].push_back(std::move(entry));
    }
    return index.dump(2) + "\n";
}

std::string AssetBundleBuilder::ManifestText() const {
    std::string text = "ManifestFileVersion: 1\nAssetBundleName: " + name_ +
                       "\nStreamedSceneAssetBundle: " + (streamedScenes_ ? "true" : "false") + "\nAssets:\n";
    for (const auto& a : assets_) text += "- Assets/" + a.sourcePath + "\n";
    text += "Dependencies:\n";
    for (const auto& d : dependencies_) text += "- " + d + "\n";
    return text;
}

std::vector<uint8_t> AssetBundleBuilder::Build(std::string& error) const {
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* sink = zip_source_buffer_create(nullptr, 0, 0, &zipError);
    if (!sink) {
        error = zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        return {};
    }
    // zip_close and zip_discard each release a reference to the sink. This extra one keeps the
    // buffer readable after the archive is closed.
    zip_source_keep(sink);
    zip_t* archive = zip_open_from_source(sink, ZIP_TRUNCATE, &zipError);
    std::vector<uint8_t> out;
    // Common exit for failures: frees the kept reference and the error state, and returns the
    // empty vector that callers take as failure.
    auto finish = [&](std::string why) {
        error = std::move(why);
        zip_source_free(sink);
        zip_error_fini(&zipError);
        return std::vector<uint8_t>();
    };
    if (!archive) return finish(zip_error_strerror(&zipError));
    const std::string index = IndexText();
    std::vector<std::pair<std::string, const std::vector<uint8_t>*>> entries;
    // Holds pointers into assets_, not copies, so assets_ must not change before zip_close.
    for (const auto& a : assets_) entries.emplace_back(entryOf(a), &a.data);
    std::string why;
    if (!fillArchive(archive, index, entries, why)) {
        zip_discard(archive);
        return finish(why);
    }
    // The data is actually compressed and written here. After a failure the archive is still open,
    // so its message is copied before zip_discard frees it.
    if (zip_close(archive) != 0) {
        why = zip_strerror(archive);
        zip_discard(archive);
        return finish(why);
    }
    zip_stat_t stat;
    if (zip_source_stat(sink, &stat) != 0 || zip_source_open(sink) != 0) return finish("cannot read the built archive");
    out.resize(static_cast<size_t>(stat.size));
    const zip_int64_t read = out.empty() ? 0 : zip_source_read(sink, out.data(), out.size());
    zip_source_close(sink);
    // An error (-1) or a short read both differ from the expected size and count as failure.
    if (read != static_cast<zip_int64_t>(out.size())) return finish("cannot read the built archive");
    zip_source_free(sink);
    zip_error_fini(&zipError);
    return out;
}

bool AssetBundleBuilder::Write(const std::filesystem::path& path, std::string& error) const {
    const auto bytes = Build(error);
    if (bytes.empty()) return false;
    // Writes beside the target and then renames, so a failed write leaves a previous file at the
    // target as it was.
    auto writeAtomically = [&](const std::filesystem::path& target, const void* data, size_t size) {
        const std::filesystem::path temp = target.string() + ".tmp";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
            // Pushes buffered bytes out now, so that a full disk is seen by the test below. The
            // inner scope then closes the file before the rename.
            out.flush();
            if (!out) {
                error = "cannot write '" + temp.string() + "'";
                return false;
            }
        }
        std::error_code ec;
        std::filesystem::rename(temp, target, ec);
        if (ec) {
            std::filesystem::remove(temp, ec);
            error = "cannot write '" + target.string() + "'";
            return false;
        }
        return true;
    };
    std::error_code ec;
    // The result in ec is not examined; a directory that could not be made shows up as a failure
    // to write the temporary file.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    const std::string manifest = ManifestText();
    // The manifest is written only once the bundle has its final name.
    return writeAtomically(path, bytes.data(), bytes.size()) &&
           writeAtomically(path.string() + ".manifest", manifest.data(), manifest.size());
}

} // namespace Engine
