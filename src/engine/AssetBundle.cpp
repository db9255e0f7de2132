/*
 * Opens zip archives that carry a JSON index, checks that index as a whole, and turns the listed
 * entries into engine objects on demand. Both loaders hand a zip reader to open, which puts the
 * finished bundle on a shared list. LoadAsset goes through lookup, which decodes an entry on first
 * request and keeps the objects in it. Materials and templates can refer to other assets, so their
 * decoders call back into lookup, and decoding_ stops a cycle. Unload takes the bundle off the
 * list before destroying it; Resources::UnloadAsset walks the same list to clear cached objects.
 */
#include "engine/AssetBundle.h"

#include <algorithm>
#include <fstream>
#include <functional>

#include "engine/AudioClip.h"
#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/PackageFile.h"
#include "engine/Font.h"
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Material.h"
#include "engine/Sprite.h"
#include "engine/TextAsset.h"
#include "engine/Texture2D.h"
#include "engine/TypeName.h"
#include "engine/internal/BoundedJson.h"
#include "engine/internal/ZipReader.h"
#include "engine/internal/Alive.h"

namespace Engine {
namespace {

using json = nlohmann::json;

constexpr const char* kIndexEntry = "index.json";
constexpr const char* kFormat = "vesk-bundle";
constexpr int kVersion = 1;
// Size limits handed to ZipReader::Read: 16 << 20 is 16,777,216 bytes (16 MiB) for the index, and
// the next one allows 256 MiB for one asset's data.
constexpr std::uint64_t kMaxIndexBytes = 16u << 20;
constexpr std::uint64_t kMaxEntryBytes = 256u << 20;

// Types an index may list. A type added here also needs a branch in decode, which handles each of
// these but "Scene". The transparent std::less<> permits searches by string_view without building
// a string.
const std::set<std::string, std::less<>>& knownTypes() {
    static const std::set<std::string, std::less<>> types{"TextAsset", "Texture2D", "Sprite",   "AudioClip",
                                                          "Font",      "Material",  "GameObject", "Scene"};
    return types;
}

// Shares ownership of each loaded bundle, in load order. Callers get the live vector by reference,
// so a loop that unloads bundles has to run over a copy.
std::vector<std::shared_ptr<AssetBundle>>& loadedBundles() {
    static std::vector<std::shared_ptr<AssetBundle>> bundles;
    return bundles;
}

std::string inQuotes(std::string_view text) {
    // Built by appending: GCC 12 warns falsely about "'" + std::string(...).
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    out.append(text);
    out += '\'';
    return out;
}

// Reads an optional array of numbers of one of the allowed sizes.
bool readNumbers(const json& object, const char* key, std::vector<float>& out, std::initializer_list<size_t> sizes,
                 std::string& error) {
    auto it = object.find(key);
    // A missing key is a success that leaves out untouched; that is how callers keep their
    // defaults.
    if (it == object.end()) return true;
    const bool sizeOk = it->is_array() && std::find(sizes.begin(), sizes.end(), it->size()) != sizes.end();
    // sizeOk must be tested first, because the elements are only worth walking once the value is
    // known to be an array.
    if (!sizeOk || !std::all_of(it->begin(), it->end(), [](const json& v) { return v.is_number(); })) {
        // Names the first allowed size only, which is exact as long as callers pass a single size,
        // as they do here.
        error = std::string("\"") + key + "\" must be an array of " + std::to_string(*sizes.begin()) + " numbers";
        return false;
    }
    out.clear();
    for (const auto& v : *it) out.push_back(v.get<float>());
    return true;
}

bool readVector3(const json& object, const char* key, Vector3& out, std::string& error) {
    std::vector<float> v;
    if (!readNumbers(object, key, v, {3}, error)) return false;
    // Empty after a successful read means the key was absent, since a size of 3 rules out an empty
    // array. The caller's vector then keeps its value.
    if (!v.empty()) out = {v[0], v[1], v[2]};
    return true;
}

bool readVector2(const json& object, const char* key, Vector2& out, std::string& error) {
    std::vector<float> v;
    if (!readNumbers(object, key, v, {2}, error)) return false;
    if (!v.empty()) out = {v[0], v[1]};
    return true;
}

// A template's scene object and its subtree; null with `error` on a fault
// in its structure. Faults of single components and fields are logged and
// skipped, as a missing script would be.
std::shared_ptr<GameObject> buildObject(const json& node, const AssetLookup& assets, const std::string& where,
                                        std::string& error) {
    // The comma expression stores the message first and then yields nullptr as the return value;
    // the same form is used for the other early exits.
    if (!node.is_object()) return error = "a scene object must be a JSON object", nullptr;
    auto name = node.find("name");
    if (name == node.end() || !name->is_string()) return error = "a scene object needs a \"name\" text", nullptr;
    auto object = GameObject::CreateTemplate(name->get<std::string>());
    // From here on the object exists, so a structural fault has to leave through failWith, which
    // destroys the half-built object. The name is read for the message before that happens.
    auto failWith = [&](std::string why) -> std::shared_ptr<GameObject> {
        error = "scene object " + inQuotes(object->name()) + ": " + why;
        DestroyImmediate(object);
        return nullptr;
    };
    if (auto active = node.find("active"); active != node.end()) {
        if (!active->is_boolean()) return failWith("\"active\" must be true or false");
        object->SetActive(active->get<bool>());
    }
    if (auto layer = node.find("layer"); layer != node.end()) {
        // Stays -1 when "layer" is neither an integer nor a text, so 2.5 or true is refused by the
        // same range check that refuses 32.
        int number = -1;
        if (layer->is_number_integer()) number = layer->get<int>();
        else if (layer->is_string()) number = LayerMask::NameToLayer(layer->get<std::string>());
        if (number < 0 || number > 31) return failWith("\"layer\" must be 0..31 or a known layer name");
        object->setLayer(number);
    }
    // Starting from the current transform values means that a key the node omits writes back what
    // was already there. All three are read before any is set.
    Vector3 position = object->transform().localPosition();
    Vector3 euler = object->transform().localEulerAngles();
    Vector3 scale = object->transform().localScale();
    std::string why;
    if (!readVector3(node, "position", position, why) || !readVector3(node, "eulerAngles", euler, why) ||
        !readVector3(node, "scale", scale, why))
        return failWith(why);
    object->transform().setLocalPosition(position);
    object->transform().setLocalEulerAngles(euler);
    object->transform().setLocalScale(scale);
    if (auto rect = node.find("rect"); rect != node.end()) {
        if (!rect->is_object()) return failWith("\"rect\" must be an object");
        // The values are read straight into the new component's members, so keys missing from
        // "rect" leave its own initial values in place.
        RectTransform& rt = object->AddRectTransform();
        if (!readVector2(*rect, "anchorMin", rt.anchorMin, why) || !readVector2(*rect, "anchorMax", rt.anchorMax, why) ||
            !readVector2(*rect, "pivot", rt.pivot, why) ||
            !readVector2(*rect, "anchoredPosition", rt.anchoredPosition, why) ||
            !readVector2(*rect, "sizeDelta", rt.sizeDelta, why))
            return failWith(why);
    }
    if (auto components = node.find("components"); components != node.end()) {
        if (!components->is_array()) return failWith("\"components\" must be an array");
        for (const auto& c : *components) {
            // c.end() stands in for "no type" when c is not an object, which lets the next line
            // cover both cases with one comparison.
            auto type = c.is_object() ? c.find("type") : c.end();
            if (type == c.end() || !type->is_string()) return failWith("a component needs a \"type\" text");
            const std::string typeName = type->get<std::string>();
            std::shared_ptr<Component> component;
            // A throwing constructor costs only this component: component stays null, the fault is
            // logged, and the loop goes on with the next one.
            try {
                component = object->AddComponent(typeName);  // logs an unknown type
            } catch (...) {
                Debug::LogError("Can't add component " + inQuotes(typeName) + " to " + inQuotes(object->name()) + " in " +
                                where + ": its constructor threw " + DescribeCurrentException());
            }
            if (!component) continue;
            // Applied before the fields are set. A value that is not a boolean is passed over and
            // the component keeps its own state.
            if (auto enabled = c.find("enabled"); enabled != c.end() && enabled->is_boolean())
                component->setEnabled(enabled->get<bool>());
            auto fields = c.find("fields");
            if (fields == c.end()) continue;
            // A "fields" of the wrong shape is a structural fault and ends the whole template,
            // unlike a single bad field below, which is logged and skipped.
            if (!fields->is_object()) return failWith("the \"fields\" of " + typeName + " must be an object");
            for (const auto& [fieldName, value] : fields->items()) {
                const ComponentField* field = ComponentRegistry::FindField(typeName, fieldName);
                // Preset for the case where FindField gives null; otherwise Read or the catch
                // block supplies the reason.
                std::string fieldError = "no such field";
                try {
                    // Success jumps straight to the next field; a null field, a failed Read and an
                    // exception all fall through to the log line.
                    if (field && field->Read(*component, value, assets, fieldError)) continue;
                } catch (...) {
                    fieldError = "its setter threw " + DescribeCurrentException();
                }
                Debug::LogError("Can't set field " + inQuotes(fieldName) + " of " + typeName + " on " +
                                inQuotes(object->name()) + " in " + where + ": " + fieldError);
            }
        }
    }
    if (auto children = node.find("children"); children != node.end()) {
        if (!children->is_array()) return failWith("\"children\" must be an array");
        for (const auto& c : *children) {
            // The recursion fills error with a text that names the innermost faulty object. That
            // is why a failed child is not passed through failWith, which would replace the text
            // with this object's name.
            auto child = buildObject(c, assets, where, error);
            if (!child) {
                DestroyImmediate(object);
                return nullptr;
            }
            // The child is attached only when its own subtree is complete, and siblings are
            // attached in array order.
            child->SetParent(object, false);
        }
    }
    return object;
}

} // namespace

AssetBundle::AssetBundle(std::string name, std::unique_ptr<detail::ZipReader> zip)
    : Object(std::move(name)), zip_(std::move(zip)) {}

// Defined here because the header only forward-declares ZipReader, and unique_ptr needs the
// complete type to delete it.
AssetBundle::~AssetBundle() = default;

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& path) {
    std::string error;
    const std::string where = "the file " + inQuotes(path.string());
    // A bundle inside the package archive is read whole, then opened from memory.
    if (ParseJarPath(path.string())) {
        auto bytes = ReadPackageFile(path.string(), error);
        // Without bytes there is no zip either, so one branch reports both failures. An empty
        // error text at that point is reported as an entry that does not exist.
        auto zip = bytes ? detail::ZipReader::Open(std::move(*bytes), error) : nullptr;
        if (!zip) {
            Debug::LogError("Can't load an asset bundle from " + where + ": " + (error.empty() ? "no such entry" : error));
            return nullptr;
        }
        return open(std::move(zip), where);
    }
    auto zip = detail::ZipReader::Open(path, error);
    if (!zip) {
        Debug::LogError("Can't load an asset bundle from " + where + ": " + error);
        return nullptr;
    }
    return open(std::move(zip), where);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::span<const uint8_t> bytes) {
    std::string error;
    const std::string where = std::to_string(bytes.size()) + " bytes";
    // Entries are read lazily, long after this call, so the reader gets its own copy and the
    // caller may release the buffer at once.
    auto zip = detail::ZipReader::Open(std::vector<uint8_t>(bytes.begin(), bytes.end()), error);
    if (!zip) {
        Debug::LogError("Can't load an asset bundle from " + where + ": " + error);
        return nullptr;
    }
    return open(std::move(zip), where);
}

// Validates the index before anyone can see the bundle. Joining loadedBundles is the last step, so
// a refusal at any earlier point drops the local pointers and leaves the list as it was.
std::shared_ptr<AssetBundle> AssetBundle::open(std::unique_ptr<detail::ZipReader> zip, const std::string& where) {
    auto refuse = [&](const std::string& why) -> std::shared_ptr<AssetBundle> {
        Debug::LogError("Can't load an asset bundle from " + where + ": " + why);
        return nullptr;
    };
    std::string error;
    auto indexBytes = zip->Read(kIndexEntry, kMaxIndexBytes, error);
    if (!indexBytes) return refuse("it has no readable index (" + error + ")");
    const json index = detail::ParseBoundedJson(
        std::string_view(reinterpret_cast<const char*>(indexBytes->data()), indexBytes->size()), error);
    // The parser reports bad input through a discarded value, not an exception; error holds its
    // reason.
    if (index.is_discarded()) return refuse("its index is not JSON (" + error + ")");
    // json::value would throw on a "format" that is not a text.
    const auto format = index.is_object() ? index.find("format") : index.end();
    if (format == index.end() || !format->is_string() || format->get_ref<const std::string&>() != kFormat)
        return refuse("its index is not a Vesk bundle index");
    // contains has to come first, because operator[] on a const json object must not be used with
    // a missing key.
    if (!index.contains("version") || !index["version"].is_number_integer() || index["version"].get<int>() != kVersion)
        return refuse("its index version is not " + std::to_string(kVersion) + " (rebuild the bundle)");
    auto name = index.find("name");
    if (name == index.end() || !name->is_string() || name->get_ref<const std::string&>().empty())
        return refuse("its index has no bundle name");
    // Names are unique among loaded bundles. Unload removes a bundle from this list, which frees
    // its name for another load.
    for (const auto& loaded : loadedBundles())
        if (loaded->name() == name->get_ref<const std::string&>())
            return refuse("a bundle named " + inQuotes(loaded->name()) + " is already loaded (unload it first)");

    // Uses new because the constructor is private and make_shared could not reach it. The zip
    // reader moves into the bundle here, so later checks go through bundle->zip_.
    std::shared_ptr<AssetBundle> bundle(new AssetBundle(name->get<std::string>(), std::move(zip)));
    // Has to be read before the assets, since the type check on each asset compares against this
    // flag. A missing key means an ordinary bundle.
    if (auto streamed = index.find("streamedScenes"); streamed != index.end()) {
        if (!streamed->is_boolean()) return refuse("\"streamedScenes\" must be true or false");
        bundle->streamedScenes_ = streamed->get<bool>();
    }
    if (auto deps = index.find("dependencies"); deps != index.end()) {
        if (!deps->is_array()) return refuse("\"dependencies\" must be an array of names");
        for (const auto& d : *deps) {
            if (!d.is_string()) return refuse("\"dependencies\" must be an array of names");
            bundle->dependencies_.push_back(d.get<std::string>());
        }
    }
    auto assets = index.find("assets");
    if (assets == index.end() || !assets->is_array()) return refuse("its index has no \"assets\" array");
    // Pairs of name and type already met. "hero" may be listed once as a Texture2D and once as a
    // Sprite, but not twice as a Sprite.
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& a : *assets) {
        if (!a.is_object()) return refuse("an asset of its index is not an object");
        Entry entry;
        // Copies a required text out of the asset; a missing key, a value that is not a text and
        // an empty text all count as absent.
        auto text = [&](const char* key, std::string& out) {
            auto it = a.find(key);
            if (it == a.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return false;
            out = it->get<std::string>();
            return true;
        };
        if (!text("name", entry.name)) return refuse("an asset of its index has no name");
        if (!text("type", entry.type) || !knownTypes().contains(entry.type))
            return refuse("the asset " + inQuotes(entry.name) + " has no known type");
        // The two sides must agree: a Scene in an ordinary bundle (true != false) and a TextAsset
        // in a bundle of scenes (false != true) are both refused.
        if ((entry.type == "Scene") != bundle->streamedScenes_)
            return refuse("the asset " + inQuotes(entry.name) + " is a " + entry.type +
                          (bundle->streamedScenes_ ? " in a bundle of scenes" : ", and only bundles of scenes hold scenes"));
        // Checks only that the entry exists. Its bytes are read and decoded at the first load, so
        // a damaged image shows up there and not here.
        if (!text("entry", entry.data) || !bundle->zip_->Contains(entry.data))
            return refuse("the data entry of the asset " + inQuotes(entry.name) + " is missing");
        if (!seen.emplace(entry.name, entry.type).second)
            return refuse("the asset " + inQuotes(entry.name) + " (" + entry.type + ") is listed twice");
        // Both stay empty when absent, and decode then falls back to the centre pivot and the
        // whole image.
        if (!readNumbers(a, "pivot", entry.pivot, {2}, error) || !readNumbers(a, "rect", entry.rect, {4}, error))
            return refuse("the asset " + inQuotes(entry.name) + ": " + error);
        if (auto ppu = a.find("pixelsPerUnit"); ppu != a.end()) {
            // Zero and negative values are refused; a missing key keeps the default of 100 from
            // Entry.
            if (!ppu->is_number() || !(ppu->get<float>() > 0))
                return refuse("the asset " + inQuotes(entry.name) + ": \"pixelsPerUnit\" must be a number > 0");
            entry.pixelsPerUnit = ppu->get<float>();
        }
        bundle->entries_.push_back(std::move(entry));
    }
    loadedBundles().push_back(bundle);
    return bundle;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() { return loadedBundles(); }

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
    // Loops over a copy because Unload erases from the live list, which would invalidate the
    // iterators of a loop over it. The copy also keeps each bundle alive until its turn.
    for (const auto& bundle : std::vector(loadedBundles())) bundle->Unload(unloadAllObjects);
}

std::vector<AssetBundle::AssetInfo> AssetBundle::GetAllAssets() const {
    std::vector<AssetInfo> out;
    for (const auto& entry : entries_) out.push_back({entry.name, entry.type, entry.data});
    return out;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    // Several entries can share a name under different types, so repeats are dropped. The linear
    // search keeps index order, which a sorted set would lose.
    for (const auto& entry : entries_)
        if (std::find(names.begin(), names.end(), entry.name) == names.end()) names.push_back(entry.name);
    return names;
}

bool AssetBundle::Contains(std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
}

// Only logs; each caller still has to return its own failure value.
void AssetBundle::fail(const Entry& entry, const std::string& why) const {
    Debug::LogError("Can't load the asset " + inQuotes(entry.name) + " (" + entry.type + ") of the asset bundle " +
                    inQuotes(name()) + ": " + why);
}

std::shared_ptr<Object> AssetBundle::LoadAsset(std::string_view name, const AssetType* type) {
    // Must come before lookup: Unload releases zip_, which decode dereferences.
    if (isDestroyed()) {
        Debug::LogError("Can't load the asset " + inQuotes(name) + ": its asset bundle is unloaded");
        return nullptr;
    }
    if (streamedScenes_) {
        Debug::LogError("Can't load the asset " + inQuotes(name) + " from the asset bundle " + inQuotes(this->name()) +
                        ": it is a bundle of scenes");
        return nullptr;
    }
    return lookup(name, type);
}

// Tries the entries of that name in index order and returns the first object the type accepts. If
// "hero" is listed as a Texture2D and then as a Sprite, a request for the sprite decodes the
// texture entry, finds no match and moves on. Decoding can re-enter this method, and the entry
// reference stays valid because entries_ does not change size after open.
std::shared_ptr<Object> AssetBundle::lookup(std::string_view name, const AssetType* type) {
    for (auto& entry : entries_) {
        if (entry.name != name) continue;
        // Objects may have been destroyed elsewhere while cached here. Dropping them first means
        // that an entry with nothing left is decoded again.
        std::erase_if(entry.loaded, [](const std::shared_ptr<Object>& o) { return !detail::alive(o); });
        if (entry.loaded.empty()) {
            // An entry stays empty while it is being decoded, so a reference back to it would
            // recurse without end. Example: material "A" whose mainTexture names "A" arrives here
            // with the key "A\nMaterial" already in the set.
            if (decoding_.contains(entry.name + "\n" + entry.type)) {
                fail(entry, "it refers to itself through its asset fields");
                return nullptr;
            }
            // decode has logged the reason; another entry of the same name may still fit.
            if (!decode(entry)) continue;
        }
        // A Sprite entry holds the sprite and then its texture, so a request for a Texture2D can
        // be met by a Sprite entry.
        for (const auto& object : entry.loaded)
            if (AssetType::Accepts(type, object)) return object;
    }
    return nullptr;
}

// Either fills entry.loaded and returns true, or logs one reason through fail and returns false
// without touching entry.loaded, so the next request tries again.
bool AssetBundle::decode(Entry& entry) {
    std::string error;
    auto bytes = zip_->Read(entry.data, kMaxEntryBytes, error);
    if (!bytes) {
        fail(entry, error);
        return false;
    }
    const std::string key = entry.name + "\n" + entry.type;
    decoding_.insert(key);
    // Removes the key on each way out, including early returns and exceptions. A key left behind
    // would make later loads of this entry report a cycle. It refers to key, which is declared
    // earlier and so outlives it.
    struct Done {
        std::set<std::string, std::less<>>& set;
        const std::string& key;
        ~Done() { set.erase(key); }
    } done{decoding_, key};

    std::vector<std::shared_ptr<Object>> loaded;
    if (entry.type == "TextAsset") {
        loaded.push_back(TextAsset::Create(entry.name, std::string(bytes->begin(), bytes->end())));
    } else if (entry.type == "Texture2D" || entry.type == "Sprite") {
        auto texture = Texture2D::Decode(*bytes, entry.name, &error);
        if (!texture) return fail(entry, "its image does not decode (" + error + ")"), false;
        if (entry.type == "Sprite") {
            // Covers the whole image unless the index gave a rectangle; the pivot below likewise
            // defaults to the centre.
            Rect rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
            if (entry.rect.size() == 4) rect = {entry.rect[0], entry.rect[1], entry.rect[2], entry.rect[3]};
            Vector2 pivot{0.5f, 0.5f};
            if (entry.pivot.size() == 2) pivot = {entry.pivot[0], entry.pivot[1]};
            // Turns an exception from Sprite::Create into a logged failure, so the caller of
            // LoadAsset gets null.
            try {
                loaded.push_back(Sprite::Create(texture, rect, pivot, entry.pixelsPerUnit, entry.name));
            } catch (const std::exception& e) {
                return fail(entry, e.what()), false;
            }
        }
        // Added after the sprite, if there is one, because a load without a type returns the first
        // object.
        loaded.push_back(texture);
    } else if (entry.type == "AudioClip") {
        auto clip = AudioClip::Decode(*bytes, entry.name, &error);
        if (!clip) return fail(entry, "its sound does not decode (" + error + ")"), false;
        loaded.push_back(clip);
    } else if (entry.type == "Font") {
        loaded.push_back(Font::Create(entry.name, std::move(*bytes)));
    } else if (entry.type == "Material") {
        // The helper stores its result in entry.loaded itself. Returning here matters, as the
        // assignment at the end would replace it with the empty local vector.
        if (!decodeMaterial(entry, *bytes, error)) return fail(entry, error), false;
        return true;
    } else if (entry.type == "GameObject") {
        if (!decodeTemplate(entry, *bytes, error)) return fail(entry, error), false;
        return true;
    } else {
        return fail(entry, "assets of this type cannot be loaded"), false;
    }
    entry.loaded = std::move(loaded);
    return true;
}

bool AssetBundle::decodeTemplate(Entry& entry, const std::vector<uint8_t>& bytes, std::string& error) {
    const json node = detail::ParseBoundedJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
    if (node.is_discarded()) return error = "its template is not JSON (" + error + ")", false;
    // References are resolved by lookup, so they find assets of this bundle only; dependencies_ is
    // not consulted. Going through lookup also puts nested loads under the cycle check.
    AssetLookup assets = [this](std::string_view name, const AssetType* type) { return lookup(name, type); };
    auto object = buildObject(node, assets, "the template " + inQuotes(entry.name), error);
    if (!object) return false;
    entry.loaded = {object};
    return true;
}

// Builds the material from optional keys and stores it only at the end, so a bad key leaves the
// entry empty. It returns its reason in error, which decode logs.
bool AssetBundle::decodeMaterial(Entry& entry, const std::vector<uint8_t>& bytes, std::string& error) {
    const json node = detail::ParseBoundedJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
    if (node.is_discarded() || !node.is_object()) return error = "its material is not a JSON object", false;
    auto material = Material::Create(entry.name);
    AssetLookup assets = [this](std::string_view name, const AssetType* type) { return lookup(name, type); };
    if (auto shader = node.find("shader"); shader != node.end()) {
        if (!shader->is_string()) return error = "\"shader\" must be a text", false;
        material->setShaderName(shader->get<std::string>());
    }
    if (auto color = node.find("color"); color != node.end()) {
        Color c;
        if (!detail::readValue(*color, c, assets, error)) return error = "\"color\": " + error, false;
        material->setColor(c);
    }
    if (auto texture = node.find("mainTexture"); texture != node.end()) {
        std::shared_ptr<Texture2D> t;
        // Reading the value can load the texture through assets, which means a nested lookup and
        // decode while this material's key is still in decoding_.
        if (!detail::readValue(*texture, t, assets, error)) return error = "\"mainTexture\": " + error, false;
        material->setMainTexture(std::move(t));
    }
    entry.loaded = {material};
    return true;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (isDestroyed()) return;
    // The list may hold the last reference, and erasing it would destroy this object in the middle
    // of the method.
    auto keepAlive = shared_from_this();
    std::erase_if(loadedBundles(), [this](const std::shared_ptr<AssetBundle>& b) { return b.get() == this; });
    // All cached objects are moved out before any is destroyed, so the entries are already empty
    // when destruction starts. Without the flag, only the bundle's own references are dropped when
    // this vector goes out of scope.
    std::vector<std::shared_ptr<Object>> objects;
    for (auto& entry : entries_) {
        for (auto& object : entry.loaded) objects.push_back(std::move(object));
        entry.loaded.clear();
    }
    if (unloadAllLoadedObjects)
        for (const auto& object : objects) DestroyImmediate(object);
    zip_.reset();
    DestroyImmediate(keepAlive);
}

// Compares by address and clears only the cache; destroying the object is left to the caller.
bool AssetBundle::ForgetLoaded(const Object& object) {
    for (auto& entry : entries_) {
        auto it = std::find_if(entry.loaded.begin(), entry.loaded.end(),
                               [&](const std::shared_ptr<Object>& o) { return o.get() == &object; });
        if (it == entry.loaded.end()) continue;
        // A sprite and its texture come and go together.
        entry.loaded.clear();
        return true;
    }
    return false;
}

void Resources::UnloadAsset(const std::shared_ptr<Object>& asset) {
    if (!detail::alive(asset)) return;
    // Tested after the null and destroyed check, since the message reads the asset's name.
    if (std::dynamic_pointer_cast<GameObject>(asset) || std::dynamic_pointer_cast<Component>(asset))
        throw std::invalid_argument("UnloadAsset: " + inQuotes(asset->name()) +
                                    " is a scene object or component; unload its asset bundle instead");
    // The caches are cleared before the object is destroyed, so no bundle still lists it
    // afterwards. For a sprite the texture is forgotten too, and the next load decodes both anew.
    for (const auto& bundle : loadedBundles()) bundle->ForgetLoaded(*asset);
    DestroyImmediate(asset);
}

} // namespace Engine
