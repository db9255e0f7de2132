#include "lite/persist/ArchiveUtils.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <stdexcept>

#include "lite/core/Exception.h"
#include "lite/data/utils/DataUtils.h"
#include "lite/data/utils/FileOps.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/data/utils/TextEncoding.h"
#include "lite/log/Log.h"
#include "lite/persist/SaveFileNames.h"

#ifndef VESK_CHECK_CODE_STR
#error "VESK_CHECK_CODE_STR must be defined by the build (see src/persist/sources.cmake)"
#endif

namespace fs = std::filesystem;

namespace Tech::Vesk::Utils {

using Logger::Log;

constinit const std::string_view ArchiveUtils::CHECK_CODE_STR = VESK_CHECK_CODE_STR;

namespace {

static_assert(std::string_view(VESK_CHECK_CODE_STR).size() == 64, "the check text has 64 letters and digits");

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return std::string(text);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The 32 hex digits of a GUID text, in written order.
std::string guidDigits(std::string_view text) {
    const auto fail = [] {
        return std::invalid_argument(
            "not a GUID: expected 32 hex digits, plain or as 8-4-4-4-12, optionally in braces or parentheses");
    };
    if (text.size() >= 2 && ((text.front() == '{' && text.back() == '}') || (text.front() == '(' && text.back() == ')')))
        text = text.substr(1, text.size() - 2);
    std::string digits;
    if (text.size() == 36) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const bool dashAt = i == 8 || i == 13 || i == 18 || i == 23;
            if (dashAt != (text[i] == '-')) throw fail();
            if (!dashAt) digits += text[i];
        }
    } else if (text.size() == 32) {
        digits = text;
    } else {
        throw fail();
    }
    for (char c : digits)
        if (hexValue(c) < 0) throw fail();
    return digits;
}

std::string readUcid(const std::string& ucidFile) { return trim(IOUtils::ReadTextFile(ucidFile, false).value_or("")); }

// A player id with the archive key made from it.
struct ArchiveId {
    std::string ucid;
    std::vector<std::uint8_t> key;
};

// The archive's files, by full name.
struct ArchiveFiles {
    explicit ArchiveFiles(const std::string& root)
        : check(IOUtils::Paths({root, std::string(ArchiveUtils::CHECK_CODE_FILE)})),
          ucid(IOUtils::Paths({root, std::string(ArchiveUtils::UCID_FILE)})) {}
    std::string check;
    std::string ucid;
};

// The id `ucid` with its key; none after "Make key fail : " + ucid (and
// GuidToKey's line saying why).
std::optional<ArchiveId> idOf(const std::string& ucid) {
    DataKey key = ArchiveUtils::GuidToKey(ucid);
    if (!key) {
        Log::Error("Make key fail : " + ucid);
        return std::nullopt;
    }
    return ArchiveId{ucid, std::move(*key)};
}

// The stored id; none after "Cannot find ucid : <file>" or "Make key fail : ".
std::optional<ArchiveId> storedId(const ArchiveFiles& files) {
    if (!IOUtils::ExistFile(files.ucid)) {
        Log::Error("Cannot find ucid : " + files.ucid);
        return std::nullopt;
    }
    return idOf(readUcid(files.ucid));
}

// Whether the check code opens with the id's key; else "Check code test fail : " + ucid.
bool proves(const ArchiveFiles& files, const ArchiveId& id) {
    try {
        std::optional<std::vector<std::uint8_t>> code = IOUtils::ReadFile(files.check);
        if (ArchiveUtils::TestCheckCode(code, id.key)) return true;
        Log::Error("Check code test fail : " + id.ucid);
    } catch (...) {
        Log::Error("Check code test fail : " + id.ucid, std::current_exception());
    }
    return false;
}

bool isBookkeeping(const std::string& file, const std::string& root) {
    const fs::path relative = fs::path(file).lexically_relative(detail::FullName(root));
    return std::distance(relative.begin(), relative.end()) == 1 && ArchiveUtils::IsUnencryptedFile(relative.string());
}

// Calls `visit(file, directory, name)` for every data file of the archive:
// its bookkeeping files and the leftovers of interrupted writes are skipped.
template <class Visit>
void forEachDataFile(const std::string& root, Visit&& visit) {
    for (const std::string& file : IOUtils::FindFiles(root, true, "*")) {
        const fs::path p(file);
        const std::string name = p.filename().string();
        if (isBookkeeping(file, root) || Persist::detail::IsWriteLeftover(name)) continue;
        visit(file, p.parent_path().string(), name);
    }
}

// Decodes every data file under the proven `id` and removes the check code;
// the files that stay as they were (they do not decode) go to `left`.
bool decodeUnder(const std::string& path, const ArchiveFiles& files, const ArchiveId& id,
                 std::set<std::string>& left) {
    forEachDataFile(path, [&](const std::string& file, const std::string& dir, const std::string& name) {
        const std::optional<std::string> text = PersistUtils::ReadDataFile(dir, name, id.key);
        if (!text || !IOUtils::WriteTextFile(file, *text, false)) left.insert(file);
    });
    // Still marked encrypted, the plain files would not decode: say so.
    return IOUtils::DeleteFile(files.check);
}

// Encodes every plain data file but those in `left` under `id`, storing its
// ucid first when `storeUcid`.
bool encodeUnder(const std::string& path, const ArchiveFiles& files, const ArchiveId& id, bool storeUcid,
                 const std::set<std::string>& left) {
    // Keying the files under the old id while reporting the new one would
    // hand the caller an archive it cannot open.
    if (storeUcid && !IOUtils::WriteTextFile(files.ucid, id.ucid, false)) return false;
    // Without its marker the keyed files would be read as plain text.
    if (!IOUtils::WriteFile(files.check, *ArchiveUtils::EncryptCheckCode(id.key))) return false;
    forEachDataFile(path, [&](const std::string& file, const std::string& dir, const std::string& name) {
        if (left.count(file)) return;
        // Read as a plain data file, byte for byte: a text file read would
        // drop a leading U+FEFF that belongs to the value.
        if (const std::optional<std::string> text = PersistUtils::ReadDataFile(dir, name, std::nullopt))
            PersistUtils::WriteDataFile(dir, name, *text, id.key);
    });
    return true;
}

// Decodes an encrypted archive under `ucid`, or under its stored ucid.
bool decode(const std::string& path, const std::optional<std::string>& ucid, std::set<std::string>& left) {
    if (path.empty() || !IOUtils::ExistDir(path)) return false;
    const ArchiveFiles files(path);
    if (!IOUtils::ExistFile(files.check)) return true;
    const std::optional<ArchiveId> id = ucid ? idOf(*ucid) : storedId(files);
    if (!id || !proves(files, *id)) return false;
    return decodeUnder(path, files, *id, left);
}

} // namespace

DataKey ArchiveUtils::GuidToKey(std::string_view guid) {
    if (guid.empty()) return std::nullopt;
    try {
        const std::string digits = guidDigits(trim(guid));
        std::vector<std::uint8_t> bytes(16);
        for (std::size_t i = 0; i < 16; ++i)
            bytes[i] = static_cast<std::uint8_t>(hexValue(digits[2 * i]) * 16 + hexValue(digits[2 * i + 1]));
        // The first three groups are little-endian in the binary layout.
        std::reverse(bytes.begin(), bytes.begin() + 4);
        std::reverse(bytes.begin() + 4, bytes.begin() + 6);
        std::reverse(bytes.begin() + 6, bytes.begin() + 8);
        return bytes;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        Log::Error("Parse ucid to guid error. ucid=" + std::string(guid) + ", error=" + ExceptionMessage(error), error);
        return std::nullopt;
    }
}

DataKey ArchiveUtils::EncryptCheckCode(const DataKey& key) {
    if (!key) return std::nullopt;
    std::vector<std::uint8_t> code(CHECK_CODE_STR.begin(), CHECK_CODE_STR.end());
    DataUtils::XorEncode(code, *key);
    return code;
}

bool ArchiveUtils::TestCheckCode(std::vector<std::uint8_t>& data, const DataKey& key) {
    if (!key) return false;
    DataUtils::XorDecode(data, *key);
    const std::string text = TextEncoding::DecodeUtf8(data);
    if (text == CHECK_CODE_STR) return true;
    Log::Error("Test check code error : " + text);
    return false;
}

bool ArchiveUtils::TestCheckCode(std::optional<std::vector<std::uint8_t>>& data, const DataKey& key) {
    return data && TestCheckCode(*data, key);
}

std::string ArchiveUtils::InitArchivePath(const std::string& path, int archiveVer, std::string_view ucid,
                                          bool isEncrypted) {
    IOUtils::CreateDir(path);
    IOUtils::WriteTextFile(IOUtils::Paths({path, std::string(VER_FILE)}), std::to_string(archiveVer), false);
    IOUtils::WriteTextFile(IOUtils::Paths({path, std::string(UCID_FILE)}), ucid, false);
    if (isEncrypted) {
        if (const DataKey code = EncryptCheckCode(GuidToKey(ucid)))
            IOUtils::WriteFile(IOUtils::Paths({path, std::string(CHECK_CODE_FILE)}), *code);
    }
    return path;
}

bool ArchiveUtils::IsUnencryptedFile(std::string_view name) {
    for (std::string_view file : UnencryptedFiles)
        if (file == name) return true;
    return false;
}

bool ArchiveUtils::DecodeArchivePath(const std::string& path) {
    std::set<std::string> left;
    return decode(path, std::nullopt, left);
}

bool ArchiveUtils::DecodeArchivePath(const std::string& path, std::string_view ucid) {
    std::set<std::string> left;
    return decode(path, std::string(ucid), left);
}

bool ArchiveUtils::EncodeArchivePath(const std::string& path, const std::optional<std::string>& newUcid) {
    if (path.empty() || !IOUtils::ExistDir(path)) return false;
    const ArchiveFiles files(path);
    if (IOUtils::ExistFile(files.check)) {
        Log::Debug("Archive path is encrypted : " + path);
        if (!newUcid || newUcid->empty()) return true;
        if (!IOUtils::ExistFile(files.ucid)) {
            Log::Error("Cannot find ucid : " + files.ucid);
            return false;
        }
        if (readUcid(files.ucid) == *newUcid) return true;
        // Both keys are made, and the old one proven, before any file changes.
        const std::optional<ArchiveId> newId = idOf(*newUcid);
        if (!newId) return false;
        const std::optional<ArchiveId> oldId = storedId(files);
        if (!oldId || !proves(files, *oldId)) return false;
        std::set<std::string> left;
        if (!decodeUnder(path, files, *oldId, left)) return false;
        return encodeUnder(path, files, *newId, true, left);
    }
    const std::optional<ArchiveId> id = newUcid ? idOf(*newUcid) : storedId(files);
    if (!id) return false;
    return encodeUnder(path, files, *id, newUcid.has_value(), {});
}

} // namespace Tech::Vesk::Utils
