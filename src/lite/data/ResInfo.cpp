// ResInfo: measuring resource files, and the text form (the JSON form is in
// ResInfoJson.cpp).
#include "lite/data/ResInfo.h"

#include <fmt/format.h>

#include <chrono>
#include <filesystem>

#include "lite/client_utils/ZipUtils.h"
#include "lite/core/TimeUtils.h"
#include "lite/data/WhiteSpace.h"
#include "lite/data/internal/DecimalText.h"
#include "lite/data/utils/DataUtils.h"
#include "lite/data/utils/Digests.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/log/Log.h"

namespace fs = std::filesystem;

namespace Tech::Vesk::Data {

using Logger::Log;
using Utils::DataUtils;
using Utils::IOUtils;
using Internal::ParseDecimal;

namespace {

/// Whether `bytes` begin like a zip archive: a local file header, an empty
/// archive's end record, or the marker of a split archive.
bool looksLikeZip(std::span<const std::uint8_t> bytes) {
    // The size test comes first because the tests after it read up to the fourth byte; shorter
    // content counts as no zip.
    if (bytes.size() < 4 || bytes[0] != 'P' || bytes[1] != 'K') return false;
    return (bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6) || (bytes[2] == 7 && bytes[3] == 8);
}

void addZipEntries(ResInfo& res, const std::string& filename) {
    Utils::ZipUtils::Create(filename, [&res](Utils::ZipArchive* zip) {
        if (auto files = Utils::ZipUtils::GetFiles(zip)) res.AddFile(*files);
    });
}

// Keeps empty pieces and does not trim: "ui,,boot" gives "ui", "" and "boot". An empty text gives
// one empty piece, which is why parseText tests for an empty value before calling.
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

// An empty addition returns before the list is created, so a list that was none stays none instead
// of becoming an empty list.
void append(std::optional<std::vector<std::string>>& list, std::span<const std::string> items) {
    if (items.empty()) return;
    if (!list) list.emplace();
    list->insert(list->end(), items.begin(), items.end());
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

} // namespace

ResInfo ResInfo::FromFile(const std::string& filename) {
    bool zip = false;
    return measure(filename, zip);
}

ResInfo ResInfo::measure(const std::string& filename, bool& zip) {
    ResInfo res;
    const fs::path path(filename);
    res.Name = path.filename().string();
    // Reading the time throws filesystem_error for a path that does not exist, before any content
    // is read. The file clock's epoch depends on the implementation, hence the conversion to
    // system time, which counts from 1970.
    const auto written = std::chrono::file_clock::to_sys(fs::last_write_time(path));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch()).count();
    // A time before 1970 becomes 0; cast directly, it would wrap to a huge unsigned number.
    res.Time = seconds < 0 ? 0u : static_cast<std::uint32_t>(seconds);
    // One pass over the file, a chunk at a time, through both digests.
    Utils::Crc32Stream crc;
    Utils::Sha256Stream sha;
    bool first = true;
    const auto size = IOUtils::ReadFileChunks(filename, DataUtils::DIGEST_CHUNK_SIZE, [&](std::span<const std::uint8_t> chunk) {
        // The signature stands at the start of the content, so only the first chunk sets zip.
        // Callers set it to false beforehand for a file that yields no chunk.
        if (first) zip = looksLikeZip(chunk);
        first = false;
        crc.Update(chunk);
        sha.Update(chunk);
    });
    if (!size) {
        // The error_code overload keeps is_directory from throwing an error of its own. A
        // directory is reported as such, any other unreadable path as missing.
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
    // A missing manifest is not fatal: the caller still gets the measured entry, with Files left
    // as none.
    if (!IOUtils::ExistFile(manifest)) {
        Log::Error("Cannot find " + manifest);
        return res;
    }
    const std::string text = IOUtils::ReadTextFile(manifest, false).value_or(std::string());
    std::vector<std::string> assets;
    for (std::size_t start = 0; start <= text.size();) {
        // When no line feed is left, find gives npos, which min cuts to the text's length; the
        // last line is thus read too, and start then passes the end and stops the loop.
        const std::size_t lf = std::min(text.find('\n', start), text.size());
        const std::string_view line = TrimWhiteSpace(std::string_view(text).substr(start, lf - start));
        // "- Assets/UI/Main.prefab" is kept as "Main.prefab". The prefix itself holds a slash, so
        // rfind cannot fail.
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
    // The content decides here, so an ordinary file never reaches the zip reader, whereas FromZip
    // opens its file as an archive without asking.
    if (zip) addZipEntries(res, filename);
    return res;
}

// Lines may come in any order, and a field without a line keeps its value, so reading into a
// filled entry merges the two.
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
        // Only the key is cut off, so a value may itself hold colons: "name:a:b" gives "a:b".
        const auto rest = [&line](std::size_t n) { return TrimWhiteSpace(line.substr(n)); };
        if (startsWith(line, "id:")) {
            Id = std::string(rest(3));
        } else if (startsWith(line, "name:")) {
            Name = std::string(rest(5));
        } else if (startsWith(line, "crc:")) {
            // A number that does not parse leaves the field at its earlier value; size and time
            // work the same way.
            if (auto v = ParseDecimal<std::uint32_t>(rest(4))) Crc = *v;
        } else if (startsWith(line, "size:")) {
            if (auto v = ParseDecimal<std::int64_t>(rest(5))) Size = *v;
        } else if (startsWith(line, "time:")) {
            if (auto v = ParseDecimal<std::uint32_t>(rest(5))) Time = *v;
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

// An id or name that is none is written as an empty value, so parseText reads it back as an empty
// string, not as none. Lists without items get no line.
std::string ResInfo::ToData() const {
    std::string text = fmt::format("id:{0}\nname:{1}\ncrc:{2}\nsize:{3}\ntime:{4}", Id.value_or(""), Name.value_or(""),
                                   Crc, Size, Time);
    if (Tags && !Tags->empty()) text += "\ntags:" + joined(*Tags);
    if (Files && !Files->empty()) text += "\nfiles:" + joined(*Files);
    return text;
}

} // namespace Tech::Vesk::Data
