#pragma once
// PersistUtils: the keyed data file format. With a key a file is the 4-byte
// little-endian IntHash of the plain text (over its UTF-16 code units)
// followed by the text's UTF-8 bytes, each XORed with key[(off + i) mod m],
// where off = |IntHash(name)| mod m; so a damaged file, a file under another
// name or a wrong key fails the check when read. Without a key a file is
// the plain UTF-8 text. Every operation logs its failures and answers none;
// none throws. Error lines show a byte array only by its text form
// ("System.Byte[]"), never its bytes.
//
//   auto bytes = PersistUtils::WriteData("level", "5", key);   // 4 + 1 bytes
//   auto text = PersistUtils::ReadData(*bytes, "level", key);  // "5"
//
// Data files are replaced atomically: a crash or a full disk during a write
// leaves the old file or the new one, never a file that fails to decode.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tech::Vesk::Utils {

/// A data key; none stores plain text.
using DataKey = std::optional<std::vector<std::uint8_t>>;

/// Static encoder and decoder of data files.
class PersistUtils {
public:
    /// The file bytes for `text` stored under `name`; none after "WriteData()
    /// error : ..." (an empty key). Invalid UTF-8 in `text` is written as U+FFFD.
    static std::optional<std::vector<std::uint8_t>> WriteData(std::string_view name, std::string_view text,
                                                             const DataKey& key);
    /// The text held in `bytes`, which are unscrambled in place. None after
    /// "Data check error <hash> != <stored>" or "ReadData() error : ...".
    static std::optional<std::string> ReadData(std::vector<std::uint8_t>& bytes, std::string_view name,
                                               const DataKey& key);
    /// As above; none for none.
    static std::optional<std::string> ReadData(std::optional<std::vector<std::uint8_t>>& bytes,
                                               std::string_view name, const DataKey& key);
    /// The start of the warning that a data file is written but its
    /// directory could not be flushed to the device.
    static constexpr std::string_view DirectoryFlushWarning = "Save data directory flush error, the data is in place";

    /// Writes WriteData(name, text, key) to the file `name` in the existing
    /// directory `path`, replacing it atomically and flushed to the device.
    /// `name` must be one plain file name (no "/", "\\" or NUL, not "." or
    /// ".."); another fails with "... : not a plain file name, ..." here and
    /// in ReadDataFile, so that no name reaches outside `path`.
    /// Debug "(<n> bytes) -> <file>". True when the file holds the new data;
    /// false after "Save data file error : ...". When only the directory
    /// flush after the rename fails, the data is in place: true, with the
    /// warning DirectoryFlushWarning + " : <message>, path=<path>, name=<name>".
    /// On a thread with a DirectoryFlushBatch the directory flush is left to it.
    static bool WriteDataFile(const std::string& path, std::string_view name, std::string_view text,
                              const DataKey& key);
    /// Reads and decodes the file `name` in `path`. None after "Cannot find
    /// data : <file>", "Bad data size <n> : <file>" (under a key, below 4
    /// bytes), "Read data file error : ..." or a failed check. Debug
    /// "(<n> bytes) <- <file>".
    static std::optional<std::string> ReadDataFile(const std::string& path, std::string_view name,
                                                   const DataKey& key);
    /// The same text encoded under `newKey`; none when `bytes` is none, is
    /// shorter than 4 under `oldKey` ("Bad data size : <n>") or does not
    /// decode with `oldKey`. A none key on either side is the plain form.
    static std::optional<std::vector<std::uint8_t>> ChangeDataKey(std::optional<std::vector<std::uint8_t>> bytes,
                                                                 std::string_view name, const DataKey& oldKey,
                                                                 const DataKey& newKey);

private:
    static void scramble(std::uint8_t* body, std::size_t size, std::string_view name,
                         const std::vector<std::uint8_t>& key);
};

} // namespace Tech::Vesk::Utils
