/*
 * Finds the bundle that holds an asset and leaves the loading to the wrapper of that bundle. Init
 * or InitDesc fill the bundle list and the asset mapping, which Load follows from asset name to
 * bundle name to wrapper. Bundle files and bytes are registered separately. Their lookups and
 * GetAssetBundleRef normalize the bundle name first, while Find and the asset mapping compare
 * names as given. Everything lives in one shared state object, which Clear empties.
 */
#include "client/assets/stores/AssetBundleStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "lite/core/Exception.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Assets {

using Logger::Log;
using json = nlohmann::json;

namespace {

constexpr std::string_view kBundleSuffix = ".assetbundle";
// A description is an array of flat objects; anything nested deeper is not one.
constexpr int kMaxDescDepth = 8;
// Log lines show at most this much of a text that came from outside.
constexpr size_t kMaxLoggedText = 512;

// The one place that reads description JSON with a bound on nesting.
json parseBounded(std::string_view text, int maxDepth) {
    bool tooDeep = false;
    // Returning false only discards a value and the parser reads on, so the flag is needed to
    // reject the whole text. Depth starts at 0 for the outermost value: in [{"deps":["a"]}] the
    // string "a" is at depth 3, well within the limit of 8.
    auto limit = [&](int depth, json::parse_event_t, json&) {
        if (depth > maxDepth) tooDeep = true;
        return !tooDeep;
    };
    // The two false arguments turn off exceptions and comment support. Malformed text gives a
    // discarded value, which is not an array, so InitDesc reports it as a format error.
    json value = json::parse(text.begin(), text.end(), limit, false, false);
    return tooDeep ? json(json::value_t::discarded) : value;
}

std::string clipped(std::string_view text) {
    // A text of 600 characters is logged as its first 512 followed by "... (600 characters)"; one
    // of exactly 512 is shown whole.
    if (text.size() <= kMaxLoggedText) return std::string(text);
    return std::string(text.substr(0, kMaxLoggedText)) + "... (" + std::to_string(text.size()) + " characters)";
}

} // namespace

AssetBundleStore::State& AssetBundleStore::state() {
    return FacadeContext<State>::Get();
}

std::string AssetBundleStore::normalAssetBundleName(std::string_view name) {
    if (name.empty()) return {};
    std::string out(name);
    // The parameter is unsigned because tolower is undefined for negative values other than EOF,
    // which a plain char can hold for non-ASCII bytes.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Lowering the case first lets the suffix match in any spelling: "UI.AssetBundle" becomes
    // "ui". A name made of the suffix alone becomes empty, which the callers treat as no name.
    if (out.size() >= kBundleSuffix.size() && out.ends_with(kBundleSuffix)) out.resize(out.size() - kBundleSuffix.size());
    return out;
}

// The index holds positions in assetBundles, so the list may only grow at its end or be cleared
// together with the index; removing a single entry would shift the others.
void AssetBundleStore::store(const std::shared_ptr<AssetBundleWrapper>& wrapper) {
    auto& s = state();
    if (auto it = s.bundleIndex.find(wrapper->Name()); it != s.bundleIndex.end()) {
        s.assetBundles[it->second] = wrapper;  // a replaced bundle keeps its place
        return;
    }
    // The size is read before the push, when it equals the position the new wrapper will get: 3 in
    // a list of three.
    s.bundleIndex.emplace(wrapper->Name(), s.assetBundles.size());
    s.assetBundles.push_back(wrapper);
}

std::shared_ptr<AssetBundleWrapper> AssetBundleStore::Find(std::string_view name) {
    auto& s = state();
    auto it = s.bundleIndex.find(std::string(name));
    return it == s.bundleIndex.end() ? nullptr : s.assetBundles[it->second];
}

// Replaces the bundles, the asset mapping and the path finder; bundle files and bytes already
// registered stay.
void AssetBundleStore::Init(const std::vector<std::pair<std::string, std::vector<std::string>>>& bundleInfo,
                            const std::unordered_map<std::string, std::string>& assetMap, PathFinder finder) {
    auto& s = state();
    s.assetBundles.clear();
    s.bundleIndex.clear();
    for (const auto& [name, deps] : bundleInfo) store(std::make_shared<AssetBundleWrapper>(name, deps));
    s.resMapping = assetMap;
    s.assetBundlePathFinder = std::move(finder);
}

// Adds to what is stored, unlike Init. The element {"name":"ui","deps":["base"],"assets":["icon"]}
// stores bundle "ui" with the dependency "base" and maps "icon" to "ui".
void AssetBundleStore::InitDesc(std::string_view text) {
    if (text.empty()) {
        Log::Error("Desc josn is empty");
        return;
    }
    const json desc = parseBounded(text, kMaxDescDepth);
    if (!desc.is_array()) {
        Log::Error("Desc josn format error : " + clipped(text));
        return;
    }
    auto& s = state();
    for (const auto& element : desc) {
        // Each element has its own guard, so a bad one is logged and the rest are still read. The
        // bundle is stored before its assets, so a bad asset entry leaves the bundle and the
        // assets ahead of it in place.
        try {
            const std::string name = element.at("name").get<std::string>();
            std::vector<std::string> deps;
            if (element.contains("deps")) {
                const auto& d = element.at("deps");
                if (!d.is_array()) throw std::invalid_argument("\"deps\" of " + name + " is not an array");
                for (const auto& dep : d) deps.push_back(dep.get<std::string>());
            }
            store(std::make_shared<AssetBundleWrapper>(name, std::move(deps)));
            if (element.contains("assets")) {
                const auto& assets = element.at("assets");
                if (!assets.is_array()) throw std::invalid_argument("\"assets\" of " + name + " is not an array");
                // An asset listed by two bundles ends up with the one read last.
                for (const auto& asset : assets) s.resMapping[asset.get<std::string>()] = name;
            }
            Log::Debug("Add AssetBundle : " + name);
        } catch (...) {
            auto ex = std::current_exception();
            Log::Error("Init AssetBundleStore error : " + ExceptionMessage(ex), ex);
        }
    }
}

void AssetBundleStore::AddAssetBundleFile(std::string_view name, std::string filename) {
    const std::string key = normalAssetBundleName(name);
    if (key.empty() || filename.empty()) return;
    auto& files = state().assetBundleFiles;
    // The check uses the normalized name, so registering "UI" after "ui.assetbundle" throws and
    // the first file stays.
    if (files.contains(key)) throw std::invalid_argument("AssetBundleStore: the bundle file of '" + key + "' is already registered");
    Log::Debug("Add AssetBundle file " + key + " => " + filename + " ");
    files.emplace(key, std::move(filename));
}

void AssetBundleStore::AddAssetBundleBytes(std::string_view name, Bytes data) {
    const std::string key = normalAssetBundleName(name);
    if (key.empty() || !data) return;
    auto& all = state().assetBundleBytes;
    if (all.contains(key)) throw std::invalid_argument("AssetBundleStore: the bundle data of '" + key + "' is already registered");
    Log::Debug(fmt::format("Add AssetBundle data {0} => {1} bytes ", key, data->size()));
    all.emplace(key, std::move(data));
}

std::string AssetBundleStore::FindAssetBundleFile(std::string_view name) {
    const std::string key = normalAssetBundleName(name);
    if (key.empty()) return {};
    auto& s = state();
    // A registered file wins over the path finder, which is asked with the normalized name; with
    // neither, the result is empty.
    if (auto it = s.assetBundleFiles.find(key); it != s.assetBundleFiles.end()) return it->second;
    return s.assetBundlePathFinder ? s.assetBundlePathFinder(key) : std::string();
}

AssetBundleStore::Bytes AssetBundleStore::FindAssetBundleBytes(std::string_view name) {
    const std::string key = normalAssetBundleName(name);
    if (key.empty()) return nullptr;
    auto& all = state().assetBundleBytes;
    auto it = all.find(key);
    return it == all.end() ? nullptr : it->second;
}

std::shared_ptr<AssetBundleRef> AssetBundleStore::GetAssetBundleRef(std::string owner, std::string_view assetBundleName) {
    const std::string key = normalAssetBundleName(assetBundleName);
    if (key.empty()) return nullptr;
    auto wrapper = Find(key);
    if (!wrapper) {
        Log::Error("Cannot find AssetBundle : " + key);
        return nullptr;
    }
    return wrapper->GetRef(std::move(owner));
}

std::shared_ptr<AssetRef> AssetBundleStore::Load(std::string_view name, const Engine::AssetType* assetType) {
    if (name.empty()) return nullptr;
    auto& s = state();
    auto mapped = s.resMapping.find(std::string(name));
    if (mapped == s.resMapping.end()) {
        Log::Error("Cannot find AssetBundle name for resource : " + std::string(name));
        return nullptr;
    }
    // Init takes the asset mapping and the bundle list separately, so a mapped name may have no
    // bundle.
    auto wrapper = Find(mapped->second);
    if (!wrapper) {
        Log::Error("Cannot find AssetBundle file : " + mapped->second);
        return nullptr;
    }
    return wrapper->GetAsset(name, assetType);
}

void AssetBundleStore::Clear() {
    auto& s = state();
    // The loop runs over a copy, so it stays valid even if an unload changes the list. The maps
    // are emptied only afterwards, so lookups made during an unload still find their entries.
    for (const auto& wrapper : std::vector(s.assetBundles)) wrapper->ForceUnload();
    s.assetBundles.clear();
    s.bundleIndex.clear();
    s.resMapping.clear();
    s.assetBundleFiles.clear();
    s.assetBundleBytes.clear();
    s.assetBundlePathFinder = nullptr;
}

std::string AssetBundleStore::Dump() {
    std::string out;
    // One string is passed through the wrappers in list order, where a replaced bundle keeps its
    // old place.
    for (const auto& wrapper : state().assetBundles) wrapper->Dump(out);
    return out;
}

} // namespace Tech::Vesk::Client::Assets
