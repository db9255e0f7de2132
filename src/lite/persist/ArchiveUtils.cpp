#include "lite/persist/ArchiveUtils.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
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

bool ArchiveUtils::isBookkeeping(const std::string& file, const std::string& root) {
    const fs::path relative = fs::path(file).lexically_relative(detail::FullName(root));
    return std::distance(relative.begin(), relative.end()) == 1 && IsUnencryptedFile(relative.string());
}

// Calls `visit(file, directory, name)` for every data file of the archive:
// its bookkeeping files and the leftovers of interrupted writes are skipped.
void ArchiveUtils::forEachDataFile(const std::string& root, const DataFileVisit& visit) {
    for (const std::string& file : IOUtils::FindFiles(root, true, "*")) {
        const fs::path p(file);
        const std::string name = p.filename().string();
        if (isBookkeeping(file, root) || Persist::detail::IsWriteLeftover(name)) continue;
        visit(file, p.parent_path().string(), name);
    }
}

bool ArchiveUtils::DecodeArchivePath(const std::string& path) {
    if (path.empty() || !IOUtils::ExistDir(path)) return false;
    const std::string checkFile = IOUtils::Paths({path, std::string(CHECK_CODE_FILE)});
    const std::string ucidFile = IOUtils::Paths({path, std::string(UCID_FILE)});
    if (!IOUtils::ExistFile(checkFile)) return true;
    if (!IOUtils::ExistFile(ucidFile)) {
        Log::Error("Cannot find ucid : " + ucidFile);
        return false;
    }
    const std::string ucid = readUcid(ucidFile);
    const DataKey key = GuidToKey(ucid);
    if (!key) {
        Log::Error("Make key fail : " + ucid);
        return false;
    }
    try {
        std::optional<std::vector<std::uint8_t>> code = IOUtils::ReadFile(checkFile);
        if (!TestCheckCode(code, key)) {
            Log::Error("Check code test fail : " + ucid);
            return false;
        }
    } catch (...) {
        Log::Error("Check code test fail : " + ucid, std::current_exception());
        return false;
    }
    forEachDataFile(path, [&](const std::string& file, const std::string& dir, const std::string& name) {
        if (const std::optional<std::string> text = PersistUtils::ReadDataFile(dir, name, key))
            IOUtils::WriteTextFile(file, *text, false);
    });
    // Still marked encrypted, the plain files would not decode: say so.
    return IOUtils::DeleteFile(checkFile);
}

bool ArchiveUtils::EncodeArchivePath(const std::string& path, const std::optional<std::string>& newUcid) {
    if (path.empty() || !IOUtils::ExistDir(path)) return false;
    const std::string checkFile = IOUtils::Paths({path, std::string(CHECK_CODE_FILE)});
    const std::string ucidFile = IOUtils::Paths({path, std::string(UCID_FILE)});
    if (IOUtils::ExistFile(checkFile)) {
        Log::Debug("Archive path is encrypted : " + path);
        if (!newUcid || newUcid->empty()) return true;
        if (!IOUtils::ExistFile(ucidFile)) {
            Log::Error("Cannot find ucid : " + ucidFile);
            return false;
        }
        if (readUcid(ucidFile) == *newUcid) return true;
        if (!DecodeArchivePath(path)) return false;
    }
    if (newUcid) {
        if (newUcid->empty()) {
            Log::Error("Make key fail : ");
            return false;
        }
        // Keying the files under the old id while reporting the new one would
        // hand the caller an archive it cannot open.
        if (!IOUtils::WriteTextFile(ucidFile, *newUcid, false)) return false;
    } else if (!IOUtils::ExistFile(ucidFile)) {
        Log::Error("Cannot find ucid : " + ucidFile);
        return false;
    }
    const std::string ucid = readUcid(ucidFile);
    const DataKey key = GuidToKey(ucid);
    if (!key) {
        Log::Error("Make key fail : " + ucid);
        return false;
    }
    // Without its marker the keyed files would be read as plain text.
    if (!IOUtils::WriteFile(checkFile, *EncryptCheckCode(key))) return false;
    forEachDataFile(path, [&](const std::string& file, const std::string& dir, const std::string& name) {
        if (const std::optional<std::string> text = IOUtils::ReadTextFile(file, false))
            PersistUtils::WriteDataFile(dir, name, *text, key);
    });
    return true;
}

} // namespace Tech::Vesk::Utils
