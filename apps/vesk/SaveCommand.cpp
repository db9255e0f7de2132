// vesk save: inspects, creates and changes a player save archive. list and
// get only read; decode and encode write into a new output directory unless
// --in-place is given; init creates a new archive, and set and delete change
// one value of an archive in place, through the framework's own writers.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CommandList.h"
#include "CommandLog.h"
#include "lite/core/Exception.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/data/utils/TextEncoding.h"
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

// These are the exit statuses the usage text promises. The action functions return them, and
// RunSaveCommand passes them on unchanged.
constexpr int Done = 0;
constexpr int Failed = 1;
constexpr int BadUsage = 2;

constexpr const char* Usage =
    "usage: vesk save <action> <archive> [options]\n"
    "\n"
    "Inspects and changes a save archive directory. list and get only read;\n"
    "decode and encode write into a new directory given with --out, unless\n"
    "--in-place; init creates an archive, set and delete change one value of it.\n"
    "\n"
    "actions:\n"
    "  list <archive> [--ucid ID]            version, ucid, encryption and every data file\n"
    "  get <archive> <name> [--ucid ID]      prints the text of one data file (e.g. sub/items)\n"
    "  decode <archive> [--ucid ID] (--out DIR | --in-place)\n"
    "                                        writes the archive as plain texts\n"
    "  encode <archive> [--ucid ID] (--out DIR | --in-place)\n"
    "                                        writes the archive encrypted under ID (default:\n"
    "                                        its stored ucid), re-keying an encrypted one\n"
    "  init <dir> [--ucid ID] [--archive-ver N] [--plain]\n"
    "                                        creates an archive in a new directory, encrypted\n"
    "                                        under ID (default: a new random id), version N (1)\n"
    "  set <archive> <name> (<text> | --file F) [--ucid ID]\n"
    "                                        stores the text (or the UTF-8 file F) as a value\n"
    "  delete <archive> <name>               removes one value\n"
    "\n"
    "--ucid ID reads an encrypted archive with ID instead of its stored ucid\n"
    "(for encode it is the new id, for init the id of the new archive).\n"
    "Exit status: 0 done, 1 failed, 2 bad usage.\n";

// Runs `f` with the framework's log lines dropped, where the command says
// the same more clearly itself.
template <class F>
auto quietly(F f) {
    // Declared before the log so that it is destroyed after it: the log writes into this stream
    // until its own end.
    std::ostringstream ignored;
    // Needs a name: an unnamed temporary would end at the semicolon, before f runs.
    CommandLog quiet(ignored);
    return f();
}

// Filled once by parse and only read afterwards. The optionals keep "not given" apart from "given
// but empty", which target, valueText and openArchive rely on.
struct Options {
    std::string action;
    // The words after the action, in order: the archive, then for some actions a name, then the
    // text of set. Each action checks the count itself.
    std::vector<std::string> positional;
    std::optional<std::string> ucid;
    std::optional<std::string> out;
    std::optional<std::string> file;
    std::optional<std::string> archiveVer;
    bool inPlace = false;
    bool plain = false;
    bool help = false;
};

// Parses the arguments; an error text when they do not parse.
std::optional<std::string> parse(Args args, Options& o) {
    // Maps each option that takes a value to its member, so a new one needs a field and a row here
    // but no new branch.
    const std::map<std::string, std::optional<std::string> Options::*> valued{
        {"--ucid", &Options::ucid},
        {"--out", &Options::out},
        {"--file", &Options::file},
        {"--archive-ver", &Options::archiveVer},
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            // Parsing goes on after --help, so an unknown option later in the line is still
            // reported as an error.
            o.help = true;
        } else if (a == "--in-place") {
            o.inPlace = true;
        } else if (a == "--plain") {
            o.plain = true;
        } else if (const auto option = valued.find(a); option != valued.end()) {
            if (i + 1 >= args.size()) return a + " needs a value";
            // Whatever comes next is taken as the value, even if it begins with "--". When an
            // option is repeated, the last value wins.
            o.*(option->second) = args[++i];
        } else if (a.starts_with("--")) {
            // A value text that begins with "--" ends up here as well; set can store such a text
            // only through --file.
            return "unknown option " + a;
        } else if (o.action.empty()) {
            // The first word that is no option is the action, so options may also stand before it.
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

// Bookkeeping files may end in a line break. For " 3\r\n" the first and the last kept character
// are both at 1, so the length is 1 and the result "3". A text of blanks alone gives an empty
// string.
std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1);
}

// What the archive is and how its data files read.
struct ArchiveInfo {
    // Kept as the text found in the file, never parsed, so list can show even an odd value. None
    // means that there is no such file.
    std::optional<std::string> version;
    std::optional<std::string> ucid; // stored
    bool encrypted = false;
    // Stays empty for a plain archive. Reading and writing pass it on either way, so callers need
    // no branch of their own for encryption.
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
    // The check code file alone decides whether the archive counts as encrypted. Without it the
    // function ends here, and a given --ucid has no effect.
    info.encrypted = IOUtils::ExistFile(checkFile);
    if (!info.encrypted) return true;
    // The option goes before the stored id, so an archive whose ucid file is lost or wrong can
    // still be opened.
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
    // Proving the key here gives one clear error for a wrong id. Without it, list would mark the
    // files as damaged one by one, and set could store a value under a key that does not fit the
    // rest.
    if (!quietly([&] { return ArchiveUtils::TestCheckCode(code, info.key); })) {
        err << "save: the ucid '" << *ucid << "' does not open this archive (check code mismatch)\n";
        return false;
    }
    return true;
}

// Data files by their path relative to the archive, "/"-separated, sorted.
std::vector<std::string> dataFiles(const std::string& archive) {
    // lexically_relative only compares the text of two paths and never looks at the disk, so the
    // root must be absolute and free of "." and ".." parts.
    const fs::path root = fs::absolute(archive).lexically_normal();
    std::vector<std::string> names;
    for (const std::string& full : IOUtils::FindFiles(archive, true, "*")) {
        const fs::path rel = fs::path(full).lexically_relative(root);
        const std::string name = rel.filename().string();
        // Counts path parts: "items" has one, "sub/items" has two. Bookkeeping names are special
        // at the top level only; a file of that name in a subfolder is listed as data.
        const bool topLevel = std::distance(rel.begin(), rel.end()) == 1;
        if (topLevel && ArchiveUtils::IsUnencryptedFile(name)) continue;
        // Leftovers of interrupted writes are skipped at every depth, since they are not values.
        if (Persist::detail::IsWriteLeftover(name)) continue;
        names.push_back(rel.generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The decoded text of a data file, none when it does not decode (errors are shown).
std::optional<std::string> readData(const std::string& archive, const std::string& name, const ArchiveInfo& info) {
    // The reader wants the folder and the file name apart: "sub/items" in the archive "save"
    // becomes "save/sub" and "items".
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
        // Each file is really decoded, and the text is thrown away. A damaged one is marked and
        // the listing goes on, so the status is still Done; the log is silenced because the mark
        // says it.
        const bool decodes = quietly([&] { return readData(archive, name, info).has_value(); });
        out << name << (decodes ? "" : "  [damaged: does not decode]") << "\n";
    }
    return Done;
}

// Whether `name` stays inside the archive: relative, without "..".
bool isInside(const std::string& name) {
    const fs::path p(name);
    // An absolute name must be refused: joining it to the archive path with "/" would drop the
    // archive and leave the name alone.
    if (name.empty() || p.is_absolute()) return false;
    // Compares whole parts, not characters: "a..b" is accepted, while "sub/../x" is refused even
    // though it would end up inside.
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
    // Bookkeeping files are stored without encryption, so they are read directly and not through
    // the key. The check code is the exception, as its bytes are no text to print.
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
    // The line break is added for the terminal and is not part of the stored value, so redirected
    // output is one character longer than the value.
    out << *text << "\n";
    return Done;
}

// The directory a conversion writes: the archive itself with --in-place,
// else a copy in a new --out directory. None after an error line.
std::optional<std::string> target(const Options& o, const std::string& archive, std::ostream& err, int& status) {
    // Set ahead of each group of checks, so that every early return leaves the right status for
    // the caller, which reads it only when no directory comes back.
    status = BadUsage;
    // Equal means both or neither: true and true when both options are given, false and false when
    // none is.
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
    // A path that does not exist or an empty folder is accepted. A file, or a folder with content,
    // is refused, so the copy never mixes with other data.
    if (fs::exists(dir, ec) && !(fs::is_directory(dir, ec) && fs::is_empty(dir, ec))) {
        err << "save: the output directory " << dir << " exists and is not empty\n";
        return std::nullopt;
    }
    const fs::path from = fs::weakly_canonical(archive, ec);
    const fs::path rel = fs::weakly_canonical(dir, ec).lexically_relative(from);
    // With the archive at /s, the output /s/out gives "out" and /s itself gives ".", both refused,
    // while /t gives "../t" and passes. The test keeps the recursive copy from running into its
    // own output.
    if (!rel.empty() && *rel.begin() != "..") {
        err << "save: the output directory must not lie inside the archive\n";
        return std::nullopt;
    }
    if (!IOUtils::CopyDir(archive, dir, true, "*")) return std::nullopt;
    return dir;
}

// Uses the same key function as openArchive, so an id accepted here can also be turned into a key
// there.
bool isGuid(const std::string& text) {
    return quietly([&] { return ArchiveUtils::GuidToKey(text).has_value(); });
}

int convert(const Options& o, std::ostream& out, std::ostream& err, bool encode) {
    if (o.positional.size() != 1) return usageError(err, o.action + " needs one archive directory");
    const std::string& archive = o.positional[0];
    // Checked before target(), which may copy the whole archive.
    if (o.ucid && !isGuid(*o.ucid)) return usageError(err, "--ucid is not a GUID: " + *o.ucid);
    int status = Done;
    // From here on the work happens in this directory, which is either the fresh copy or, with
    // --in-place, the archive itself.
    const std::optional<std::string> dir = target(o, archive, err, status);
    if (!dir) return status;
    bool ok = false;
    // The id means different things in the two calls: for encode it is the new id to write under,
    // for decode the id to read with.
    if (encode)
        ok = ArchiveUtils::EncodeArchivePath(*dir, o.ucid);
    else
        ok = o.ucid ? ArchiveUtils::DecodeArchivePath(*dir, *o.ucid) : ArchiveUtils::DecodeArchivePath(*dir);
    if (!ok) {
        err << "save: " << o.action << " failed" << (o.inPlace ? "" : "; the output directory was removed") << "\n";
        // The condition is vital: with --in-place this directory is the player's own archive. Only
        // a copy made by target() may be deleted.
        if (!o.inPlace) IOUtils::DeleteDir(*dir);
        return Failed;
    }
    out << (encode ? "encoded " : "decoded ") << archive;
    if (!o.inPlace) out << " into " << *dir;
    out << "\n";
    return Done;
}

// A new random player id (a version 4 GUID).
std::string newUcid() {
    std::random_device random;
    std::uint8_t b[16];
    for (std::uint8_t& byte : b) byte = static_cast<std::uint8_t>(random());
    // The version digit: the low four bits stay random and the high four become 4, so 0xAB turns
    // into 0x4B.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    // The variant bits: the top two become binary 10, so 0xFF turns into 0xBF and the fourth group
    // begins with 8, 9, a or b.
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    // 32 hex digits, 4 dashes and the closing zero make 37.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

int init(const Options& o, std::ostream& out, std::ostream& err) {
    if (o.positional.size() != 1) return usageError(err, "init needs one new archive directory");
    const std::string& dir = o.positional[0];
    if (o.ucid && !isGuid(*o.ucid)) return usageError(err, "--ucid is not a GUID: " + *o.ucid);
    int version = 1;
    if (o.archiveVer) {
        const std::string& text = *o.archiveVer;
        // from_chars skips no blanks and takes no "+", and reports a number too large for int
        // through ec. It stops quietly at the first foreign character, so the test of end is what
        // refuses "3x". A minus sign is accepted.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), version);
        if (ec != std::errc() || end != text.data() + text.size())
            return usageError(err, "--archive-ver needs a whole number: " + text);
    }
    // A second init would give the data files a new key they are not under.
    std::error_code ec;
    if (fs::exists(dir, ec) && !(fs::is_directory(dir, ec) && fs::is_empty(dir, ec))) {
        err << "save: " << dir << " exists and is not empty; init makes new archives only\n";
        return Failed;
    }
    const std::string ucid = o.ucid.value_or(newUcid());
    ArchiveUtils::InitArchivePath(dir, version, ucid, !o.plain);
    // Success is judged by what is on the disk: the ucid file must be there in both modes, the
    // check code only for an encrypted archive.
    if (!IOUtils::ExistFile(file(dir, ArchiveUtils::UCID_FILE)) ||
        (!o.plain && !IOUtils::ExistFile(file(dir, ArchiveUtils::CHECK_CODE_FILE)))) {
        err << "save: the archive could not be created in " << dir << "\n";
        return Failed;
    }
    out << "created " << dir << ": ucid " << ucid << ", " << (o.plain ? "plain" : "encrypted") << ", archive_ver "
        << version << "\n";
    return Done;
}

// Why `name` cannot be a value of the archive; none when it can.
std::optional<std::string> valueNameProblem(const std::string& name) {
    const fs::path p(name);
    bool plainParts = isInside(name);
    // Each folder and the file name must be plain on its own; one bad part spoils the whole name.
    // This is stricter than get, which asks only for isInside.
    for (const fs::path& part : p) plainParts = plainParts && Persist::detail::IsPlainFileName(part.string());
    if (!plainParts) return "the name must be a path inside the archive: " + name;
    if (ArchiveUtils::IsUnencryptedFile(name)) return name + " is a bookkeeping file of the archive, not a value";
    // dataFiles leaves such names out, so a value stored under one would not show up in list.
    if (Persist::detail::IsWriteLeftover(p.filename().string()))
        return name + " has the form of a temporary file, which the game never loads";
    return std::nullopt;
}

// The value text of `set`: the argument, or the file of --file; none after an error line.
std::optional<std::string> valueText(const Options& o, std::ostream& err, int& status) {
    status = BadUsage;
    // Equal again means both or neither: a third word together with --file, or no text at all. set
    // has already limited the words to two or three.
    if (o.file.has_value() == (o.positional.size() == 3)) {
        err << "save: set needs an archive, a name and either a text or --file F\n\n" << Usage;
        return std::nullopt;
    }
    status = Failed;
    std::string text;
    if (o.file) {
        // Read as raw bytes, so line breaks are stored as they are and the UTF-8 check below sees
        // the file's real content.
        const std::optional<std::vector<std::uint8_t>> bytes = IOUtils::ReadFile(*o.file);
        if (!bytes) {
            err << "save: no file " << *o.file << "\n";
            return std::nullopt;
        }
        text.assign(bytes->begin(), bytes->end());
    } else {
        text = o.positional[2];
    }
    // Values are texts: invalid bytes would be stored as U+FFFD, not as given.
    if (Utils::TextEncoding::ValidUtf8(text) != text) {
        err << "save: " << (o.file ? *o.file : std::string("the text")) << " is not UTF-8 text\n";
        return std::nullopt;
    }
    return text;
}

int set(const Options& o, std::ostream& out, std::ostream& err) {
    if (o.positional.size() < 2 || o.positional.size() > 3)
        return usageError(err, "set needs an archive, a name and either a text or --file F");
    const std::string& archive = o.positional[0];
    const std::string& name = o.positional[1];
    // Name and text are checked before the archive is opened, so a bad call is reported without a
    // key being made.
    if (const auto problem = valueNameProblem(name)) return usageError(err, *problem);
    int status = Done;
    const std::optional<std::string> text = valueText(o, err, status);
    if (!text) return status;
    ArchiveInfo info;
    if (!openArchive(archive, o.ucid, info, err)) return Failed;
    const fs::path p = fs::path(archive) / name;
    // Creates the missing folders of a name such as "sub/items" first; the value is written only
    // when that worked. The key is empty for a plain archive.
    if (!IOUtils::CreateDir(p.parent_path().string()) ||
        !PersistUtils::WriteDataFile(p.parent_path().string(), p.filename().string(), *text, info.key)) {
        err << "save: '" << name << "' was not written\n";
        return Failed;
    }
    out << "set " << name << " in " << archive << "\n";
    return Done;
}

// Works without openArchive, as deleting needs no key: a value can be removed even when the
// archive's id is lost.
int remove(const Options& o, std::ostream& out, std::ostream& err) {
    if (o.positional.size() != 2) return usageError(err, "delete needs an archive directory and a name");
    const std::string& archive = o.positional[0];
    const std::string& name = o.positional[1];
    if (const auto problem = valueNameProblem(name)) return usageError(err, *problem);
    if (!IOUtils::ExistDir(archive)) {
        err << "save: no archive directory at " << archive << "\n";
        return Failed;
    }
    const std::string path = file(archive, name);
    // Tested apart from the deletion, so a misspelled name gets its own message and is not
    // reported as a failed delete.
    if (!IOUtils::ExistFile(path)) {
        err << "save: no data file '" << name << "' in " << archive << "\n";
        return Failed;
    }
    if (!IOUtils::DeleteFile(path)) {
        err << "save: '" << name << "' was not deleted\n";
        return Failed;
    }
    out << "deleted " << name << " from " << archive << "\n";
    return Done;
}

} // namespace

int RunSaveCommand(Args args, std::ostream& out, std::ostream& err) {
    Options o;
    if (const std::optional<std::string> problem = parse(args, o)) return usageError(err, *problem);
    // Comes before the test for an action, so that "vesk save --help" works without one.
    if (o.help) {
        out << Usage;
        return Done;
    }
    if (o.action.empty()) return usageError(err, "no action given");
    try {
        // Sends the framework's log lines to err under the command's own prefix. It must live as
        // long as the action runs, hence its place at the top of the try block.
        CommandLog logs(err, "save: ");
        if (o.action == "list") return list(o, out, err);
        if (o.action == "get") return get(o, out, err);
        if (o.action == "decode") return convert(o, out, err, false);
        if (o.action == "encode") return convert(o, out, err, true);
        if (o.action == "init") return init(o, out, err);
        if (o.action == "set") return set(o, out, err);
        if (o.action == "delete") return remove(o, out, err);
    } catch (const std::exception& e) {
        // Some file system calls in the actions take no error code and throw instead; their
        // message ends up here as status 1.
        err << "save: " << e.what() << "\n";
        return Failed;
    }
    // Each branch above returns, so only an action that matched none of them gets this far.
    return usageError(err, "unknown action '" + o.action + "'");
}

} // namespace Tech::Vesk::Cli
