// vesk manifest: resource manifests for the content pipeline.
//   build  measures every file below a folder into a JSON manifest
//   diff   tells what changed between two manifests
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "CommandLog.h"
#include "lite/data/ResInfoSet.h"
#include "lite/log/Log.h"

namespace fs = std::filesystem;

namespace Tech::Vesk::Cli {

int RunManifestCommand(Args args, std::ostream& out, std::ostream& err);

namespace {

using Data::ResInfo;
using Data::ResInfoSet;
using Logger::Log;
using Logger::VeskLogType;

constexpr const char* kUsage =
    "usage: vesk manifest build <folder> [--tag <tag>]... [--out <file>]\n"
    "       vesk manifest diff <old.json> <new.json>\n"
    "\n"
    "  build  measures every file below <folder> (id = SHA-256 of its bytes,\n"
    "         crc, size, last write time) and writes the manifest, a JSON array\n"
    "         ordered by path, to standard output or to <file>. Every --tag\n"
    "         labels every entry. Entries are keyed by file name, so two files\n"
    "         of one name in different folders are an error.\n"
    "  diff   lists the entries added, removed and changed (by id) from\n"
    "         <old.json> to <new.json>, then a summary line.\n";

int usageError(std::ostream& err, const std::string& message) {
    err << "vesk manifest: " << message << "\n" << kUsage;
    return 2;
}

int failure(std::ostream& err, const std::string& message) {
    err << "vesk manifest: " << message << "\n";
    return 1;
}

int build(Args args, std::ostream& out, std::ostream& err) {
    std::string folder;
    std::string output;
    std::vector<std::string> tags;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--tag" || a == "--out") {
            if (i + 1 >= args.size() || args[i + 1].empty()) return usageError(err, a + " needs a value");
            if (a == "--tag") tags.push_back(args[++i]);
            else output = args[++i];
        } else if (a.starts_with("--")) {
            return usageError(err, "unknown option '" + a + "'");
        } else if (folder.empty()) {
            folder = a;
        } else {
            return usageError(err, "more than one folder given");
        }
    }
    if (folder.empty()) return usageError(err, "build needs a folder");
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return failure(err, "cannot find folder '" + folder + "'");

    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    if (ec) return failure(err, "cannot list folder '" + folder + "': " + ec.message());
    std::sort(files.begin(), files.end(), [&folder](const fs::path& a, const fs::path& b) {
        return a.lexically_relative(folder).generic_string() < b.lexically_relative(folder).generic_string();
    });

    CommandLog log(err);
    ResInfoSet manifest;
    std::map<std::string, std::string> seen; // file name -> relative path
    for (const fs::path& file : files) {
        const std::string relative = file.lexically_relative(folder).generic_string();
        const std::string name = file.filename().string();
        if (const auto it = seen.find(name); it != seen.end())
            return failure(err, "two files are named '" + name + "': " + it->second + " and " + relative +
                                    " (entries are keyed by file name)");
        seen.emplace(name, relative);
        auto res = std::make_shared<ResInfo>();
        try {
            *res = ResInfo::FromFile(file.string());
        } catch (const std::exception& e) {
            return failure(err, "cannot read '" + relative + "': " + e.what());
        }
        res->AddTag(tags);
        manifest.Add(std::move(res));
    }

    const std::string text = manifest.ToJson().dump(2) + "\n";
    if (output.empty()) {
        out << text;
        return 0;
    }
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) return failure(err, "cannot write '" + output + "'");
    out << "wrote " << manifest.Count() << " entries to " << output << "\n";
    return 0;
}

/// Reads a manifest file, refusing anything but an array of named entries
/// (the manifest reader would skip the rest with a log line).
bool readManifest(const std::string& filename, ResInfoSet& manifest, std::ostream& err) {
    std::ifstream in(filename, std::ios::binary);
    if (!in) {
        failure(err, "cannot read '" + filename + "'");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
    const bool valid = parsed.is_array() && std::all_of(parsed.begin(), parsed.end(), [](const nlohmann::json& e) {
        const auto name = e.is_object() ? e.find("name") : e.end();
        return e.is_object() && name != e.end() && name->is_string() && !name->get_ref<const std::string&>().empty();
    });
    if (!valid) {
        failure(err, "'" + filename + "' is not a manifest (a JSON array of entries with names)");
        return false;
    }
    manifest.Add(text.str());
    return true;
}

int diff(Args args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) return usageError(err, "diff needs two manifest files");
    CommandLog log(err);
    ResInfoSet before;
    ResInfoSet after;
    if (!readManifest(args[0], before, err) || !readManifest(args[1], after, err)) return 1;

    int added = 0;
    int removed = 0;
    int changed = 0;
    const auto idOf = [](const ResInfo& res) { return res.Id.value_or(""); };
    for (const auto& [name, res] : after.ResMap()) {
        if (!before.Get(name)) {
            out << "added    " << name << "  " << idOf(*res) << "\n";
            ++added;
        }
    }
    for (const auto& [name, res] : before.ResMap()) {
        if (!after.Get(name)) {
            out << "removed  " << name << "  " << idOf(*res) << "\n";
            ++removed;
        }
    }
    for (const auto& [name, res] : after.ResMap()) {
        const auto old = before.Get(name);
        if (old && idOf(*old) != idOf(*res)) {
            out << "changed  " << name << "  " << idOf(*old) << " -> " << idOf(*res) << "\n";
            ++changed;
        }
    }
    if (added + removed + changed == 0) out << "no differences\n";
    else out << added << " added, " << removed << " removed, " << changed << " changed\n";
    return 0;
}

} // namespace

/// `vesk manifest build|diff ...`; 0 done, 1 failed, 2 bad usage.
int RunManifestCommand(Args args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return usageError(err, "missing subcommand");
    const bool help = args[0] == "help" || std::any_of(args.begin(), args.end(), [](const std::string& a) {
                          return a == "--help" || a == "-h";
                      });
    if (help) {
        out << kUsage;
        return 0;
    }
    if (args[0] == "build") return build(args.subspan(1), out, err);
    if (args[0] == "diff") return diff(args.subspan(1), out, err);
    return usageError(err, "unknown subcommand '" + args[0] + "'");
}

} // namespace Tech::Vesk::Cli
