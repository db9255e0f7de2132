// vesk save: inspects and converts a copied player save archive. Reading
// commands never write; decode and encode write into a new output
// directory unless --in-place is given.

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CommandList.h"
#include "CommandLog.h"
#include "lite/core/Exception.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/log/Log.h"
#include "lite/persist/ArchiveUtils.h"
#include "lite/persist/PersistUtils.h"
#include "lite/persist/SaveFileNames.h"

namespace fs = std::filesystem;

namespace Tech::Vesk::Cli {

namespace {

using Logger::Log;
using Logger::VeskLogType;
using Utils::ArchiveUtils;
using Utils::DataKey;
using Utils::IOUtils;
using Utils::PersistUtils;

constexpr int Done = 0;
constexpr int Failed = 1;
constexpr int BadUsage = 2;

constexpr const char* Usage =
    "usage: vesk save <action> <archive> [options]\n"
    "\n"
    "Inspects a copied save archive directory. Only decode and encode write,\n"
    "and only into a new directory given with --out, unless --in-place.\n"
    "\n"
    "actions:\n"
    "  list <archive> [--ucid ID]            version, ucid, encryption and every data file\n"
    "  get <archive> <name> [--ucid ID]      prints the text of one data file (e.g. sub/items)\n"
    "  decode <archive> (--out DIR | --in-place)\n"
    "                                        writes the archive as plain texts\n"
    "  encode <archive> [--ucid ID] (--out DIR | --in-place)\n"
    "                                        writes the archive encrypted under ID (default:\n"
    "                                        its stored ucid), re-keying an encrypted one\n"
    "\n"
    "--ucid ID reads an encrypted archive with ID instead of its stored ucid.\n"
    "Exit status: 0 done, 1 failed, 2 bad usage.\n";

// Runs `f` with the framework's log lines dropped, where the command says
// the same more clearly itself.
template <class F>
auto quietly(F f) {
    std::ostringstream ignored;
    CommandLog quiet(ignored);
    return f();
}

struct Options {
    std::string action;
    std::vector<std::string> positional;
    std::optional<std::string> ucid;
    std::optional<std::string> out;
    bool inPlace = false;
    bool help = false;
};

// Parses the arguments; an error text when they do not parse.
std::optional<std::string> parse(Args args, Options& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--in-place") {
            o.inPlace = true;
        } else if (a == "--ucid" || a == "--out") {
            if (i + 1 >= args.size()) return a + " needs a value";
            (a == "--ucid" ? o.ucid : o.out) = args[++i];
        } else if (a.starts_with("--")) {
            return "unknown option " + a;
        } else if (o.action.empty()) {
            o.action = a;
        } else {
            o.positional.push_back(a);
        }
    }
    return std::nullopt;
}

int usageError(std::ostream& err, const std::string& problem) {
    err << "save: " << problem << "\n\n" << Usage;
    return BadUsage;
}

std::string file(const std::string& archive, std::string_view name) {
    return IOUtils::Paths({archive, std::string(name)});
}

std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1);
}

// What the archive is and how its data files read.
struct ArchiveInfo {
    std::optional<std::string> version;
    std::optional<std::string> ucid; // stored
    bool encrypted = false;
    DataKey key;
};

// Reads the bookkeeping files and makes the key (from --ucid or the stored
// ucid), proven by the check code; false after an error line.
bool openArchive(const std::string& archive, const std::optional<std::string>& ucidOption, ArchiveInfo& info,
                 std::ostream& err) {
    if (!IOUtils::ExistDir(archive)) {
        err << "save: no archive directory at " << archive << "\n";
        return false;
    }
    if (IOUtils::ExistFile(file(archive, ArchiveUtils::VER_FILE)))
        info.version = trimmed(IOUtils::ReadTextFile(file(archive, ArchiveUtils::VER_FILE), false).value_or(""));
    if (IOUtils::ExistFile(file(archive, ArchiveUtils::UCID_FILE)))
        info.ucid = trimmed(IOUtils::ReadTextFile(file(archive, ArchiveUtils::UCID_FILE), false).value_or(""));
    const std::string checkFile = file(archive, ArchiveUtils::CHECK_CODE_FILE);
    info.encrypted = IOUtils::ExistFile(checkFile);
    if (!info.encrypted) return true;
    const std::optional<std::string> ucid = ucidOption ? ucidOption : info.ucid;
    if (!ucid) {
        err << "save: the archive is encrypted and has no ucid file; give one with --ucid\n";
        return false;
    }
    info.key = quietly([&] { return ArchiveUtils::GuidToKey(*ucid); });
    if (!info.key) {
        err << "save: cannot make a key from the ucid '" << *ucid << "'\n";
        return false;
    }
    std::optional<std::vector<std::uint8_t>> code = IOUtils::ReadFile(checkFile);
    if (!quietly([&] { return ArchiveUtils::TestCheckCode(code, info.key); })) {
        err << "save: the ucid '" << *ucid << "' does not open this archive (check code mismatch)\n";
        return false;
    }
    return true;
}

// Data files by their path relative to the archive, "/"-separated, sorted.
std::vector<std::string> dataFiles(const std::string& archive) {
    const fs::path root = fs::absolute(archive).lexically_normal();
    std::vector<std::string> names;
    for (const std::string& full : IOUtils::FindFiles(archive, true, "*")) {
        const fs::path rel = fs::path(full).lexically_relative(root);
        const std::string name = rel.filename().string();
        const bool topLevel = std::distance(rel.begin(), rel.end()) == 1;
        if (topLevel && ArchiveUtils::IsUnencryptedFile(name)) continue;
        if (Persist::detail::IsWriteLeftover(name)) continue;
        names.push_back(rel.generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The decoded text of a data file, none when it does not decode (errors are shown).
std::optional<std::string> readData(const std::string& archive, const std::string& name, const ArchiveInfo& info) {
    const fs::path p = fs::path(archive) / name;
    return PersistUtils::ReadDataFile(p.parent_path().string(), p.filename().string(), info.key);
}

int list(const Options& o, std::ostream& out, std::ostream& err) {
    if (o.positional.size() != 1) return usageError(err, "list needs one archive directory");
    const std::string& archive = o.positional[0];
    ArchiveInfo info;
    if (!openArchive(archive, o.ucid, info, err)) return Failed;
    out << "# archive_ver: " << info.version.value_or("(missing)") << "\n";
    out << "# ucid: " << info.ucid.value_or("(missing)") << "\n";
    out << "# encrypted: " << (info.encrypted ? "yes" : "no") << "\n";
    for (const std::string& name : dataFiles(archive)) {
        const bool decodes = quietly([&] { return readData(archive, name, info).has_value(); });
        out << name << (decodes ? "" : "  [damaged: does not decode]") << "\n";
    }
    return Done;
}

// Whether `name` stays inside the archive: relative, without "..".
bool isInside(const std::string& name) {
    const fs::path p(name);
    if (name.empty() || p.is_absolute()) return false;
    for (const fs::path& part : p)
        if (part == "..") return false;
    return true;
}

int get(const Options& o, std::ostream& out, std::ostream& err) {
    if (o.positional.size() != 2) return usageError(err, "get needs an archive directory and a name");
    const std::string& archive = o.positional[0];
    const std::string& name = o.positional[1];
    if (!isInside(name)) return usageError(err, "the name must be a path inside the archive: " + name);
    ArchiveInfo info;
    if (!openArchive(archive, o.ucid, info, err)) return Failed;
    const std::string path = file(archive, name);
    if (!IOUtils::ExistFile(path)) {
        err << "save: no data file '" << name << "' in " << archive << "\n";
        return Failed;
    }
    std::optional<std::string> text;
    if (ArchiveUtils::IsUnencryptedFile(name)) {
        if (name == ArchiveUtils::CHECK_CODE_FILE) {
            err << "save: check_code is binary; use list to see whether the archive opens\n";
            return Failed;
        }
        text = IOUtils::ReadTextFile(path, false);
    } else {
        text = readData(archive, name, info);
    }
    if (!text) {
        err << "save: '" << name << "' does not decode (damaged, or written under another name or key)\n";
        return Failed;
    }
    out << *text << "\n";
    return Done;
}

// The directory a conversion writes: the archive itself with --in-place,
// else a copy in a new --out directory. None after an error line.
std::optional<std::string> target(const Options& o, const std::string& archive, std::ostream& err, int& status) {
    status = BadUsage;
    if (o.inPlace == o.out.has_value()) {
        err << "save: " << o.action << " needs exactly one of --out DIR and --in-place\n\n" << Usage;
        return std::nullopt;
    }
    status = Failed;
    if (!IOUtils::ExistDir(archive)) {
        err << "save: no archive directory at " << archive << "\n";
        return std::nullopt;
    }
    if (o.inPlace) return archive;
    const std::string& dir = *o.out;
    std::error_code ec;
    if (fs::exists(dir, ec) && !(fs::is_directory(dir, ec) && fs::is_empty(dir, ec))) {
        err << "save: the output directory " << dir << " exists and is not empty\n";
        return std::nullopt;
    }
    const fs::path from = fs::weakly_canonical(archive, ec);
    const fs::path rel = fs::weakly_canonical(dir, ec).lexically_relative(from);
    if (!rel.empty() && *rel.begin() != "..") {
        err << "save: the output directory must not lie inside the archive\n";
        return std::nullopt;
    }
    if (!IOUtils::CopyDir(archive, dir, true, "*")) return std::nullopt;
    return dir;
}

int convert(const Options& o, std::ostream& out, std::ostream& err, bool encode) {
    if (o.positional.size() != 1) return usageError(err, o.action + " needs one archive directory");
    const std::string& archive = o.positional[0];
    if (encode && o.ucid && !quietly([&] { return ArchiveUtils::GuidToKey(*o.ucid).has_value(); }))
        return usageError(err, "--ucid is not a GUID: " + *o.ucid);
    int status = Done;
    const std::optional<std::string> dir = target(o, archive, err, status);
    if (!dir) return status;
    const bool ok = encode ? ArchiveUtils::EncodeArchivePath(*dir, o.ucid) : ArchiveUtils::DecodeArchivePath(*dir);
    if (!ok) {
        err << "save: " << o.action << " failed" << (o.inPlace ? "" : "; the output directory was removed") << "\n";
        if (!o.inPlace) IOUtils::DeleteDir(*dir);
        return Failed;
    }
    out << (encode ? "encoded " : "decoded ") << archive;
    if (!o.inPlace) out << " into " << *dir;
    out << "\n";
    return Done;
}

} // namespace

int RunSaveCommand(Args args, std::ostream& out, std::ostream& err) {
    Options o;
    if (const std::optional<std::string> problem = parse(args, o)) return usageError(err, *problem);
    if (o.help) {
        out << Usage;
        return Done;
    }
    if (o.action.empty()) return usageError(err, "no action given");
    try {
        CommandLog logs(err, "save: ");
        if (o.action == "list") return list(o, out, err);
        if (o.action == "get") return get(o, out, err);
        if (o.action == "decode") return convert(o, out, err, false);
        if (o.action == "encode") return convert(o, out, err, true);
    } catch (const std::exception& e) {
        err << "save: " << e.what() << "\n";
        return Failed;
    }
    return usageError(err, "unknown action '" + o.action + "'");
}

} // namespace Tech::Vesk::Cli
