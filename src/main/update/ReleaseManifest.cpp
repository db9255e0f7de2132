/*
 * Turns a set of files into signed manifest text, turns such text back into a checked manifest,
 * and compares two sets of files. Sign builds the lines, signs them and passes the result through
 * Open, so both directions share one set of rules. Open works from the outside in: framing lines,
 * key id, signature, JSON body, then each entry through entryOf. The manifest is filled in a local
 * object and returned only after the last check, so a refusal yields a reason and no partial
 * result.
 */
#include "main/update/ReleaseManifest.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <set>
#include <stdexcept>
#include <variant>

#include "lite/data/utils/BoundedJson.h"
#include "main/update/ReleasePath.h"

namespace Tech::Vesk::Update {
namespace {

using nlohmann::json;

// The newline is part of the constant, so a first line such as "vesk-release 10" does not match.
constexpr std::string_view kFirstLine = "vesk-release 1\n";
constexpr std::string_view kKeyPrefix = "key ";
constexpr std::string_view kSignaturePrefix = "signature ";
// An entry is an object in an array in an object.
constexpr int kMaxDepth = 3;

// Upper-case digits give -1 like any other character, which leaves each key id, signature and
// digest a single accepted spelling.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

/// The bytes of lower-case hex text of exactly `out.size()` bytes.
bool fromHex(std::string_view hex, std::span<uint8_t> out) {
    if (hex.size() != out.size() * 2) return false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int hi = hexValue(hex[2 * i]), lo = hexValue(hex[2 * i + 1]);
        // A bad digit can leave `out` partly written, so callers use it only after a true result.
        if (hi < 0 || lo < 0) return false;
        // Two digits make one byte: "1f" gives 1 << 4 | 15, which is 31.
        out[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return true;
}

bool isDigest(std::string_view text) {
    if (text.size() != 64) return false;
    for (const char c : text)
        if (hexValue(c) < 0) return false;
    return true;
}

/// An unsigned whole number of the entry, at most `max`; none otherwise.
std::optional<std::uint64_t> wholeNumber(const json& entry, const char* key, std::uint64_t max, bool required) {
    const auto it = entry.find(key);
    // A missing optional number counts as 0, while a missing required one is refused like a
    // malformed one.
    if (it == entry.end()) return required ? std::nullopt : std::optional<std::uint64_t>(0);
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        // A value above `max` falls through to the final none. The branch below accepts a zero
        // that is stored as a signed number; negative numbers and fractions are refused.
        if (v <= max) return v;
    } else if (it->is_number_integer() && it->get<std::int64_t>() == 0) {
        return 0;
    }
    return std::nullopt;
}

/// The entry of one file, or the reason it has no entry's form.
std::variant<std::shared_ptr<Data::ResInfo>, std::string> entryOf(const json& node) {
    if (!node.is_object()) return std::string("an entry is not an object");
    const auto name = node.find("name");
    if (name == node.end() || !name->is_string()) return std::string("an entry has no name");
    const std::string& path = name->get_ref<const std::string&>();
    // The path is checked first among the values, and later messages can then quote it knowing it
    // holds no control characters.
    if (auto problem = ReleasePathProblem(path)) return "the entry '" + path + "' has a bad path: " + *problem;
    const auto id = node.find("id");
    if (id == node.end() || !id->is_string() || !isDigest(id->get_ref<const std::string&>()))
        return "the entry '" + path + "' has no SHA-256 id (64 lower-case hex digits)";
    const auto size = wholeNumber(node, "size", static_cast<std::uint64_t>(ReleaseManifest::MaxFileBytes), true);
    if (!size) return "the entry '" + path + "' has no size of 0 to 4 GiB";
    const auto crc = wholeNumber(node, "crc", std::numeric_limits<std::uint32_t>::max(), false);
    const auto time = wholeNumber(node, "time", std::numeric_limits<std::uint32_t>::max(), false);
    if (!crc || !time) return "the entry '" + path + "' has a crc or time that is not a 32-bit unsigned number";
    auto res = std::make_shared<Data::ResInfo>();
    res->Name = path;
    res->Id = id->get<std::string>();
    res->Size = static_cast<std::int64_t>(*size);
    res->Crc = static_cast<std::uint32_t>(*crc);
    res->Time = static_cast<std::uint32_t>(*time);
    return res;
}

/// The folders a path lies in: "a/b/c" gives "a" and "a/b".
void addFolders(std::string_view path, std::set<std::string, std::less<>>& folders) {
    // Only text before a slash is added, so the file's own name never enters the set and a file
    // cannot clash with itself.
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1))
        folders.emplace(path.substr(0, slash));
}

} // namespace

std::string ReleaseManifest::Sign(int release, const Data::ResInfoSet& files, const ::Runtime::Ed25519SigningKey& key) {
    if (release < 1) throw std::invalid_argument("a release number is 1 or more, not " + std::to_string(release));
    json list = json::array();
    for (const auto& [path, res] : files.ResMap()) {
        if (auto problem = ReleasePathProblem(path))
            throw std::invalid_argument("the file '" + path + "' cannot be in a release: " + *problem);
        json entry = res->ToJson();
        // Tags are left out of the signed text; entryOf does not read them either.
        entry.erase("tags");
        list.push_back(std::move(entry));
    }
    const json body{{"release", release}, {"files", std::move(list)}};
    std::string text(kFirstLine);
    text += std::string(kKeyPrefix) + ::Runtime::ToHex(key.publicKey().Id()) + "\n";
    text += body.dump() + "\n";
    // The signed bytes run up to and including the newline after the JSON, exactly what Open cuts
    // out as `message`. Adding anything to `text` before this point changes what is signed.
    const auto message = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    text += std::string(kSignaturePrefix) + ::Runtime::ToHex(key.Sign(message)) + "\n";
    std::string error;
    // Opening the fresh text applies the rules not tested above, such as digest form, sizes, the
    // number of files and file and folder clashes, so a manifest that Open would refuse is never
    // returned.
    if (!Open(text, key.publicKey(), error)) throw std::invalid_argument("the release cannot be signed: " + error);
    return text;
}

std::optional<ReleaseManifest> ReleaseManifest::Open(std::string_view text, const ::Runtime::Ed25519PublicKey& trusted,
                                                     std::string& error) {
    // Sets `error` and returns none in one step; on success `error` keeps whatever the caller had
    // in it.
    const auto refuse = [&](std::string why) {
        error = "the release manifest " + std::move(why);
        return std::nullopt;
    };
    if (text.empty()) return refuse("is empty");
    if (text.size() > MaxBytes) return refuse("is larger than 16 MiB");
    if (!text.starts_with(kFirstLine)) return refuse("does not begin with 'vesk-release 1' (write it with 'vesk publish')");
    if (text.back() != '\n') return refuse("is cut short: it does not end with its signature line");
    // The search starts before the closing newline to find the one that ends the previous line.
    // The size cannot underflow, because the first-line test has already proved at least 15 bytes.
    // If no earlier newline exists, npos + 1 wraps to 0 and the prefix test below refuses the
    // line.
    const std::size_t lastLine = text.rfind('\n', text.size() - 2) + 1;
    const std::string_view signatureLine = text.substr(lastLine, text.size() - 1 - lastLine);
    ::Runtime::Ed25519Signature signature{};
    if (!signatureLine.starts_with(kSignaturePrefix) ||
        !fromHex(signatureLine.substr(kSignaturePrefix.size()), signature))
        return refuse("has no signature line at its end (it may be cut short)");
    const std::string_view message = text.substr(0, lastLine);

    const std::size_t keyLineEnd = message.find('\n', kFirstLine.size());
    const std::string_view keyLine = message.substr(kFirstLine.size(), keyLineEnd - kFirstLine.size());
    ::Runtime::KeyId keyId{};
    if (keyLineEnd == std::string_view::npos || !keyLine.starts_with(kKeyPrefix) ||
        !fromHex(keyLine.substr(kKeyPrefix.size()), keyId))
        return refuse("has no key line");
    // The key id in the text serves only to give a clearer message; the verification below uses
    // `trusted` itself, never a key taken from the manifest.
    if (keyId != trusted.Id())
        return refuse("is signed with the key " + ::Runtime::ToHex(keyId) + ", but this build trusts the key " +
                      ::Runtime::ToHex(trusted.Id()) + ": publish it with the module signing key of this build");
    if (!::Runtime::VerifyEd25519(trusted, std::span(reinterpret_cast<const uint8_t*>(message.data()), message.size()),
                                  signature))
        return refuse("does not match its signature: it was changed after it was signed");

    // Signed by the trusted key from here on; the form is still checked, so
    // that a publishing mistake is refused whole rather than half applied.
    const auto body = Utils::BoundedJson::TryParse(message.substr(keyLineEnd + 1), kMaxDepth);
    if (!body || !body->is_object()) return refuse("holds no JSON object after its key line");
    const auto release = body->find("release");
    // The upper bound keeps the later cast to int in range: 2147483647 is accepted and 2147483648
    // refused.
    if (release == body->end() || !release->is_number_unsigned() || release->get<std::uint64_t>() < 1 ||
        release->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        return refuse("has no release number of 1 or more");
    const auto list = body->find("files");
    if (list == body->end() || !list->is_array()) return refuse("has no list of files");
    if (list->size() > MaxFiles) return refuse("lists more than 100000 files");

    ReleaseManifest manifest;
    manifest.release_ = static_cast<int>(release->get<std::uint64_t>());
    std::set<std::string, std::less<>> folders;
    for (const json& node : *list) {
        auto entry = entryOf(node);
        if (auto* why = std::get_if<std::string>(&entry)) return refuse(std::move(*why));
        auto res = std::get<std::shared_ptr<Data::ResInfo>>(std::move(entry));
        const std::string& path = *res->Name;
        // Checked before Add, so a repeated path refuses the manifest instead of reaching the set
        // a second time.
        if (manifest.files_.Get(path)) return refuse("lists '" + path + "' twice");
        addFolders(path, folders);
        manifest.files_.Add(std::move(res));
    }
    // This waits until all entries are read, since "a" may be listed before or after "a/b"; either
    // order puts "a" in `folders` and is refused here.
    for (const auto& [path, res] : manifest.files_.ResMap())
        if (folders.contains(path)) return refuse("lists '" + path + "' as a file and as a folder");
    manifest.text_ = std::string(text);
    return manifest;
}

Data::ResInfoSet ReleaseManifest::FilesFor(std::string_view platformFolder) const {
    Data::ResInfoSet files;
    for (const auto& [path, res] : files_.ResMap())
        if (BelongsToPlatform(path, platformFolder)) files.Add(res);
    return files;
}

// Two passes: the first over `to` finds new and changed files, the second over `from` finds those
// that are gone. A renamed file therefore appears in both lists, under its new and its old path.
ReleaseChanges CompareReleases(const Data::ResInfoSet& from, const Data::ResInfoSet& to) {
    ReleaseChanges changes;
    for (const auto& [path, res] : to.ResMap()) {
        const auto old = from.Get(path);
        // Crc and Time are not compared, so an entry that differs only in its time causes no
        // download.
        if (old && old->Id == res->Id && old->Size == res->Size) continue;
        changes.Changed.push_back(res);
        // Counts the full new size of each changed file: replacing a 10-byte file with a 12-byte
        // one adds 12, not 2.
        changes.Bytes += res->Size;
    }
    for (const auto& [path, res] : from.ResMap())
        if (!to.Get(path)) changes.Removed.push_back(path);
    return changes;
}

} // namespace Tech::Vesk::Update
