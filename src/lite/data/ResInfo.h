#pragma once
// ResInfo: one entry of a resource manifest: a file's content digest (its
// id), name, CRC-32, size, time stamp, tags and contained names. It is
// measured from a file, bytes, an asset bundle or a zip file, and read from
// and written to a JSON object or a line-based text form:
//
//   id:<sha-256 hex>\nname:a.bundle\ncrc:123\nsize:456\ntime:1700000000\ntags:ui,boot
//
// Malformed input is logged through Log::Error and skipped, never thrown;
// JSON text is read with BoundedJson's nesting bound. Fields may hold any
// bytes; the JSON forms (ToJson, ToString) show invalid UTF-8 as U+FFFD and
// never throw. Files are read in chunks, so measuring takes constant memory.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tech::Vesk::Data {

/// One resource file of a manifest.
class ResInfo {
public:
    /// SHA-256 of the content as 64 lower-case hex digits; none by default.
    std::optional<std::string> Id;
    /// File name without directory, the key in a ResInfoSet; none by default.
    std::optional<std::string> Name;
    /// CRC-32 of the content (never 0 for non-empty content); 0 by default.
    std::uint32_t Crc = 0;
    /// Size in bytes; 0 by default.
    std::int64_t Size = 0;
    /// Time stamp in seconds since the Unix epoch; 0 by default.
    std::uint32_t Time = 0;
    /// Free labels; none by default.
    std::optional<std::vector<std::string>> Tags;
    /// Names of the assets or archive entries in the file; none by default.
    std::optional<std::vector<std::string>> Files;

    /// All fields empty.
    ResInfo() = default;
    /// Nothing for empty data; else the trimmed data read as JSON when it
    /// starts with "{", otherwise as the text form.
    explicit ResInfo(std::string_view data);
    explicit ResInfo(const std::string& data) : ResInfo(std::string_view(data)) {}
    /// As the text form; a null pointer gives an empty entry.
    explicit ResInfo(const char* data) : ResInfo(data ? std::string_view(data) : std::string_view()) {}
    /// parseJson(json).
    explicit ResInfo(const nlohmann::json& json);

    /// Measures a file: name, length, last write time (UTC seconds), id and
    /// CRC of its bytes, read once. A missing file throws
    /// std::filesystem::filesystem_error.
    static ResInfo FromFile(const std::string& filename);
    /// Measures bytes under `name`, stamped now (TimeUtils::GetTimeStamp).
    static ResInfo FromData(std::string_view name, std::span<const std::uint8_t> data);
    /// FromFile, then the asset names ("- Assets/..." lines) of the bundle's
    /// "<filename>.manifest" text as Files.
    static ResInfo FromAssetBundle(const std::string& filename);
    /// FromFile, then the file names of the archive's entries as Files.
    static ResInfo FromZip(const std::string& filename);
    /// FromFile, and for a file whose content is a zip archive (a zip file or
    /// a bundle, whatever its name says) the entries' file names as FromZip
    /// lists them. An archive that cannot be read throws VeskException.
    static ResInfo Measure(const std::string& filename);

    /// Reads the JSON object form; anything but an object is logged and ignored.
    void parseJson(const nlohmann::json& json);
    /// Reads the text form; later lines override earlier ones.
    void parseText(std::string_view data);

    /// Appends tags (the list is created when none); nothing for none given.
    void AddTag(std::span<const std::string> tags);
    void AddTag(std::initializer_list<std::string> tags) { AddTag(std::span(tags.begin(), tags.size())); }
    /// Whether Tags holds exactly `tag`.
    bool HasTag(std::string_view tag) const;
    /// Appends names to Files like AddTag.
    void AddFile(std::span<const std::string> files);
    void AddFile(std::initializer_list<std::string> files) { AddFile(std::span(files.begin(), files.size())); }

    /// The text form, without a final line break.
    std::string ToData() const;
    /// The JSON object: "id", "name", "crc", "size", "time" and, when there
    /// is a tag, "tags" (Files is not written).
    nlohmann::json ToJson() const;
    /// The compact JSON text of ToJson.
    std::string ToString() const;

private:
    /// FromFile, telling whether the content begins like a zip archive.
    static ResInfo measure(const std::string& filename, bool& zip);
};

} // namespace Tech::Vesk::Data
