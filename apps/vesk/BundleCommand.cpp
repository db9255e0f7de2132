// vesk bundle: asset bundles for the content pipeline.
//   build  packs a folder of source files into a bundle and its manifest
//   list   prints a bundle's index
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Cli.h"
#include "engine/AssetBundle.h"
#include "engine/AssetBundleBuilder.h"
#include "engine/Debug.h"

namespace fs = std::filesystem;

namespace Tech::Vesk::Cli {

int RunBundleCommand(Args args, std::ostream& out, std::ostream& err);

namespace {

using json = nlohmann::json;

// Only the file at the top of the folder is the configuration. The packing loop compares whole
// relative paths with this name, so a bundle.json in a subfolder is packed like other files.
constexpr const char* kConfigFile = "bundle.json";
constexpr std::size_t kProgressStep = 100;

constexpr const char* kUsage =
    "usage: vesk bundle build <folder> <out> [--name <name>] [--deps <a,b,...>] [--streamed-scenes]\n"
    "       vesk bundle list <file>\n"
    "\n"
    "  build  packs every file below <folder> into the bundle <out> and writes\n"
    "         <out>.manifest beside it. The file type gives the asset type:\n"
    "           .png .jpg .jpeg   Sprite (the whole image, pivot at its centre)\n"
    "           .wav .ogg .flac   AudioClip\n"
    "           .template.json    GameObject (a scene-object template)\n"
    "           .material.json    Material\n"
    "           .ttf .otf         Font\n"
    "           .scene            Scene (only with --streamed-scenes)\n"
    "           anything else     TextAsset\n"
    "         An asset is named after its file without the type ending. A\n"
    "         bundle.json at the top of <folder> may set \"name\", \"dependencies\",\n"
    "         \"streamedScenes\" and, under \"assets\", per file (by its path in the\n"
    "         folder) a \"type\", \"name\", \"pivot\", \"rect\" or \"pixelsPerUnit\".\n"
    "         The bundle is named after <out> without its extension unless\n"
    "         --name or bundle.json names it; --deps adds dependencies.\n"
    "  list   prints the name, flags, dependencies and assets of a bundle.\n";

// Ends a run whose command line is wrong: the help follows the message and the exit code is 2.
// Work that fails on a correct command line goes through failure() instead, which leaves the help
// out and gives 1.
int usageError(std::ostream& err, const std::string& message) {
    err << "vesk bundle: " << message << "\n" << kUsage;
    return 2;
}

int failure(std::ostream& err, const std::string& message) {
    err << "vesk bundle: " << message << "\n";
    return 1;
}

// Compares from the last character backwards, lowering only the characters of `text`, so `suffix`
// must be passed in lower case. The size check has to come first, because std::equal reads
// suffix.size() characters of `text`.
bool endsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(),
                      [](char a, char b) { return a == static_cast<char>(std::tolower(static_cast<unsigned char>(b))); });
}

// The asset type and name a file gets by default.
std::pair<std::string, std::string> typeAndName(const fs::path& file) {
    const std::string name = file.filename().string();
    auto strip = [&](std::size_t n) { return name.substr(0, name.size() - n); };
    // The two-part endings are tried before the plain extension, which for both would be just
    // ".json". "crate.template.json" has 19 characters and the ending 14, so strip leaves "crate"
    // and the type is GameObject; the extension alone would give a TextAsset named
    // "crate.template".
    for (const char* ending : {".template.json", ".material.json"})
        if (endsWith(name, ending))
            return {std::string(ending) == ".template.json" ? "GameObject" : "Material", strip(std::string_view(ending).size())};
    const std::string stem = file.stem().string();
    std::string ext = file.extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") return {"Sprite", stem};
    if (ext == ".wav" || ext == ".ogg" || ext == ".flac") return {"AudioClip", stem};
    if (ext == ".ttf" || ext == ".otf") return {"Font", stem};
    if (ext == ".scene") return {"Scene", stem};
    return {"TextAsset", stem};
}

// An empty file gives an empty vector, which is a success; nullopt is kept for a file that cannot
// be read, so callers must test the optional and not the size.
std::optional<std::vector<uint8_t>> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// Applies one file's settings from bundle.json; false with `error` for a bad one.
bool applySettings(const json& settings, Engine::BundleAsset& asset, std::string& error) {
    // The comma operator stores the message and then returns false. Settings are applied one after
    // another, so a false return can leave `asset` partly changed; build() gives up at that point
    // and does not add it.
    if (!settings.is_object()) return error = "its settings in bundle.json must be an object", false;
    // A missing key counts as success and leaves `outValues` empty, while a value of the wrong
    // shape fails. Since the counts asked for are 2 and 4, an empty vector afterwards can only
    // mean that the key was not given.
    auto numbers = [&](const char* key, std::size_t count, std::vector<float>& outValues) {
        auto it = settings.find(key);
        if (it == settings.end()) return true;
        if (!it->is_array() || it->size() != count ||
            !std::all_of(it->begin(), it->end(), [](const json& v) { return v.is_number(); })) {
            error = std::string("\"") + key + "\" must be an array of " + std::to_string(count) + " numbers";
            return false;
        }
        for (const auto& v : *it) outValues.push_back(v.get<float>());
        return true;
    };
    if (auto type = settings.find("type"); type != settings.end()) {
        if (!type->is_string()) return error = "\"type\" must be a text", false;
        asset.type = type->get<std::string>();
    }
    if (auto name = settings.find("name"); name != settings.end()) {
        if (!name->is_string()) return error = "\"name\" must be a text", false;
        asset.name = name->get<std::string>();
    }
    std::vector<float> pivot, rect;
    // Both arrays are checked before either is stored, so the indexing below stays within the 2
    // and 4 values that numbers() guarantees.
    if (!numbers("pivot", 2, pivot) || !numbers("rect", 4, rect)) return false;
    if (!pivot.empty()) asset.pivot = Engine::Vector2{pivot[0], pivot[1]};
    if (!rect.empty()) asset.rect = Engine::Rect{rect[0], rect[1], rect[2], rect[3]};
    if (auto ppu = settings.find("pixelsPerUnit"); ppu != settings.end()) {
        // The is_number test must come first, since get<float>() throws on a text or an object.
        // Zero and negative values are refused.
        if (!ppu->is_number() || !(ppu->get<float>() > 0)) return error = "\"pixelsPerUnit\" must be a number > 0", false;
        asset.pixelsPerUnit = ppu->get<float>();
    }
    return true;
}

// Reads the options, merges them with bundle.json, gathers the files and hands them to the builder
// one by one. Write is called only after every file was added, so an unreadable file or a bad
// setting ends the command before any output is requested.
int build(Args args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> positional;
    std::optional<std::string> name;
    std::vector<std::string> deps;
    bool streamed = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--name" || a == "--deps") {
            // The word after the option is taken as its value whatever it looks like, even if it
            // starts with "--". The bounds test comes before the access to args[i + 1].
            if (i + 1 >= args.size() || args[i + 1].empty()) return usageError(err, a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--name") {
                name = v;
            } else {
                // Splits at commas and drops empty parts; std::min turns "not found" into the end
                // of the text. For "a,,b" (size 4), start goes 0, 2, 3, 5: it stores "a", skips
                // the empty part, stores "b" and stops because 5 > 4.
                for (std::size_t start = 0; start <= v.size();) {
                    const std::size_t comma = std::min(v.find(',', start), v.size());
                    if (comma > start) deps.push_back(v.substr(start, comma - start));
                    start = comma + 1;
                }
            }
        } else if (a == "--streamed-scenes") {
            streamed = true;
        } else if (a.starts_with("--")) {
            return usageError(err, "unknown option '" + a + "'");
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) return usageError(err, "build needs a folder and an output file");
    const fs::path folder = positional[0];
    const fs::path output = positional[1];
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return failure(err, "cannot find folder '" + folder.string() + "'");

    json config = json::object();
    // The configuration is optional; without it the empty object makes every lookup below fall
    // back to its default.
    if (fs::is_regular_file(folder / kConfigFile, ec)) {
        auto bytes = readFile(folder / kConfigFile);
        if (!bytes) return failure(err, "cannot read " + std::string(kConfigFile));
        // With exceptions turned off, malformed text parses to a discarded value. That is not an
        // object either, so the next check covers both broken JSON and a top level of another
        // kind.
        config = json::parse(bytes->begin(), bytes->end(), nullptr, false);
        if (!config.is_object()) return failure(err, std::string(kConfigFile) + ": not a JSON object");
    }
    auto configText = [&](const char* key) -> std::optional<std::string> {
        auto it = config.find(key);
        return it != config.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
    };
    // --name wins over bundle.json, which wins over the output's file name: "out/ui.bundle" gives
    // "ui".
    std::string bundleName = name.value_or(configText("name").value_or(output.stem().string()));
    // --name has already refused an empty value, but an empty "name" in bundle.json or an output
    // path without a file name still ends here.
    if (bundleName.empty()) return usageError(err, "the bundle needs a name (--name)");
    // Either source can turn streamed scenes on; a false in bundle.json does not undo the option.
    if (auto it = config.find("streamedScenes"); it != config.end() && it->is_boolean()) streamed = streamed || it->get<bool>();
    Engine::AssetBundleBuilder builder(bundleName);
    builder.SetStreamedScenes(streamed);
    if (auto it = config.find("dependencies"); it != config.end() && it->is_array())
        for (const auto& d : *it)
            if (d.is_string()) builder.AddDependency(d.get<std::string>());
    for (auto& d : deps) builder.AddDependency(d);
    // The contains test keeps operator[] from inserting a null "assets" into `config`.
    const json settings = config.contains("assets") && config["assets"].is_object() ? config["assets"] : json::object();

    std::vector<fs::path> files;
    // The error_code overloads report through `ec` instead of throwing. An error while advancing
    // ends the loop, and the check after it keeps a partial list from being packed.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string leaf = it->path().filename().string();
        // Names starting with a dot are left out. For a folder the pending descent must be
        // cancelled too, or the next increment would enter it and pick up its files.
        if (leaf.starts_with(".")) {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec)) files.push_back(it->path());
    }
    if (ec) return failure(err, "cannot list folder '" + folder.string() + "': " + ec.message());
    // Directory iteration has no specified order, so sorting makes the same folder reach the
    // builder in the same order each time.
    std::sort(files.begin(), files.end());

    std::size_t done = 0;
    for (const fs::path& file : files) {
        // Forward slashes on every platform let this path match the keys under "assets": for the
        // folder "art", the file "art/ui/ok.png" becomes "ui/ok.png".
        const std::string relative = file.lexically_relative(folder).generic_string();
        if (relative == kConfigFile) continue;
        auto bytes = readFile(file);
        if (!bytes) return failure(err, relative + ": cannot read the file");
        auto [type, assetName] = typeAndName(file);
        // Starts from the defaults of the file's name; applySettings then overwrites only what
        // bundle.json gives for this path.
        Engine::BundleAsset asset{assetName, type, relative, std::move(*bytes), {}, {}, {}};
        std::string error;
        if (auto s = settings.find(relative); s != settings.end() && !applySettings(*s, asset, error))
            return failure(err, relative + ": " + error);
        if (!builder.Add(std::move(asset), error)) return failure(err, relative + ": " + error);
        // Progress goes to `err`, so `out` carries just the final result line.
        if (++done % kProgressStep == 0) err << "vesk bundle: packed " << done << " of " << files.size() << " files\n";
    }
    std::string error;
    if (!builder.Write(output, error)) return failure(err, "cannot write the bundle: " + error);
    out << "wrote the bundle " << builder.name() << " (" << builder.size() << " assets) to " << output.string()
        << " and " << output.string() << ".manifest\n";
    return 0;
}

int list(Args args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) return usageError(err, "list needs one bundle file");
    // The engine reports why a bundle is refused on its log.
    const bool echo = Engine::Debug::consoleEcho();
    // The sink below collects the problems and they are printed with this command's prefix, so the
    // engine's own echo is switched off meanwhile. The earlier setting is saved and put back after
    // loading.
    Engine::Debug::setConsoleEcho(false);
    std::vector<std::string> problems;
    // The sink refers to the local `problems`, so it must be removed before this function returns.
    // Each text is copied into a string, because the view is not ours to keep.
    const int sink = Engine::Debug::AddSink([&](Engine::LogSeverity severity, std::string_view text) {
        if (severity != Engine::LogSeverity::Info) problems.emplace_back(text);
    });
    auto bundle = Engine::AssetBundle::LoadFromFile(args[0]);
    Engine::Debug::RemoveSink(sink);
    Engine::Debug::setConsoleEcho(echo);
    if (!bundle) {
        for (const auto& p : problems) err << "vesk bundle: " << p << "\n";
        return 1;
    }
    out << "bundle          " << bundle->name() << "\n";
    out << "streamed scenes " << (bundle->isStreamedSceneAssetBundle() ? "yes" : "no") << "\n";
    out << "dependencies    ";
    for (std::size_t i = 0; i < bundle->dependencies().size(); ++i) out << (i ? ", " : "") << bundle->dependencies()[i];
    out << (bundle->dependencies().empty() ? "none\n" : "\n");
    const auto assets = bundle->GetAllAssets();
    out << "assets          " << assets.size() << "\n";
    // Columns are as wide as their longest entry, at least 4, plus two spaces. With "AudioClip"
    // (9) as the longest type, "Sprite" (6) is followed by 9 - 6 + 2 = 5 spaces.
    std::size_t typeWidth = 4, nameWidth = 4;
    for (const auto& a : assets) {
        typeWidth = std::max(typeWidth, a.type.size());
        nameWidth = std::max(nameWidth, a.name.size());
    }
    for (const auto& a : assets)
        out << "  " << a.type << std::string(typeWidth - a.type.size() + 2, ' ') << a.name
            << std::string(nameWidth - a.name.size() + 2, ' ') << a.entry << "\n";
    bundle->Unload(true);
    return 0;
}

} // namespace

/// `vesk bundle build|list ...`; 0 done, 1 failed, 2 bad usage.
int RunBundleCommand(Args args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return usageError(err, "missing subcommand");
    // -h or --help wins wherever it stands, so `build src out --help` prints the help and builds
    // nothing. The plain word "help" counts only in first place, since later it may be a folder or
    // file name.
    const bool help = args[0] == "help" || std::any_of(args.begin(), args.end(), [](const std::string& a) {
                          return a == "--help" || a == "-h";
                      });
    if (help) {
        out << kUsage;
        return 0;
    }
    if (args[0] == "build") return build(args.subspan(1), out, err);
    if (args[0] == "list") return list(args.subspan(1), out, err);
    return usageError(err, "unknown subcommand '" + args[0] + "'");
}

} // namespace Tech::Vesk::Cli
