#pragma once
// ArchiveUtils: the save archive directory. An archive holds a player's data
// files beside three bookkeeping files directly in it: "archive_ver" (the
// format version), "ucid" (the player id, a GUID text) and, when the archive
// is encrypted, "check_code" (CHECK_CODE_STR scrambled with the archive key).
// The archive key is the GUID's 16 bytes in the mixed order of the common
// GUID binary layout. Data files are keyed data files (PersistUtils) when
// the archive is encrypted, plain texts otherwise; the conversions rewrite
// them file by file, also in subdirectories. Every refusal is one error line
// and a false result.
//
//   ArchiveUtils::InitArchivePath(dir, 1, ucid, true);
//   auto key = ArchiveUtils::GuidToKey(ucid);          // for TextFilesSource(dir, key)
//   ArchiveUtils::EncodeArchivePath(dir, newUcid);      // move to another player id

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lite/persist/PersistUtils.h"

namespace Tech::Vesk::Utils {

/// Static operations on save archive directories.
class ArchiveUtils {
public:
    /// The archive version file.
    static constexpr std::string_view VER_FILE = "archive_ver";
    /// The player id file.
    static constexpr std::string_view UCID_FILE = "ucid";
    /// The check code file; its presence marks the archive as encrypted.
    static constexpr std::string_view CHECK_CODE_FILE = "check_code";
    /// The bookkeeping files, which are never data files.
    static constexpr std::array<std::string_view, 3> UnencryptedFiles{CHECK_CODE_FILE, VER_FILE, UCID_FILE};
    /// The 64-letter check text; a build setting (VESK_CHECK_CODE_STR) that
    /// every build reading the same archives must share.
    static const std::string_view CHECK_CODE_STR;

    /// The 16-byte archive key of a GUID text (32 hex digits, plain or
    /// 8-4-4-4-12, optionally in braces or parentheses, any case, white space
    /// around). None for an empty text, and after "Parse ucid to guid error.
    /// ucid=<text>, error=<message>" for one that does not parse.
    static DataKey GuidToKey(std::string_view guid);
    /// CHECK_CODE_STR XORed with `key` (DataUtils::XorEncode); none for none.
    static DataKey EncryptCheckCode(const DataKey& key);
    /// Unscrambles `data` in place with `key` and compares it with
    /// CHECK_CODE_STR; a mismatch logs "Test check code error : " + the text.
    static bool TestCheckCode(std::vector<std::uint8_t>& data, const DataKey& key);
    /// As above; false when `data` is none.
    static bool TestCheckCode(std::optional<std::vector<std::uint8_t>>& data, const DataKey& key);
    /// Creates the directory and writes "archive_ver" and "ucid" (and, when
    /// `isEncrypted` and a key can be made, "check_code"); data files are not
    /// touched. Returns `path`.
    static std::string InitArchivePath(const std::string& path, int archiveVer, std::string_view ucid,
                                       bool isEncrypted);
    /// Whether `name` is one of UnencryptedFiles (exact comparison).
    static bool IsUnencryptedFile(std::string_view name);
    /// Turns an encrypted archive into a plain one after proving its ucid
    /// with the check code; true for one that is plain already.
    static bool DecodeArchivePath(const std::string& path);
    /// As above, proving and decoding with `ucid` instead of the stored one
    /// (whose file may be missing or wrong; it is left as it is).
    static bool DecodeArchivePath(const std::string& path, std::string_view ucid);
    /// Turns an archive into an encrypted one under `newUcid`, or under its
    /// stored ucid when `newUcid` is none; an encrypted archive under another
    /// id is decoded first. True without change for an encrypted archive and
    /// a none, empty or equal `newUcid`. Every key is made, and the old one
    /// proven, before anything changes: a `newUcid` that is no GUID leaves
    /// the archive as it was. Values are carried byte for byte; a file that
    /// does not decode under the old key is left as it is.
    static bool EncodeArchivePath(const std::string& path, const std::optional<std::string>& newUcid);
};

} // namespace Tech::Vesk::Utils
