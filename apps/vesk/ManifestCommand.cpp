// vesk manifest: resource manifests for the content pipeline.
//   build  measures every file below a folder into a manifest
//   show   lists the entries of a manifest
//   diff   tells what changed between two manifests
// A manifest file is a JSON array of entries, or entries in the line-text
// form separated by empty lines; show and diff read both.
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <utf8cpp/utf8.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "CommandLog.h"
#include "OneLine.h"
#include "lite/data/ResInfoSet.h"
#include "lite/data/WhiteSpace.h"
#include "lite/data/utils/BoundedJson.h"

namespace fs = std::filesystem;

namespace Tech::Vesk::Cli {

// Builds, lists and compares sets of ResInfo entries keyed by file name. RunManifestCommand picks
// a handler and hands it the arguments after the subcommand; what the handler returns is the exit
// code. build walks a folder, sorts what it finds, measures file by file and assembles the whole
// output in memory, so one bad entry ends the command before anything is written. show and diff
// load their files through readManifest, which accepts a file as a whole or not at all, and then
// go over ResMap. Text from outside passes through OneLine before it is printed in a listing or an
// error message.
int RunManifestCommand(Args args, std::ostream& out, std::ostream& err);

namespace {

using Data::ResInfo;
using Data::ResInfoSet;
using nlohmann::json;

constexpr const char* kUsage =
    "usage: vesk manifest build <folder> [--tag <tag>]... [--text] [--out <file>]\n"
    "       vesk manifest show <manifest>\n"
    "       vesk manifest diff <old> <new>\n"
    "\n"
    "  build  measures every file below <folder> (id = SHA-256 of its bytes,\n"
    "         crc, size, last write time; for a zip file or a bundle also the\n"
    "         names of its entries as \"files\") and writes the manifest,\n"
    "         ordered by path, to standard output or to <file>: a JSON array,\n"
    "         or with --text every entry in the line-text form, entries\n"
    "         separated by an empty line. Every --tag labels every entry.\n"
    "         Entries are keyed by file name, so two files of one name in\n"
    "         different folders are an error, and so is a name that is not UTF-8.\n"
    "  show   lists the entries of a manifest in either form, one line each.\n"
    "  diff   lists the entries added, removed and changed (by id) from <old>\n"
    "         to <new> (either form), then a summary line.\n";

// Prints the message with the whole usage text and gives 2, so a handler can end with "return
// usageError(...)".
int usageError(std::ostream& err, const std::string& message) {
    err << "vesk manifest: " << message << "\n" << kUsage;
    return 2;
}

// For a command line that was fine but could not be carried out: no usage text, exit code 1.
int failure(std::ostream& err, const std::string& message) {
    err << "vesk manifest: " << message << "\n";
    return 1;
}

// build applies this to tags, file names and entry names, because json::dump throws on a string
// that is not UTF-8.
bool isUtf8(std::string_view text) { return utf8::is_valid(text.begin(), text.end()); }

/// A file to measure and the key it is ordered by: its path below the folder.
struct Found {
    // Uses "/" as separator and has none in front. It serves the sort and the messages and is not
    // written to the manifest.
    std::string relative;
    fs::path path;
};

/// Why `res` cannot be written in the line-text form and read back the
/// same, or none. The form has one line per field and "," between list items.
std::optional<std::string> textFormProblem(const ResInfo& res) {
    // A break inside a value would start a new line in the entry, and an empty line would make
    // textBlocks cut the entry in two.
    const auto hasBreak = [](std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; };
    const std::string name = res.Name.value_or("");
    // A name that trimming would alter, such as "a.png " with a space at the end, is refused. An
    // entry without a name passes as the empty string.
    if (hasBreak(name) || Data::TrimWhiteSpace(name) != name) return "its name holds a line break or white space at an end";
    // Goes over pointers so that the address tells below which of the two lists holds the bad
    // item. A list that is not set has nothing to check.
    for (const auto* list : {&res.Tags, &res.Files}) {
        if (!*list) continue;
        for (const std::string& item : **list)
            if (hasBreak(item) || item.find(',') != std::string::npos)
                return std::string(list == &res.Tags ? "a tag" : "an entry name") + " holds a line break or a comma";
    }
    return std::nullopt;
}

/// The JSON of one built entry: ToJson, and the contained names as "files",
/// which the manifest reader takes but ToJson leaves out.
json builtJson(const ResInfo& res) {
    json entry = res.ToJson();
    // An empty list adds no key, so "files" appears only for an entry that has contained names.
    if (res.Files && !res.Files->empty()) entry["files"] = *res.Files;
    return entry;
}

int build(Args args, std::ostream& out, std::ostream& err) {
    std::string folder;
    std::string output;
    std::vector<std::string> tags;
    bool text = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--tag" || a == "--out") {
            // The value is taken as it stands, so "--tag --text" gives a tag named "--text". An
            // empty value is refused, which lets an empty output mean standard output further
            // down.
            if (i + 1 >= args.size() || args[i + 1].empty()) return usageError(err, a + " needs a value");
            // Tags add up over repeated options, while a later --out replaces an earlier one. The
            // ++i steps over the value so that it is not read as the folder.
            if (a == "--tag") tags.push_back(args[++i]);
            else output = args[++i];
        } else if (a == "--text") {
            text = true;
        } else if (a.starts_with("--")) {
            return usageError(err, "unknown option '" + OneLine(a) + "'");
        } else if (folder.empty()) {
            folder = a;
        } else {
            return usageError(err, "more than one folder given");
        }
    }
    if (folder.empty()) return usageError(err, "build needs a folder");
    // Checked before the folder is touched: a tag goes into every entry, so one bad tag would
    // spoil them all.
    for (const std::string& tag : tags)
        if (!isUtf8(tag)) return usageError(err, "the tag '" + OneLine(tag) + "' is not UTF-8");
    std::error_code ec;
    // With the error code a path that is missing or cannot be examined gives false here instead of
    // an exception.
    if (!fs::is_directory(folder, ec)) return failure(err, "cannot find folder '" + OneLine(folder) + "'");

    // Every path the walk gives starts with the folder as given; what follows
    // is the key, taken once here rather than in every comparison of the sort.
    std::vector<Found> files;
    const std::size_t prefix = fs::path(folder).native().size();
    // An error while opening or advancing lands in ec and ends the loop; the check after the loop
    // reports it. Links to folders are not followed, which is the iterator's default.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Skips folders as entries, but the walk still goes down into them.
        if (!it->is_regular_file(ec)) continue;
        // For the folder "data" the path "data/a/x.png" leaves "/a/x.png", and the next line drops
        // the slash. For "data/" the prefix is one longer and leaves "a/x.png" at once, so both
        // spellings give the same key.
        std::string relative = it->path().generic_string().substr(prefix);
        relative.erase(0, relative.find_first_not_of('/'));
        files.push_back({std::move(relative), it->path()});
    }
    // A walk that broke off has found only part of the files, so the list is dropped rather than
    // written as a shorter manifest.
    if (ec) return failure(err, "cannot list folder '" + OneLine(folder) + "': " + ec.message());
    // The order in which a folder lists its files is unspecified. Sorting by bytes makes the order
    // of the work, and so the first error reported, the same on every run over the same files.
    std::sort(files.begin(), files.end(), [](const Found& a, const Found& b) { return a.relative < b.relative; });

    // Has to live until the function returns, so that the framework's log lines during measuring
    // go to err and do not mix with a manifest on standard output.
    CommandLog log(err);
    ResInfoSet manifest;
    // Keeps the path beside the name so that the message about a duplicate can name both places,
    // as for "a/x.png" and "b/x.png".
    std::map<std::string, std::string> seen; // file name -> relative path
    for (const Found& file : files) {
        // Only the last part of the path is checked and used as key; the names of the folders
        // above it do not enter the manifest.
        const std::string name = file.path.filename().string();
        if (!isUtf8(name))
            return failure(err, "the name of '" + OneLine(file.relative) +
                                    "' is not valid UTF-8 (manifest names are UTF-8 text; rename the file)");
        if (const auto it = seen.find(name); it != seen.end())
            return failure(err, "two files are named '" + OneLine(name) + "': " + OneLine(it->second) + " and " +
                                    OneLine(file.relative) + " (entries are keyed by file name)");
        seen.emplace(name, file.relative);
        auto res = std::make_shared<ResInfo>();
        // Measure reports a failure by throwing. One file that cannot be measured ends the whole
        // build, so no manifest lacks a file without notice.
        try {
            *res = ResInfo::Measure(file.path.string());
        } catch (const std::exception& e) {
            return failure(err, "cannot read '" + OneLine(file.relative) + "': " + OneLine(e.what()));
        }
        // Must follow the measuring, because the assignment above replaces the whole entry and
        // would wipe tags set earlier.
        res->AddTag(tags);
        // These names come from inside an archive and not from the file system, so they need a
        // check of their own.
        if (res->Files && !std::all_of(res->Files->begin(), res->Files->end(), isUtf8))
            return failure(err, "an entry name in '" + OneLine(file.relative) + "' is not valid UTF-8");
        // Only the text form has this limit. JSON strings can hold commas and escaped line breaks,
        // hence the advice in the message.
        if (text)
            if (const auto problem = textFormProblem(*res))
                return failure(err, "'" + OneLine(file.relative) + "' cannot be written in the text form: " + *problem +
                                        " (build the JSON form)");
        // Hands the entry over to the manifest; res is empty afterwards and must not be used.
        manifest.Add(std::move(res));
    }

    // Complete before the output file is opened, so an existing manifest is truncated only once
    // the new one is ready.
    std::string written;
    if (text) {
        // The first of the two line breaks ends the last line of the entry before, the second
        // makes the empty line. The first entry gets no separator.
        for (const auto& [name, res] : manifest.ResMap()) written += (written.empty() ? "" : "\n\n") + res->ToData();
        // A folder without files gives no text at all here, but "[]" in the JSON form.
        // readManifest takes both as a manifest without entries.
        if (!written.empty()) written += "\n";
    } else {
        json array = json::array();
        for (const auto& [name, res] : manifest.ResMap()) array.push_back(builtJson(*res));
        written = array.dump(2) + "\n";
    }
    // Nothing but the manifest goes to standard output in this case, so it can be piped; the
    // "wrote" line is for --out only.
    if (output.empty()) {
        out << written;
        return 0;
    }
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file << written;
    // Closed before the test because buffered bytes may reach the disk only now, and a full disk
    // would show up no earlier.
    file.close();
    if (!file) return failure(err, "cannot write '" + OneLine(output) + "'");
    out << "wrote " << manifest.Count() << " entries to " << OneLine(output) << "\n";
    return 0;
}

/// The entries of a text-form manifest: runs of lines separated by lines
/// that are empty or white space only.
std::vector<std::string_view> textBlocks(std::string_view text) {
    // The views point into the caller's text, which must outlive them.
    std::vector<std::string_view> blocks;
    // npos stands for "not inside a block".
    std::size_t blockStart = std::string_view::npos;
    // In "a\nb\n\nc" the lines at 0 and 2 open and extend a block, the empty line at 4 closes it
    // as "a\nb\n", and "c" opens the next at 5. Its end is capped at the size 6, so pos becomes 7
    // and the loop stops.
    for (std::size_t pos = 0; pos <= text.size();) {
        const std::size_t lf = std::min(text.find('\n', pos), text.size());
        if (Data::TrimWhiteSpace(text.substr(pos, lf - pos)).empty()) {
            // Resetting the start makes a run of several empty lines close the block just once.
            if (blockStart != std::string_view::npos) blocks.push_back(text.substr(blockStart, pos - blockStart));
            blockStart = std::string_view::npos;
        } else if (blockStart == std::string_view::npos) {
            blockStart = pos;
        }
        pos = lf + 1;
    }
    // The last block has no empty line after it to close it.
    if (blockStart != std::string_view::npos) blocks.push_back(text.substr(blockStart));
    return blocks;
}

/// Reads a manifest file in either form into `manifest`, refusing what is
/// none (the manifest reader would skip it with a log line): a JSON array of
/// objects with names, or text-form entries with names separated by empty
/// lines. The caller routes the framework's log lines to `err`.
bool readManifest(const std::string& filename, ResInfoSet& manifest, std::ostream& err) {
    std::ifstream in(filename, std::ios::binary);
    if (!in) {
        failure(err, "cannot read '" + OneLine(filename) + "'");
        return false;
    }
    std::stringstream content;
    content << in.rdbuf();
    // text and the blocks cut from it are views into this string, so it has to stay in place until
    // the entries are made.
    const std::string all = content.str();
    const std::string_view text = Data::TrimWhiteSpace(all);
    // Returns false itself, so that each refusal below is a single return statement.
    const auto notManifest = [&] {
        failure(err, fmt::format("'{0}' is not a manifest (a JSON array of entries with names, or entries in the text form)",
                                 OneLine(filename)));
        return false;
    };
    const auto named = [](const ResInfo& res) { return res.Name && !res.Name->empty(); };
    // Gathered here and added only after the whole file has passed, so a refused file leaves the
    // caller's manifest untouched.
    std::vector<std::shared_ptr<ResInfo>> entries;
    // A lone object is sent to the JSON branch too, where it is refused as no array instead of
    // being misread as text lines.
    if (text.starts_with('[') || text.starts_with('{')) {
        const auto parsed = Utils::BoundedJson::TryParse(text);
        if (!parsed || !parsed->is_array()) return notManifest();
        for (const json& item : *parsed) {
            const auto name = item.is_object() ? item.find("name") : item.end();
            // The order of the tests matters: name may be dereferenced only after it is known to
            // be a found member of an object.
            if (!item.is_object() || name == item.end() || !name->is_string()) return notManifest();
            entries.push_back(std::make_shared<ResInfo>(item));
            // Tested again on the finished entry, because an empty string passes the type check
            // above.
            if (!named(*entries.back())) return notManifest();
        }
    } else {
        // Counts from 1, for the message only.
        int number = 0;
        for (const std::string_view block : textBlocks(text)) {
            entries.push_back(std::make_shared<ResInfo>(block));
            ++number;
            if (!named(*entries.back())) {
                failure(err, "entry " + std::to_string(number) + " of '" + OneLine(filename) + "' has no name");
                return false;
            }
        }
    }
    for (auto& res : entries) manifest.Add(std::move(res));
    return true;
}

// Joins with commas; a list that is not set gives the empty string. Escaping is left to the
// caller, which runs OneLine over the joined text.
std::string listed(const std::optional<std::vector<std::string>>& items) {
    std::string text;
    for (const std::string& item : items.value_or(std::vector<std::string>{})) text += (text.empty() ? "" : ",") + item;
    return text;
}

int show(Args args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) return usageError(err, "show needs one manifest file");
    CommandLog log(err);
    ResInfoSet manifest;
    if (!readManifest(args[0], manifest, err)) return 1;
    for (const auto& [name, res] : manifest.ResMap()) {
        out << OneLine(name) << "  id " << OneLine(res->Id.value_or("")) << "  crc " << res->Crc << "  size " << res->Size
            << "  time " << res->Time;
        if (res->Tags && !res->Tags->empty()) out << "  tags " << OneLine(listed(res->Tags));
        if (res->Files && !res->Files->empty()) out << "  files " << OneLine(listed(res->Files));
        out << "\n";
    }
    out << manifest.Count() << (manifest.Count() == 1 ? " entry\n" : " entries\n");
    return 0;
}

int diff(Args args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) return usageError(err, "diff needs two manifest files");
    CommandLog log(err);
    ResInfoSet before;
    ResInfoSet after;
    // Stops at the first file that fails, so only that one is reported.
    if (!readManifest(args[0], before, err) || !readManifest(args[1], after, err)) return 1;

    int added = 0;
    int removed = 0;
    int changed = 0;
    // An entry without an id counts as having an empty one, so two such entries compare as equal.
    const auto idOf = [](const ResInfo& res) { return OneLine(res.Id.value_or("")); };
    // Three passes keep the output grouped as added, removed, changed. A renamed file shows up
    // twice, as added and as removed, with the same id.
    for (const auto& [name, res] : after.ResMap()) {
        if (!before.Get(name)) {
            out << "added    " << OneLine(name) << "  " << idOf(*res) << "\n";
            ++added;
        }
    }
    for (const auto& [name, res] : before.ResMap()) {
        if (!after.Get(name)) {
            out << "removed  " << OneLine(name) << "  " << idOf(*res) << "\n";
            ++removed;
        }
    }
    for (const auto& [name, res] : after.ResMap()) {
        const auto old = before.Get(name);
        // Only the id decides: an entry whose time or tags alone differ is not listed.
        if (old && idOf(*old) != idOf(*res)) {
            out << "changed  " << OneLine(name) << "  " << idOf(*old) << " -> " << idOf(*res) << "\n";
            ++changed;
        }
    }
    if (added + removed + changed == 0) out << "no differences\n";
    else out << added << " added, " << removed << " removed, " << changed << " changed\n";
    // Differences do not alter the exit code; a script has to read the summary line.
    return 0;
}

} // namespace

/// `vesk manifest build|show|diff ...`; 0 done, 1 failed, 2 bad usage.
int RunManifestCommand(Args args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return usageError(err, "missing subcommand");
    // Looked for in every argument before a subcommand runs, so "build x --help" prints the usage
    // and builds nothing.
    const bool help = args[0] == "help" || std::any_of(args.begin(), args.end(), [](const std::string& a) {
                          return a == "--help" || a == "-h";
                      });
    if (help) {
        out << kUsage;
        return 0;
    }
    if (args[0] == "build") return build(args.subspan(1), out, err);
    if (args[0] == "show") return show(args.subspan(1), out, err);
    if (args[0] == "diff") return diff(args.subspan(1), out, err);
    return usageError(err, "unknown subcommand '" + OneLine(args[0]) + "'");
}

} // namespace Tech::Vesk::Cli
