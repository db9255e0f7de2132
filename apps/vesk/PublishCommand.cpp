// vesk publish: a release of the game's content for the update server: every
// file of a package folder, measured into one release manifest signed with
// the module signing key (docs/RELEASE_FORMAT.md).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Cli.h"
#include "CommandLog.h"
#include "lite/data/ResInfo.h"
#include "lite/data/ResInfoSet.h"
#include "lite/data/utils/IOUtils.h"
#include "main/update/ReleaseManifest.h"
#include "main/update/ReleasePath.h"
#include "runtime/SignedModule.h"

namespace Tech::Vesk::Cli {

int RunPublishCommand(Args args, std::ostream& out, std::ostream& err);

namespace {

namespace fs = std::filesystem;
using Update::ReleaseManifest;
using Utils::IOUtils;

constexpr const char* kUsage =
    "usage: vesk publish <package-folder> <out-folder> --version <N> [--key <key.pem>]\n"
    "\n"
    "Writes release N of the package: every file of <package-folder> copied to\n"
    "<out-folder> under its path, and beside them \"release.manifest\": each\n"
    "file's entry (SHA-256, CRC-32, size, time), signed with the Ed25519 key.\n"
    "Serve <out-folder> (vesk serve --root <out-folder>) and clients update\n"
    "to it; ship it as a package and clients know what they have.\n"
    "\n"
    "  --version N  the release number, 1 or more, higher than the last one\n"
    "  --key FILE   the module signing key (PEM); default: the file named by\n"
    "               the environment variable VESK_MODULE_SIGNING_KEY\n"
    "\n"
    "<out-folder> must be new or empty. Signed code modules in dlls/ must be\n"
    "signed with the same key, since clients refuse any other.\n";

// Wrong calls end with status 2 and the full usage text; failure() is for work that went wrong,
// with status 1 and one line.
int usageError(std::ostream& err, const std::string& message) {
    err << "vesk publish: " << message << "\n" << kUsage;
    return 2;
}

int failure(std::ostream& err, const std::string& message) {
    err << "vesk publish: " << message << "\n";
    return 1;
}

// Digits alone are accepted, so a sign or a space is refused. The limit of nine digits keeps
// std::stoi from overflowing: 999999999 still fits a 32-bit int. "007" gives 7, while "0" passes
// the digit test and is refused by the range check.
std::optional<int> parseVersion(const std::string& text) {
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    const int value = std::stoi(text);
    return value >= 1 ? std::optional<int>(value) : std::nullopt;
}

// Signed code modules begin with the signed module's magic; the host
// modules' metadata files beside them in dlls/ are plain text.
bool isSignedModule(std::span<const uint8_t> bytes) {
    // The size test must come first: std::equal reads as many bytes as the magic has, so a shorter
    // or empty file would be read past its end.
    const auto magic = ::Runtime::kSignedModuleMagic;
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

} // namespace

/// `vesk publish <package> <out> --version N [--key key.pem]`; 0 done, 1 failed, 2 bad usage.
int RunPublishCommand(Args args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> positional;
    std::optional<std::string> versionText, keyPath;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        }
        if (a == "--version" || a == "--key") {
            // A reference to the chosen optional, so both options share the checks below for a
            // missing value and for a repeat.
            auto& slot = a == "--version" ? versionText : keyPath;
            // An empty value counts as missing, so a script that passes an unset variable gets a
            // usage error.
            if (i + 1 >= args.size() || args[i + 1].empty()) return usageError(err, a + " needs a value");
            if (slot) return usageError(err, a + " is given twice");
            // The increment steps over the value, which would otherwise be taken as a folder name
            // in the next round.
            slot = args[++i];
        } else if (a.starts_with("--")) {
            return usageError(err, "unknown option '" + a + "'");
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) return usageError(err, "publish needs the package folder and the output folder");
    if (!versionText) return usageError(err, "publish needs --version <N>");
    const auto version = parseVersion(*versionText);
    if (!version) return usageError(err, "--version needs a whole number of 1 or more, not '" + *versionText + "'");
    if (!keyPath) {
        const char* env = std::getenv("VESK_MODULE_SIGNING_KEY");
        // A variable that is set but empty is treated like one that is not set. The --key option
        // wins, as the environment is read only without it.
        if (!env || !*env) return usageError(err, "publish needs --key <key.pem> (or VESK_MODULE_SIGNING_KEY)");
        keyPath = env;
    }
    const fs::path source = positional[0], target = positional[1];
    std::error_code ec;
    if (!fs::is_directory(source, ec)) return usageError(err, "the package folder '" + source.string() + "' is not a folder");
    if (fs::exists(target, ec) && (!fs::is_directory(target, ec) || !fs::is_empty(target, ec)))
        return usageError(err, "the output folder '" + target.string() + "' exists and is not empty: name a new one");
    // The target may not exist yet, which weakly_canonical allows: it resolves links and ".." in
    // the part that exists, so two spellings of one folder compare equal.
    const auto canonicalSource = fs::weakly_canonical(source, ec), canonicalTarget = fs::weakly_canonical(target, ec);
    // The added "/" limits the match to whole folder names: with the package at /a/pkg, /a/pkg/out
    // is refused but /a/pkg-out is not. An output inside the package would be listed as content by
    // the next publish.
    if (canonicalTarget.string().starts_with(canonicalSource.string() + "/") || canonicalTarget == canonicalSource)
        return usageError(err, "the output folder must not lie in the package folder");

    CommandLog log(err);
    const auto pem = IOUtils::ReadFile(*keyPath);
    if (!pem) return failure(err, "cannot read the key file '" + *keyPath + "'");
    // Shared by the key loading here and the module check further down; each failure message reads
    // it right after the call that failed.
    std::string error;
    const auto key = ::Runtime::Ed25519SigningKey::FromPem(
        std::string_view(reinterpret_cast<const char*>(pem->data()), pem->size()), error);
    if (!key) return failure(err, "the key file '" + *keyPath + "': " + error);

    // Every file, in a stable order, so a release of the same files reads the same.
    std::vector<std::string> paths;
    // A listing error ends the loop just as the last entry does, so ec has to be tested after the
    // loop to tell a full list from a broken one. Nothing in the body may write to ec.
    for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory()) continue;
        // Relative to the package and with "/" on each platform; the "dlls/" test and the names in
        // the manifest depend on this form.
        const std::string path = fs::relative(it->path(), source).generic_string();
        // is_regular_file follows links, so a link to a file would pass it; the is_symlink test is
        // what refuses one.
        if (!it->is_regular_file() || it->is_symlink()) return failure(err, "'" + path + "' is not a plain file: publish plain files only");
        if (path == ReleaseManifest::FileName) continue;  // a published package's own, made again
        if (auto problem = Update::ReleasePathProblem(path))
            return failure(err, "'" + path + "' cannot be in a release: " + *problem);
        paths.push_back(path);
    }
    if (ec) return failure(err, "cannot list '" + source.string() + "': " + ec.message());
    if (paths.empty()) return usageError(err, "the package folder '" + source.string() + "' holds no files");
    // Directory iteration has no fixed order. This one compares bytes, so "B.txt" comes before
    // "a.txt" whatever the locale.
    std::sort(paths.begin(), paths.end());

    Data::ResInfoSet files;
    std::int64_t bytes = 0;
    for (const std::string& path : paths) {
        const std::string from = (source / path).string();
        if (path.starts_with("dlls/")) {
            const auto module = IOUtils::ReadFile(from);
            if (!module) return failure(err, "cannot read '" + from + "'");
            // The content that OpenSignedModule yields is not used, only whether it opens with the
            // public half of the release key. Files without the magic skip the test and are
            // published as they are.
            if (isSignedModule(*module) && !::Runtime::OpenSignedModule(*module, key->publicKey(), error))
                return failure(err, "the code module '" + path + "' would be refused by clients that trust this key (" +
                                        error + "): sign it with this key ('vesk module sign')");
        }
        // Measured from the source file, whose path FromFile gets; the name is then replaced by
        // the release path, so that no local folder ends up in the manifest.
        auto res = std::make_shared<Data::ResInfo>(Data::ResInfo::FromFile(from));
        res->Name = path;
        // Has to be read before the move below, which leaves res empty. The sum is 64 bits wide,
        // as a package can pass the 2 GB of an int.
        bytes += res->Size;
        files.Add(std::move(res));
    }
    // Every check is done before the first file is written.
    for (const std::string& path : paths)
        if (!IOUtils::CopyFile((source / path).string(), (target / path).string(), false))
            return failure(err, "cannot write '" + (target / path).string() + "'");
    std::string text;
    try {
        // The manifest is built in memory first, so when Sign throws, no manifest file has been
        // started. The exception becomes status 1 here and does not leave the command.
        text = ReleaseManifest::Sign(*version, files, *key);
    } catch (const std::invalid_argument& e) {
        return failure(err, e.what());
    }
    // Last, so a folder with a manifest holds every file it lists.
    if (!IOUtils::WriteTextFile((target / ReleaseManifest::FileName).string(), text, false))
        return failure(err, "cannot write '" + (target / ReleaseManifest::FileName).string() + "'");
    out << "published release " << *version << ": " << files.Count() << " files, " << bytes << " bytes, signed with the key "
        << ::Runtime::ToHex(key->publicKey().Id()) << ", into " << target.string() << "\n";
    return 0;
}

} // namespace Tech::Vesk::Cli
