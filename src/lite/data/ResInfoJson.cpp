// The JSON forms of ResInfo and ResInfoSet: the one compile unit of the data
// formats that compiles nlohmann::json, which is slow to compile; everything
// else about manifests is in ResInfo.cpp and ResInfoSet.cpp.
#include <nlohmann/json.hpp>

#include <limits>

#include "lite/data/ResInfo.h"
#include "lite/data/ResInfoSet.h"
#include "lite/data/WhiteSpace.h"
#include "lite/data/internal/DecimalText.h"
#include "lite/data/utils/BoundedJson.h"
#include "lite/data/utils/TextEncoding.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Data {

using Internal::ParseDecimal;
using Logger::Log;
using nlohmann::json;
using Utils::BoundedJson;
using Utils::TextEncoding;

namespace {

// Reads a number leniently: a missing key, a boolean, null or a value outside T's range gives 0
// instead of an error or a wrapped number. For a 32-bit unsigned T, 5000000000 and -1 both give 0.
template <class T>
T numberOf(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) return 0;
    using Limits = std::numeric_limits<T>;
    // Unsigned is tested first because is_number_integer is true for unsigned values as well, and
    // reading one above the int64 maximum as signed would not keep its value.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        return v <= static_cast<std::uint64_t>(Limits::max()) ? static_cast<T>(v) : 0;
    }
    if (it->is_number_integer()) {
        const auto v = it->get<std::int64_t>();
        // The v < 0 test lets negative numbers past the upper bound, where the cast to unsigned
        // would make them huge and have them refused.
        return v >= static_cast<std::int64_t>(Limits::min()) &&
                       (v < 0 || static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(Limits::max()))
                   ? static_cast<T>(v)
                   : 0;
    }
    if (it->is_number_float()) {
        const double v = it->get<double>();
        // The upper bound is strict because the int64 maximum becomes 2^63 as a double, and
        // casting that value back would be undefined. NaN fails the comparisons and gives 0; 12.9
        // is cut to 12.
        return v >= static_cast<double>(Limits::min()) && v < static_cast<double>(Limits::max()) ? static_cast<T>(v) : 0;
    }
    if (it->is_string()) return ParseDecimal<T>(TrimWhiteSpace(it->get_ref<const std::string&>())).value_or(0);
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

// A missing key or a value that is no array gives an empty list. Items that are not strings are
// kept as text: [1,"a",null] gives "1", "a" and "".
std::vector<std::string> listOf(const json& object, const char* key) {
    std::vector<std::string> list;
    const auto it = object.find(key);
    if (it != object.end() && it->is_array())
        for (const json& item : *it) list.push_back(textOf(item));
    return list;
}

} // namespace

// ---- ResInfo ---------------------------------------------------------------

ResInfo::ResInfo(std::string_view data) {
    if (data.empty()) return;
    const std::string_view text = TrimWhiteSpace(data);
    // Data of white space alone is empty by now, so it goes to parseText and is logged there,
    // while truly empty data has already returned silently.
    if (!text.starts_with('{')) {
        parseText(text);
        return;
    }
    json parsed;
    try {
        parsed = BoundedJson::Parse(text);
    } catch (...) {
        // The entry keeps its default fields after a failed parse, and the caller gets no
        // exception.
        Log::Error("Bad ResInfo json data : " + std::string(text), std::current_exception());
        return;
    }
    parseJson(parsed);
}

ResInfo::ResInfo(const json& node) { parseJson(node); }

// Unlike parseText, an object replaces every field: an absent key sets 0, an empty string or an
// empty list. Anything but an object leaves the entry untouched.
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

json ResInfo::ToJson() const {
    json object = json::object();
    // None is written as null, which parseJson reads back as an empty string.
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

// ---- ResInfoSet ------------------------------------------------------------

void ResInfoSet::Add(std::string_view text) {
    if (text.empty()) return;
    const std::string_view trimmed = TrimWhiteSpace(text);
    if (trimmed.starts_with('[') && trimmed.ends_with(']')) {
        json array;
        try {
            array = BoundedJson::Parse(trimmed);
        } catch (...) {
            Log::Error("Bad resources info data : " + std::string(trimmed), std::current_exception());
            return;
        }
        for (const json& item : array) {
            auto res = std::make_shared<ResInfo>();
            // An item that is no object is logged here and stays without a name, so Add refuses it
            // and the remaining items still go in.
            res->parseJson(item);
            Add(std::move(res));
        }
    } else if (trimmed.starts_with('{') && trimmed.ends_with('}')) {
        // Bad JSON does not throw here: the constructor logs it and leaves an entry without a
        // name, which Add refuses.
        Add(std::make_shared<ResInfo>(trimmed));
    } else {
        Log::Error("Bad resources info data : " + std::string(trimmed));
    }
}

json ResInfoSet::ToJson() const {
    json array = json::array();
    for (const auto& entry : entries_) array.push_back(entry.second->ToJson());
    return array;
}

std::string ResInfoSet::ToString() const { return ToJson().dump(); }

} // namespace Tech::Vesk::Data
