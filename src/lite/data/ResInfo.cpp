// ResInfo: measuring resource files and their JSON and text forms.
#include "lite/data/ResInfo.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <limits>

#include "lite/client_utils/ZipUtils.h"
#include "lite/core/TimeUtils.h"
#include "lite/data/WhiteSpace.h"
#include "lite/data/utils/BoundedJson.h"
#include "lite/data/utils/DataUtils.h"
#include "lite/data/utils/Digests.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/data/utils/TextEncoding.h"
#include "lite/log/Log.h"

namespace fs = std::filesystem;

namespace Tech::Vesk::Data {

using Logger::Log;
using nlohmann::json;
using Utils::BoundedJson;
using Utils::DataUtils;
using Utils::IOUtils;
using Utils::TextEncoding;

namespace {

/// A decimal integer of T's range: an optional sign ("-" only where T is
/// signed) and digits, nothing else.
template <class T>
std::optional<T> parseDecimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

template <class T>
T numberOf(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) return 0;
    using Limits = std::numeric_limits<T>;
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        return v <= static_cast<std::uint64_t>(Limits::max()) ? static_cast<T>(v) : 0;
    }
    if (it->is_number_integer()) {
        const auto v = it->get<std::int64_t>();
        return v >= static_cast<std::int64_t>(Limits::min()) &&
                       (v < 0 || static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(Limits::max()))
                   ? static_cast<T>(v)
                   : 0;
    }
    if (it->is_number_float()) {
        const double v = it->get<double>();
        return v >= static_cast<double>(Limits::min()) && v < static_cast<double>(Limits::max()) ? static_cast<T>(v) : 0;
    }
    if (it->is_string()) return parseDecimal<T>(TrimWhiteSpace(it->get_ref<const std::string&>())).value_or(0);
    return 0;
}

/// The text of a JSON value: a string as itself, null as "", else its JSON text.
std::string textOf(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return BoundedJson::Dump(value);
}

/// A JSON string of `text`; invalid UTF-8 becomes U+FFFD, so that writing
/// the tree never fails.
json jsonText(const std::string& text) { return TextEncoding::ValidUtf8(text); }

/// Whether `bytes` begin like a zip archive: a local file header, an empty
/// archive's end record, or the marker of a split archive.
bool looksLikeZip(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4 || bytes[0] != 'P' || bytes[1] != 'K') return false;
    return (bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6) || (bytes[2] == 7 && bytes[3] == 8);
}

void addZipEntries(ResInfo& res, const std::string& filename) {
    Utils::ZipUtils::Create(filename, [&res](Utils::ZipArchive* zip) {
        if (auto files = Utils::ZipUtils::GetFiles(zip)) res.AddFile(*files);
    });
}

std::vector<std::string> listOf(const json& object, const char* key) {
    std::vector<std::string> list;
    const auto it = object.find(key);
    if (it != object.end() && it->is_array())
        for (const json& item : *it) list.push_back(textOf(item));
    return list;
}

std::vector<std::string> splitAtComma(std::string_view text) {
    std::vector<std::string> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        pieces.emplace_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return pieces;
        start = comma + 1;
    }
}

std::string joined(const std::vector<std::string>& items) { return fmt::format("{}", fmt::join(items, ",")); }

void append(std::optional<std::vector<std::string>>& list, std::span<const std::string> items) {
    if (items.empty()) return;
    if (!list) list.emplace();
    list->insert(list->end(), items.begin(), items.end());
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

} // namespace

ResInfo::ResInfo(std::string_view data) {
    if (data.empty()) return;
    const std::string_view text = TrimWhiteSpace(data);
    if (!startsWith(text, "{")) {
        parseText(text);
        return;
    }
    json parsed;
    try {
        parsed = BoundedJson::Parse(text);
    } catch (...) {
        Log::Error("Bad ResInfo json data : " + std::string(text), std::current_exception());
        return;
    }
    parseJson(parsed);
}

ResInfo::ResInfo(const json& node) { parseJson(node); }

ResInfo ResInfo::FromFile(const std::string& filename) {
    bool zip = false;
    return measure(filename, zip);
}

ResInfo ResInfo::measure(const std::string& filename, bool& zip) {
    ResInfo res;
    const fs::path path(filename);
    res.Name = path.filename().string();
    const auto written = std::chrono::file_clock::to_sys(fs::last_write_time(path));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch()).count();
    res.Time = seconds < 0 ? 0u : static_cast<std::uint32_t>(seconds);
    // One pass over the file, a chunk at a time, through both digests.
    Utils::Crc32Stream crc;
    Utils::Sha256Stream sha;
    bool first = true;
    const auto size = IOUtils::ReadFileChunks(filename, DataUtils::DIGEST_CHUNK_SIZE, [&](std::span<const std::uint8_t> chunk) {
        if (first) zip = looksLikeZip(chunk);
        first = false;
        crc.Update(chunk);
        sha.Update(chunk);
    });
    if (!size) {
        std::error_code ec;
        const auto error = fs::is_directory(path, ec) ? std::errc::is_a_directory : std::errc::no_such_file_or_directory;
        throw fs::filesystem_error("Cannot read file", path, std::make_error_code(error));
    }
    res.Size = static_cast<std::int64_t>(*size);
    res.Id = sha.Finish();
    res.Crc = crc.Value();
    return res;
}

ResInfo ResInfo::FromData(std::string_view name, std::span<const std::uint8_t> data) {
    ResInfo res;
    res.Name = std::string(name);
    res.Size = static_cast<std::int64_t>(data.size());
    res.Time = static_cast<std::uint32_t>(Utils::TimeUtils::GetTimeStamp());
    res.Id = DataUtils::Sha256(data);
    res.Crc = DataUtils::Crc32(data, 0, -1);
    return res;
}

ResInfo ResInfo::FromAssetBundle(const std::string& filename) {
    ResInfo res = FromFile(filename);
    const std::string manifest = filename + ".manifest";
    if (!IOUtils::ExistFile(manifest)) {
        Log::Error("Cannot find " + manifest);
        return res;
    }
    const std::string text = IOUtils::ReadTextFile(manifest, false).value_or(std::string());
    std::vector<std::string> assets;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t lf = std::min(text.find('\n', start), text.size());
        const std::string_view line = TrimWhiteSpace(std::string_view(text).substr(start, lf - start));
        if (startsWith(line, "- Assets/")) assets.emplace_back(line.substr(line.rfind('/') + 1));
        start = lf + 1;
    }
    res.AddFile(assets);
    return res;
}

ResInfo ResInfo::FromZip(const std::string& filename) {
    ResInfo res = FromFile(filename);
    addZipEntries(res, filename);
    return res;
}

ResInfo ResInfo::Measure(const std::string& filename) {
    bool zip = false;
    ResInfo res = measure(filename, zip);
    if (zip) addZipEntries(res, filename);
    return res;
}

void ResInfo::parseJson(const json& node) {
    if (!node.is_object()) {
        Log::Error("Bad ResInfo json data : " + BoundedJson::Dump(node));
        return;
    }
    const auto id = node.find("id");
    Id = id == node.end() ? std::string() : textOf(*id);
    const auto name = node.find("name");
    Name = name == node.end() ? std::string() : textOf(*name);
    Crc = numberOf<std::uint32_t>(node, "crc");
    Size = numberOf<std::int64_t>(node, "size");
    Time = numberOf<std::uint32_t>(node, "time");
    Tags = listOf(node, "tags");
    Files = listOf(node, "files");
}

void ResInfo::parseText(std::string_view data) {
    if (data.empty()) {
        Log::Error("Cannot create ResInfo from empty data");
        return;
    }
    const std::string_view text = TrimWhiteSpace(data);
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t lf = std::min(text.find('\n', start), text.size());
        const std::string_view line = TrimWhiteSpace(text.substr(start, lf - start));
        start = lf + 1;
        if (line.empty()) continue;
        const auto rest = [&line](std::size_t n) { return TrimWhiteSpace(line.substr(n)); };
        if (startsWith(line, "id:")) {
            Id = std::string(rest(3));
        } else if (startsWith(line, "name:")) {
            Name = std::string(rest(5));
        } else if (startsWith(line, "crc:")) {
            if (auto v = parseDecimal<std::uint32_t>(rest(4))) Crc = *v;
        } else if (startsWith(line, "size:")) {
            if (auto v = parseDecimal<std::int64_t>(rest(5))) Size = *v;
        } else if (startsWith(line, "time:")) {
            if (auto v = parseDecimal<std::uint32_t>(rest(5))) Time = *v;
        } else if (startsWith(line, "tags:")) {
            if (!rest(5).empty()) Tags = splitAtComma(rest(5));
        } else if (startsWith(line, "files:")) {
            if (!rest(6).empty()) Files = splitAtComma(rest(6));
        } else {
            Log::Error("Unknow ResInfo data : " + std::string(line));
        }
    }
}

void ResInfo::AddTag(std::span<const std::string> tags) { append(Tags, tags); }

bool ResInfo::HasTag(std::string_view tag) const {
    return Tags && std::find(Tags->begin(), Tags->end(), tag) != Tags->end();
}

void ResInfo::AddFile(std::span<const std::string> files) { append(Files, files); }

std::string ResInfo::ToData() const {
    std::string text = fmt::format("id:{0}\nname:{1}\ncrc:{2}\nsize:{3}\ntime:{4}", Id.value_or(""), Name.value_or(""),
                                   Crc, Size, Time);
    if (Tags && !Tags->empty()) text += "\ntags:" + joined(*Tags);
    if (Files && !Files->empty()) text += "\nfiles:" + joined(*Files);
    return text;
}

json ResInfo::ToJson() const {
    json object = json::object();
    object["id"] = Id ? jsonText(*Id) : json(nullptr);
    object["name"] = Name ? jsonText(*Name) : json(nullptr);
    object["crc"] = Crc;
    object["size"] = Size;
    object["time"] = Time;
    if (Tags && !Tags->empty()) {
        json& tags = object["tags"] = json::array();
        for (const std::string& tag : *Tags) tags.push_back(jsonText(tag));
    }
    return object;
}

std::string ResInfo::ToString() const { return ToJson().dump(); }

} // namespace Tech::Vesk::Data
